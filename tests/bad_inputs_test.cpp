// SPDX-License-Identifier: GPL-3.0-or-later
// magview on spoilt copies of the sample issue: one file missing, cut short,
// overlong or full of garbage, or the pictures packed into the program with a
// bad table. Each case gives its exit code and exactly its lines on standard
// error, crashes nowhere, ends without waiting for ever, and writes nothing in
// the issue directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/random_bytes.h"
#include "tests/support/snapshot_reader.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RandomBytes;
using testsupport::ReadSnapshots;
using testsupport::RunProcess;
using testsupport::Snapshot;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kWalk = "down enter pgdn down down esc up enter esc esc";
constexpr const char* kIntroAtMs = "4000";  // after the fade, during the intro picture
// The closing lines as the final screen shows them (13 middle dots).
constexpr const char* kClosing =
    "KORMALINTA #2\n"
    "\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\n";
constexpr std::string_view kTrailerText = "(c) Asphyxia 1995 The Asphyxia File Packer";

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes AsBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

std::size_t Find(const Bytes& bytes, std::string_view text) {
  return static_cast<std::size_t>(
      std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) - bytes.begin());
}

void Replace(Bytes& bytes, std::string_view from, std::string_view to) {
  auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  ASSERT_NE(at, bytes.end()) << from;
  at = bytes.erase(at, at + static_cast<std::ptrdiff_t>(from.size()));
  bytes.insert(at, to.begin(), to.end());
}

// Every entry below `dir` with its type and, for plain files, size and an
// FNV-1a hash of the contents (of a large one, its time of change). Links and pipes are not
// followed or read.
void AddListing(const fs::path& top, const fs::path& dir, std::map<std::string, std::string>& out) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    fs::file_status status = fs::symlink_status(entry.path());
    std::string what = std::to_string(static_cast<int>(status.type()));
    if (status.type() == fs::file_type::regular && fs::file_size(entry.path()) > (16 << 20)) {
      // A large file (a hole of gigabytes) by its size and time of change.
      what += " " + std::to_string(fs::file_size(entry.path())) + " " +
              std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count());
    } else if (status.type() == fs::file_type::regular) {
      Bytes bytes = ReadBytes(entry.path());
      std::uint64_t hash = 14695981039346656037ull;
      for (std::uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
      what += " " + std::to_string(bytes.size()) + " " + std::to_string(hash);
    } else if (status.type() == fs::file_type::symlink) {
      what += " -> " + fs::read_symlink(entry.path()).string();
    } else if (status.type() == fs::file_type::directory) {
      AddListing(top, entry.path(), out);
    }
    out[entry.path().lexically_relative(top).string()] = what;
  }
}

std::map<std::string, std::string> Listing(const fs::path& dir) {
  std::map<std::string, std::string> listing;
  AddListing(dir, dir, listing);
  return listing;
}

// The 320x200 picture a PCX file's RLE data makes, decoded here from the
// format: bytes from 128 on, C0h..FFh a run of (b & 3Fh) copies of the next.
Bytes DecodePcx(const Bytes& file, std::size_t from = 128) {
  Bytes pixels(64000, 0);
  std::size_t out = 0;
  for (std::size_t i = from; i < file.size() && out < pixels.size();) {
    std::uint8_t b = file[i++];
    if (b < 0xC0) {
      pixels[out++] = b;
      continue;
    }
    if (i == file.size()) break;
    std::uint8_t value = file[i++];
    for (int n = b & 0x3F; n > 0 && out < pixels.size(); --n) pixels[out++] = value;
  }
  return pixels;
}

// The DAC a 768-byte palette gives: each component divided by 4.
Bytes DacOf(const Bytes& bytes, std::size_t from) {
  Bytes dac(bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(from + 768));
  for (auto& c : dac) c >>= 2;
  return dac;
}

// The characters of a text screen, row after row.
std::string Characters(const Snapshot& s) {
  std::string text;
  for (std::size_t i = 0; i < s.text.size(); i += 2) text += static_cast<char>(s.text[i]);
  return text;
}

std::string Row(const Snapshot& s, int row) {
  return Characters(s).substr((row - 1) * 80, 80);
}

// A spoilt issue: `issue` is the copy of examples/issue1, `res2` its data
// folder; `program` is the magview that runs, a packed copy when a case makes
// one.
struct Issue {
  fs::path root, issue, res2, program;

