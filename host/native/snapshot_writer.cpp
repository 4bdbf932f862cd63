// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/native/snapshot_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>

#include "host/native/output_file.h"
#include "platform/console.h"
#include "platform/music_status.h"
#include "platform/vga_state.h"

namespace host {

namespace {

// Writes each snapshot as a numbered JSON file, with the screen state largely in hex, and hands
// the same VGA state to a PictureQueue when pictures are wanted. Open must come first: it prepares
// the folder, reads the manifest an earlier run left and restarts the numbering. Write then adds
// one snapshot per call until a failure makes Stop turn it off; a picture's failure may surface in
// a later Write or in Flush. Finish waits for the pictures, deletes leftovers the old manifest
// names and writes the new manifest.
void AppendHex(std::string& out, const std::uint8_t* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::size_t at = out.size();
  out.resize(at + 2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    out[at + 2 * i] = kDigits[bytes[i] >> 4];
    out[at + 2 * i + 1] = kDigits[bytes[i] & 15];
  }
}

void AppendJsonString(std::string& out, const std::string& text) {
  out.push_back('"');
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned char>(c));
      out += esc;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

const char* EventName(SnapshotEvent event) {
  switch (event) {
    case SnapshotEvent::kKey:
      return "key";
    case SnapshotEvent::kTime:
      return "time";
    case SnapshotEvent::kExit:
      return "exit";
  }
  return "time";
}

// The sequence number of a snapshot file's name ("0012.json" is 12); 0 for
// a name of any other form.
int SnapshotNumber(const std::string& name, bool* picture) {
  const std::size_t dot = name.find('.');
  // A name without a dot gives npos and fails here too. Nine digits at most keep the number within
  // an int.
  if (dot < 4 || dot > 9) return 0;
  const std::string extension = name.substr(dot);
  if (extension != ".json" && extension != ".png") return 0;
  int number = 0;
  for (std::size_t i = 0; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + (name[i] - '0');
  }
  // Only the names this writer makes: four digits at least, no extra zeros.
  if (dot > 4 && name[0] == '0') return 0;
  *picture = extension == ".png";
  // 0000 also comes out as 0 and so counts as no snapshot; numbering starts at 1.
  return number;
}

// The names an earlier run noted in the manifest of `dir`, those of the
// snapshot form only (a list changed by hand names nothing else).
std::vector<std::string> NotedNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  const int fd =
      ::open((dir / SnapshotWriter::kManifest).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // With no manifest, or a link in its place, the list is empty and Finish deletes nothing.
  if (fd < 0) return names;
  std::string text;
  char buffer[4096];
  for (ssize_t n; text.size() < (1u << 20) && (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = std::min(text.find('\n', begin), text.size());
    std::string name = text.substr(begin, end - begin);
    bool picture = false;
    // A name that passes is digits and one of two extensions, with no slash, so dir_ / name in
    // Finish stays in the folder.
    if (SnapshotNumber(name, &picture) != 0) names.push_back(std::move(name));
    begin = end + 1;
  }
  return names;
}

// The name of snapshot `number` without its extension: 0001, 0002, ...
std::string SnapshotName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d", number);
  return name;
}

}  // namespace

bool SnapshotWriter::Open(const std::filesystem::path& dir, bool pictures, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    *error = "cannot make the snapshot directory " + dir.string() + ": " +
             (ec ? ec.message() : "not a directory");
    return false;
  }
  if (!CanMakeFilesIn(dir, error)) return false;
  dir_ = dir;
  pictures_ = pictures;
  if (pictures && !pictures_queue_) {
    // Measured on the walk of the sample issue: beyond about six threads the
    // time stays the same and only the CPU time and fresh memory grow.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
    pictures_queue_ = std::make_unique<PictureQueue>(static_cast<int>(threads));
  }
  // Read now because Finish replaces the manifest with this run's names.
  earlier_ = NotedNames(dir);
  active_ = true;
  finished_ = false;
  sequence_ = 0;
  error_.clear();
  return true;
}

