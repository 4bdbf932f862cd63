#include "tools/magtool/export_html.h"

#include <array>
#include <map>

#include "host/core/key_script.h"
#include "host/core/snapshot_writer.h"
#include "host/core/wav_writer.h"
#include "host/headless/headless_host.h"
#include "music/resident_player.h"
#include "platform/dos_file.h"
#include "platform/heap.h"
#include "platform/vga_state.h"
#include "reader/article_file.h"
#include "reader/data_directory.h"
#include "reader/magazine_files.h"
#include "reader/magazine_index.h"
#include "reader/program_flow.h"
#include "tools/magtool/data_file.h"
#include "tools/magtool/machine_session.h"
#include "tools/magtool/music_render.h"
#include "tools/magtool/output_folder.h"
#include "tools/magtool/pcx.h"
#include "tools/magtool/screen.h"
#include "tools/magtool/web_assets.h"

namespace magtool {

namespace {

constexpr const char* kMarkerFile = ".magtool-export";

std::string Base64(const std::uint8_t* data, std::size_t n) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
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

std::string Html(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Js(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\')
      out += '\\', out += c;
    else if (c == '<')
      out += "\\u003c";  // never "</script>" in a page
    else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else
      out += c;
  }
  return out + "\"";
}

// What the VGA shows a text screen with, besides the cells.
struct Look {
  std::array<std::uint8_t, 4096> font{};
  std::array<std::uint8_t, 768> dac{};
  std::array<std::uint8_t, 16> map{};
  bool operator==(const Look&) const = default;
};

struct Screen {
  ScreenImage text{};
  int look = 0;
  bool operator==(const Screen&) const = default;
};

struct Recording {
  std::vector<Look> looks;
  std::vector<Screen> screens;
  std::map<std::string, int> by_label;  // "menu 3", "article 2 page 1", "closing"
  bool have_intro = false;
  std::array<std::uint8_t, platform::kGraphicsPixels> intro_pixels{};
  std::array<platform::DacColour, 256> intro_dac{};

  int Record() {
    const platform::VgaState& vga = platform::Vga();
    Look look;
    for (int g = 0; g < 256; ++g)
      std::copy_n(vga.font.begin() + g * platform::kGlyphSlotBytes, 16, look.font.begin() + g * 16);
    for (int i = 0; i < 256; ++i) {
      look.dac[3 * i] = vga.dac[i].red;
      look.dac[3 * i + 1] = vga.dac[i].green;
      look.dac[3 * i + 2] = vga.dac[i].blue;
    }
    look.map = vga.attribute_palette;
    Screen screen;
    std::copy_n(vga.text.begin(), kScreenBytes, screen.text.begin());
    auto l = std::find(looks.begin(), looks.end(), look);
    if (l == looks.end()) l = looks.insert(looks.end(), look);
    screen.look = static_cast<int>(l - looks.begin());
    auto s = std::find(screens.begin(), screens.end(), screen);
    if (s == screens.end()) s = screens.insert(screens.end(), screen);
    return static_cast<int>(s - screens.begin());
  }
};

// The headless host of `magview --snapshots`, recording the screen at every
// key the reader takes (before it acts on it), as the snapshots do.
class RecordingHost : public host::HeadlessHost {
 public:
  RecordingHost(std::vector<host::ScriptedKey> keys, std::vector<std::string> labels,
                host::SnapshotWriter& snapshots, host::WavWriter& audio, Recording& recording)
      : HeadlessHost(std::move(keys), {}, snapshots, audio),
        labels_(std::move(labels)),
        recording_(recording) {}

  void KeyTaken(const platform::KeyEntry& key) override {
    if (taken_ < labels_.size() && !labels_[taken_].empty()) {
      recording_.by_label[labels_[taken_]] = recording_.Record();
    }
    ++taken_;
    HeadlessHost::KeyTaken(key);
  }

  void WaitUntil(std::uint64_t until_us) override {
    const platform::VgaState& vga = platform::Vga();
    if (vga.mode == platform::kModeGraphics && !recording_.have_intro) {
      std::copy_n(vga.graphics.begin(), platform::kGraphicsPixels, recording_.intro_pixels.begin());
      recording_.intro_dac = vga.dac;
      recording_.have_intro = true;
    }
    HeadlessHost::WaitUntil(until_us);
  }

