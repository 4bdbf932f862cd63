// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/base/machine_session.h"

#include <random>

#include "platform/text_file.h"
#include "platform/virtual_host.h"

namespace magtool {

namespace {
// Boots the platform for tools and reads text through its own file layer. ReaderLines puts bytes
// in a sandbox, boots there and runs ReaderLinesOf guarded, turning a halt into an Error. Sessions
// given no host share this one, which outlives the BootSession call that passes its address on.
platform::VirtualHost g_quiet_host;
}

void BootSession(const fs::path& start_directory, const fs::path& executable,
                 platform::HostLink* host) {
  if (host == nullptr) {
    // A fresh host, so no keys or time carry over from an earlier session.
    g_quiet_host = platform::VirtualHost();
    host = &g_quiet_host;
  }
  platform::MachineConfig config;
  config.start_directory = start_directory;
  config.executable = executable;
  platform::BootMachine(config, host);
}

TempDir::TempDir(const std::string& tag) {
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    path_ = fs::temp_directory_path() / (tag + "-" + std::to_string(random()));
    std::error_code ec;
    // A name already taken also gives false, and the loop tries another number.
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
  // The extra byte keeps the buffer from being empty when the file is.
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
