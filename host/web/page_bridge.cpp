// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/web/page_bridge.h"

#include <emscripten.h>

// The page object is Module.page, set up by kormalinta.js before the
// program starts.

// The page's clock (performance.now(), held at the start until the sound can
// leave with the first frame).
EM_JS(double, kormalinta_now_ms, (), { return Module.page.now(); });

EM_ASYNC_JS(void, kormalinta_wait_events, (double timeout_ms),
            { await Module.page.waitEvents(timeout_ms); });

EM_JS(void, kormalinta_show_frame, (const void* pixels, int width, int height),
      { Module.page.showFrame(pixels, width, height); });

EM_JS(void, kormalinta_record_key_screen,
      (const void* pixels, int width, int height, const char* key, double time_ms),
      { Module.page.recordKeyScreen(pixels, width, height, UTF8ToString(key), time_ms); });

EM_JS(void, kormalinta_record_samples, (const void* samples, int count),
      { Module.page.recordSamples(samples, count); });

EM_JS(int, kormalinta_audio_running, (), { return Module.page.audioRunning() ? 1 : 0; });

EM_JS(void, kormalinta_program_ended,
      (int code, const char* screen, const char* report, const char* detail), {
        Module.page.programEnded(code, UTF8ToString(screen), UTF8ToString(report),
                                 UTF8ToString(detail));
      });

namespace host::web::page {

double NowMillis() {
  return kormalinta_now_ms();
}

void WaitEvents(double timeout_ms) {
  kormalinta_wait_events(timeout_ms);
}

void ShowFrame(const std::uint32_t* pixels, int width, int height) {
  kormalinta_show_frame(pixels, width, height);
}

void RecordKeyScreen(const std::uint32_t* pixels, int width, int height, const std::string& key,
                     std::uint64_t time_us) {
  kormalinta_record_key_screen(pixels, width, height, key.c_str(),
                               static_cast<double>(time_us) / 1000.0);
}

void RecordSamples(const std::int16_t* samples, std::size_t count) {
  kormalinta_record_samples(samples, static_cast<int>(count));
}

bool AudioRunning() {
  return kormalinta_audio_running() != 0;
}

void ProgramEnded(int exit_code, const std::string& screen, const std::string& report,
                  const std::string& detail) {
  kormalinta_program_ended(exit_code, screen.c_str(), report.c_str(), detail.c_str());
}

}  // namespace host::web::page