 private:
  std::vector<std::string> labels_;
  std::size_t taken_ = 0;
  Recording& recording_;
};

std::string RowText(const ScreenImage& s, int row) {
  std::string bytes;
  for (int col = 0; col < 80; ++col) bytes += static_cast<char>(s[2 * ((row - 1) * 80 + col)]);
  std::string text = Cp437ToUtf8(bytes);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string RowsText(const ScreenImage& s, int first, int last) {
  std::vector<std::string> rows;
  for (int r = first; r <= last; ++r) rows.push_back(RowText(s, r));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string out;
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

// The cells that only entry k's screen has different from every other
// entry's: its highlighted title, which a click then chooses.
std::vector<std::array<int, 3>> HitCells(const std::vector<const ScreenImage*>& menu,
                                         std::size_t k) {
  std::vector<std::array<int, 3>> spans;
  if (menu.size() < 2) return spans;
  for (int row = 0; row < 25; ++row) {
    int start = -1;
    for (int col = 0; col <= 80; ++col) {
      bool own = col < 80;
      for (std::size_t j = 0; own && j < menu.size(); ++j) {
        if (j == k) continue;
        const int at = 2 * (row * 80 + col);
        own = (*menu[k])[at] != (*menu[j])[at] || (*menu[k])[at + 1] != (*menu[j])[at + 1];
      }
      if (own && start < 0) start = col;
      if (!own && start >= 0) {
        spans.push_back({row, start, col});
        start = -1;
      }
    }
  }
  return spans;
}

std::string PageShell(const std::string& title, const std::string& view, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         Html(title) +
         "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body data-view=\"" +
         view + "\">\n" + body +
         "<script src=\"issue.js\"></script>\n<script "
         "src=\"viewer.js\"></script>\n</body>\n</html>\n";
}

std::string ScreenBlock(const std::string& label, bool music, const std::string& intro = {}) {
  std::string s =
      "<main>\n" + intro +
      "<div class=\"screen\"><canvas id=\"screen\" width=\"720\" height=\"400\" role=\"img\" "
      "aria-label=\"" +
      Html(label) +
      "\" aria-describedby=\"now\" tabindex=\"0\"></canvas></div>\n"
      "<p id=\"now\" class=\"status\" aria-live=\"polite\"></p>\n"
      "<nav class=\"controls\" aria-label=\"Teclas\">\n"
      "<button type=\"button\" data-key=\"ArrowUp\" title=\"Flecha arriba\">▲</button>\n"
      "<button type=\"button\" data-key=\"ArrowDown\" title=\"Flecha abajo\">▼</button>\n"
      "<button type=\"button\" data-key=\"Enter\" title=\"Enter\">Enter</button>\n"
      "<button type=\"button\" data-key=\"Escape\" title=\"Esc\">Esc</button>\n";
  if (music)
    s += "<audio id=\"music\" controls loop preload=\"none\" src=\"musica.wav\"></audio>\n";
  return s + "</nav>\n";
}

// An earlier export (it holds the marker file) or an empty folder may be
// replaced; anything else at `out` is the user's.
void CheckReplaceable(const fs::path& out) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(out, ec))) return;
  if (!fs::is_directory(fs::symlink_status(out, ec)) ||
      (!fs::exists(out / kMarkerFile, ec) && !fs::is_empty(out, ec)))
    throw Error(out.string() + ": exists and is not an earlier export; choose another folder");
}

}  // namespace