void SnapshotWriter::Write(SnapshotEvent event, std::uint64_t time_us, const std::string& key,
                           int exit_code) {
  if (!active_) return;
  const platform::VgaState& vga = pc_.vga;
  ++sequence_;
  char head[256];
  std::snprintf(head, sizeof head, "{\"seq\": %d, \"time_ms\": %llu, \"event\": \"%s\"", sequence_,
                static_cast<unsigned long long>(time_us / 1000), EventName(event));
  std::string json = head;
  if (event == SnapshotEvent::kKey) {
    json += ", \"key\": ";
    AppendJsonString(json, key);
  }
  // The cursor position is held from 0 and written from 1: the top left cell is row 1, col 1.
  std::snprintf(head, sizeof head,
                ", \"mode\": %d, \"cursor\": {\"row\": %d, \"col\": %d, \"start\": %d, \"end\": "
                "%d}, \"attr\": %d",
                vga.mode, vga.cursor_row + 1, vga.cursor_col + 1, vga.cursor_start, vga.cursor_end,
                pc_.console.attribute);
  json += head;
  json += ", \"text\": \"";
  AppendHex(json, vga.text.data(), vga.text.size());
  json += '"';
  if (vga.mode == platform::kModeGraphics) {
    json += ", \"vram\": \"";
    AppendHex(json, vga.graphics.data(), platform::kGraphicsPixels);
    json += '"';
  }
  json += ", \"dac\": \"";
  for (const platform::DacColour& c : vga.dac) {
    const std::uint8_t rgb[3] = {c.red, c.green, c.blue};
    AppendHex(json, rgb, 3);
  }
  json += "\", \"font\": \"";
  for (int glyph = 0; glyph < 256; ++glyph) {
    // Glyphs lie kGlyphSlotBytes apart, but just the first kGlyphRows bytes of each go out.
    AppendHex(json, vga.font.data() + glyph * platform::kGlyphSlotBytes, platform::kGlyphRows);
  }
  json += "\", \"music\": \"";
  json += platform::MusicStatusName(pc_.music_status);
  json += '"';
  if (event == SnapshotEvent::kExit) json += ", \"exit_code\": " + std::to_string(exit_code);
  json += "}\n";

  const std::string name = SnapshotName(sequence_);
  // The JSON file goes first, and if it fails no picture is queued. Add may also return false for
  // the picture of an earlier snapshot.
  if (!WriteNewFile(dir_ / (name + ".json"), json.data(), json.size(), &error_) ||
      (pictures_ && !pictures_queue_->Add(dir_ / (name + ".png"), vga))) {
    Stop();
  }
}

void SnapshotWriter::Stop() {
  // A JSON error already in error_ is kept; the queue's is taken only when there is none.
  if (error_.empty() && pictures_queue_) error_ = pictures_queue_->error();
  active_ = false;
}

void SnapshotWriter::Flush() {
  if (pictures_queue_ && !pictures_queue_->Wait()) Stop();
}

bool SnapshotWriter::Finish() {
  // A second call gives the same answer without touching the files again.
  if (finished_) return error_.empty();
  Flush();
  finished_ = true;
  active_ = false;
  // The files of an earlier, longer run would otherwise read as this run's;
  // only those the earlier run noted go.
  std::string noted;
  for (int number = 1; number <= sequence_; ++number) {
    const std::string name = SnapshotName(number);
    noted += name + ".json\n";
    if (pictures_) noted += name + ".png\n";
  }
  for (const std::string& name : earlier_) {
    bool picture = false;
    // After 5 snapshots with pictures, a run of 3 without them removes 0004.json, 0005.json and
    // all five .png files.
    if (SnapshotNumber(name, &picture) > sequence_ || (picture && !pictures_)) {
      struct stat st {};
      const std::filesystem::path path = dir_ / name;
      // lstat looks at the name itself, so a link or folder that has taken a noted name is left
      // alone.
      if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
  }
  earlier_.clear();
  std::string manifest_error;
  // The manifest is written even after a failure, and its own error counts only if no earlier one
  // is held.
  if (!WriteNewFile(dir_ / kManifest, noted.data(), noted.size(), &manifest_error) &&
      error_.empty()) {
    error_ = manifest_error;
  }
  return error_.empty();
}

}  // namespace host
