#include "tools/magtool/machine_session.h"

#include <random>

#include "platform/frame_tracker.h"
#include "platform/keyboard.h"
#include "platform/text_file.h"
#include "platform/timer.h"

namespace magtool {

namespace {
QuietHost g_quiet_host;
}

void QuietHost::WaitUntil(std::uint64_t until_us) {
  if (until_us > now_us_) now_us_ = until_us;
  platform::RunTimerUntil(now_us_);
}

void QuietHost::WaitForKey(std::uint64_t /*deadline_us*/) {
  if (!platform::Keyboard().Empty()) return;
  if (next_ >= keys_.size()) {
    throw platform::ProgramHalt{124, {}, "no more keys"};
  }
  platform::Keyboard().Push(keys_[next_++]);
}

void QuietHost::Present() {
  platform::MarkPresented();
}

void BootSession(const fs::path& start_directory, const fs::path& executable,
                 platform::HostLink* host) {
  if (host == nullptr) {
    g_quiet_host = QuietHost();
    host = &g_quiet_host;
  }
  platform::MachineConfig config;
  config.start_directory = start_directory;
  config.executable = executable;
  platform::BootMachine(config, host);
}

std::optional<platform::ProgramHalt> RunGuarded(const std::function<void()>& body) {
  try {
    body();
  } catch (const platform::ProgramHalt& halt) {
    return halt;
  }
  return std::nullopt;
}

TempDir::TempDir(const std::string& tag) {
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    path_ = fs::temp_directory_path() / (tag + "-" + std::to_string(random()));
    std::error_code ec;
    if (fs::create_directory(path_, ec)) return;
    if (attempt > 100) throw Error("cannot make a temporary directory: " + ec.message());
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void Sandbox::Put(const std::string& name, const Bytes& bytes) const {
  WriteFileAtomic(dir_.path() / "res2" / name, bytes);
}

std::vector<std::string> ReaderLinesOf(const std::string& dos_name) {
  // A buffer as large as the file holds any of its lines whole.
  platform::DosFile sized = platform::DosFile::Open(dos_name);
  std::string buffer(static_cast<std::size_t>(sized.Size()) + 1, '\0');
  sized.Close();
  platform::TextFile file = platform::TextFile::Open(dos_name);
  std::vector<std::string> lines;
  while (!file.Eof()) {
    const std::size_t n = file.ReadLine(buffer.data(), buffer.size());
    lines.emplace_back(buffer.data(), n);
  }
  file.Close();
  return lines;
}

std::vector<std::string> ReaderLines(const Bytes& bytes) {
  Sandbox sandbox;
  sandbox.Put("TEXT.TXT", bytes);
  sandbox.Boot();
  std::vector<std::string> lines;
  auto halt = RunGuarded([&] { lines = ReaderLinesOf(".\\res2\\TEXT.TXT"); });
  if (halt) throw Error("cannot read the text: " + halt->detail);
  return lines;
}

}  // namespace magtool
