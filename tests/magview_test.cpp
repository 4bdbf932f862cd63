// SPDX-License-Identifier: GPL-3.0-or-later
// magview end to end: the program run as a user runs it, through the
// headless host, on a small issue made here; every screen compared byte for
// byte with one built independently from the rules of the reader.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/video_bios.h"
#include "tests/support/process.h"
#include "tests/support/snapshot_reader.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadSnapshots;
using testsupport::RunProcess;
using testsupport::Snapshot;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kFadeMs = 63 * 40;         // the standard text palette fades in 63 steps
constexpr std::uint64_t kMenuMs = kFadeMs + 6100;  // then the intro picture
constexpr std::uint64_t kShutDownMs = 6000;

// A 80x25 text screen to build expected pictures on.
struct Screen {
  Bytes cells = Bytes(4000);
  Screen(std::uint8_t attribute = 0x07) {
    for (int i = 0; i < 4000; i += 2) {
      cells[i] = ' ';
      cells[i + 1] = attribute;
    }
  }
  void Put(int col, int row, std::string_view text, std::uint8_t attribute) {
    for (char c : text) {
      int at = ((row - 1) * 80 + (col - 1)) * 2;
      cells[at] = static_cast<std::uint8_t>(c);
      cells[at + 1] = attribute;
      ++col;
    }
  }
  void PaintRow(int row, std::uint8_t attribute) {
    for (int col = 1; col <= 80; ++col) cells[((row - 1) * 80 + (col - 1)) * 2 + 1] = attribute;
  }
};

class MagviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("magview-e2e-" + std::to_string(random()));
    fs::create_directories(dir_ / "res2");
    font_.resize(4096);
    for (std::size_t i = 0; i < font_.size(); ++i) font_[i] = static_cast<std::uint8_t>(i * 7 + 3);
    Write("fe_8x16.fnt", font_);
    contents_.resize(4000);
    for (std::size_t i = 0; i < contents_.size(); ++i) {
      contents_[i] = static_cast<std::uint8_t>(i % 2 ? 0x30 + i % 7 : 0xB0 + i % 3);
    }
    Write("kormali2.bin", contents_);
    WriteText("kormalin.ini",
              "# prueba\r\n[intro_img]\r\nINTRO.PCX\r\n[sound]\r\nnada.hsc\r\n[articulos]\r\n"
              "Primero <A.TXT\r\nSegundo articulo <b.txt\r\n[fin_articulos]\r\n");
    WriteIntro();
    std::string body;
    for (int i = 1; i <= 30; ++i) body += "linea " + std::to_string(i) + "\r\n";
    WriteText("A.TXT",
              "Ana\r\nTitulo A\r\n\xA6"
              "EAmarillo \xA7"
              "1azul\r\nsigue\r\n" +
                  body);
    WriteText("B.TXT", "Bea\r\nB\r\nsolo\r\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream out(dir_ / "res2" / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  void WriteText(const std::string& name, const std::string& text) {
    Write(name, Bytes(text.begin(), text.end()));
  }

  // 320x200 picture, RLE as PCX stores it, palette in the last 768 bytes.
  void WriteIntro() {
    picture_.resize(64000);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        picture_[y * 320 + x] = static_cast<std::uint8_t>((x / 8 + y) & 0xFF);
    Bytes file(128, 0);
    file[0] = 10;
    for (std::size_t i = 0; i < picture_.size();) {
      std::size_t n = 1;
      while (i + n < picture_.size() && n < 63 && picture_[i + n] == picture_[i]) ++n;
      if (n > 1 || picture_[i] >= 0xC0) file.push_back(static_cast<std::uint8_t>(0xC0 | n));
      file.push_back(picture_[i]);
      i += n;
    }
    file.push_back(12);
    for (int i = 0; i < 256; ++i) {
      palette_.push_back(static_cast<std::uint8_t>(i));
      palette_.push_back(static_cast<std::uint8_t>(255 - i));
      palette_.push_back(static_cast<std::uint8_t>(i * 3));
    }
    file.insert(file.end(), palette_.begin(), palette_.end());
    Write("INTRO.PCX", file);
  }

  testsupport::ProcessResult Run(const std::string& keys, const std::string& extra = "") {
    std::vector<std::string> args = {
        MAGVIEW_PATH,  "--display=none",         "-C", dir_.string(), "--keys", keys,
        "--snapshots", (dir_ / "snaps").string()};
    if (!extra.empty()) {
      args.push_back("--snapshot-at");
      args.push_back(extra);
    }
    return RunProcess(args);
  }

  Bytes StandardTextDac() const {
    Bytes dac(768, 0);
    for (int i = 0; i < 64; ++i) {
      const auto& c = platform::StandardTextDac()[i];
      dac[3 * i] = c.red;
      dac[3 * i + 1] = c.green;
      dac[3 * i + 2] = c.blue;
    }
    return dac;
  }

  Screen Menu(int highlighted) const {
    Screen s;
    s.cells = contents_;
    const std::string titles[] = {"Primero", "Segundo articulo"};
    for (int k = 1; k <= 2; ++k) {
      int length = static_cast<int>(titles[k - 1].size());
      s.Put(27 - length / 2, k + 10, titles[k - 1], k == highlighted ? 0x4F : 0x0F);
    }
    return s;
  }

  // The article viewer's screen for a page, built from the frame rules.
  static Screen Article(const std::string& author, const std::string& title, int page, int pages) {
    Screen s(0x0F);
    s.PaintRow(1, 0x1E);
    s.PaintRow(25, 0x1E);
    s.Put(2, 1, "\xFA\xFE KORMALINTA #1 \xFE\xFA", 0x1E);
    s.Put(2, 25, "Por :" + std::string(52, ' ') + "Pag :", 0x17);
    s.Put(8, 25, author, 0x1F);
    s.Put(72 - static_cast<int>(title.size()), 1, "-=[ " + title + " ]=-", 0x1F);
    for (int row = 2; row <= 24; ++row) s.Put(1, row, std::string(80, ' '), 0x07);
    s.Put(65, 25, std::to_string(page) + "/" + std::to_string(pages) + "  ", 0x1F);
    return s;
  }

  // The checks of the walk through the whole magazine, one step of it each.

  // During the fade: 26 steps written by 1000 ms (one every 40 ms from 0).
  void ExpectStartUpFading(const Snapshot& fading) const {
    EXPECT_EQ(fading.event, "time");
    EXPECT_EQ(fading.time_ms, 1000u);
    Screen startup;
    startup.Put(1, 1, "Inicializando  \xFE KORMALINTA \xFE .....", 0x07);
    EXPECT_EQ(fading.text, startup.cells);
    EXPECT_EQ(fading.font, font_);
    Bytes faded = StandardTextDac();
    for (int i = 0; i < 192; ++i) faded[i] = faded[i] > 26 ? faded[i] - 26 : 0;
    EXPECT_EQ(fading.dac, faded);
  }

  // The intro picture with its own palette.
  void ExpectIntroPicture(const Snapshot& intro) const {
    EXPECT_EQ(intro.mode, 0x13);
    EXPECT_EQ(intro.vram, picture_);
    Bytes dac(768);
    for (int i = 0; i < 768; ++i) dac[i] = palette_[i] >> 2;
    EXPECT_EQ(intro.dac, dac);
  }

  // The menu, entry 1 highlighted, in the magazine font, cursor hidden.
  void ExpectFirstMenu(const Snapshot& menu) const {
    EXPECT_EQ(menu.key, "enter");
    EXPECT_EQ(menu.time_ms, kMenuMs);
    EXPECT_EQ(menu.mode, 3);
    EXPECT_EQ(menu.text, Menu(1).cells);
    EXPECT_EQ(menu.font, font_);
    EXPECT_EQ(menu.dac, StandardTextDac());
    EXPECT_EQ(menu.cursor_start, 0x26);
    EXPECT_EQ(menu.music, "empty");  // nada.hsc does not exist: the reader runs silent
  }

  // Article A's two pages, at snapshots 3 and 4.
  static void ExpectArticleA(const std::vector<Snapshot>& snaps) {
    // Page 1: colours set by markers carry to the next line.
    Screen page1 = Article("Ana", "Titulo A", 1, 2);
    page1.Put(1, 2, "Amarillo ", 0x0E);
    page1.Put(10, 2, "azul", 0x1E);
    page1.Put(1, 3, "sigue", 0x1E);
    for (int i = 1; i <= 21; ++i) page1.Put(1, 3 + i, "linea " + std::to_string(i), 0x1E);
    EXPECT_EQ(snaps[3].key, "down");
    EXPECT_EQ(snaps[3].text, page1.cells);

    // Page 2 starts white on black again: lines 24..32.
    Screen page2 = Article("Ana", "Titulo A", 2, 2);
    for (int i = 22; i <= 30; ++i) page2.Put(1, 2 + i - 22, "linea " + std::to_string(i), 0x0F);
    EXPECT_EQ(snaps[4].key, "esc");
    EXPECT_EQ(snaps[4].text, page2.cells);
  }

  // Back in the menu, read anew; down, enter opens the second article; out
  // of it to the menu again (snapshots 5 to 9).
  void ExpectMenuAndArticleB(const std::vector<Snapshot>& snaps) const {
    EXPECT_EQ(snaps[5].key, "down");
    EXPECT_EQ(snaps[5].text, Menu(1).cells);
    EXPECT_EQ(snaps[6].key, "enter");
    EXPECT_EQ(snaps[6].text, Menu(2).cells);
    Screen b = Article("Bea", "B", 1, 1);
    b.Put(1, 2, "solo", 0x0F);
    EXPECT_EQ(snaps[7].key, "up");
    EXPECT_EQ(snaps[7].text, b.cells);
    EXPECT_EQ(snaps[8].key, "esc");
    EXPECT_EQ(snaps[8].text, b.cells);  // a one-page article: up draws page 1 again

    EXPECT_EQ(snaps[9].key, "esc");
    EXPECT_EQ(snaps[9].text, Menu(1).cells);
  }

  // Shut-down: closing lines in the standard font, visible cursor.
  void ExpectShutDown(const Snapshot& end, const Snapshot& last_menu) const {
    EXPECT_EQ(end.event, "exit");
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.time_ms, last_menu.time_ms + kShutDownMs);
    Screen closing;
    closing.Put(1, 1, "KORMALINTA #2", 0x07);
    closing.Put(1, 2, std::string(13, '\xFA'), 0x07);
    EXPECT_EQ(end.text, closing.cells);
    EXPECT_EQ(end.cursor_row, 3);
    EXPECT_EQ(end.cursor_col, 1);
    EXPECT_EQ(end.cursor_start, 5);
    EXPECT_EQ(end.cursor_end, 6);
    EXPECT_EQ(end.dac, StandardTextDac());
    Bytes builtin(platform::BuiltInFont8x16().begin(), platform::BuiltInFont8x16().end());
    EXPECT_EQ(end.font, builtin);
  }

  fs::path dir_;
  Bytes font_, contents_, picture_, palette_;
};

