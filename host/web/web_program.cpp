// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/web/web_program.h"

#include <emscripten.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/host_options.h"
#include "host/core/key_script.h"
#include "host/core/program_run.h"
#include "host/core/run_end.h"
#include "host/core/snapshot_sink.h"
#include "host/live/live_host.h"
#include "host/render/picture.h"
#include "host/web/page_bridge.h"
#include "host/web/page_display.h"
#include "host/web/page_sound.h"
#include "music/resident_player.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/run_error.h"
#include "platform/vga_state.h"

namespace host::web {

namespace {

// The web host's own options.
struct WebOptions {
  // Waits take no wall time (the page still gets control now and then), and
  // the music is rendered in the waits: for tests, as deterministic as the
  // headless host.
  bool virtual_clock = false;
  bool record_screens = false;        // every key-read screen goes to the page
  std::uint64_t record_audio_us = 0;  // the samples of the first .. us go to the page
};

// The key-read screens for a test that asked for them: the picture a
// snapshot takes, the state as it is, characters shown.
class PageScreens : public SnapshotSink {
 public:
  PageScreens(const platform::Pc& pc, bool record) : pc_(pc), record_(record) {}
  void Write(SnapshotEvent event, std::uint64_t time_us, const std::string& key,
             int /*exit_code*/) override {
    if (!record_ || event != SnapshotEvent::kKey) return;
    render::Image picture;
    render::DacTable dac;
    render::RenderFrame(pc_.vga, dac, render::RenderOptions{}, picture);
    page::RecordKeyScreen(picture.pixels.data(), picture.width, picture.height, key, time_us);
  }

 private:
  const platform::Pc& pc_;
  bool record_;
};

// The page's PC: it lives as long as the page, so that the closing screen
// of a run stays readable for the page's taps.
platform::Pc& PagePc() {
  static platform::Pc pc;
  return pc;
}

// The run the page's calls reach; all null between runs.
struct PageRun {
  live::LiveHost* host = nullptr;
  PageDisplay* display = nullptr;
  PageSound* sound = nullptr;
};
PageRun g_run;

// Takes the web host's own options out of `args`; false with a message for
// one that is not sound.
bool TakeWebOptions(std::vector<const char*>& args, WebOptions& config, std::string* error) {
  std::vector<const char*> rest;
  for (const char* arg : args) {
    const std::string_view a = arg;
    if (a == "--virtual-clock") {
      config.virtual_clock = true;
    } else if (a == "--record-screens") {
      config.record_screens = true;
    } else if (a.starts_with("--record-audio=")) {
      char* end = nullptr;
      const unsigned long long ms = std::strtoull(arg + 15, &end, 10);
      if (end == arg + 15 || *end != '\0') {
        *error = "--record-audio=MS: MS is a number of milliseconds";
        return false;
      }
      config.record_audio_us = ms * 1000;
    } else {
      rest.push_back(arg);
    }
  }
  args = std::move(rest);
  return true;
}

int Fail(const char* program_name, const std::string& message) {
  Say(program_name, message);
  page::ProgramEnded(kExitUsage, {}, {}, std::string(program_name) + ": " + message);
  return kExitUsage;
}

// Keys in the key-script syntax from the page: those at its start typed at
// once, as live keys are, the others at their moments from now.
std::string Type(std::string_view script) {
  KeyScriptResult parsed = ParseKeyScript(script);
  if (!parsed.error.empty()) return parsed.error;
  std::vector<ScriptedKey> later;
  for (ScriptedKey& key : parsed.keys) {
    if (key.at_us == 0) {
      live::InputEvent event;
      if (key.key.is_break) {
        event.kind = live::InputEvent::Kind::kBreak;
      } else {
        event.key = std::move(key.key);
      }
      g_run.display->Queue(std::move(event));
    } else {
      key.at_us += g_run.host->NowMicros();
      later.push_back(std::move(key));
    }
  }
  g_run.host->ScheduleKeys(std::move(later));
  return {};
}

}  // namespace

int RunWebProgram(int argc, char** argv, const char* program_name, ProgramBody body) {
  std::vector<const char*> args(argv, argv + argc);
  WebOptions config;
  std::string error;
  if (!TakeWebOptions(args, config, &error)) return Fail(program_name, error);
  ParsedOptions parsed = ParseHostOptions(static_cast<int>(args.size()), args.data());
  if (!parsed.error.empty()) return Fail(program_name, parsed.error);
  HostOptions& options = parsed.options;

  auto display = std::make_unique<PageDisplay>(config.virtual_clock);
  PageDisplay* page_display = display.get();
  live::LiveHostConfig live;
  live.keys = std::move(options.keys);
  live.go_to = options.go_to;
  if (config.virtual_clock) {
    live.clock = [page_display] { return page_display->virtual_now_us(); };
  } else {
    // The page's clock (held at the start until the sound can leave with
    // the first frame).
    live.steady_nanos = [] { return static_cast<std::int64_t>(page::NowMillis() * 1e6); };
  }
  live::LiveHost* running = nullptr;
  auto sound = std::make_unique<PageSound>(config.virtual_clock, config.record_audio_us,
                                           [&running] { return running->NowMicros(); });
  PageSound* page_sound = sound.get();
  PageScreens screens(PagePc(), config.record_screens);
  live::LiveHost web_host(PagePc(), std::move(display), std::move(sound), std::move(live), screens);
  running = &web_host;
  g_run = {&web_host, page_display, page_sound};
  web_host.Start(&error);
  platform::MachineConfig machine;
  machine.start_directory = options.start_directory;
  // The page writes the program's own file there (no resources packed behind it).
  machine.executable = "/program/" + std::string(program_name) + ".exe";
  if (options.heap_bytes) machine.heap_bytes = *options.heap_bytes;
  const platform::ProgramHalt halt = RunOnHost(PagePc(), web_host, machine, options.opl, body);
  // The closing screen stays on the page.
  web_host.Present();
  const RunEnd end = EndRun(program_name, halt, PagePc(), web_host, screens, RunEndSteps{});
  g_run = {};
  page::ProgramEnded(end.exit_code, end.screen, halt.report, end.detail);
  return end.exit_code;
}

}  // namespace host::web

