// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/jobs/issue_data.h"

#include <algorithm>
#include <set>

#include "platform/dos_file.h"
#include "platform/run_error.h"
#include "reader/data_directory.h"
#include "reader/magazine_files.h"
#include "tools/magtool/base/data_file.h"
#include "tools/magtool/base/output_folder.h"

namespace magtool {

namespace {

std::string Base64(const Bytes& data) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  const std::size_t n = data.size();
  for (std::size_t i = 0; i < n; i += 3) {
    const std::uint32_t v =
        data[i] << 16 | (i + 1 < n ? data[i + 1] << 8 : 0) | (i + 2 < n ? data[i + 2] : 0);
    out += abc[v >> 18 & 63];
    out += abc[v >> 12 & 63];
    out += i + 1 < n ? abc[v >> 6 & 63] : '=';
    out += i + 2 < n ? abc[v & 63] : '=';
  }
  return out;
}

// A path below the data folder ("SUB/ART.TXT") the reader can ask for: with
// its folders at most the 12 characters of a file name of the index,
// printable ASCII, no drive or quote.
bool ReaderPath(const std::string& path) {
  if (path.empty() || path.size() > reader::FileNameLength) return false;
  return std::all_of(path.begin(), path.end(), [](char c) {
    return c > ' ' && c < 0x7F && c != '\\' && c != ':' && c != '"';
  });
}

// The data folder the reader opens: "res2" itself, or else the first in
// name order that is "res2" but for letter case.
fs::path DataFolder(const fs::path& issue) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(issue / "res2", ec))) return issue / "res2";
  std::vector<fs::path> folders = IssueDataFolders(issue);
  std::sort(folders.begin(), folders.end());
  return folders.empty() ? fs::path() : folders.front();
}

class Packer {
 public:
  // The issue folder opened once: every file is read from it, whatever its
  // name comes to name meanwhile.
  explicit Packer(const fs::path& issue) : issue_(issue) {}

  // The entries of `folder` (the data folder's `below`), in name order, and
  // of the folders in it.
  void Folder(const fs::path& folder, const std::string& below) {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      names.insert(it->path().filename().string());
    if (ec) data_.refused.push_back({below, "cannot list it (" + ec.message() + ")"});
    for (const std::string& name : names)
      Entry(folder / name, below.empty() ? name : below + "/" + name);
  }

  IssueData Finish() {
    data_.script = "var KormalintaIssue = {\"files\":{" + members_ + "}};\n";
    return std::move(data_);
  }

 private:
  void Entry(const fs::path& host, const std::string& path) {
    if (!ReaderPath(path)) {
      data_.skipped.push_back(path +
                              ": not a name the reader can open (8.3 with its folders, ASCII)");
      return;
    }
    std::string dos(reader::DataDirectory);
    for (char c : path) dos += c == '/' ? '\\' : c;
    const platform::ResolvedName resolved = platform::ResolveDosName(dos, issue_);
    std::error_code ec;
    if (resolved.error == platform::kErrorAccessDenied && fs::is_directory(host, ec)) {
      Add(path + "/", "");
      Folder(host, path);
      return;
    }
    const std::optional<Bytes> bytes = ReadResolved(resolved, kMaxCheckedBytes);
    if (!bytes) {
      data_.refused.push_back({path,
                               resolved.error != 0
                                   ? std::string("the reader cannot open it (") +
                                         platform::DosErrorText(resolved.error) + ")"
                                   : std::string("over 64 MB or unreadable"),
                               resolved.error == 0});
      return;
    }
    Add(path, Base64(*bytes));
    ++data_.files;
  }

  void Add(const std::string& path, const std::string& value) {
    members_ +=
        std::string(members_.empty() ? "" : ",") + "\"res2/" + path + "\":\"" + value + "\"";
  }

  const platform::StartFolder issue_;
  std::string members_;
  IssueData data_;
};

}  // namespace

IssueData PackIssueData(const fs::path& issue) {
  Packer packer(issue);
  const fs::path data = DataFolder(issue);
  if (!data.empty()) packer.Folder(data, "");
  return packer.Finish();
}

}  // namespace magtool
