// SPDX-License-Identifier: GPL-3.0-or-later
// magview: the reader of the disk magazine.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "apps/program_main.h"
#include "reader/data_directory.h"
#include "reader/program_flow.h"

namespace {

constexpr char kAbout[] =
    "Usage: magview [DIR] [host options]\n"
    "\n"
    "Reads the issue of the disk magazine in DIR (default: the current folder): its\n"
    "files are in DIR/res2 (kormalin.ini, the font, the pictures, the articles).\n"
    "\n"
    "Keys: in the contents menu Down or Right and Up or Left move the highlight,\n"
    "Enter opens the article, Esc leaves the magazine. In an article Down or Right\n"
    "turn a page on, Up or Left a page back, Esc goes back to the menu. No other key\n"
    "does anything. Ctrl-Break ends the program at once (exit code 255).\n"
    "A run-time error prints \"Runtime error NNN at SSSS:OOOO.\" and a line for a\n"
    "person, and exits with the error's number (2 file not found, 3 path not found,\n"
    "5 access denied, 100 disk read error, 203 heap overflow).\n";

// The data folder's name, as the file names the reader opens spell it.
std::string DataFolderName() {
  std::string_view dir = reader::DataDirectory;  // ".\res2\"
  dir.remove_prefix(2);
  dir.remove_suffix(1);
  return std::string(dir);
}

// Whether `start` holds the data folder (any letter case); nothing when it
// cannot be listed (too many files open, no permission): the run-time
// error's own line then says what went wrong.
std::optional<bool> HasDataFolder(const std::filesystem::path& start) {
  std::error_code ec;
  const std::string wanted = DataFolderName();
  std::filesystem::directory_iterator it(start, ec);
  for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::error_code type_ec;
    if (name == wanted && it->is_directory(type_ec)) return true;
  }
  if (ec) return std::nullopt;
  return false;
}

// The sample issue installed beside the program (PREFIX/bin/magview,
// PREFIX/share/kormalinta/issue1), or nothing when there is none.
std::filesystem::path InstalledSampleIssue() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path sample =
      program.parent_path().parent_path() / "share" / "kormalinta" / "issue1";
  return HasDataFolder(sample).value_or(false) ? sample : std::filesystem::path();
}

// A folder with no data folder holds no issue: say so and how to name one
// (and where the sample issue is, for a first run), in place of the missing
// file's own line.
std::string Explain(const platform::ProgramHalt& halt, const std::filesystem::path& start) {
  if (halt.report.empty() || HasDataFolder(start).value_or(true)) return {};
  std::string line = "no issue found in " + start.string() + " (it has no " + DataFolderName() +
                     " folder); name an issue's folder: magview DIR";
  const std::filesystem::path sample = InstalledSampleIssue();
  if (!sample.empty()) line += " (the sample issue: magview " + sample.string() + ")";
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  return apps::RunProgram(argc, argv, {"magview", &reader::RunMagazine, true, kAbout, &Explain});
}
