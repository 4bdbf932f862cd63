// SPDX-License-Identifier: GPL-3.0-or-later
// The report of a check, for a person and as JSON for tools.
#include <algorithm>
#include <cstdio>

#include "platform/printable_text.h"
#include "tools/magtool/checks/check.h"

namespace magtool {

namespace {

using Level = Finding::Level;

// Wraps s in quotes as a JSON string: a quote or backslash gets a backslash before it, a control
// byte becomes a four-digit hex escape, and bytes from 0x80 up pass unchanged. The cast to
// unsigned char matters for those high bytes: as a signed char they would be negative and fall
// into the control branch.
std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      // The escape is six characters and the closing zero makes seven, so 8 bytes hold it: a tab
      // is written as u0009 after the backslash.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string FormatReport(const CheckReport& report) {
  // Names and lines from the data are printed with their control bytes
  // escaped: none reaches the terminal as a command.
  using platform::PrintableText;
  std::string out;
  for (const Finding& f : report.findings) {
    std::string where = PrintableText(f.file);
    if (f.line > 0) where += ":" + std::to_string(f.line);
    out += where + ": " + (f.level == Level::kError ? "error" : "warning") + ": " +
           PrintableText(f.message);
    if (!f.phase.empty()) out += " [" + PrintableText(f.phase) + "]";
    out += "\n";
  }
  if (report.stop) {
    out += "magview stops with runtime error " + std::to_string(report.stop->runtime_error) +
           " at " + PrintableText(report.stop->file) + " (" + PrintableText(report.stop->phase) +
           ")\n";
  }
  // What is not kError is counted as a warning below: 5 findings with 2 errors print "2 errors, 3
  // warnings".
  const std::size_t errors = static_cast<std::size_t>(
      std::count_if(report.findings.begin(), report.findings.end(),
                    [](const Finding& f) { return f.level == Level::kError; }));
  if (report.clean()) {
    out += PrintableText(report.directory.string()) + ": clean\n";
  } else {
    out += PrintableText(report.directory.string()) + ": " + std::to_string(errors) + " error" +
           (errors == 1 ? "" : "s") + ", " + std::to_string(report.findings.size() - errors) +
           " warning" + (report.findings.size() - errors == 1 ? "" : "s") + "\n";
  }
  return out;
}

std::string FormatReportJson(const CheckReport& report) {
  auto finding = [](const Finding& f) {
    std::string s = "{\"level\": ";
    s += f.level == Level::kError ? "\"error\"" : "\"warning\"";
    s += ", \"code\": " + JsonString(f.code) + ", \"file\": " + JsonString(f.file) +
         ", \"line\": " + std::to_string(f.line) + ", \"message\": " + JsonString(f.message);
    // Left out when 0, as phase is when empty, so a tool reading this must treat both keys as
    // optional.
    if (f.runtime_error) s += ", \"runtime_error\": " + std::to_string(f.runtime_error);
    if (!f.phase.empty()) s += ", \"phase\": " + JsonString(f.phase);
    return s + "}";
  };
  std::string out = "{\"directory\": " + JsonString(report.directory.string()) +
                    ", \"clean\": " + (report.clean() ? "true" : "false") + ", \"stops\": ";
  // The stop is a Finding too and goes through the same lambda, so it has the same keys as an
  // entry of the list.
  out += report.stop ? finding(*report.stop) : "null";
  out += ", \"findings\": [";
  // The comma goes before each finding except the first, so none trails the last.
  for (std::size_t i = 0; i < report.findings.size(); ++i) {
    out += (i ? ",\n  " : "\n  ") + finding(report.findings[i]);
  }
  out += report.findings.empty() ? "]}\n" : "\n]}\n";
  return out;
}

}  // namespace magtool