  Bytes Read(const std::string& name) const { return ReadBytes(res2 / name); }
  void Write(const std::string& name, const Bytes& bytes) const { WriteBytes(res2 / name, bytes); }
  void Truncate(const std::string& name, std::size_t size) const {
    Bytes bytes = Read(name);
    bytes.resize(size);
    Write(name, bytes);
  }
  void Edit(const std::string& name, std::string_view from, std::string_view to) const {
    Bytes bytes = Read(name);
    Replace(bytes, from, to);
    Write(name, bytes);
  }
  // res2/`name` made a symbolic link to `target` (as written in the link).
  void Link(const std::string& name, const fs::path& target) const {
    fs::remove(res2 / name);
    fs::create_symlink(target, res2 / name);
  }
  // A file outside the issue that no case may show.
  fs::path Secret() const {
    WriteBytes(root / "secret.txt", Bytes(4000, 'S'));
    return root / "secret.txt";
  }
  void MakePipe(const std::string& name) const {
    fs::remove(res2 / name);
    ASSERT_EQ(::mkfifo((res2 / name).c_str(), 0600), 0);
  }
  // A copy of magview with the picture `name` and the packer's trailer
  // appended; table entries 1 and 2 are `first` and `second` of where the
  // picture starts and ends in the copy, the others 0.
  void Pack(const std::string& name, std::function<std::int64_t(std::int64_t, std::int64_t)> first,
            std::function<std::int64_t(std::int64_t, std::int64_t)> second) {
    program = root / "magview";
    Bytes exe = ReadBytes(MAGVIEW_PATH);
    Bytes picture = Read(name);
    auto start = static_cast<std::int64_t>(exe.size());
    auto end = start + static_cast<std::int64_t>(picture.size());
    exe.insert(exe.end(), picture.begin(), picture.end());
    exe.push_back(1);
    std::int64_t positions[25] = {first(start, end), second(start, end)};
    for (std::int64_t p : positions) {
      for (int k = 0; k < 4; ++k) exe.push_back(static_cast<std::uint8_t>(p >> (8 * k)));
    }
    exe.push_back(static_cast<std::uint8_t>(kTrailerText.size()));
    exe.insert(exe.end(), kTrailerText.begin(), kTrailerText.end());
    WriteBytes(program, exe);
    fs::permissions(program, fs::perms::owner_all);
    fs::remove(res2 / name);  // the picture now comes from the program itself
  }
};

// What a run left: its snapshots (outside the issue) and the original files.
struct Outcome {
  std::vector<Snapshot> snaps;
  Bytes original(const std::string& name) const {
    return ReadBytes(fs::path(KORMALINTA_SOURCE_DIR) / "examples/issue1/res2" / name);
  }
  const Snapshot& Intro() const {
    EXPECT_EQ(snaps.at(0).event, "time");
    EXPECT_EQ(snaps.at(0).mode, 0x13);
    return snaps.at(0);
  }
  // The screen when the n-th key (from 0) of the script was read.
  const Snapshot& AtKey(std::size_t n) const {
    std::size_t seen = 0;
    for (const Snapshot& s : snaps) {
      if (s.event == "key" && seen++ == n) return s;
    }
    ADD_FAILURE() << "no snapshot at key " << n;
    static const Snapshot kNone;
    return kNone;
  }
};

struct BadInput {
  const char* name;
  std::function<void(Issue&)> spoil;
  const char* keys;
  int error;           // 0: a clean end with the closing lines
  std::string detail;  // the line for a person; {issue} and {program} stand for the paths
  std::function<void(const Outcome&)> check;
};