ExportResult ExportHtml(const fs::path& issue, const fs::path& out, const ExportOptions& options) {
  auto say = [&](const std::string& what) {
    if (options.progress) options.progress(what);
  };
  std::error_code ec;
  if (!fs::is_directory(issue, ec)) throw Error(issue.string() + ": not a directory");
  const fs::path out_abs = fs::absolute(out);
  CheckReplaceable(out_abs);
  // The site is made beside its place and moved there when complete; it may
  // not replace or hold what it is made from.
  std::vector<fs::path> inputs = IssueDataFolders(issue);
  if (!options.executable.empty()) inputs.push_back(options.executable);
  OutputFolder folder(out_abs, inputs);
  const fs::path& site = folder.path();

  // What there is to show: the articles and their pages, read by the reader.
  say("reading the issue");
  BootSession(issue, options.executable);
  std::vector<int> pages;
  auto halt = RunGuarded([&] {
    reader::ResetMagazineIndex();
    reader::ReadIndex(reader::IndexFileName);
    for (int k = 1; k <= reader::MagazineIndex.articleCount; ++k) {
      static reader::Article article;
      reader::LoadArticle(reader::MagazineIndex.articles[k].fileName.view(), article);
      pages.push_back(std::max<int>(1, article.pageCount));
    }
  });
  if (halt)
    throw Error("magview stops on this issue (" + halt->report + " " + halt->detail +
                "): run magtool check " + issue.string());
  const int count = reader::MagazineIndex.articleCount;
  std::vector<std::string> titles, files;
  for (int k = 1; k <= count; ++k) {
    titles.push_back(Cp437ToUtf8(reader::MagazineIndex.articles[k].menuTitle.view()));
    files.push_back(reader::MagazineIndex.articles[k].fileName.str());
  }

  // One walk through the whole issue: every entry of the menu, every page of
  // every article, and out.
  std::vector<std::string> tokens, labels;
  for (int k = 1; k <= count; ++k)
    tokens.push_back("down"), labels.push_back("menu " + std::to_string(k));
  for (int k = 1; k <= count; ++k) {
    for (int d = 1; d < k; ++d) tokens.push_back("down"), labels.emplace_back();
    tokens.push_back("enter"), labels.emplace_back();
    for (int p = 1; p <= pages[k - 1]; ++p) {
      tokens.push_back(p < pages[k - 1] ? "down" : "esc");
      labels.push_back("article " + std::to_string(k) + " page " + std::to_string(p));
    }
  }
  tokens.push_back("esc"), labels.push_back(count == 0 ? "menu 0" : std::string());
  std::string script;
  for (const std::string& t : tokens) script += t + " ";
  host::KeyScriptResult keys = host::ParseKeyScript(script);

  say("running the reader over " + std::to_string(count) + (count == 1 ? " article" : " articles"));
  Recording recording;
  host::SnapshotWriter no_snapshots;
  host::WavWriter no_audio;
  RecordingHost recorder(std::move(keys.keys), labels, no_snapshots, no_audio, recording);
  BootSession(issue, options.executable, &recorder);
  recorder.AfterBoot();
  halt = RunGuarded([] { reader::RunMagazine(); });
  music::PlayerStop();
  if (halt)
    throw Error("magview stopped while showing the issue (" + halt->report + " " + halt->detail +
                ")");
  const int closing = recording.Record();

  ExportResult result;
  result.articles = count;
  // The music, played by the player, as the reader plays it.
  const std::string music_name = reader::MagazineIndex.musicModule.str();
  if (options.music_seconds > 0 && !music_name.empty()) {
    // Opened and limited as the reader opens and loads it.
    const std::optional<Bytes> module =
        ReadResolved(platform::ResolveDosName(reader::DataFilePath(music_name).view(), issue),
                     platform::kMaxBlockBytes);
    if (module) {
      say("rendering " + std::to_string(static_cast<int>(options.music_seconds)) + " s of music");
      MusicRenderOptions render;
      render.seconds = options.music_seconds;
      render.fade_out = true;
      const MusicRenderResult music = RenderMusic(*module, site / "musica.wav", render);
      result.music = music.loaded && !music.silent;
      if (music.loaded && music.silent) fs::remove(site / "musica.wav", ec);
    }
  }
  if (recording.have_intro) {
    host::render::Image intro;
    platform::VgaState vga;
    vga.mode = platform::kModeGraphics;
    std::copy(recording.intro_pixels.begin(), recording.intro_pixels.end(), vga.graphics.begin());
    vga.dac = recording.intro_dac;
    host::render::DacTable dac(vga.dac);
    host::render::RenderGraphics(vga, dac, intro);
    WritePicture(site / "intro.png", intro, {});
  }

  say("writing the site");
  // issue.js: the looks and the screens, and what each view shows.
  std::string data =
      "// The screens of the issue as the reader shows them; made by magtool export html.\n"
      "window.KORMALINTA = {\n  looks: [\n";
  for (const Look& look : recording.looks) {
    data += "    {font: " + Js(Base64(look.font.data(), look.font.size())) +
            ", dac: " + Js(Base64(look.dac.data(), look.dac.size())) + ", map: [";
    for (int i = 0; i < 16; ++i) data += (i ? "," : "") + std::to_string(look.map[i]);
    data += "]},\n";
  }
  data += "  ],\n  screens: [\n";
  for (const Screen& s : recording.screens) {
    data += "    {look: " + std::to_string(s.look) +
            ", cells: " + Js(Base64(s.text.data(), s.text.size())) +
            ", text: " + Js(RowsText(s.text, 1, 25)) + "},\n";
  }
  data += "  ],\n  menu: [\n";
  std::vector<const ScreenImage*> menu_screens;
  for (int k = 1; k <= std::max(count, 0); ++k)
    menu_screens.push_back(
        &recording.screens[recording.by_label.at("menu " + std::to_string(k))].text);
  for (int k = 1; k <= count; ++k) {
    data += "    {screen: " + std::to_string(recording.by_label.at("menu " + std::to_string(k))) +
            ", hit: [";
    for (const auto& span : HitCells(menu_screens, k - 1))
      data += "[" + std::to_string(span[0]) + "," + std::to_string(span[1]) + "," +
              std::to_string(span[2]) + "],";
    char page[32];
    std::snprintf(page, sizeof page, "articulo-%02d.html", k);
    data += "], title: " + Js(titles[k - 1]) + ", href: " + Js(page) + "},\n";
  }
  data += "  ],\n  emptyMenu: " +
          std::string(count == 0 ? std::to_string(recording.by_label.at("menu 0")) : "-1") +
          ",\n  articles: [\n";
  for (int k = 1; k <= count; ++k) {
    data += "    {file: " + Js(files[k - 1]) + ", pages: [";
    for (int p = 1; p <= pages[k - 1]; ++p) {
      data +=
          (p > 1 ? "," : "") + std::to_string(recording.by_label.at("article " + std::to_string(k) +
                                                                    " page " + std::to_string(p)));
    }
    data += "]},\n";
    result.pages += pages[k - 1];
  }
  data += "  ],\n  closing: " + std::to_string(closing) +
          ",\n  intro: " + (recording.have_intro ? Js("intro.png") : std::string("null")) +
          ",\n  music: " + (result.music ? Js("musica.wav") : std::string("null")) + "\n};\n";
  result.screens = static_cast<int>(recording.screens.size());
  folder.Write("issue.js", data);
  folder.Write("viewer.js", std::string(kViewerJs));
  folder.Write("style.css", std::string(kStyleCss));

  // index.html: the intro, the menu and the closing screen.
  std::string contents =
      "<section class=\"text\" aria-label=\"Sumario\">\n<h1>Sumario</h1>\n<ol>\n";
  for (int k = 1; k <= count; ++k) {
    char page[32];
    std::snprintf(page, sizeof page, "articulo-%02d.html", k);
    contents += "<li><a href=\"" + std::string(page) + "\">" +
                Html(titles[k - 1].empty() ? files[k - 1] : titles[k - 1]) + "</a></li>\n";
  }
  contents +=
      "</ol>\n<p class=\"help\">Flechas: elegir · Enter: leer · Esc: salir. También con el ratón: "
      "un clic en un título lo abre.</p>\n</section>\n</main>\n";
  const std::string intro =
      recording.have_intro
          ? "<div id=\"intro\" class=\"screen intro\" hidden><img src=\"intro.png\" "
            "width=\"320\" height=\"200\" alt=\"La imagen de entrada del número\"></div>\n"
          : std::string();
  folder.Write("index.html", PageShell("Sumario", "menu",
                                       ScreenBlock("El sumario", result.music, intro) + contents));

  for (int k = 1; k <= count; ++k) {
    char page[32];
    std::snprintf(page, sizeof page, "articulo-%02d.html", k);
    const std::string title = titles[k - 1].empty() ? files[k - 1] : titles[k - 1];
    std::string text = "<section class=\"text\" aria-label=\"Texto del artículo\">\n<h1>" +
                       Html(title) + "</h1>\n";
    for (int p = 1; p <= pages[k - 1]; ++p) {
      const Screen& s = recording.screens[recording.by_label.at("article " + std::to_string(k) +
                                                                " page " + std::to_string(p))];
      text += "<section class=\"page\" id=\"texto-" + std::to_string(p) + "\"><h2>Página " +
              std::to_string(p) + " de " + std::to_string(pages[k - 1]) + "</h2>\n<pre>" +
              Html(RowsText(s.text, 2, 24)) + "</pre></section>\n";
    }
    text +=
        "<p class=\"help\">Flechas: pasar página · Esc: volver al sumario. Con el ratón: un clic "
        "en la "
        "mitad derecha pasa página, en la izquierda vuelve.</p>\n</section>\n</main>\n";
    folder.Write(page, PageShell(title, "article\" data-article=\"" + std::to_string(k),
                                 ScreenBlock("Página del artículo " + title, result.music) + text));
  }
  folder.Write(kMarkerFile, std::string("made by magtool export html\n"));
  folder.Commit();
  return result;
}

}  // namespace magtool
