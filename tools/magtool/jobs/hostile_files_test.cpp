// SPDX-License-Identifier: GPL-3.0-or-later
// magtool check and export html on issues whose data folder reaches out of
// itself or holds what is not a file: each case with its exit code and its
// exact lines, nothing outside the issue read into the site, nothing but the
// site written, no wait on a pipe and no endless read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tools/magtool/base/issue_copy_for_tests.h"
#include "tools/magtool/jobs/export_html.h"

namespace magtool {
namespace {

// The whole content of the file outside the issue. The test looks for it in the command's output
// and in the site, where it could only come from reading that file.
constexpr const char* kSecret = "S3CR3T-OUTSIDE";

// `root` holds the issue (`root/i`) and a file outside it (`root/secret.txt`).
struct Hostile {
  const char* name;
  // Runs on a fresh copy of the sample issue, after secret.txt is written and before the first
  // listing is taken.
  std::function<void(const fs::path& root)> spoil;
  bool export_it;  // export html instead of check
  int exit_code;
  std::vector<std::string> lines;  // each a whole line of the output; {root} for the folder
};

fs::path Res2(const fs::path& root) {
  return root / "i" / "res2";
}

// remove deletes a link itself, not its target, and does nothing when the name is absent, so this
// also adds new names. The target is stored as given: a relative one counts from res2, so
// "../../secret.txt" is root/secret.txt.
void LinkIn(const fs::path& root, const std::string& name, const fs::path& target) {
  fs::remove(Res2(root) / name);
  fs::create_symlink(target, Res2(root) / name);
}

// Nothing ever writes to the pipe, so a plain blocking open for reading would wait for good. A
// failed ASSERT returns from this helper only, not from the test.
void MakePipe(const fs::path& root, const std::string& name) {
  fs::remove(Res2(root) / name);
  ASSERT_EQ(::mkfifo((Res2(root) / name).c_str(), 0600), 0);
}

// Defined ahead of kCases, whose initializers use it; within one file such objects are initialized
// in order of definition.
const std::string kLinkOut =
    ", which leads out of the data folder: the reader refuses it (path not found)";

// The lines listed are those that must appear; other output is allowed. In an export, music that
// cannot be opened is reported and still ends with 0, while an unreadable screen ends it with 1.
const Hostile kCases[] = {
    {"screen a link to a file outside",
     [](const fs::path& r) { LinkIn(r, "kormali2.bin", r / "secret.txt"); },
     false,
     1,
     {"res2/kormali2.bin: error: a symbolic link to \"{root}/secret.txt\"" + kLinkOut,
      "magview stops with runtime error 3 at res2/kormali2.bin (contents menu)"}},
    {"screen a relative link climbing out",
     [](const fs::path& r) { LinkIn(r, "kormali2.bin", "../../secret.txt"); },
     false,
     1,
     {"res2/kormali2.bin: error: a symbolic link to \"../../secret.txt\"" + kLinkOut}},
    {"article through a directory link to the root",
     [](const fs::path& r) {
       LinkIn(r, "S", "/");
       std::string index = testing::ReadBytes(Res2(r) / "kormalin.ini");
       // The 11 characters replaced are '<' and the ten of EDITOR.TXT. The new name uses DOS
       // separators and passes through the link S to the root. Were the entry missing from the
       // index, replace would throw.
       index.replace(index.find("<EDITOR.TXT"), 11, "<S\\etc\\passwd");
       testing::WriteBytes(Res2(r) / "kormalin.ini", index);
     },
     false,
     1,
     {"res2/S: error: a symbolic link to \"/\"" + kLinkOut,
      "magview stops with runtime error 3 at res2/S\\etc\\passwd (article 1)"}},
    {"data folder a link out of the issue",
     [](const fs::path& r) {
       // The files stay whole but now lie beside the issue, so only the place the link leads to
       // can be the reason for refusal.
       fs::rename(Res2(r), r / "elsewhere");
       fs::create_directory_symlink(r / "elsewhere", Res2(r));
     },
     false,
     1,
     {"res2: error: a symbolic link to \"{root}/elsewhere\", which leads out of the issue folder: "
      "the reader refuses every file in it (path not found)"}},
    {"links that stay inside",
     [](const fs::path& r) {
       // Two links in a row: EDITOR.TXT leads through ".." yet ends within res2, and res2 itself
       // becomes a link to datos in the same issue. The article is linked first, and the rename
       // then carries it along.
       fs::create_directories(Res2(r) / "textos");
       fs::rename(Res2(r) / "EDITOR.TXT", Res2(r) / "textos" / "EDITOR.TXT");
       LinkIn(r, "EDITOR.TXT", "textos/../textos/EDITOR.TXT");
       fs::rename(r / "i" / "res2", r / "i" / "datos");
       fs::create_directory_symlink("datos", r / "i" / "res2");
     },
     false,
     0,
     {"{root}/i: clean"}},
    {"music a named pipe",
     [](const fs::path& r) { MakePipe(r, "musica.hsc"); },
     false,
     1,
     {"res2/musica.hsc: error: not a plain file (a directory, a named pipe or a device): the "
      "reader refuses it (access denied)",
      "res2/musica.hsc: error: the reader cannot open the module (access denied): it runs silent"}},
    {"music a link to an endless device",
     [](const fs::path& r) { LinkIn(r, "musica.hsc", "/dev/zero"); },
     false,
     1,
     {"res2/musica.hsc: error: a symbolic link to \"/dev/zero\"" + kLinkOut,
      "res2/musica.hsc: error: the reader cannot open the module (path not found): it runs "
      "silent"}},
    {"export: music a named pipe",
     [](const fs::path& r) { MakePipe(r, "musica.hsc"); },
     true,
     0,
     {"magtool: not in the site: res2/musica.hsc: the reader cannot open it (access denied)",
      "magtool: {root}/site: 12 articles, 35 pages, 16 data files"}},
    {"export: music a link to an endless device",
     [](const fs::path& r) { LinkIn(r, "musica.hsc", "/dev/zero"); },
     true,
     0,
     {"magtool: not in the site: res2/musica.hsc: the reader cannot open it (path not found)",
      "magtool: {root}/site: 12 articles, 35 pages, 16 data files"}},
    {"export: screen a link to a file outside",
     [](const fs::path& r) { LinkIn(r, "kormali2.bin", r / "secret.txt"); },
     true,
     1,
     {"magtool: magview stopped while showing the issue (Runtime error 003 at ****:****. cannot "
      "open .\\res2\\kormali2.bin: path not found (looked in {root}/i/))"}},
};

// Every entry below `dir`, links not followed, with plain files' contents.
std::map<std::string, std::string> Listing(const fs::path& dir) {
  std::map<std::string, std::string> listing;
  for (fs::recursive_directory_iterator it(dir), end; it != end; ++it) {
    // symlink_status describes the entry itself; status would report the target of a link instead.
    const fs::file_status status = it->symlink_status();
    // The type number comes first, so an entry that changes its kind changes its value. A pipe is
    // recorded by that number alone, since opening it could block.
    std::string what = std::to_string(static_cast<int>(status.type()));
    if (status.type() == fs::file_type::regular) what += testing::ReadBytes(it->path());
    if (status.type() == fs::file_type::symlink) what += fs::read_symlink(it->path()).string();
    listing[it->path().lexically_relative(dir).string()] = what;
  }
  return listing;
}

// `line` with '*' standing for any one character (a call site's address).
bool LineMatches(const std::string& line, const std::string& pattern) {
  // Equal lengths let both strings be compared by index, each '*' taking exactly one character:
  // "****:****" accepts "01A2:0F3C" but no shorter address.
  if (line.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (pattern[i] != '*' && pattern[i] != line[i]) return false;
  }
  return true;
}

TEST(HostileFiles, EachEndsAsItShouldAndReadsNothingOutside) {
  for (const Hostile& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.export_it && !HaveWebEdition()) continue;  // export html then only says it cannot
    TempDir root("magtool-hostile");
    fs::copy(testing::kSampleIssue, root.path() / "i", fs::copy_options::recursive);
    testing::WriteBytes(root.path() / "secret.txt", kSecret);
    c.spoil(root.path());
    // Taken after the spoiling, so any difference found later was made by the command.
    const auto before = Listing(root.path());
    // A run that hangs on a pipe or a device is killed after 60 seconds, and its exit status then
    // matches neither 0 nor 1.
    std::vector<std::string> command = {"/usr/bin/timeout", "-s", "KILL", "60", MAGTOOL_PATH};
    if (c.export_it) {
      command.insert(command.end(), {"export", "html", (root.path() / "i").string(),
                                     (root.path() / "site").string()});
    } else {
      command.insert(command.end(), {"check", (root.path() / "i").string()});
    }
    const testsupport::ProcessResult result = testsupport::RunProcess(command);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
    std::vector<std::string> lines;
    // Both streams are searched as one list, so a case need not say which of them carries a line.
    std::istringstream all(result.out + result.err);
    for (std::string line; std::getline(all, line);) lines.push_back(line);
    // A copy, because the placeholder is filled in with this run's temporary folder. The search
    // restarts after each replacement until no {root} is left.
    for (std::string want : c.lines) {
      for (auto at = want.find("{root}"); at != std::string::npos; at = want.find("{root}")) {
        want.replace(at, 6, root.path().string());
      }
      bool seen = false;
      for (const std::string& line : lines) seen = seen || LineMatches(line, want);
      EXPECT_TRUE(seen) << "no line \"" << want << "\" in\n" << result.out << result.err;
    }
    EXPECT_EQ(result.out.find(kSecret), std::string::npos);
    auto after = Listing(root.path());
    for (auto it = after.begin(); it != after.end();) {
      // Keys are relative to the root, so the exported site is found by its prefix. Its entries
      // are checked for the secret and then dropped, erase giving the next position.
      if (it->first.starts_with("site")) {
        EXPECT_EQ(it->second.find(kSecret), std::string::npos) << it->first;
        it = after.erase(it);
      } else {
        ++it;
      }
    }
    // With the site taken out, everything else must be as before: the same names, types, file
    // contents and link targets, secret.txt included.
    EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace magtool
