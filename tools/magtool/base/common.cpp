// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/base/common.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/cp437.h"
#include "platform/printable_text.h"

namespace magtool {

// Reads and writes whole files, converts text between encodings, and gathers findings. Failures of
// file access are thrown as Error, while findings about content collect in Diagnostics until the
// caller prints them, and DecodeUtf8 answers with its return value. WriteFileAtomic relies on
// SameFile to spare the inputs, and AppendUtf8 is the one encoder beneath Utf8 and Cp437ToUtf8.
Bytes ReadFile(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw Error(path.string() + ": is a directory, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(path.string() + ": cannot be read (" + std::strerror(errno) + ")");
  Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw Error(path.string() + ": read error");
  return bytes;
}

std::string ReadTextFile(const fs::path& path) {
  const Bytes bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // A missing file or a failed check gives false, so an output that does not exist yet never
  // counts as an input.
  return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

void WriteFileAtomic(const fs::path& path, std::string_view bytes,
                     const std::vector<fs::path>& inputs, const fs::path& mode_from) {
  // Checked before the temporary file is made, so a refusal leaves nothing behind.
  for (const fs::path& input : inputs) {
    if (SameFile(path, input)) {
      throw Error(path.string() + ": is also an input; choose another output");
    }
  }
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw Error(path.string() + ": is a directory");
  // A bare name such as "out.txt" has no parent path. The temporary file must be in the target's
  // folder because rename cannot cross file systems.
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string temp = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  // Replaces the X's in `temp` itself with a unique ending, so `temp` names the real file from
  // here on.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw Error(path.string() + ": cannot be written (" + std::strerror(errno) + ")");
  bool ok = true;
  // One write may take only part of the bytes, so the loop goes on from `done`; an interrupted
  // call is repeated.
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(n);
  }
  const int saved_errno = errno;
  struct stat st {};
  mode_t mode = 0644;
  // The mode of `mode_from`, else that of the file replaced, else the default.
  if ((!mode_from.empty() && ::stat(mode_from.c_str(), &st) == 0) || ::stat(path.c_str(), &st) == 0)
    mode = st.st_mode & 07777;
  else {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0666
    // & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // mkstemp made the file with mode 0600; the final mode is set before the rename so that the file
  // appears at `path` with it.
  ok = ok && ::fchmod(fd, mode) == 0;
  // close stands first so that it runs even after an earlier failure.
  ok = ::close(fd) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return;
  const int err = saved_errno ? saved_errno : errno;
  ::unlink(temp.c_str());
  throw Error(path.string() + ": cannot be written (" + std::strerror(err) + ")");
}

std::string Diagnostic::Text() const {
  std::string s = file;
  if (line > 0) s += ":" + std::to_string(line);
  if (line > 0 && column > 0) s += ":" + std::to_string(column);
  if (!s.empty()) s += ": ";
  s += level == Level::kError ? "error: " : "warning: ";
  return s + message;
}

void Diagnostics::Error(std::string file, int line, int column, std::string message) {
  items.push_back({Diagnostic::Level::kError, std::move(file), line, column, std::move(message)});
}

void Diagnostics::Warning(std::string file, int line, int column, std::string message) {
  items.push_back({Diagnostic::Level::kWarning, std::move(file), line, column, std::move(message)});
}

bool Diagnostics::HasErrors() const {
  for (const Diagnostic& d : items) {
    if (d.level == Diagnostic::Level::kError) return true;
  }
  return false;
}

void Diagnostics::Append(const Diagnostics& other) {
  items.insert(items.end(), other.items.begin(), other.items.end());
}

void Diagnostics::Print() const {
  // A finding quotes the source: its control bytes are printed escaped.
  for (const Diagnostic& d : items) {
    std::fprintf(stderr, "magtool: %s\n", platform::PrintableLines(d.Text()).c_str());
  }
}

// On failure `out` keeps the characters decoded so far, and *bad_at is the index where the refused
// sequence begins, even when a later byte of it is at fault.
bool DecodeUtf8(std::string_view text, std::u32string& out, std::size_t* bad_at) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07;
    } else {
      if (bad_at) *bad_at = i;
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      // Past the end a 0 stands in, which is no continuation byte, so a sequence cut short is
      // refused.
      const auto next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
      if ((next & 0xC0) != 0x80) {
        if (bad_at) *bad_at = i;
        return false;
      }
      c = (c << 6) | (next & 0x3F);
    }
    // The least value for each count of extra bytes: C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      if (bad_at) *bad_at = i;
      return false;
    }
    out += c;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// Does not check `c`: callers pass valid code points. U+00E9 becomes C3 A9, from 0xC0 | 3 and 0x80
// | 0x29.
void AppendUtf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Utf8(char32_t c) {
  std::string s;
  AppendUtf8(s, c);
  return s;
}

std::string CodePointName(char32_t c) {
  char buf[16];
  // Four digits are the least, not the most: U+1F600 keeps all five.
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string s;
  for (char b : bytes) {
    const char32_t c = platform::Cp437ToUnicode(static_cast<std::uint8_t>(b));
    AppendUtf8(s, c == 0 ? U' ' : c);
  }
  return s;
}

std::vector<std::string> SourceLines(std::string_view rest) {
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  std::vector<std::string> lines;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    // The last line had no line end. When it has one, `rest` runs empty instead, so "a\n\n" gives
    // "a" and one empty line.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

std::string Hex2(unsigned value) {
  char buf[8];
  // The mask keeps the result at two digits: 0x1FF gives "FF".
  std::snprintf(buf, sizeof buf, "%02X", value & 0xFF);
  return buf;
}

std::string Lower(std::string s) {
  for (char& c : s) {
    // Changes only ASCII letters, so the bytes of longer UTF-8 sequences stay intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace magtool