const BadInput kCases[] = {
    // The index file.
    {"index missing", [](Issue& i) { fs::remove(i.res2 / "kormalin.ini"); }, kWalk, 2,
     "cannot open .\\res2\\kormalin.ini: file not found (looked in {issue})", nullptr},
    {"index empty: no intro picture named", [](Issue& i) { i.Write("kormalin.ini", {}); }, kWalk, 3,
     "cannot open .\\res2\\: path not found (looked in {issue})", nullptr},
    {"index with bare LF line ends: one overlong line, no keyword",
     [](Issue& i) {
       Bytes bytes = i.Read("kormalin.ini");
       std::erase(bytes, '\r');
       i.Write("kormalin.ini", bytes);
     },
     kWalk, 3, "cannot open .\\res2\\: path not found (looked in {issue})", nullptr},
    {"index binary garbage", [](Issue& i) { i.Write("kormalin.ini", RandomBytes(20000, 1)); },
     kWalk, 3, "cannot open .\\res2\\: path not found (looked in {issue})", nullptr},
    {"index with 14 article lines: the 13th and 14th dropped",
     [](Issue& i) {
       i.Edit("kormalin.ini", "[fin_articulos]",
              "Extra uno <EDITOR.TXT\r\nExtra dos <CARTAS.TXT\r\n[fin_articulos]");
     },
     "up enter esc esc", 0, "",
     [](const Outcome& o) {
       EXPECT_EQ(Characters(o.AtKey(0)).find("Extra"), std::string::npos);
       // Up from entry 1 wraps to entry 12, the last one kept.
       Bytes last = o.original("DESPEDID.TXT");
       std::string title(last.begin() + Find(last, "\r\n") + 2, last.end());
       title.resize(title.find('\r'));
       EXPECT_NE(Row(o.AtKey(2), 1).find("-=[ " + title + " ]=-"), std::string::npos);
     }},
    {"index ending before its end line",
     [](Issue& i) { i.Edit("kormalin.ini", "[fin_articulos]\r\n", ""); }, kWalk, 0, "",
     [](const Outcome& o) {
       EXPECT_NE(Characters(o.AtKey(0)).find("Hasta el n"), std::string::npos);
     }},
    {"index with no article list", [](Issue& i) { i.Edit("kormalin.ini", "[articulos]", "#"); },
     kWalk, 0, "",
     [](const Outcome& o) { EXPECT_EQ(o.AtKey(0).text, o.original("kormali2.bin")); }},
    {"index line over 120 characters: the '<' is cut off, the line is the name",
     [](Issue& i) {
       i.Edit("kormalin.ini", "Editorial <", "Editorial" + std::string(150, '-') + " <");
     },
     "enter esc esc", 2, "cannot open .\\res2\\Editorial---: file not found (looked in {issue})",
     nullptr},
    {"index file name over 12 characters",
     [](Issue& i) { i.Edit("kormalin.ini", "<EDITOR.TXT", "<EDITOR.TXT.OLD.BAK"); },
     "enter esc esc", 2, "cannot open .\\res2\\EDITOR.TXT.O: file not found (looked in {issue})",
     nullptr},
    {"index article with an empty file name",
     [](Issue& i) { i.Edit("kormalin.ini", "<EDITOR.TXT", "<"); }, "enter esc esc", 3,
     "cannot open .\\res2\\: path not found (looked in {issue})", nullptr},
    {"index naming a file outside the data folder",
     [](Issue& i) { i.Edit("kormalin.ini", "<EDITOR.TXT", "<..\\README.md"); }, "enter esc esc", 3,
     "cannot open .\\res2\\..\\README.md: path not found (looked in {issue})", nullptr},

    // Article files.
    {"article missing", [](Issue& i) { fs::remove(i.res2 / "EDITOR.TXT"); }, "enter esc esc", 2,
     "cannot open .\\res2\\EDITOR.TXT: file not found (looked in {issue})", nullptr},
    {"article empty: one empty page", [](Issue& i) { i.Write("EDITOR.TXT", {}); },
     "enter down esc esc", 0, "",
     [](const Outcome& o) { EXPECT_EQ(Row(o.AtKey(2), 25).substr(64, 5), "1/1  "); }},
    {"article cut off in a line",
     [](Issue& i) { i.Write("EDITOR.TXT", AsBytes("Ana\r\nT\r\nuno\r\ndos sin")); },
     "enter esc esc", 0, "",
     [](const Outcome& o) {
       EXPECT_EQ(Row(o.AtKey(1), 3).substr(0, 8), "dos sin ");
       EXPECT_EQ(Row(o.AtKey(1), 25).substr(64, 5), "1/1  ");
     }},
    {"article with stray colour markers",
     [](Issue& i) {
       i.Write("EDITOR.TXT", AsBytes("Ana\r\nT\r\n\xA6Zrojo\xA7zazul\xA6\xA7"
                                     "1x\xA6\r\n\xA7"));
     },
     "enter esc esc", 0, "",
     [](const Outcome& o) {
       const Snapshot& page = o.AtKey(1);
       // Z and z are no colours: the pair is skipped, the colour stays; the
       // marker pair "\xA6\xA7" is one marker and its argument; a marker at a
       // line's end is dropped.
       EXPECT_EQ(Row(page, 2).substr(0, 11), "rojoazul1x ");
       EXPECT_EQ(page.text[(80 + 0) * 2 + 1], 0x0F);
       EXPECT_EQ(page.text[(80 + 8) * 2 + 1], 0x0F);
       EXPECT_EQ(Row(page, 3), std::string(80, ' '));
     }},
    {"article of 400 lines: 315 kept, 14 pages",
     [](Issue& i) {
       std::string text = "Ana\r\nT\r\n";
       for (int n = 1; n <= 400; ++n) text += "linea " + std::to_string(n) + "\r\n";
       i.Write("EDITOR.TXT", AsBytes(text));
     },
     "enter right right right right right right right right right right right right right right "
     "esc esc",
     0, "",
     [](const Outcome& o) {
       EXPECT_EQ(Row(o.AtKey(1), 25).substr(64, 6), "1/14  ");
       const Snapshot& last = o.AtKey(15);  // one right more than pages
       EXPECT_EQ(Row(last, 25).substr(64, 6), "14/14 ");
       EXPECT_EQ(Row(last, 2).substr(0, 10), "linea 300 ");
       EXPECT_EQ(Row(last, 17).substr(0, 10), "linea 315 ");
       EXPECT_EQ(Row(last, 18), std::string(80, ' '));
     }},
    {"article with overlong author, title and line",
     [](Issue& i) {
       i.Write("EDITOR.TXT", AsBytes(std::string(300, 'a') + "\r\n" + std::string(300, 't') +
                                     "\r\n" + std::string(5000, 'x') + "\r\nfin\r\n"));
     },
     "enter esc esc", 0, "",
     [](const Outcome& o) {
       const Snapshot& page = o.AtKey(1);
       EXPECT_EQ(Row(page, 25).substr(7, 21), std::string(20, 'a') + " ");
       EXPECT_EQ(Row(page, 1).substr(51, 28), "-=[ " + std::string(20, 't') + " ]=-");
       // 120 characters kept: they wrap onto the next row, which the next
       // line then starts on.
       EXPECT_EQ(Row(page, 2), std::string(80, 'x'));
       EXPECT_EQ(Row(page, 3), "fin" + std::string(37, 'x') + std::string(40, ' '));
     }},
    {"article with Ctrl-Z: the text ends there",
     [](Issue& i) {
       i.Write("EDITOR.TXT", AsBytes("Ana\r\nT\r\nuno\r\n\x1A"
                                     "dos\r\n"));
     },
     "enter esc esc", 0, "",
     [](const Outcome& o) {
       EXPECT_EQ(Row(o.AtKey(1), 2).substr(0, 4), "uno ");
       EXPECT_EQ(Row(o.AtKey(1), 3), std::string(80, ' '));
     }},
    {"article binary garbage", [](Issue& i) { i.Write("EDITOR.TXT", RandomBytes(3000, 2)); },
     "enter down down up esc esc", 0, "", nullptr},
    {"index naming a file with terminal commands: shown escaped",
     [](Issue& i) { i.Edit("kormalin.ini", "<EDITOR.TXT", "<\x1B]0;T\x07\x1B[2J"); },
     "enter esc esc", 2,
     "cannot open .\\res2\\\\x1B]0;T\\x07\\x1B[2J: file not found (looked in {issue})", nullptr},

    // Symbolic links: none may lead out of the data folder, those inside work.
    {"contents screen a link to a file outside the issue",
     [](Issue& i) { i.Link("kormali2.bin", i.Secret()); }, kWalk, 3,
     "cannot open .\\res2\\kormali2.bin: path not found (looked in {issue})", nullptr},
    {"contents screen a relative link climbing out of the data folder",
     [](Issue& i) {
       fs::rename(i.res2 / "kormali2.bin", i.issue / "kormali2.bin");
       i.Link("kormali2.bin", "sub/../../kormali2.bin");
     },
     kWalk, 3, "cannot open .\\res2\\kormali2.bin: path not found (looked in {issue})", nullptr},
    {"article in a directory link to the root",
     [](Issue& i) {
       i.Link("S", "/");
       i.Edit("kormalin.ini", "<EDITOR.TXT", "<S\\etc\\passwd");
     },
     "enter esc esc", 3, "cannot open .\\res2\\S\\etc\\passwd: path not found (looked in {issue})",
     nullptr},
    {"article a link to an endless device", [](Issue& i) { i.Link("EDITOR.TXT", "/dev/zero"); },
     "enter esc esc", 3, "cannot open .\\res2\\EDITOR.TXT: path not found (looked in {issue})",
     nullptr},
    {"article a link inside the data folder, through a directory link, any case",
     [](Issue& i) {
       fs::create_directories(i.res2 / "Sub" / "deeper");
       fs::rename(i.res2 / "EDITOR.TXT", i.res2 / "Sub" / "Editor.Txt");
       i.Link("d", "Sub/deeper");
       i.Link("editor.txt", "D/../Editor.txt");
     },
     "enter esc esc", 0, "",
     [](const Outcome& o) {
       Bytes article = o.original("EDITOR.TXT");
       std::string author(article.begin(), article.begin() + Find(article, "\r\n"));
       EXPECT_EQ(Row(o.AtKey(1), 25).substr(7, author.size()), author);
     }},
    {"data folder a link to a folder inside the issue",
     [](Issue& i) {
       fs::rename(i.res2, i.issue / "datos");
       fs::create_directory_symlink("datos", i.res2);
     },
     "esc", 0, "", nullptr},
    {"data folder a link out of the issue",
     [](Issue& i) {
       fs::rename(i.res2, i.root / "datos");
       fs::create_directory_symlink(i.root / "datos", i.res2);
     },
     "esc", 3, "cannot open .\\res2\\fe_8x16.fnt: path not found (looked in {issue})", nullptr},
    {"article a link to itself", [](Issue& i) { i.Link("EDITOR.TXT", "EDITOR.TXT"); },
     "enter esc esc", 3, "cannot open .\\res2\\EDITOR.TXT: path not found (looked in {issue})",
     nullptr},

    // The contents screen.
    {"contents screen one byte short", [](Issue& i) { i.Truncate("kormali2.bin", 3999); }, kWalk,
     100, ".\\res2\\kormali2.bin: wanted 4000 bytes at position 0, the file gave 3999", nullptr},
    {"contents screen longer than a screen: the first 4000 bytes",
     [](Issue& i) {
       Bytes bytes = i.Read("kormali2.bin");
       Bytes more = RandomBytes(1000, 3);
       bytes.insert(bytes.end(), more.begin(), more.end());
       i.Write("kormali2.bin", bytes);
     },
     "esc", 0, "",
     [](const Outcome& o) {
       Bytes screen = o.original("kormali2.bin");
       Bytes shown = o.AtKey(0).text;
       // Outside the title rows 11..22 the menu is the file's screen.
       EXPECT_TRUE(std::equal(screen.begin(), screen.begin() + 1600, shown.begin()));
       EXPECT_TRUE(std::equal(screen.begin() + 3520, screen.end(), shown.begin() + 3520));
     }},

    // The magazine font.
    {"font of 100 bytes: the rest of the glyphs empty",
     [](Issue& i) { i.Truncate("fe_8x16.fnt", 100); }, "esc", 0, "",
     [](const Outcome& o) {
       Bytes font = o.original("fe_8x16.fnt");
       font.resize(100);
       font.resize(4096, 0);
       EXPECT_EQ(o.AtKey(0).font, font);
     }},
    {"font of 5000 bytes: the first 4096 loaded",
     [](Issue& i) {
       Bytes bytes = i.Read("fe_8x16.fnt");
       Bytes more = RandomBytes(904, 4);
       bytes.insert(bytes.end(), more.begin(), more.end());
       i.Write("fe_8x16.fnt", bytes);
     },
     "esc", 0, "", [](const Outcome& o) { EXPECT_EQ(o.AtKey(0).font, o.original("fe_8x16.fnt")); }},

    // The intro picture.
    {"intro of 100 bytes: no room for a palette", [](Issue& i) { i.Truncate("intro.pcx", 100); },
     kWalk, 100, ".\\res2\\intro.pcx: wanted 768 bytes at position 4294966628, the file gave 0",
     nullptr},
    {"intro cut off after 5000 bytes: the rest of the screen stays black",
     [](Issue& i) { i.Truncate("intro.pcx", 5000); }, kWalk, 0, "",
     [](const Outcome& o) {
       Bytes file = o.original("intro.pcx");
       file.resize(5000);
       EXPECT_EQ(o.Intro().vram, DecodePcx(file));
       EXPECT_EQ(o.Intro().dac, DacOf(file, 5000 - 768));
     }},
    {"intro with a wrong header: the header is not looked at",
     [](Issue& i) {
       Bytes bytes = i.Read("intro.pcx");
       std::fill(bytes.begin(), bytes.begin() + 128, 0xEE);
       i.Write("intro.pcx", bytes);
     },
     kWalk, 0, "",
     [](const Outcome& o) { EXPECT_EQ(o.Intro().vram, DecodePcx(o.original("intro.pcx"))); }},
    {"intro claiming 65535x65535 pixels",
     [](Issue& i) {
       Bytes bytes = i.Read("intro.pcx");
       for (int at : {8, 9, 10, 11, 66, 67}) bytes[at] = 0xFF;
       i.Write("intro.pcx", bytes);
     },
     kWalk, 0, "",
     [](const Outcome& o) { EXPECT_EQ(o.Intro().vram, DecodePcx(o.original("intro.pcx"))); }},
    {"intro whose runs overrun the screen",
     [](Issue& i) {
       Bytes bytes(128, 0);
       for (int n = 0; n < 3000; ++n) bytes.insert(bytes.end(), {0xFF, 0x07});
       bytes.resize(bytes.size() + 768, 0x80);
       i.Write("intro.pcx", bytes);
     },
     kWalk, 0, "", [](const Outcome& o) { EXPECT_EQ(o.Intro().vram, Bytes(64000, 0x07)); }},
    {"intro a named pipe", [](Issue& i) { i.MakePipe("intro.pcx"); }, kWalk, 5,
     "cannot open .\\res2\\intro.pcx: access denied (looked in {issue})", nullptr},

    // The intro packed into the program, with the packer's table spoilt.
    {"packed intro as the packer writes it",
     [](Issue& i) {
       i.Pack(
           "intro.pcx", [](auto start, auto) { return start; }, [](auto, auto end) { return end; });
     },
     kWalk, 0, "",
     [](const Outcome& o) {
       Bytes file = o.original("intro.pcx");
       EXPECT_EQ(o.Intro().vram, DecodePcx(file));
       EXPECT_EQ(o.Intro().dac, DacOf(file, file.size() - 768));
     }},
    {"packed intro at a negative position: nothing decoded",
     [](Issue& i) {
       i.Pack(
           "intro.pcx", [](auto, auto) { return -1000; }, [](auto, auto end) { return end; });
     },
     kWalk, 0, "",
     [](const Outcome& o) {
       Bytes file = o.original("intro.pcx");
       EXPECT_EQ(o.Intro().vram, Bytes(64000, 0));
       EXPECT_EQ(o.Intro().dac, DacOf(file, file.size() - 768));  // the bytes before the trailer
     }},
    {"packed intro past the end of the program",
     [](Issue& i) {
       i.Pack(
           "intro.pcx", [](auto, auto end) { return end + 100000; },
           [](auto, auto end) { return end + 200000; });
     },
     kWalk, 0, "",
     [](const Outcome& o) {
       Bytes file = o.original("intro.pcx");
       EXPECT_EQ(o.Intro().vram, Bytes(64000, 0));
       EXPECT_EQ(o.Intro().dac, DacOf(file, file.size() - 768));
     }},
    {"packed positions out of order: the picture ends at the trailer",
     [](Issue& i) {
       i.Pack(
           "intro.pcx", [](auto start, auto) { return start; },
           [](auto start, auto) { return start - 5000; });
     },
     kWalk, 0, "",
     [](const Outcome& o) {
       Bytes file = o.original("intro.pcx");
       EXPECT_EQ(o.Intro().vram, DecodePcx(file));
       EXPECT_EQ(o.Intro().dac, DacOf(file, file.size() - 768));
     }},
    {"packed picture ending before a palette's length into the program",
     [](Issue& i) {
       i.Pack(
           "intro.pcx", [](auto, auto) { return 0; }, [](auto, auto) { return 100; });
     },
     kWalk, 100, "{program}: wanted 768 bytes at position 4294966628, the file gave 0", nullptr},

    // The music module: any that cannot be used leaves the reader silent.
    {"music missing", [](Issue& i) { fs::remove(i.res2 / "musica.hsc"); }, kWalk, 0, "",
     [](const Outcome& o) { EXPECT_EQ(o.AtKey(0).music, "empty"); }},
    {"music of 1000 bytes", [](Issue& i) { i.Truncate("musica.hsc", 1000); }, kWalk, 0, "",
     [](const Outcome& o) { EXPECT_EQ(o.AtKey(0).music, "playing"); }},
    {"music over 65535 bytes", [](Issue& i) { i.Write("musica.hsc", RandomBytes(70000, 5)); },
     kWalk, 0, "", [](const Outcome& o) { EXPECT_EQ(o.AtKey(0).music, "empty"); }},
    {"music garbage", [](Issue& i) { i.Write("musica.hsc", RandomBytes(33843, 6)); }, kWalk, 0, "",
     [](const Outcome& o) { EXPECT_EQ(o.AtKey(0).music, "playing"); }},
    {"music a named pipe", [](Issue& i) { i.MakePipe("musica.hsc"); }, kWalk, 0, "",
     [](const Outcome& o) { EXPECT_EQ(o.AtKey(0).music, "empty"); }},
    {"music a link out of the data folder", [](Issue& i) { i.Link("musica.hsc", i.Secret()); },
     kWalk, 0, "", [](const Outcome& o) { EXPECT_EQ(o.AtKey(0).music, "empty"); }},
};

