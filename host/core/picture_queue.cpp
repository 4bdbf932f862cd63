#include "host/core/picture_queue.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>

#include "host/render/picture.h"
#include "host/render/png_writer.h"

namespace host {

PictureQueue::PictureQueue(int threads)
    : threads_wanted_(static_cast<std::size_t>(std::max(1, threads))),
      // One job more per thread: the next picture is copied in while the
      // threads are busy with the ones before.
      most_jobs_(2 * threads_wanted_) {}

PictureQueue::~PictureQueue() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void PictureQueue::Add(const std::filesystem::path& path, const platform::VgaState& vga) {
  std::unique_ptr<Job> job;
  {
    std::unique_lock lock(mutex_);
    if (free_.empty() && jobs_ < most_jobs_) {
      ++jobs_;
      lock.unlock();
      job = std::make_unique<Job>();
    } else {
      changed_.wait(lock, [this] { return !free_.empty(); });
      job = std::move(free_.back());
      free_.pop_back();
    }
  }
  job->path = path;
  job->vga = vga;
  {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(job));
    // A thread more while there is work waiting and fewer are running than
    // wanted: runs that make few pictures start few threads.
    if (threads_.size() < threads_wanted_ && queued_.size() > threads_.size() - writing_) {
      threads_.emplace_back(&PictureQueue::Work, this);
    }
  }
  changed_.notify_all();
}

void PictureQueue::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queued_.empty() && writing_ == 0; });
}

void PictureQueue::Work() {
  render::DacTable dac;
  render::IndexedImage picture;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !queued_.empty(); });
    if (queued_.empty()) return;
    std::unique_ptr<Job> job = std::move(queued_.front());
    queued_.pop_front();
    ++writing_;
    lock.unlock();

    render::RenderFrame(job->vga, render::RenderOptions{}, picture);
    dac.Update(job->vga.dac);
    // A new file rather than one truncated: the file system writes a
    // truncated file out when it is closed, which costs more than the write.
    std::error_code ignored;
    std::filesystem::remove(job->path, ignored);
    std::string error;
    if (!render::WritePng(job->path, picture, dac.colours(), &error)) {
      std::fprintf(stderr, "cannot write picture %s: %s\n", job->path.c_str(), error.c_str());
    }

    lock.lock();
    --writing_;
    free_.push_back(std::move(job));
    changed_.notify_all();
  }
}

}  // namespace host
