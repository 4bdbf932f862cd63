// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "platform/machine.h"
#include "platform/vga_state.h"
#include "platform/video_bios.h"
#include "platform/virtual_host.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// The PCX decoder may write up to 62 bytes past the 64000 pixels.
constexpr int kLastWritable = platform::kGraphicsPixels + 62;
constexpr std::uint8_t kGuardByte = 0x5A;

platform::VirtualHost g_host;
platform::MachineConfig g_config;

// Removes the start directory at exit. It keeps its own copy of the path:
// the function-local static below is destroyed before this global is.
struct RemoveAtExit {
  fs::path path;
  ~RemoveAtExit() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
} g_remove_at_exit;

const fs::path& StartDirectory() {
  static const fs::path kDir = [] {
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // A process that crashed or was stopped left its directory behind; the
    // directories of processes no longer running go now.
    const std::string prefix = "kormalinta-fuzz-";
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      const std::string pid = name.substr(prefix.size());
      if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code ignored;
      if (!fs::exists(fs::path("/proc") / pid, ignored)) fs::remove_all(it->path(), ignored);
    }
    fs::path d = base / (prefix + std::to_string(::getpid()));
    fs::create_directories(d / "res2");
    g_remove_at_exit.path = d;
    return d;
  }();
  return kDir;
}

void PowerOn() {
  g_config.start_directory = StartDirectory();
  g_host = platform::VirtualHost();
  platform::BootMachine(g_config, &g_host);
}

void WriteFile(std::string_view relative, const std::uint8_t* data, std::size_t size) {
  static std::map<std::string, std::string, std::less<>> paths;
  auto it = paths.find(relative);
  if (it == paths.end()) it = paths.emplace(std::string(relative), PathOf(relative)).first;
  int fd = ::open(it->second.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) std::abort();
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) std::abort();
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace

std::string PathOf(std::string_view relative) {
  return (StartDirectory() / relative).string();
}

void SetOwnExecutable(std::string_view relative) {
  g_config.executable = PathOf(relative);
}

void BootWithFile(std::string_view relative, const std::uint8_t* data, std::size_t size) {
  WriteFile(relative, data, size);
  PowerOn();
}

void BootWithFileInGraphicsMode(std::string_view relative, const std::uint8_t* data,
                                std::size_t size) {
  WriteFile(relative, data, size);
  PowerOn();
  platform::BiosSetVideoMode(platform::kModeGraphics);
}

void GuardGraphicsTail() {
  auto& graphics = platform::Vga().graphics;
  std::memset(graphics.data() + kLastWritable, kGuardByte, graphics.size() - kLastWritable);
}

bool GraphicsTailIntact() {
  static const auto kPattern = [] {
    std::array<std::uint8_t, platform::kGraphicsMemoryBytes - kLastWritable> p;
    p.fill(kGuardByte);
    return p;
  }();
  return std::memcmp(platform::Vga().graphics.data() + kLastWritable, kPattern.data(),
                     kPattern.size()) == 0;
}

}  // namespace fuzz
