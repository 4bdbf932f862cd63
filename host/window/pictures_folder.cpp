// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/pictures_folder.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace host::window {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// What xdg-user-dir says (a fixed command line: nothing of the user's in it),
// or nothing.
fs::path AskXdgUserDir() {
  std::FILE* pipe = ::popen("xdg-user-dir PICTURES 2>/dev/null", "r");
  if (!pipe) return {};
  std::string answer;
  char chunk[256];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) answer.append(chunk, got);
  ::pclose(pipe);
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  return answer;
}

}  // namespace

fs::path PicturesFolder() {
  const char* home = std::getenv("HOME");
  const fs::path home_path = home && *home ? fs::path(home) : fs::path();
  // xdg-user-dir answers the home folder itself when none is set.
  const fs::path xdg = AskXdgUserDir();
  std::error_code ec;
  if (IsFolder(xdg) && !(IsFolder(home_path) && fs::equivalent(xdg, home_path, ec))) return xdg;
  if (IsFolder(home_path / "Pictures")) return home_path / "Pictures";
  return fs::current_path(ec);
}

fs::path NewScreenshotPath(const fs::path& folder, const std::string& program) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = program + "-" + stamp;
  fs::path path = folder / (base + ".png");
  std::error_code ec;
  for (int n = 2; fs::exists(path, ec) && n < 1000; ++n) {
    path = folder / (base + "-" + std::to_string(n) + ".png");
  }
  return path;
}

}  // namespace host::window