// The page's calls into the program (see host/web/page/kormalinta.js).
extern "C" {

// Modifier bits: 1 Shift, 2 Ctrl, 4 left Alt, 8 right Alt, 16 Num Lock.
// Returns 1 when the page is to switch full screen.
EMSCRIPTEN_KEEPALIVE int kormalinta_key_down(const char* code, const char* text, int mods) {
  if (!host::web::g_run.display) return 0;
  host::keys::Modifiers m;
  m.shift = mods & 1;
  m.ctrl = mods & 2;
  m.left_alt = mods & 4;
  m.right_alt = mods & 8;
  m.num_lock = mods & 16;
  return host::web::g_run.display->KeyDown(code, text, m) ? 1 : 0;
}

// Keys in the key-script syntax; returns a message for a bad script, or an
// empty string (static storage, valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* kormalinta_type(const char* script) {
  static std::string error;
  error = host::web::g_run.host ? host::web::Type(script) : "no program is running";
  return error.c_str();
}

// The next `frames` samples of the music, mono 16-bit at the chip's rate.
EMSCRIPTEN_KEEPALIVE void kormalinta_fill_audio(std::int16_t* out, int frames) {
  if (!host::web::g_run.sound) {
    for (int i = 0; i < frames; ++i) out[i] = 0;
    return;
  }
  host::web::g_run.sound->Fill(out, static_cast<std::size_t>(frames));
}

// The `frames` samples of the music from sample number `first` on (the
// samples before it not rendered, when the music has not reached it), mono
// 16-bit at the chip's rate; returns the number of the first one given.
EMSCRIPTEN_KEEPALIVE double kormalinta_fill_audio_from(std::int16_t* out, int frames,
                                                       double first) {
  if (!host::web::g_run.sound) {
    for (int i = 0; i < frames; ++i) out[i] = 0;
    return first;
  }
  return static_cast<double>(host::web::g_run.sound->FillFrom(out, static_cast<std::size_t>(frames),
                                                              static_cast<std::uint64_t>(first)));
}

// The text screen memory (4000 bytes: character, attribute), for the page's taps.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kormalinta_text_screen() {
  return host::web::PagePc().vga.text.data();
}

EMSCRIPTEN_KEEPALIVE int kormalinta_sample_rate() {
  return music::kSampleRate;
}

}  // extern "C"
