// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a host reports the moments a snapshot is taken at: a key read, a
// `--snapshot-at` time, the end. The snapshot writer (snapshot_writer.h)
// writes them to a folder; the page keeps the key-read screens of a test.
#include <cstdint>
#include <string>

namespace host {

enum class SnapshotEvent { kKey, kTime, kExit };

class SnapshotSink {
 public:
  virtual ~SnapshotSink() = default;
  // A snapshot of the current state. `key` is the script token for a key
  // event; `exit_code` is used for an exit event.
  virtual void Write(SnapshotEvent event, std::uint64_t time_us, const std::string& key = {},
                     int exit_code = 0) = 0;
};

}  // namespace host
