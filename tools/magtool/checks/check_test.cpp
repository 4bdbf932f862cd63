// SPDX-License-Identifier: GPL-3.0-or-later
// magtool check against a table of broken issues: each made from a copy of
// the sample issue with one fault, each with the finding it must produce.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/process.h"
#include "tools/magtool/base/issue_copy_for_tests.h"
#include "tools/magtool/checks/check.h"
#include "tools/magtool/formats/packer.h"

namespace magtool {
namespace {

using testing::IssueCopy;
using testing::ReadBytes;
using testing::WriteBytes;

// The sample index with `list` as its article list.
std::string Index(
    const std::string& list,
    const std::string& head = "[intro_img]\r\nintro.pcx\r\n[sound]\r\nmusica.hsc\r\n") {
  return head + "[articulos]\r\n" + list;
}
// A sound list of two articles, for the rows whose fault lies in the head.
const std::string kList =
    "Editorial <EDITOR.TXT\r\nEl modo texto <MODOTXT.TXT\r\n[fin_articulos]\r\n";

std::string Article(const std::string& body) {
  return "Autora\r\nTitulo\r\n" + body;
}

struct Broken {
  const char* name;
  std::function<void(const IssueCopy&)> break_it;
  const char* code;  // the finding it must produce
  const char* file;
  int line;
  int runtime_error;  // the stop it must be, or 0
};

// Replaces or creates a file in the data folder of the copy; the sample itself is not written to.
void Put(const IssueCopy& i, const std::string& name, const std::string& bytes) {
  WriteBytes(i.res2(name), bytes);
}

// Each row makes its own fault in its own copy, so rows do not depend on their order. The stops
// expected are 2 for a missing file, 3 when the whole folder is gone, and 100 for a picture or
// screen file that is too short.
const Broken kBroken[] = {
    {"font missing", [](auto& i) { fs::remove(i.res2("fe_8x16.fnt")); }, "missing-file",
     "res2/fe_8x16.fnt", 0, 2},
    {"no res2", [](auto& i) { fs::remove_all(i.dir() / "res2"); }, "missing-file",
     "res2/fe_8x16.fnt", 0, 3},
    {"index missing", [](auto& i) { fs::remove(i.res2("kormalin.ini")); }, "missing-file",
     "res2/kormalin.ini", 0, 2},
    {"keyword in another case",
     [](auto& i) { Put(i, "kormalin.ini", "[Intro_img]\r\nintro.pcx\r\n" + Index(kList, "")); },
     "keyword-not-recognised", "res2/kormalin.ini", 1, 0},
    {"a misspelt keyword",
     [](auto& i) {
       // The misspelt keyword takes the place of [sound], the third line of the head.
       Put(i, "kormalin.ini",
           Index(kList, "[intro_img]\r\nintro.pcx\r\n[sounds]\r\nmusica.hsc\r\n"));
     },
     "unknown-keyword", "res2/kormalin.ini", 3, 0},
    {"keyword with a blank",
     [](auto& i) {
       // The blank before [sound] is the fault here; the word itself is spelt right.
       Put(i, "kormalin.ini",
           Index(kList, "[intro_img]\r\nintro.pcx\r\n [sound]\r\nmusica.hsc\r\n"));
     },
     "keyword-not-recognised", "res2/kormalin.ini", 3, 0},
    {"end line in capitals",
     [](auto& i) { Put(i, "kormalin.ini", Index("Editorial <EDITOR.TXT\r\n[FIN_ARTICULOS]\r\n")); },
     "keyword-not-recognised", "res2/kormalin.ini", 7, 0},
    {"no end line", [](auto& i) { Put(i, "kormalin.ini", Index("Editorial <EDITOR.TXT\r\n")); },
     "list-unterminated", "res2/kormalin.ini", 5, 0},
    {"thirteen articles",
     [](auto& i) {
       std::string list;
       for (int k = 0; k < 13; ++k) list += "Editorial <EDITOR.TXT\r\n";
       Put(i, "kormalin.ini", Index(list + "[fin_articulos]\r\n"));
     },
     "articles-over-12", "res2/kormalin.ini", 18, 0},
    {"long menu title",
     [](auto& i) {
       Put(i, "kormalin.ini",
           Index("Un titulo de menu muy largo <EDITOR.TXT\r\n[fin_articulos]\r\n"));
     },
     "title-cut", "res2/kormalin.ini", 6, 0},
    {"long file name",
     [](auto& i) {
       // EDITORIAL has nine letters, one more than a DOS name allows before the dot.
       Put(i, "kormalin.ini", Index("Editorial <EDITORIAL.TXT\r\n[fin_articulos]\r\n"));
     },
     "name-cut", "res2/kormalin.ini", 6, 0},
    {"no blank before <",
     [](auto& i) { Put(i, "kormalin.ini", Index("Editorial<EDITOR.TXT\r\n[fin_articulos]\r\n")); },
     "separator", "res2/kormalin.ini", 6, 0},
    {"a comment in the list",
     [](auto& i) { Put(i, "kormalin.ini", Index("# nota <EDITOR.TXT\r\n[fin_articulos]\r\n")); },
     "comment-in-list", "res2/kormalin.ini", 6, 0},
    {"a value line that is a keyword",
     [](auto& i) {
       Put(i, "kormalin.ini", Index(kList, "[intro_img]\r\n[sound]\r\nmusica.hsc\r\n"));
     },
     "value-is-keyword", "res2/kormalin.ini", 2, 0},
    {"LF line ends",
     [](auto& i) {
       // Written out in full because Index() ends its own lines with CR LF.
       Put(i, "kormalin.ini",
           "[intro_img]\nintro.pcx\n[articulos]\nEditorial <EDITOR.TXT\n[fin_articulos]\n");
     },
     "line-feed-ends", "res2/kormalin.ini", 0, 0},
    {"article missing",
     [](auto& i) {
       // The finding is expected at the article that is not there, not at the index line that
       // names it.
       Put(i, "kormalin.ini",
           Index("Editorial <EDITOR.TXT\r\nFalta <FALTA.TXT\r\n[fin_articulos]\r\n"));
     },
     "missing-file", "res2/FALTA.TXT", 0, 2},
    {"name only by case", [](auto& i) { fs::rename(i.res2("EDITOR.TXT"), i.res2("Editor.txt")); },
     "name-case", "res2/EDITOR.TXT", 0, 0},
    {"long author",
     [](auto& i) { Put(i, "EDITOR.TXT", "Una autora con nombre largo\r\nT\r\nx\r\n"); },
     "author-cut", "res2/EDITOR.TXT", 1, 0},
    {"long title",
     [](auto& i) { Put(i, "EDITOR.TXT", "A\r\nUn titulo de articulo largo\r\nx\r\n"); },
     "title-cut", "res2/EDITOR.TXT", 2, 0},
    {"long body line",
     [](auto& i) { Put(i, "EDITOR.TXT", Article("x\r\n" + std::string(130, 'y') + "\r\n")); },
     "line-cut", "res2/EDITOR.TXT", 4, 0},
    {"316 body lines",
     [](auto& i) {
       std::string body;
       for (int k = 0; k < 316; ++k) body += "x\r\n";
       Put(i, "EDITOR.TXT", Article(body));
     },
     "body-over-315", "res2/EDITOR.TXT", 318, 0},
    {"text colour before a lower-case letter",
     [](auto& i) {
       // The literal is split after the marker because a hex escape takes in every hex digit that
       // follows: joined, the letter a would become part of the escape.
       Put(i, "EDITOR.TXT",
           Article("ok\r\nmal \xA6"
                   "a\r\n"));
     },
     "marker-digit", "res2/EDITOR.TXT", 4, 0},
    {"background 9",
     [](auto& i) {
       // Split for the same reason: both 9 and a are hex digits.
       Put(i, "EDITOR.TXT",
           Article("\xA7"
                   "9azul\r\n"));
     },
     "background-high", "res2/EDITOR.TXT", 3, 0},
    {"marker at the end", [](auto& i) { Put(i, "EDITOR.TXT", Article("fin \xA7\r\n")); },
     "marker-at-end", "res2/EDITOR.TXT", 3, 0},
    {"81 characters wide",
     [](auto& i) {
       // The marker and its digit E come before the 81 letters, one more than the 80 columns of a
       // text screen.
       Put(i, "EDITOR.TXT",
           Article("\xA6"
                   "E" +
                   std::string(81, 'w') + "\r\n"));
     },
     "line-wide", "res2/EDITOR.TXT", 3, 0},
    {"a picture of another size",
     [](auto& i) {
       std::string pcx = ReadBytes(i.res2("intro.pcx"));
       // Bytes 8 and 9 are the right edge, low byte first: 0x027F is 639, and CheckPictureBytes
       // adds 1 after taking off the left edge. Only the header changes, not the coded pixels.
       pcx[8] = static_cast<char>(0x7F), pcx[9] = 2;  // 640 wide
       Put(i, "intro.pcx", pcx);
     },
     "pcx-shape", "res2/intro.pcx", 0, 0},
    {"a picture whose data ends early",
     [](auto& i) {
       const std::string pcx = ReadBytes(i.res2("intro.pcx"));
       // Keeps the 128-byte header and 2000 coded bytes, then fills the place of the palette and
       // its marker with zeros. The zero marker brings a pcx-palette warning as well, which the
       // test allows.
       Put(i, "intro.pcx", pcx.substr(0, 128 + 2000) + std::string(769, '\0'));
     },
     "pcx-short", "res2/intro.pcx", 0, 0},
    {"a picture over 65535 coded bytes",
     [](auto& i) {
       std::string pcx = ReadBytes(i.res2("intro.pcx")).substr(0, 128);
       // Each pixel is coded as a run of one, a count byte C1h and its value, so 64000 pixels take
       // 128000 bytes. The picture is whole and of the right shape, only coded wastefully.
       for (int p = 0; p < 64000; ++p) pcx += "\xC1" + std::string(1, static_cast<char>(p % 251));
       // The marker 0Ch and 768 palette bytes, so that the end of the file is as CheckPictureBytes
       // expects it.
       pcx += '\x0C' + std::string(768, '\x10');
       Put(i, "intro.pcx", pcx);
     },
     "pcx-large", "res2/intro.pcx", 0, 0},
    {"a picture of 700 bytes", [](auto& i) { Put(i, "intro.pcx", std::string(700, '\0')); },
     "runtime-error", "res2/intro.pcx", 0, 100},
    {"a font of 2048 bytes",
     [](auto& i) { Put(i, "fe_8x16.fnt", ReadBytes(i.res2("fe_8x16.fnt")).substr(0, 2048)); },
     "font-size", "res2/fe_8x16.fnt", 0, 0},
    {"a screen of 3999 bytes", [](auto& i) { Put(i, "kormali2.bin", std::string(3999, ' ')); },
     "runtime-error", "res2/kormali2.bin", 0, 100},
    {"a screen of 4100 bytes", [](auto& i) { Put(i, "kormali2.bin", std::string(4100, ' ')); },
     "screen-size", "res2/kormali2.bin", 0, 0},
    {"no music module", [](auto& i) { fs::remove(i.res2("musica.hsc")); }, "music-not-loaded",
     "res2/musica.hsc", 0, 0},
    {"a module too large to load",
     [](auto& i) { Put(i, "musica.hsc", std::string(70000, '\x01')); }, "music-not-loaded",
     "res2/musica.hsc", 0, 0},
    {"a module that plays nothing", [](auto& i) { Put(i, "musica.hsc", std::string(100, '\x01')); },
     "music-silent", "res2/musica.hsc", 0, 0},
};

// Carries no state of its own: the copy of the issue is made in the test body, anew for each row.
class CheckBroken : public ::testing::TestWithParam<Broken> {};

// Breaks a copy, checks it and looks for the row's finding among all those reported. Others may
// stand beside it, since one fault can lead to several: without res2 more than the font is
// missing.
TEST_P(CheckBroken, ProducesItsFinding) {
  const Broken& b = GetParam();
  IssueCopy issue;
  b.break_it(issue);
  const CheckReport report = CheckIssue(issue.dir());
  const Finding* found = nullptr;
  for (const Finding& f : report.findings) {
    // There is no break, so if several findings match, the last one is kept.
    if (f.code == b.code && f.file == b.file && f.line == b.line) found = &f;
  }
  // Must be an ASSERT: found is dereferenced just below. On failure the whole report is printed,
  // to show what was found instead.
  ASSERT_NE(found, nullptr) << b.name << ": no " << b.code << " at " << b.file << ":" << b.line
                            << " in\n"
                            << FormatReport(report);
  EXPECT_EQ(found->runtime_error, b.runtime_error) << b.name;
  // A row with a runtime error must also be where the reader stops first, not just one of the
  // findings.
  if (b.runtime_error) {
    ASSERT_TRUE(report.stop) << b.name;
    EXPECT_EQ(report.stop->file, b.file) << b.name;
  }
  // Holds for warnings too: screen-size is only a warning, yet its report must not be clean.
  EXPECT_FALSE(report.clean());
}

// Test names may hold only letters, digits and underscores, so other characters become
// underscores: "long author" runs as long_author. Two row names that differ only in such
// characters would collide. The cast is needed because isalnum is undefined for negative values.
INSTANTIATE_TEST_SUITE_P(Table, CheckBroken, ::testing::ValuesIn(kBroken), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

// The ground the table stands on: if the sample had findings of its own, a row could pass without
// its fault.
TEST(Check, TheSampleIssueIsClean) {
  const CheckReport report = CheckIssue(testing::kSampleIssue);
  EXPECT_TRUE(report.clean()) << FormatReport(report);
}

TEST(Check, MagviewStopsAtTheFirstErrorOnItsWay) {
  // An article and the font missing: the font comes first, at the start-up.
  IssueCopy issue;
  fs::remove(issue.res2("MODOTXT.TXT"));
  fs::remove(issue.res2("fe_8x16.fnt"));
  const CheckReport report = CheckIssue(issue.dir());
  ASSERT_TRUE(report.stop);
  EXPECT_EQ(report.stop->file, "res2/fe_8x16.fnt");
  EXPECT_EQ(report.stop->phase, "start-up");
  // Both missing files must be reported with a runtime error, so the check goes on after the first
  // stop, while report.stop keeps only that first one.
  int stops = 0;
  for (const Finding& f : report.findings) stops += f.runtime_error != 0;
  EXPECT_EQ(stops, 2);
}

TEST(Check, APackedMagviewIsCheckedForThePictureItCarries) {
  IssueCopy issue;
  const Bytes good = ReadFile(issue.res2("intro.pcx"));
  fs::remove(issue.res2("intro.pcx"));  // the packed one is used instead
  TempDir dir;
  // The file name matters: findings about a packed picture are labelled with it, as the last line
  // of this test expects.
  const fs::path exe = dir.path() / "magview";
  WriteFileAtomic(exe, Pack(MAGVIEW_PATH, {good}), {}, MAGVIEW_PATH);
  CheckOptions options;
  // A program given here makes the checker look at its packed picture 1 instead of the intro
  // picture in res2.
  options.executable = exe;
  const CheckReport clean = CheckIssue(issue.dir(), options);
  EXPECT_TRUE(clean.clean()) << FormatReport(clean);

  Bytes wide = good;
  // Only the right edge in the header changes, to 639, so the data still decodes to a full screen
  // and pcx-short stays away.
  wide[8] = 0x7F, wide[9] = 2;  // 640 wide
  WriteFileAtomic(exe, Pack(MAGVIEW_PATH, {wide}), {}, MAGVIEW_PATH);
  const CheckReport report = CheckIssue(issue.dir(), options);
  // Exactly one finding: the intro.pcx removed from res2 must not be reported either.
  ASSERT_EQ(report.findings.size(), 1u) << FormatReport(report);
  EXPECT_EQ(report.findings[0].code, "pcx-shape");
  EXPECT_EQ(report.findings[0].file, "magview (packed picture 1)");
}

// Runs the built tool as a process: exit code 0 for a clean issue, 1 for one with findings, 2 for
// a folder that does not exist.
TEST(Check, ExitCodesAndJson) {
  using testsupport::RunProcess;
  EXPECT_EQ(RunProcess({MAGTOOL_PATH, "check", testing::kSampleIssue.string()}).exit_code, 0);
  IssueCopy issue;
  fs::remove(issue.res2("EDITOR.TXT"));
  const auto json = RunProcess({MAGTOOL_PATH, "check", "--json", issue.dir().string()});
  EXPECT_EQ(json.exit_code, 1);
  // The text is searched, not parsed, so these lines depend on the exact spacing FormatReportJson
  // writes: one blank after each colon.
  EXPECT_NE(json.out.find("\"clean\": false"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"runtime_error\": 2"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"file\": \"res2/EDITOR.TXT\""), std::string::npos) << json.out;
  EXPECT_EQ(RunProcess({MAGTOOL_PATH, "check", (issue.dir() / "nothing-here").string()}).exit_code,
            2);
}

}  // namespace
}  // namespace magtool
