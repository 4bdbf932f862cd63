// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/base/output_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <set>
#include <unordered_map>

#include "host/native/output_file.h"
#include "host/native/output_guard.h"

namespace magtool {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::vector<std::string_view> Components(std::string_view name) {
  std::vector<std::string_view> parts;
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || IsSeparator(name[i])) {
      parts.push_back(name.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  return parts;
}

// --- Removing a tree from a signal handler: system calls only. ---

struct DirectoryEntry64 {
  ino64_t inode;
  off64_t offset;
  unsigned short length;
  unsigned char type;
  char name[];
};

// The first entry of the open folder `fd` that is a folder, after every
// other entry met on the way is removed (links as links): its name in
// `name`, true; false when the folder holds nothing more. `*failed` when an
// entry could not be removed.
bool RemoveFilesUpToFolder(int fd, char (&name)[NAME_MAX + 1], bool* failed) {
  alignas(8) char buffer[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (;;) {
    const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (n <= 0) {
      *failed = *failed || n < 0;
      return false;
    }
    for (long at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const DirectoryEntry64*>(buffer + at);
      at += entry->length;
      const char* child = entry->name;
      if (std::strcmp(child, ".") == 0 || std::strcmp(child, "..") == 0) continue;
      if (::unlinkat(fd, child, 0) == 0) continue;
      if (errno != EISDIR) {
        *failed = true;
        continue;
      }
      const std::size_t length = std::strlen(child);
      if (length > NAME_MAX) continue;
      std::memcpy(name, child, length + 1);
      return true;
    }
  }
}

// Removes the file or the folder `name` of `parent` with all it holds,
// following no link, at any depth. No memory is allocated and at most two
// descriptors are held (it runs in a signal handler too): the walk goes
// down to a folder with no folder in it, empties and removes it, and starts
// again from the top, until the top is gone or a step fails.
void RemoveTreeAt(int parent, const char* name) {
  for (;;) {
    if (::unlinkat(parent, name, 0) == 0 || errno != EISDIR) return;
    int up = parent == AT_FDCWD ? AT_FDCWD : ::dup(parent);
    int here = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    char child[NAME_MAX + 1];
    char below[NAME_MAX + 1];
    child[0] = '\0';  // the name of `here` in `up`; "" for the top
    bool failed = here < 0;
    while (!failed && RemoveFilesUpToFolder(here, below, &failed)) {
      const int next = ::openat(here, below, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0) {
        failed = ::unlinkat(here, below, 0) != 0;  // a link swapped in: removed as one
        continue;
      }
      if (up != AT_FDCWD) ::close(up);
      up = here;
      here = next;
      std::memcpy(child, below, sizeof below);
    }
    if (here >= 0) ::close(here);
    const bool top = child[0] == '\0';
    const bool removed =
        !failed && ::unlinkat(top ? parent : up, top ? name : child, AT_REMOVEDIR) == 0;
    if (up != AT_FDCWD) ::close(up);
    if (!removed || top) return;
  }
}

// The temporary folders of this process, for the handler to remove.
constexpr int kSlots = 8;
constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
char g_temp[kSlots][PATH_MAX];
volatile sig_atomic_t g_used[kSlots];

extern "C" void RemoveTempFoldersAndEnd(int sig) {
  for (int i = 0; i < kSlots; ++i) {
    if (g_used[i]) RemoveTreeAt(AT_FDCWD, g_temp[i]);
  }
  // Ends as the signal would have ended it.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Runs `change` with the caught signals blocked, so that the handler never
// sees a slot half written.
template <typename Change>
void WithSignalsBlocked(Change change) {
  sigset_t block, before;
  sigemptyset(&block);
  for (int sig : kCaught) sigaddset(&block, sig);
  ::pthread_sigmask(SIG_BLOCK, &block, &before);
  change();
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void CatchEndSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  for (int sig : kCaught) {
    struct sigaction before {};
    ::sigaction(sig, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;  // nohup and the like
    struct sigaction action {};
    action.sa_handler = RemoveTempFoldersAndEnd;
    sigfillset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
  }
}

void Register(const fs::path& temp) {
  CatchEndSignals();
  WithSignalsBlocked([&] {
    for (int i = 0; i < kSlots; ++i) {
      if (g_used[i] || temp.native().size() >= PATH_MAX) continue;
      std::memcpy(g_temp[i], temp.c_str(), temp.native().size() + 1);
      g_used[i] = 1;
      return;
    }
  });
}

void Unregister(const fs::path& temp) {
  WithSignalsBlocked([&] {
    for (int i = 0; i < kSlots; ++i) {
      if (g_used[i] && temp == g_temp[i]) g_used[i] = 0;
    }
  });
}

// ".NAME.tmp-" for the temporary folders of `place`.
std::string TempPrefix(const fs::path& place) {
  return "." + place.filename().string() + ".tmp-";
}

// Removes the temporary folders beside `place` of processes no longer
// running (killed before they could clean up).
void SweepStale(const fs::path& place) {
  const std::string prefix = TempPrefix(place);
  std::error_code ec;
  for (fs::directory_iterator it(place.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash) {
      continue;  // not a name of this form
    }
    const long pid = std::stol(rest.substr(0, dash));
    if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 ||
        errno != ESRCH) {
      continue;
    }
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      RemoveTreeAt(AT_FDCWD, it->path().c_str());
    }
  }
}

std::string Reason(int err) {
  return std::strerror(err);
}

}  // namespace

RemovedOnSignal::RemovedOnSignal(const fs::path& path) : path_(fs::absolute(path)) {
  CatchEndSignals();
  Register(path_);
}

RemovedOnSignal::~RemovedOnSignal() {
  Unregister(path_);
}

std::string DataNameProblem(std::string_view name) {
  if (name.empty()) return "an empty name";
  if (IsSeparator(name.front())) return "an absolute name";
  if (name.find(':') != std::string_view::npos) return "a drive or a device";
  const std::vector<std::string_view> parts = Components(name);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const bool last = k + 1 == parts.size();
    if (parts[k] == "." && !last) continue;
    if (parts[k] == "..") return "a \"..\" component";
    if (parts[k].empty() || parts[k] == ".") return "an empty or \".\" component";
  }
  return {};
}

std::vector<fs::path> IssueDataFolders(const fs::path& issue) {
  std::vector<fs::path> folders;
  std::error_code ec;
  for (fs::directory_iterator it(issue, ec), end; !ec && it != end; it.increment(ec)) {
    if (Lower(it->path().filename().string()) == "res2") folders.push_back(it->path());
  }
  return folders;
}

OutputFolder::OutputFolder(const fs::path& place, const std::vector<fs::path>& inputs)
    : place_(fs::absolute(place).lexically_normal()) {
  if (place_.filename().empty()) place_ = place_.parent_path();
  const std::string refused = host::OutputOverInput(place, host::OutputKind::kFolder, inputs);
  if (!refused.empty()) throw Error(refused);
  struct stat st {};
  if (::lstat(place_.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    throw Error(place.string() + (S_ISLNK(st.st_mode) ? ": is a link; refusing to replace it"
                                                      : ": exists and is not a folder"));
  }
  std::error_code ec;
  fs::create_directories(place_.parent_path(), ec);
  SweepStale(place_);
  std::string temp =
      (place_.parent_path() / (TempPrefix(place_) + std::to_string(::getpid()) + "-XXXXXX"))
          .string();
  // Blocked while the folder is made and noted, so that a signal between
  // the two cannot leave it.
  bool made = false;
  int err = 0;
  CatchEndSignals();
  WithSignalsBlocked([&] {
    made = ::mkdtemp(temp.data()) != nullptr;
    err = errno;
    if (made) Register(temp);
  });
  if (!made) throw Error(place_.string() + ": cannot be made (" + Reason(err) + ")");
  temp_ = temp;
  fd_ = ::open(temp_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) {
    err = errno;
    RemoveTreeAt(AT_FDCWD, temp_.c_str());
    Unregister(temp_);
    throw Error(place_.string() + ": cannot be made (" + Reason(err) + ")");
  }
}

OutputFolder::~OutputFolder() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) RemoveTreeAt(AT_FDCWD, temp_.c_str());
  Unregister(temp_);
}

