// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Snapshots of the PC: DIR/NNNN.json (and NNNN.png with pictures on), one
// JSON object each with the time, the event, the video state and the music
// state. A snapshot that cannot be written ends the writing: the partial
// file is removed, no more are written, and Finish reports why.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/core/snapshot_sink.h"
#include "host/native/picture_queue.h"
#include "platform/pc.h"

namespace host {

class SnapshotWriter : public SnapshotSink {
 public:
  // The snapshots of `pc`, which must outlive the writer.
  explicit SnapshotWriter(const platform::Pc& pc) : pc_(pc) {}
  ~SnapshotWriter() override { Finish(); }

  // Creates the directory if needed; false with a reason when it cannot, or
  // when no file can be made in it.
  bool Open(const std::filesystem::path& dir, bool pictures, std::string* error);

  // Writes the next snapshot of the current state. `key` is the script token
  // for a key event; `exit_code` is used for an exit event.
  void Write(SnapshotEvent event, std::uint64_t time_us, const std::string& key = {},
             int exit_code = 0) override;

  int written() const { return sequence_; }

  // Waits until every picture has been written.
  void Flush();

  // Flush, then removes the snapshot files of an earlier run in the
  // directory that this run did not write, and notes the files this run
  // wrote. Only files a run noted are removed: the list is the manifest
  // DIR/.snapshot-files (names of the form NNNN.json and NNNN.png, one a
  // line), so a file of a person's own in the directory is never swept.
  // False when a snapshot could not be written, with the reason in error().
  bool Finish();

  static constexpr const char* kManifest = ".snapshot-files";

  // "cannot write DIR/NNNN.json: REASON"; empty while all went through.
  const std::string& error() const { return error_; }

 private:
  // Ends the writing after a failure.
  void Stop();

  const platform::Pc& pc_;
  bool active_ = false;
  bool pictures_ = false;
  std::filesystem::path dir_;
  int sequence_ = 0;
  bool finished_ = true;
  std::vector<std::string> earlier_;  // the files an earlier run noted
  std::string error_;
  // Pictures are made on other threads, a few at a time, so a run with
  // --png costs little more than one without.
  std::unique_ptr<PictureQueue> pictures_queue_;
};

}  // namespace host
