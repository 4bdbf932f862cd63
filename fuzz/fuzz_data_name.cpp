// SPDX-License-Identifier: GPL-3.0-or-later
// The walk of a data name (platform/dos_file.h) over a tree of folders,
// files and links made from the input (scratch_tree.h), the name being the
// input's last line: whatever opens is a plain file below the start folder
// SCRATCH/issue, never SCRATCH/outside/secret.txt, and a refusal is one of
// the DOS errors.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_tree.h"
#include "platform/dos_file.h"
#include "platform/run_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::ScratchTree tree = fuzz::MakeScratchTree(data, size);
  std::string_view name = tree.rest;
  if (const std::size_t end = name.find('\n'); end != std::string_view::npos) {
    name = name.substr(0, end);
  }
  const std::filesystem::path start = tree.root / "issue";
  std::error_code ec;
  std::filesystem::create_directories(start, ec);
  const platform::StartFolder folder(start);
  const platform::ResolvedName resolved = platform::ResolveDosName(name, folder);
  if (resolved.error != 0) {
    if (resolved.file.get() >= 0) std::abort();
    const int e = resolved.error;
    if (e != platform::kErrorFileNotFound && e != platform::kErrorPathNotFound &&
        e != platform::kErrorAccessDenied && e != platform::kErrorTooManyFiles) {
      std::abort();
    }
    return 0;
  }
  struct stat st {};
  if (::fstat(resolved.file.get(), &st) != 0 || !S_ISREG(st.st_mode)) std::abort();
  char where[PATH_MAX];
  const std::string fd_link = "/proc/self/fd/" + std::to_string(resolved.file.get());
  const ssize_t n = ::readlink(fd_link.c_str(), where, sizeof where - 1);
  if (n <= 0) return 0;  // no /proc: nothing to compare with
  const std::string opened(where, static_cast<std::size_t>(n));
  if (opened.rfind(std::filesystem::canonical(start).string() + "/", 0) != 0) std::abort();
  return 0;
}
