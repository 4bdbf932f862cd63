// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder a command makes as a whole (an issue's res2/, an exported site).
// Before anything is written it is checked against the command's inputs (no
// output replaces, removes or lies over one: files compared by device and
// inode). It is made as a new hidden folder beside its place,
// ".NAME.tmp-PID-XXXXXX" (mode 0700), written without following any link,
// and put in its place in one rename when complete. The temporary folder is
// removed on every way out: an error, an exception, SIGINT, SIGTERM,
// SIGHUP, SIGQUIT or SIGPIPE; those of processes no longer running are swept
// when the next folder beside them is made.
#include <string>
#include <string_view>
#include <vector>

#include "tools/magtool/base/common.h"

namespace magtool {

// The reader's rule for a data file name as the index names it (the part
// after ".\res2\"): empty when it stays in the data folder, else why not. An
// absolute name, a drive or device (":"), an empty, "." or ".." component
// leave it, as the reader's DOS file layer refuses them ("path not found").
std::string DataNameProblem(std::string_view name);

// The data folders of an issue folder: res2 in any letter case.
std::vector<fs::path> IssueDataFolders(const fs::path& issue);

// While it lives, a signal that ends the process (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGPIPE) removes `path` first: for a temporary file of a command.
class RemovedOnSignal {
 public:
  explicit RemovedOnSignal(const fs::path& path);
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

 private:
  fs::path path_;
};

class OutputFolder {
 public:
  // Throws Error when `place` would replace or lie in one of `inputs`, when
  // it is a link, or when the folder cannot be made.
  OutputFolder(const fs::path& place, const std::vector<fs::path>& inputs);
  // Removes the temporary folder unless Commit put it in place.
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // The temporary folder, for writers that take a path (new, of this
  // process only: nothing else has put a link in it).
  const fs::path& path() const { return temp_; }

  // Writes `name` (components separated by / or \; subfolders are made) in
  // the folder, following no link. Throws Error, with the place the file is
  // for, when it cannot be written completely.
  void Write(std::string_view name, std::string_view bytes);
  void Write(std::string_view name, const Bytes& bytes) {
    Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

  // Adds what the folder at `place` holds and this one does not (letter case
  // aside): the files of an earlier build that this one does not make. Links
  // are kept as links, never followed.
  void KeepTheRest();

  // Puts the folder in place of `place`; an earlier folder there is removed.
  void Commit();

 private:
  fs::path place_;
  fs::path temp_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace magtool
