#pragma once
// Snapshots of the PC: DIR/NNNN.json (and NNNN.png with pictures on), one
// JSON object each with the time, the event, the video state and the music
// state.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "host/core/picture_queue.h"

namespace host {

enum class SnapshotEvent { kKey, kTime, kExit };

class SnapshotWriter {
 public:
  ~SnapshotWriter() { Flush(); }

  // Creates the directory if needed; false with a reason when it cannot.
  bool Open(const std::filesystem::path& dir, bool pictures, std::string* error);
  bool active() const { return active_; }

  // Writes the next snapshot of the current state. `key` is the script token
  // for a key event; `exit_code` is used for an exit event.
  void Write(SnapshotEvent event, std::uint64_t time_us, const std::string& key = {},
             int exit_code = 0);

  int written() const { return sequence_; }

  // Waits until every picture has been written.
  void Flush();

 private:
  bool active_ = false;
  bool pictures_ = false;
  std::filesystem::path dir_;
  int sequence_ = 0;
  // Pictures are made on other threads, a few at a time, so a run with
  // --png costs little more than one without.
  std::unique_ptr<PictureQueue> pictures_queue_;
};

}  // namespace host
