#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/frame_tracker.h"
#include "platform/host_link.h"
#include "platform/machine.h"
#include "platform/run_error.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

class NoKeysHost : public platform::HostLink {
 public:
  std::uint64_t NowMicros() override { return now_us_; }
  void WaitUntil(std::uint64_t until_us) override { now_us_ = std::max(now_us_, until_us); }
  void WaitForKey(std::uint64_t /*deadline_us*/) override { platform::Halt(124); }
  void Present() override { platform::MarkPresented(); }

 private:
  std::uint64_t now_us_ = 0;
};

NoKeysHost g_host;
platform::MachineConfig g_config;

const fs::path& StartDirectory() {
  static const fs::path dir = [] {
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("kormalinta-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d / "res2");
    return d;
  }();
  return dir;
}

struct RemoveAtExit {
  ~RemoveAtExit() {
    std::error_code ec;
    fs::remove_all(StartDirectory(), ec);
  }
} g_remove_at_exit;

}  // namespace

std::string PathOf(std::string_view relative) { return (StartDirectory() / relative).string(); }

void SetOwnExecutable(std::string_view relative) {
  g_config.executable = PathOf(relative);
  platform::BootMachine(g_config, &g_host);
}

void BootWithFile(std::string_view relative, const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(PathOf(relative), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  g_config.start_directory = StartDirectory();
  g_host = NoKeysHost();
  platform::BootMachine(g_config, &g_host);
}

void RunGuarded(const std::function<void()>& body) {
  try {
    body();
  } catch (const platform::ProgramHalt&) {
  }
}

}  // namespace fuzz