void OutputFolder::Write(std::string_view name, std::string_view bytes) {
  const std::string shown = (place_ / std::string(name)).string();
  if (!DataNameProblem(name).empty()) throw Error(shown + ": not a name inside the folder");
  std::vector<std::string_view> parts = Components(name);
  if (parts.front() == "." && parts.size() > 1) parts.erase(parts.begin());
  int dir = ::dup(fd_);
  for (std::size_t k = 0; dir >= 0 && k + 1 < parts.size(); ++k) {
    const std::string part(parts[k]);
    if (::mkdirat(dir, part.c_str(), 0777) != 0 && errno != EEXIST) {
      const int err = errno;
      ::close(dir);
      throw Error(shown + ": cannot be written (" + Reason(err) + ")");
    }
    const int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(dir);
    dir = next;
  }
  if (dir < 0) throw Error(shown + ": cannot be written (" + Reason(errno) + ")");
  const std::string last(parts.back());
  const int fd =
      ::openat(dir, last.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  const int open_err = errno;
  ::close(dir);
  if (fd < 0) throw Error(shown + ": cannot be written (" + Reason(open_err) + ")");
  const bool written = host::WriteAll(fd, bytes.data(), bytes.size());
  const int write_err = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    throw Error(shown + ": cannot be written (" + Reason(written ? errno : write_err) + ")");
  }
}

