// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/native/output_guard.h"

#include <sys/stat.h>

#include <optional>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

namespace {

// Tells whether writing an output would touch an input, by turning paths into device and inode
// pairs and comparing those. OutputOverInput works from the name, so it can also judge an output
// that does not exist yet by the folders around it, while OpenedOverInput takes the identity from
// a descriptor that is already open. OutputAsDataFolder compares spelling instead, one path step
// at a time. All three give an empty string for no objection and otherwise the message.
struct FileId {
  dev_t device;
  ino_t inode;
  bool folder;
  // The folder flag stays out of the comparison: device and inode alone name the file.
  bool operator==(const FileId& other) const {
    return device == other.device && inode == other.inode;
  }
};

std::optional<FileId> IdOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino, S_ISDIR(st.st_mode)};
}

// The folders `path` lies in, from its own folder up to the root, as the
// files they are (links resolved).
std::vector<FileId> FoldersAround(const fs::path& path) {
  std::error_code ec;
  // weakly_canonical resolves the part that exists and appends the rest, so an output yet to be
  // made works too: with link pointing to /a/res2, /a/link/x/new.wav becomes /a/res2/x/new.wav.
  // Folders not made yet, such as x, get no id and are left out.
  fs::path at = fs::weakly_canonical(fs::absolute(path, ec), ec);
  std::vector<FileId> folders;
  for (fs::path up = at.parent_path(); !up.empty(); up = up.parent_path()) {
    if (const auto id = IdOf(up)) folders.push_back(*id);
    // The root is its own parent, so without this stop the loop would not end.
    if (up == up.root_path()) break;
  }
  return folders;
}

// A file under `folder` (links not followed) that is the file `id`; at most
// a bounded number of entries is looked at.
std::optional<fs::path> FindUnder(const fs::path& folder, const FileId& id) {
  std::error_code ec;
  int budget = 100000;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (--budget == 0) break;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) == 0 && st.st_dev == id.device && st.st_ino == id.inode) {
      return it->path();
    }
  }
  return std::nullopt;
}

}  // namespace

std::string OutputOverInput(const fs::path& output, OutputKind kind,
                            const std::vector<fs::path>& inputs) {
  const std::string refusing = "refusing to write " + output.string() + ": ";
  const std::optional<FileId> out = IdOf(output);
  const std::vector<FileId> out_folders = FoldersAround(output);
  for (const fs::path& input : inputs) {
    const std::optional<FileId> in = IdOf(input);
    if (!in) continue;
    if (out && *out == *in) return refusing + "it is the input " + input.string();
    if (in->folder) {
      for (const FileId& folder : out_folders) {
        if (folder == *in) return refusing + "it is inside the input folder " + input.string();
      }
      // A hard link outside the input folder passes the folder test above, so the folder is walked
      // for the same inode.
      if (out && kind == OutputKind::kFile && !out->folder) {
        if (const auto same = FindUnder(input, *out)) {
          return refusing + "it is the input " + same->string();
        }
      }
    }
    // A folder replaced as a whole takes everything under it along; one that merely receives files
    // may hold an input.
    if (out && out->folder && kind == OutputKind::kFolder) {
      for (const FileId& folder : FoldersAround(input)) {
        if (folder == *out) return refusing + "it holds the input " + input.string();
      }
    }
  }
  return {};
}

std::string OpenedOverInput(int fd, const fs::path& output, const std::vector<fs::path>& inputs) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  const FileId out{st.st_dev, st.st_ino, S_ISDIR(st.st_mode)};
  for (const fs::path& input : inputs) {
    const std::optional<FileId> in = IdOf(input);
    if (!in) continue;
    if (*in == out)
      return "refusing to write " + output.string() + ": it is the input " + input.string();
    if (in->folder && !out.folder) {
      if (const auto same = FindUnder(input, out)) {
        return "refusing to write " + output.string() + ": it is the input " + same->string();
      }
    }
  }
  return {};
}

std::string OutputAsDataFolder(const fs::path& output, const fs::path& issue,
                               const std::string& data_name) {
  const std::optional<FileId> issue_id = IdOf(issue);
  if (!issue_id) return {};
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text;
  };
  std::error_code ec;
  const fs::path at = fs::weakly_canonical(fs::absolute(output, ec), ec);
  // data_name must be in lower case already, as only the path step is lowered. With issue /i and
  // data name res2, /i/RES2/out/a.wav is tried as a.wav, out and then RES2, which matches and
  // whose parent is the issue.
  for (fs::path step = at; step.has_relative_path(); step = step.parent_path()) {
    if (lower(step.filename().string()) != data_name) continue;
    if (const auto parent = IdOf(step.parent_path()); parent && *parent == *issue_id) {
      return "refusing to write " + output.string() + ": it would be the data folder " + data_name +
             " of " + issue.string();
    }
  }
  return {};
}

}  // namespace host
