// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of snapshots, rendered and compressed to PNG on worker
// threads and written to their files on the caller's thread. Each job holds
// a copy of the VGA state, so the program runs on while its pictures are
// made; jobs, pictures and threads are kept and reused, so a picture costs no
// fresh memory. The files are opened only on the caller's thread, one at a
// time and only while written: the workers hold no descriptor the program
// could need. When no thread can be started (a memory limit), the pictures
// are made on the caller's thread.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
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
  // there is replaced), and writes the pictures that are ready. Waits while
  // every job is in use. False once a picture could not be written.
  bool Add(const std::filesystem::path& path, const platform::VgaState& vga);

  // Writes every queued picture; false once one could not be written.
  bool Wait();

  // Why the first picture that failed was not written; empty if none did.
  const std::string& error() const { return error_; }

 private:
  struct Job {
    std::filesystem::path path;
    platform::VgaState vga;
    std::vector<std::uint8_t> png;
    std::string error;
    bool done = false;
  };
  struct Canvas;

  void Work();
  static void Make(Job& job, Canvas& canvas);
  // Writes the jobs at the front of the order that are done (all of them,
  // waiting for each, when `all`), and puts them back as free.
  void WriteDone(std::unique_lock<std::mutex>& lock, bool all);
  void StartThreadIfUseful();

  const std::size_t threads_wanted_;
  const std::size_t most_jobs_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Job>> free_;
  std::deque<Job*> queued_;                 // waiting for a worker
  std::deque<std::unique_ptr<Job>> order_;  // every job not yet written, in order
  std::size_t jobs_ = 0;                    // made so far, free or in order_
  std::size_t working_ = 0;                 // taken by a thread and not yet done
  bool ending_ = false;
  bool no_threads_ = false;  // none could be started: made on the caller's thread
  std::vector<std::thread> threads_;
  std::unique_ptr<Canvas> own_canvas_;  // for pictures made on the caller's thread
  std::string error_;
};

}  // namespace host
