// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/native/picture_queue.h"

#include <algorithm>
#include <system_error>

#include "host/native/output_file.h"
#include "host/native/png_writer.h"
#include "host/render/picture.h"

namespace host {

struct PictureQueue::Canvas {
  render::DacTable dac;
  render::IndexedImage picture;
};

PictureQueue::PictureQueue(int threads)
    : threads_wanted_(static_cast<std::size_t>(std::max(1, threads))),
      // One job more per thread: the next picture is copied in while the
      // threads are busy with the ones before.
      most_jobs_(2 * threads_wanted_) {}

PictureQueue::~PictureQueue() {
  Wait();
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void PictureQueue::Make(Job& job, Canvas& canvas) {
  render::RenderFrame(job.vga, render::RenderOptions{}, canvas.picture);
  canvas.dac.Update(job.vga.dac);
  job.error.clear();
  if (!render::EncodePng(canvas.picture, canvas.dac.colours(), job.png, &job.error)) {
    job.error = "cannot write " + job.path.string() + ": " + job.error;
  }
}

bool PictureQueue::Add(const std::filesystem::path& path, const platform::VgaState& vga) {
  std::unique_lock lock(mutex_);
  WriteDone(lock, false);
  std::unique_ptr<Job> job;
  if (!free_.empty()) {
    job = std::move(free_.back());
    free_.pop_back();
  } else if (jobs_ < most_jobs_) {
    ++jobs_;
    lock.unlock();
    job = std::make_unique<Job>();
    lock.lock();
  } else {
    // Every job is in use: the oldest is written once it is done.
    while (free_.empty()) {
      changed_.wait(lock, [this] { return order_.front()->done; });
      WriteDone(lock, false);
    }
    job = std::move(free_.back());
    free_.pop_back();
  }
  lock.unlock();
  job->path = path;
  job->vga = vga;
  job->done = false;
  Job* raw = job.get();
  lock.lock();
  order_.push_back(std::move(job));
  StartThreadIfUseful();
  if (no_threads_) {
    lock.unlock();
    if (!own_canvas_) own_canvas_ = std::make_unique<Canvas>();
    Make(*raw, *own_canvas_);
    lock.lock();
    raw->done = true;
  } else {
    queued_.push_back(raw);
    changed_.notify_all();
  }
  WriteDone(lock, false);
  return error_.empty();
}

void PictureQueue::StartThreadIfUseful() {
  // A thread more while there is work waiting and fewer are running than
  // wanted: runs that make few pictures start few threads.
  if (no_threads_ || threads_.size() >= threads_wanted_ ||
      queued_.size() + 1 <= threads_.size() - working_) {
    return;
  }
  try {
    threads_.emplace_back(&PictureQueue::Work, this);
  } catch (const std::system_error&) {
    // No more threads (a memory or process limit): those there are go on;
    // with none, the caller makes the pictures.
    if (threads_.empty()) no_threads_ = true;
  }
}

bool PictureQueue::Wait() {
  std::unique_lock lock(mutex_);
  WriteDone(lock, true);
  return error_.empty();
}

void PictureQueue::WriteDone(std::unique_lock<std::mutex>& lock, bool all) {
  while (!order_.empty()) {
    if (!order_.front()->done) {
      if (!all) return;
      changed_.wait(lock, [this] { return order_.front()->done; });
    }
    std::unique_ptr<Job> job = std::move(order_.front());
    order_.pop_front();
    lock.unlock();
    // After a failure the rest are not written: the run's outputs are
    // incomplete either way, and a full disk fills no further.
    if (error_.empty()) {
      if (job->error.empty()) {
        WriteNewFile(job->path, job->png.data(), job->png.size(), &error_);
      } else {
        error_ = job->error;
      }
    }
    lock.lock();
    free_.push_back(std::move(job));
  }
}

void PictureQueue::Work() {
  Canvas canvas;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !queued_.empty(); });
    if (queued_.empty()) return;
    Job* job = queued_.front();
    queued_.pop_front();
    ++working_;
    lock.unlock();
    Make(*job, canvas);
    lock.lock();
    --working_;
    job->done = true;
    changed_.notify_all();
  }
}

}  // namespace host
