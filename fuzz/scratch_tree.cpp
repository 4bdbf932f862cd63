// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/scratch_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "fuzz/fuzz_support.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// True when `relative` names a place inside `root` reached through folders
// only (no link among the components before the last, none missing but by
// being made here).
bool SafeInside(const fs::path& root, std::string_view relative) {
  if (relative.empty() || relative.front() == '/') return false;
  fs::path at = root;
  const fs::path path(relative);
  for (auto it = path.begin(); it != path.end(); ++it) {
    const std::string part = it->string();
    if (part.empty() || part == "." || part == "..") return false;
    if (std::next(it) == path.end()) break;
    at /= part;
    struct stat st {};
    if (::lstat(at.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return false;
  }
  return true;
}

void Add(const fs::path& root, std::string_view line) {
  std::error_code ec;
  const char kind = line[0];
  line.remove_prefix(2);
  std::string_view target;
  if (kind == 'l') {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return;
    target = line.substr(space + 1);
    line = line.substr(0, space);
  }
  if (!SafeInside(root, line)) return;
  const fs::path path = root / line;
  fs::create_directories(path.parent_path(), ec);
  if (kind == 'd') {
    fs::create_directory(path, ec);
  } else if (kind == 'f') {
    std::ofstream(path, std::ios::binary) << "inside";
  } else {
    std::string to(target);
    for (std::size_t at; (at = to.find('@')) != std::string::npos;)
      to.replace(at, 1, root.string());
    fs::create_symlink(to, path, ec);
  }
}

}  // namespace

ScratchTree MakeScratchTree(const std::uint8_t* data, std::size_t size) {
  const fs::path root = PathOf("scratch");
  std::error_code ec;
  fs::remove_all(root, ec);  // links removed as links, never followed
  fs::create_directories(root / "outside", ec);
  std::ofstream(root / "outside" / "secret.txt", std::ios::binary) << "outside";
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (text.size() >= 3 && (text[0] == 'd' || text[0] == 'f' || text[0] == 'l') &&
         text[1] == ' ') {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) break;
    Add(root, text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return {root, text};
}

}  // namespace fuzz
