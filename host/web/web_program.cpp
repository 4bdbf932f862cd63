// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/web/web_program.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/final_screen.h"
#include "host/core/host_options.h"
#include "host/web/page_bridge.h"
#include "host/web/web_host.h"
#include "music/resident_player.h"
#include "platform/machine.h"
#include "platform/run_error.h"
#include "platform/vga_state.h"

namespace host::web {

namespace {

// As natively: the program could not go on for want of memory or the like.
constexpr int kExitNoResources = 71;

// Takes the web host's own options out of `args`; false with a message for
// one that is not sound.
bool TakeWebOptions(std::vector<const char*>& args, WebHostConfig& config, std::string* error) {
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
  const std::string line = std::string(program_name) + ": " + message;
  std::fprintf(stderr, "%s\n", line.c_str());
  page::ProgramEnded(kExitUsage, {}, {}, line);
  return kExitUsage;
}

}  // namespace

int RunWebProgram(int argc, char** argv, const char* program_name, ProgramBody body) {
  std::vector<const char*> args(argv, argv + argc);
  WebHostConfig config;
  std::string error;
  if (!TakeWebOptions(args, config, &error)) return Fail(program_name, error);
  ParsedOptions parsed = ParseHostOptions(static_cast<int>(args.size()), args.data());
  if (!parsed.error.empty()) return Fail(program_name, parsed.error);
  HostOptions& options = parsed.options;
  config.keys = std::move(options.keys);
  config.go_to = options.go_to;

  WebHost web_host(std::move(config));
  platform::MachineConfig machine;
  machine.start_directory = options.start_directory;
  // The page writes the program's own file there (no resources packed behind it).
  machine.executable = "/program/" + std::string(program_name) + ".exe";
  if (options.heap_bytes) machine.heap_bytes = *options.heap_bytes;
  platform::BootMachine(machine, &web_host);
  music::SelectEmulator(options.opl);
  web_host.AfterBoot();

  platform::ProgramHalt halt;
  try {
    halt = platform::RunUntilHalt(body).value_or(platform::ProgramHalt{});
  } catch (const std::exception& e) {
    // Out of memory and the like: the end is shown as any other.
    halt = {kExitNoResources, {}, std::string("cannot go on: ") + e.what()};
  }
  // Whatever way the program ended, the music stops with it.
  music::PlayerStop();
  // The closing screen stays on the page.
  web_host.Present();
  web_host.Finish();
  const std::string screen = FinalScreenText(platform::Vga());
  std::fputs(screen.c_str(), stdout);
  std::fflush(stdout);
  std::string detail;
  if (!halt.detail.empty()) detail = std::string(program_name) + ": " + halt.detail;
  if (!halt.report.empty()) std::fprintf(stderr, "%s\n", halt.report.c_str());
  if (!detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
  page::ProgramEnded(halt.exit_code, screen, halt.report, detail);
  return halt.exit_code;
}

}  // namespace host::web

// The page's calls into the program (see host/web/page/kormalinta.js).
extern "C" {

// Modifier bits: 1 Shift, 2 Ctrl, 4 left Alt, 8 right Alt, 16 Num Lock.
// Returns 1 when the page is to switch full screen.
EMSCRIPTEN_KEEPALIVE int kormalinta_key_down(const char* code, const char* text, int mods) {
  host::web::WebHost* host = host::web::ActiveHost();
  if (!host) return 0;
  host::keys::Modifiers m;
  m.shift = mods & 1;
  m.ctrl = mods & 2;
  m.left_alt = mods & 4;
  m.right_alt = mods & 8;
  m.num_lock = mods & 16;
  return host->KeyDown(code, text, m) ? 1 : 0;
}

// Keys in the key-script syntax; returns a message for a bad script, or an
// empty string (static storage, valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* kormalinta_type(const char* script) {
  static std::string error;
  host::web::WebHost* host = host::web::ActiveHost();
  error = host ? host->Type(script) : "no program is running";
  return error.c_str();
}

// The next `frames` samples of the music, mono 16-bit at the chip's rate.
EMSCRIPTEN_KEEPALIVE void kormalinta_fill_audio(std::int16_t* out, int frames) {
  host::web::WebHost* host = host::web::ActiveHost();
  if (!host) {
    for (int i = 0; i < frames; ++i) out[i] = 0;
    return;
  }
  host->FillAudio(out, static_cast<std::size_t>(frames));
}

// The `frames` samples of the music from sample number `first` on (the
// samples before it not rendered, when the music has not reached it), mono
// 16-bit at the chip's rate; returns the number of the first one given.
EMSCRIPTEN_KEEPALIVE double kormalinta_fill_audio_from(std::int16_t* out, int frames,
                                                       double first) {
  host::web::WebHost* host = host::web::ActiveHost();
  if (!host) {
    for (int i = 0; i < frames; ++i) out[i] = 0;
    return first;
  }
  return static_cast<double>(host->FillAudioFrom(out, static_cast<std::size_t>(frames),
                                                 static_cast<std::uint64_t>(first)));
}

// The text screen memory (4000 bytes: character, attribute), for the page's taps.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kormalinta_text_screen() {
  return platform::Vga().text.data();
}

EMSCRIPTEN_KEEPALIVE int kormalinta_sample_rate() {
  return music::kSampleRate;
}

}  // extern "C"