std::string Substitute(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// `pattern` with each '*' standing for one hex digit (the call site's
// address, which moves with the source).
bool Matches(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool hex = (text[i] >= '0' && text[i] <= '9') || (text[i] >= 'A' && text[i] <= 'F');
    if (pattern[i] == '*' ? !hex : text[i] != pattern[i]) return false;
  }
  return true;
}

TEST(BadInputs, EachEndsAsItShouldAndWritesNothing) {
  std::random_device random;
  for (const BadInput& c : kCases) {
    SCOPED_TRACE(c.name);
    Issue issue;
    issue.root = fs::temp_directory_path() / ("magview-bad-" + std::to_string(random()));
    // Removed also when a case stops the test with an exception.
    struct Cleanup {
      fs::path dir;
      ~Cleanup() { fs::remove_all(dir); }
    } cleanup{issue.root};
    issue.issue = issue.root / "issue";
    issue.res2 = issue.issue / "res2";
    issue.program = MAGVIEW_PATH;
    fs::create_directories(issue.issue);
    fs::copy(fs::path(KORMALINTA_SOURCE_DIR) / "examples/issue1", issue.issue,
             fs::copy_options::recursive);
    c.spoil(issue);
    const auto before = Listing(issue.issue);

    // A run that hangs is killed (exit code 137) instead of holding the test.
    auto result =
        RunProcess({"/usr/bin/timeout", "-s", "KILL", "10", issue.program.string(),
                    "--display=none", "-C", issue.issue.string(), "--keys", c.keys, "--snapshots",
                    (issue.root / "snaps").string(), "--snapshot-at", kIntroAtMs});

    EXPECT_EQ(result.exit_code, c.error) << result.err;
    if (c.error == 0) {
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.out, kClosing);
    } else {
      char number[4];
      std::snprintf(number, sizeof number, "%03d", c.error);
      std::string detail = Substitute(c.detail, "{issue}", (issue.issue / "").string());
      detail = Substitute(detail, "{program}", issue.program.string());
      std::string first = result.err.substr(0, result.err.find('\n') + 1);
      EXPECT_TRUE(Matches(first, std::string("Runtime error ") + number + " at ****:****.\n"))
          << result.err;
      EXPECT_EQ(result.err.substr(first.size()), "magview: " + detail + "\n");
      EXPECT_EQ(result.out.find("KORMALINTA #2"), std::string::npos) << result.out;
    }
    EXPECT_EQ(Listing(issue.issue), before);
    if (c.check) c.check(Outcome{ReadSnapshots(issue.root / "snaps")});
  }
}

}  // namespace