void OutputFolder::KeepTheRest() {
  struct stat st {};
  if (::lstat(place_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  // What this build made, by its path in lower case: one listing of the new
  // folder, then one of the earlier one, so the time grows with the files.
  std::unordered_map<std::string, fs::path> made;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(temp_, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(temp_);
    made.emplace(Lower(relative.generic_string()), relative);
  }
  for (fs::recursive_directory_iterator it(place_, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(place_);
    const fs::file_status status = it->symlink_status();
    if (made.contains(Lower(relative.generic_string()))) {
      // Made here already, in this letter case or another: this build's; a
      // folder's files are looked at next.
      continue;
    }
    // Into the folder this build made for its parent, in that one's case.
    const auto parent = made.find(Lower(relative.parent_path().generic_string()));
    const fs::path to_relative =
        (parent == made.end() ? relative.parent_path() : parent->second) / relative.filename();
    const fs::path to = temp_ / to_relative;
    std::error_code copy_ec;
    if (fs::is_symlink(status)) {
      fs::copy_symlink(it->path(), to, copy_ec);
    } else if (fs::is_directory(status)) {
      fs::create_directory(to, copy_ec);
      made.emplace(Lower(relative.generic_string()), to_relative);
    } else if (fs::is_regular_file(status)) {
      // The same file under the new folder: nothing copied, and the earlier
      // folder's removal leaves it.
      if (::link(it->path().c_str(), to.c_str()) != 0) {
        fs::copy_file(it->path(), to, copy_ec);
      }
    }
    if (copy_ec) {
      throw Error((place_ / relative).string() + ": cannot be kept (" + copy_ec.message() + ")");
    }
  }
}

void OutputFolder::Commit() {
  // The mode of the folder it replaces, else that of a new folder.
  struct stat st {};
  mode_t mode;
  const bool replacing = ::lstat(place_.c_str(), &st) == 0;
  if (replacing) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0777 & ~mask;
  }
  ::fchmod(fd_, mode);
  if (!replacing) {
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, place_.c_str(), RENAME_NOREPLACE) != 0) {
      throw Error(place_.string() + ": cannot be written (" + Reason(errno) + ")");
    }
    committed_ = true;
    Unregister(temp_);
    return;
  }
  // One exchange: the new folder is in place, the earlier one at the
  // temporary name, removed with it.
  if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, place_.c_str(), RENAME_EXCHANGE) == 0) {
    RemoveTreeAt(AT_FDCWD, temp_.c_str());
  } else if (errno == EINVAL || errno == ENOSYS) {
    // A file system without the exchange: the earlier folder moved aside
    // first, and back when the new one cannot take its place.
    const fs::path old = temp_.string() + "-old";
    Register(old);
    if (::rename(place_.c_str(), old.c_str()) != 0) {
      const int err = errno;
      Unregister(old);
      throw Error(place_.string() + ": cannot be replaced (" + Reason(err) + ")");
    }
    if (::rename(temp_.c_str(), place_.c_str()) != 0) {
      const int err = errno;
      ::rename(old.c_str(), place_.c_str());
      Unregister(old);
      throw Error(place_.string() + ": cannot be replaced (" + Reason(err) + ")");
    }
    RemoveTreeAt(AT_FDCWD, old.c_str());
    Unregister(old);
  } else {
    throw Error(place_.string() + ": cannot be replaced (" + Reason(errno) + ")");
  }
  committed_ = true;
  Unregister(temp_);
}

}  // namespace magtool
