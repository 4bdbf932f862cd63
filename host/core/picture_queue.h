#pragma once
// The pictures of snapshots, rendered and written as PNG files on worker
// threads. Each job holds a copy of the VGA state, so the program runs on
// while its pictures are made; jobs, pictures and threads are kept and
// reused, so a picture costs no fresh memory.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/vga_state.h"

namespace host {

class PictureQueue {
 public:
  // At most `threads` pictures are made at a time (at least one).
  explicit PictureQueue(int threads);
  // Writes what is queued, then ends the threads.
  ~PictureQueue();

  PictureQueue(const PictureQueue&) = delete;
  PictureQueue& operator=(const PictureQueue&) = delete;

  // Queues the picture of `vga` as a PNG file at `path` (an existing file
  // there is replaced). Waits while every job is in use.
  void Add(const std::filesystem::path& path, const platform::VgaState& vga);

  // Waits until every queued picture has been written.
  void Wait();

 private:
  struct Job {
    std::filesystem::path path;
    platform::VgaState vga;
  };

  void Work();

  const std::size_t threads_wanted_;
  const std::size_t most_jobs_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Job>> free_;
  std::deque<std::unique_ptr<Job>> queued_;
  std::size_t jobs_ = 0;     // made so far, free, queued or being written
  std::size_t writing_ = 0;  // taken by a thread and not yet done
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace host
