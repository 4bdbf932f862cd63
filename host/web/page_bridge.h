// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page around the program (host/web/page/kormalinta.js): what the web
// host asks of it. Only this file's .cpp holds JavaScript.
#include <cstddef>
#include <cstdint>
#include <string>

namespace host::web::page {

// Program time runs from here; milliseconds of the page's clock.
double NowMillis();

// Gives control back to the browser until an event arrives from the page
// (a key, a tap) or `timeout_ms` has passed (negative: no timeout).
void WaitEvents(double timeout_ms);

// A new frame: `width` x `height` pixels, 0x00RRGGBB each.
void ShowFrame(const std::uint32_t* pixels, int width, int height);

// A key-read screen for a test that asked for them (same pixels as ShowFrame).
void RecordKeyScreen(const std::uint32_t* pixels, int width, int height, const std::string& key,
                     std::uint64_t time_us);

// Samples for a test that asked for them.
void RecordSamples(const std::int16_t* samples, std::size_t count);

// Whether the page's audio is running (its callbacks then run the timer tick).
bool AudioRunning();

// The program ended with `exit_code`; `screen` is the last text screen as
// UTF-8, `report` and `detail` the lines a run-time error prints.
void ProgramEnded(int exit_code, const std::string& screen, const std::string& report,
                  const std::string& detail);

}  // namespace host::web::page
