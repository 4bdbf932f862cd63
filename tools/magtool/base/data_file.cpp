// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/base/data_file.h"

#include <unistd.h>

#include <cerrno>

namespace magtool {

std::optional<Bytes> ReadResolved(const platform::ResolvedName& resolved, std::uint64_t limit) {
  if (resolved.error != 0 || resolved.size > limit) return std::nullopt;
  // Up to the size at the open: a file that grows meanwhile ends there.
  Bytes bytes(static_cast<std::size_t>(resolved.size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pread(resolved.file.get(), bytes.data() + done, bytes.size() - done,
                        static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace magtool
