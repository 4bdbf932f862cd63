// SPDX-License-Identifier: GPL-3.0-or-later
// The output guard (host/native/output_guard.h) over a tree made from the input
// (scratch_tree.h) with the issue SCRATCH/issue and its data folder
// SCRATCH/issue/res2 (files a.txt and B.TXT), and an output the input's last
// line names: "K PATH", K the kind (0 a file, 1 files in a folder, 2 a
// folder), PATH below SCRATCH (links and ".." as they fall). No output that
// is an input, lies in the data folder, holds it, or is spelt as it is let
// through, by name or, for a file, by what is opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "fuzz/scratch_tree.h"
#include "host/native/output_guard.h"

namespace {

namespace fs = std::filesystem;

bool Below(const fs::path& path, const fs::path& folder) {
  const std::string p = path.string(), f = folder.string();
  return p == f || p.rfind(f + "/", 0) == 0;
}

// Whether the file `st` is one of the files in `folder` (links not followed).
bool IsFileIn(const fs::path& folder, const struct stat& st) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat in {};
    if (::lstat(it->path().c_str(), &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino) {
      return true;
    }
  }
  return false;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::ScratchTree tree = fuzz::MakeScratchTree(data, size);
  std::string_view line = tree.rest;
  if (const std::size_t end = line.find('\n'); end != std::string_view::npos) {
    line = line.substr(0, end);
  }
  if (line.size() < 3 || line[0] < '0' || line[0] > '2' || line[1] != ' ') return 0;
  if (line.find('\0') != std::string_view::npos) return 0;  // no path holds one
  const auto kind = static_cast<host::OutputKind>(line[0] - '0');
  const fs::path issue = tree.root / "issue";
  const fs::path res2 = issue / "res2";
  std::error_code ec;
  fs::create_directories(res2, ec);
  std::ofstream(res2 / "a.txt") << "input";
  std::ofstream(res2 / "B.TXT") << "input";
  const fs::path output = tree.root / std::string(line.substr(2));
  const std::vector<fs::path> inputs = {res2};

  const bool refused = !host::OutputOverInput(output, kind, inputs).empty() ||
                       !host::OutputAsDataFolder(output, issue, "res2").empty();
  const fs::path in = fs::canonical(res2, ec);
  if (ec) return 0;  // the tree made res2 a link that leads nowhere
  const fs::path out = fs::weakly_canonical(output, ec);
  if (ec) return 0;
  bool must_refuse = Below(out, in);
  if (kind == host::OutputKind::kFolder && Below(in, out)) must_refuse = true;
  // Spelt as the data folder, directly in the issue folder.
  for (fs::path step = out; step.has_relative_path() && step != step.parent_path();
       step = step.parent_path()) {
    if (step.parent_path() == fs::canonical(issue, ec) &&
        Lower(step.filename().string()) == "res2") {
      must_refuse = true;
    }
  }
  struct stat st {};
  if (kind == host::OutputKind::kFile && ::stat(output.c_str(), &st) == 0 && IsFileIn(res2, st)) {
    must_refuse = true;
  }
  if (must_refuse && !refused) std::abort();

  // What is opened: an existing file that is an input is refused on it.
  // (Plain files only: a link may lead to a device, whose open may act.)
  const int fd = ::stat(output.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                     ? ::open(output.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                     : -1;
  if (fd >= 0) {
    if (::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) && IsFileIn(res2, st) &&
        host::OpenedOverInput(fd, output, inputs).empty()) {
      std::abort();
    }
    ::close(fd);
  }
  return 0;
}