namespace {

// A fresh copy of the sample issue below a temporary folder, removed with it.
struct TempIssue : Issue {
  TempIssue() {
    std::random_device random;
    root = fs::temp_directory_path() / ("magview-long-" + std::to_string(random()));
    issue = root / "issue";
    res2 = issue / "res2";
    program = MAGVIEW_PATH;
    fs::create_directories(issue);
    fs::copy(fs::path(KORMALINTA_SOURCE_DIR) / "examples/issue1", issue,
             fs::copy_options::recursive);
  }
  ~TempIssue() { fs::remove_all(root); }
  TempIssue(const TempIssue&) = delete;
  TempIssue& operator=(const TempIssue&) = delete;

  // res2/kormalin.ini as `bytes` after a first line of `zeros` zero bytes
  // (a hole: no disk space), which the reader reads through and ignores.
  void LongIndex(std::uint64_t zeros, const Bytes& bytes) const {
    fs::path index = res2 / "kormalin.ini";
    WriteBytes(index, {});
    fs::resize_file(index, zeros);
    std::fstream out(index, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(zeros));
    out.write("\r\n", 2);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::string> Command(const std::string& keys) const {
    return {program.string(), "--display=none", "-C", issue.string(), "--keys", keys};
  }
};

// Whether process `pid` has `file` open.
bool HasOpen(int pid, const fs::path& file) {
  std::error_code ec;
  fs::path fds = fs::path("/proc") / std::to_string(pid) / "fd";
  for (fs::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
    if (fs::read_symlink(it->path(), ec) == file) return true;
  }
  return false;
}

bool Ended(int pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// Waits (up to 30 s) until process `pid` has `file` open; false when it ends
// first.
bool WaitUntilOpen(int pid, const fs::path& file) {
  for (int n = 0; n < 30000 && !Ended(pid); ++n) {
    if (HasOpen(pid, file)) return true;
    ::usleep(1000);
  }
  return false;
}

// Waits until process `pid` has ended, leaving it to be collected; kills it
// after 60 s (a bound for a hung program, far above a loaded machine's
// slowest run). Gives the time it took.
std::chrono::milliseconds WaitForEnd(int pid) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (Ended(pid)) break;
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
      ::kill(pid, SIGKILL);
      break;
    }
    ::usleep(500);
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

// A read of a data file goes in steps that an end signal stops (the README
// promises well within a second; the limit leaves room for a loaded machine),
// and never past the size the file had when it was opened.
TEST(LongReads, EndSignalsStopThemAndAGrowingFileEnds) {
  struct Case {
    const char* name;
    int signal;  // 0: none sent, the file grows while it is read
    int exit_code;
    std::string err;
  } cases[] = {
      {"SIGTERM in a 2 GB read", SIGTERM, 143, "magview: ended by SIGTERM\n"},
      {"SIGINT in a 2 GB read", SIGINT, 130, "magview: ended by SIGINT\n"},
      {"SIGHUP in a 2 GB read", SIGHUP, 129, "magview: ended by SIGHUP\n"},
      {"an index growing faster than it is read", 0, 3,
       "magview: cannot open .\\res2\\: path not found (looked in {issue})\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempIssue issue;
    const fs::path index = issue.res2 / "kormalin.ini";
    if (c.signal != 0) {
      fs::resize_file(index, 2ull << 30);  // a hole: 2 GB of zeros, one line
    } else {
      WriteBytes(index, Bytes(1 << 20, 'x'));
    }
    const auto before = Listing(issue.issue);
    std::atomic<bool> growing = c.signal == 0;
    // Grows by a hole of 1 MB a millisecond: faster than any read.
    std::thread grower([&] {
      for (std::uintmax_t size = 1 << 20; growing; size += 1 << 20) {
        fs::resize_file(index, size);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    bool in_read = false;
    std::chrono::milliseconds took{};
    auto result = RunProcess(issue.Command("esc"), [&](int pid) {
      in_read = WaitUntilOpen(pid, index);
      if (c.signal != 0) ::kill(pid, c.signal);
      took = WaitForEnd(pid);
    });
    growing = false;
    grower.join();
    // (A growing index may be read to its size at the open before it is seen.)
    if (c.signal != 0) {
      EXPECT_TRUE(in_read) << "the signal came after the read";
    }
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    std::string err = Substitute(c.err, "{issue}", (issue.issue / "").string());
    if (c.signal == 0) {
      std::string first = result.err.substr(0, result.err.find('\n') + 1);
      EXPECT_TRUE(Matches(first, "Runtime error 003 at ****:****.\n")) << result.err;
      err = first + err;
    }
    EXPECT_EQ(result.err, err);
    EXPECT_LT(took.count(), 2000) << "ms from the signal (or the open) to the end";
    std::printf("%s: ended %lld ms after %s\n", c.name, static_cast<long long>(took.count()),
                c.signal ? "the signal" : "the open");
    if (c.signal == 0) fs::resize_file(index, 1 << 20);  // as it was before the run
    EXPECT_EQ(Listing(issue.issue), before);
  }
}

// A packed reader whose file is removed or replaced (a rebuild) while it runs
// still shows its own picture: it reads the program it was started from.
TEST(PackedProgram, ReadsItsOwnFileWhenThePathIsGoneOrReplaced) {
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed");
    TempIssue issue;
    issue.Pack(
        "intro.pcx", [](auto start, auto) { return start; }, [](auto, auto end) { return end; });
    // The reader spends a while in the index's first line: the moment to
    // take its file away.
    issue.LongIndex(128 << 20, issue.Read("kormalin.ini"));
    bool in_read = false, still_in_read = false;
    auto result = RunProcess(issue.Command("esc"), [&](int pid) {
      in_read = WaitUntilOpen(pid, issue.res2 / "kormalin.ini");
      fs::remove(issue.program);
      if (replaced) WriteBytes(issue.program, AsBytes("#!/bin/sh\n"));
      still_in_read = HasOpen(pid, issue.res2 / "kormalin.ini");
      WaitForEnd(pid);
    });
    EXPECT_TRUE(in_read && still_in_read) << "the program was not taken away during the read";
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, kClosing);
  }
}

}  // namespace