TEST_F(MagviewTest, AWalkThroughTheWholeMagazine) {
  auto result = Run("enter down esc down enter up esc esc", "1000,5000");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "KORMALINTA "
            "#2\n\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\n");
  EXPECT_EQ(result.err, "");

  std::vector<Snapshot> snaps = ReadSnapshots(dir_ / "snaps");
  ASSERT_EQ(snaps.size(), 11u);
  ExpectStartUpFading(snaps[0]);
  ExpectIntroPicture(snaps[1]);
  ExpectFirstMenu(snaps[2]);
  ExpectArticleA(snaps);
  ExpectMenuAndArticleB(snaps);
  ExpectShutDown(snaps[10], snaps[9]);
}

TEST_F(MagviewTest, EscAtTheFirstMenuGoesStraightToShutDown) {
  auto result = Run("esc", "12000");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::vector<Snapshot> snaps = ReadSnapshots(dir_ / "snaps");
  ASSERT_EQ(snaps.size(), 3u);
  EXPECT_EQ(snaps[1].event, "time");  // the 6000 ms wait on a black screen
  EXPECT_EQ(snaps[1].text, Screen(0x0F).cells);
  EXPECT_EQ(snaps[2].time_ms, kMenuMs + kShutDownMs);
}

TEST_F(MagviewTest, AScriptThatRunsDryEndsWith124) {
  auto result = Run("enter");
  EXPECT_EQ(result.exit_code, 124);
  std::vector<Snapshot> snaps = ReadSnapshots(dir_ / "snaps");
  ASSERT_EQ(snaps.size(), 2u);
  EXPECT_EQ(snaps[1].event, "exit");
  EXPECT_EQ(snaps[1].exit_code, 124);
}

TEST_F(MagviewTest, FileErrorsStopWithTheirNumberAndNoShutDown) {
  struct Case {
    const char* remove;
    const char* keys;
    int code;
    const char* screen_starts;
  } cases[] = {
      {"fe_8x16.fnt", "esc", 2, ""},
      {"kormalin.ini", "esc", 2, "Inicializando  \u25A0 KORMALINTA \u25A0 ....."},
      {"INTRO.PCX", "esc", 2, ""},
      {"kormali2.bin", "esc", 2, ""},
      {"A.TXT", "enter esc esc", 2, ""},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    fs::remove(dir_ / "res2" / c.remove);
    auto result = Run(c.keys);
    EXPECT_EQ(result.exit_code, c.code) << c.remove;
    EXPECT_TRUE(result.err.starts_with("Runtime error 002 at ")) << result.err;
    EXPECT_NE(result.err.find(c.remove), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.starts_with(c.screen_starts)) << c.remove << ": " << result.out;
    EXPECT_EQ(result.out.find("KORMALINTA #2"), std::string::npos) << c.remove;
  }
}

TEST_F(MagviewTest, CtrlBreakAndHeapOverflowEndWithoutShutDown) {
  auto broken = Run("down ctrl-break esc");
  EXPECT_EQ(broken.exit_code, 255);
  EXPECT_EQ(broken.err, "");
  EXPECT_EQ(broken.out.find("KORMALINTA #2"), std::string::npos);

  // Too little memory for the picture loader's 65535-byte block.
  auto starved = RunProcess(
      {MAGVIEW_PATH, "--display=none", "-C", dir_.string(), "--keys", "esc", "--heap", "60000"});
  EXPECT_EQ(starved.exit_code, 203);
  EXPECT_TRUE(starved.err.starts_with("Runtime error 203 at ")) << starved.err;
}

TEST_F(MagviewTest, TheSampleIssueReadsToTheEnd) {
  auto result = RunProcess({MAGVIEW_PATH, "--display=none", "-C",
                            std::string(KORMALINTA_SOURCE_DIR) + "/examples/issue1", "--keys",
                            "down enter pgdn down down esc up enter esc esc"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("KORMALINTA #2\n")) << result.out;
}

}  // namespace
