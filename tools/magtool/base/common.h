// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every subcommand needs: whole-file reading, atomic writing that never
// replaces an input, strict UTF-8, and findings with a file and a line.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace magtool {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A failure the user has to act on: bad input, an unwritable output.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Bytes ReadFile(const fs::path& path);
std::string ReadTextFile(const fs::path& path);

// Writes through a temporary file beside `path` and renames it into place,
// so a failure leaves the old file (or none) and never a partial one. Refuses
// to replace any of `inputs`. `executable` copies the mode bits of `mode_from`.
void WriteFileAtomic(const fs::path& path, std::string_view bytes,
                     const std::vector<fs::path>& inputs = {}, const fs::path& mode_from = {});
inline void WriteFileAtomic(const fs::path& path, const Bytes& bytes,
                            const std::vector<fs::path>& inputs = {},
                            const fs::path& mode_from = {}) {
  WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                  inputs, mode_from);
}

// True when both name the same existing file.
bool SameFile(const fs::path& a, const fs::path& b);

// A finding about an input: where it is and what is wrong.
struct Diagnostic {
  enum class Level { kError, kWarning };
  Level level = Level::kError;
  std::string file;
  int line = 0;    // 1-based; 0 for the whole file
  int column = 0;  // 1-based character position; 0 when not known
  std::string message;
  std::string Text() const;  // "file:line:column: error: message"
};

struct Diagnostics {
  std::vector<Diagnostic> items;
  void Error(std::string file, int line, int column, std::string message);
  void Warning(std::string file, int line, int column, std::string message);
  bool HasErrors() const;
  void Append(const Diagnostics& other);
  // Prints every item to standard error, prefixed with "magtool: ".
  void Print() const;
};

// Strict UTF-8: overlong forms, surrogates and stray bytes are refused; the
// position of the first bad byte is in *bad_at.
bool DecodeUtf8(std::string_view text, std::u32string& out, std::size_t* bad_at = nullptr);
void AppendUtf8(std::string& out, char32_t c);
std::string Utf8(char32_t c);
std::string CodePointName(char32_t c);  // "U+00E9"

// Code page 437 bytes shown as UTF-8 (the glyph of every byte, 00h as a blank).
std::string Cp437ToUtf8(std::string_view bytes);

// Lines of a UTF-8 source: LF or CR LF ends a line, a final line end adds no
// empty line, a leading byte-order mark is dropped.
std::vector<std::string> SourceLines(std::string_view text);

std::string Hex2(unsigned value);  // "0A"
std::string Lower(std::string text);

}  // namespace magtool
