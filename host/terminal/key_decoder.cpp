// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/terminal/key_decoder.h"

#include <algorithm>

#include "host/core/key_script.h"
#include "platform/cp437.h"
#include "platform/host_link.h"

namespace host::terminal {

namespace {

constexpr std::uint8_t kEsc = 0x1B;

// BIOS scan codes of the extended keys.
constexpr std::uint8_t kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D, kHome = 0x47,
                       kEnd = 0x4F, kPgUp = 0x49, kPgDn = 0x51, kIns = 0x52, kDel = 0x53,
                       kF1 = 0x3B, kShiftTab = 0x0F;

// CSI/SS3 sequences ending in a letter (xterm, VT in normal and application
// cursor mode; modifiers are ignored).
struct FinalKey {
  char final;
  std::uint8_t scan;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', kUp}, {'B', kDown},   {'C', kRight},  {'D', kLeft},   {'H', kHome},     {'F', kEnd},
    {'P', kF1}, {'Q', kF1 + 1}, {'R', kF1 + 2}, {'S', kF1 + 3}, {'Z', kShiftTab},
};

// CSI n ~ (VT220, rxvt, the Linux console).
struct TildeKey {
  int number;
  std::uint8_t scan;
};
constexpr TildeKey kTildeKeys[] = {
    {1, kHome},    {2, kIns},     {3, kDel},     {4, kEnd},     {5, kPgUp},    {6, kPgDn},
    {7, kHome},    {8, kEnd},     {11, kF1},     {12, kF1 + 1}, {13, kF1 + 2}, {14, kF1 + 3},
    {15, kF1 + 4}, {17, kF1 + 5}, {18, kF1 + 6}, {19, kF1 + 7}, {20, kF1 + 8}, {21, kF1 + 9},
};

platform::KeyEntry Ordinary(std::uint8_t character, std::uint8_t scan) {
  platform::KeyEntry key;
  key.character = character;
  key.scan = scan;
  key.name = KeyTokenFor(character, scan);
  return key;
}

void PushKey(std::vector<DecodedKey>& out, std::uint8_t character, std::uint8_t scan) {
  out.push_back({false, HostKey::kNone, Ordinary(character, scan)});
}

void PushExtended(std::vector<DecodedKey>& out, std::uint8_t scan) {
  PushKey(out, 0, scan);
}

void PushHost(std::vector<DecodedKey>& out, HostKey host, const platform::KeyEntry& key = {}) {
  out.push_back({false, host, key});
}

// A control character or an ASCII character as the BIOS gives it.
void PushAscii(std::vector<DecodedKey>& out, std::uint8_t c) {
  switch (c) {
    case 0x03:
      out.push_back({true, HostKey::kNone, {}});
      return;
    case 0x1A:
      PushHost(out, HostKey::kSuspend);
      return;
    case 0x0D:
      PushKey(out, 13, 0x1C);
      return;
    case 0x0A:  // Ctrl-Enter
      PushKey(out, 10, 0x1C);
      return;
    case 0x09:
      PushKey(out, 9, 0x0F);
      return;
    case 0x08:
    case 0x7F:
      PushKey(out, 8, 0x0E);
      return;
    case kEsc:
      PushKey(out, 27, 0x01);
      return;
    default:
      break;
  }
  if (c >= 0x01 && c <= 0x1A) {
    PushKey(out, c, ScanCodeOfCharacter(static_cast<std::uint8_t>('a' + c - 1)));
  } else if (c >= 0x1C && c <= 0x1F) {
    PushKey(out, c, ScanCodeOfCharacter(static_cast<std::uint8_t>("\\]^_"[c - 0x1C])));
  } else if (c >= 0x20 && c < 0x7F) {
    PushKey(out, c, ScanCodeOfCharacter(c));
  }
  // NUL (Ctrl-Space) has no BIOS key of its own here: dropped.
}

// Alt with a letter or digit, as the BIOS gives it (character 0).
bool PushAlt(std::vector<DecodedKey>& out, std::uint8_t c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') {
    PushExtended(out, ScanCodeOfCharacter(c));
    return true;
  }
  if (c >= '1' && c <= '9') {
    PushExtended(out, static_cast<std::uint8_t>(0x78 + (c - '1')));
    return true;
  }
  if (c == '0') {
    PushExtended(out, 0x81);
    return true;
  }
  return false;
}

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4).
constexpr int kShiftOnly = 2;

void PushFinal(std::vector<DecodedKey>& out, char final, int number, int modifier) {
  if (modifier == kShiftOnly && final >= 'A' && final <= 'D') {
    // The arrow itself goes along, for when there is no view to move.
    std::vector<DecodedKey> arrow;
    PushFinal(arrow, final, number, 0);
    constexpr HostKey kView[] = {HostKey::kViewUp, HostKey::kViewDown, HostKey::kViewRight,
                                 HostKey::kViewLeft};
    return PushHost(out, kView[final - 'A'], arrow.front().key);
  }
  if (final == '~') {
    for (const TildeKey& k : kTildeKeys) {
      if (k.number == number) return PushExtended(out, k.scan);
    }
    return;
  }
  for (const FinalKey& k : kFinalKeys) {
    if (k.final == final) return PushExtended(out, k.scan);
  }
  // Anything else (focus, device reports, keypad digits) is not a key of
  // the PC.
}

// An SGR mouse report (ESC [ < button ; x ; y M): the wheel moves the view;
// the rest of the mouse is not the PC's.
void PushMouse(std::vector<DecodedKey>& out, int button) {
  constexpr HostKey kWheel[] = {HostKey::kViewUp, HostKey::kViewDown, HostKey::kViewLeft,
                                HostKey::kViewRight};
  if (button >= 64 && button <= 67) PushHost(out, kWheel[button - 64]);
}

// The length of the UTF-8 sequence that starts with `lead`; 0 if none does.
int Utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::uint8_t Byte(std::string_view in, std::size_t i) {
  return static_cast<std::uint8_t>(in[i]);
}

// A CSI's or SS3's parameters, from `i` on: a private marker ('<' of the
// mouse, '?' of reports) first, then the first two numbers (the key or
// button, the modifier). `end` is the index of the byte after them.
struct Parameters {
  char marker = 0;
  int numbers[2] = {0, 0};
  std::size_t end = 0;
};

Parameters ReadParameters(std::string_view in, std::size_t i) {
  Parameters p;
  int at = 0;
  p.marker = i < in.size() && Byte(in, i) >= 0x3C && Byte(in, i) <= 0x3F ? in[i] : 0;
  if (p.marker) ++i;
  while (i < in.size() && Byte(in, i) >= 0x20 && Byte(in, i) <= 0x3F) {
    const std::uint8_t b = Byte(in, i);
    if (b >= '0' && b <= '9') {
      if (at < 2) p.numbers[at] = std::min(p.numbers[at] * 10 + (b - '0'), 9999);
    } else if (b == ';') {
      ++at;
    } else {
      at = 2;
    }
    ++i;
  }
  p.end = i;
  return p;
}

// ESC [ or ESC O and what follows. CSI: parameters 30h-3Fh, intermediates
// 20h-2Fh, a final 40h-7Eh. SS3: an optional modifier parameter, then a
// final. The bytes used, 0 when the sequence is not complete yet.
std::size_t DecodeSequence(std::string_view in, std::vector<DecodedKey>& out) {
  const std::uint8_t second = Byte(in, 1);
  if (second == '[' && in.size() > 2 && in[2] == '[') {
    // The Linux console's F1-F5: ESC [ [ A..E.
    if (in.size() < 4) return 0;
    const char f = in[3];
    if (f >= 'A' && f <= 'E') PushExtended(out, static_cast<std::uint8_t>(kF1 + (f - 'A')));
    return 4;
  }
  const Parameters p = ReadParameters(in, 2);
  const std::size_t i = p.end;
  if (i >= in.size()) return 0;
  const std::uint8_t final = Byte(in, i);
  if (final < 0x40 || final > 0x7E) {
    // Not a sequence after all: the Esc stands alone.
    PushAscii(out, kEsc);
    return 1;
  }
  if (second == '[' && final == 'M' && i == 2) {
    // A mouse report of the old kind: three bytes follow.
    if (in.size() < 6) return 0;
    PushMouse(out, Byte(in, 3) - 32);
    return 6;
  }
  if (p.marker == '<') {
    if (final == 'M') PushMouse(out, p.numbers[0]);
  } else if (p.marker == 0) {
    if (second == 'O' && final == 'M') {
      PushKey(out, 13, 0x1C);  // keypad Enter in application mode
    } else {
      PushFinal(out, static_cast<char>(final), p.numbers[0],
                second == 'O' ? p.numbers[0] : p.numbers[1]);
    }
  }
  return i + 1;
}

// What starts with Esc: a sequence, an application program command, Alt
// with a key, or the Esc key alone.
std::size_t DecodeEscape(std::string_view in, std::vector<DecodedKey>& out) {
  if (in.size() < 2) return 0;
  const std::uint8_t second = Byte(in, 1);
  // An application program command (a graphics reply), or a device control
  // string that answers a query (DCS 0/1 + r, 0/1 $ r): up to ST. Esc P
  // alone, or followed by anything else, is Alt+Shift+P.
  const bool answer = second == 'P' && in.size() >= 4 && (in[2] == '0' || in[2] == '1') &&
                      (in[3] == '+' || in[3] == '$');
  if (second == '_' || answer) {
    const std::size_t end = in.find("\x1b\\", 2);
    return end == std::string_view::npos ? 0 : end + 2;
  }
  // An operating system command's answer (a palette colour): up to ST or
  // BEL. Esc ] followed by anything else is Alt+].
  if (second == ']' && in.size() >= 3 && in[2] >= '0' && in[2] <= '9') {
    const std::size_t st = in.find("\x1b\\", 2), bel = in.find('\a', 2);
    if (bel != std::string_view::npos && (st == std::string_view::npos || bel < st)) return bel + 1;
    return st == std::string_view::npos ? 0 : st + 2;
  }
  if (second == '[' || second == 'O') return DecodeSequence(in, out);
  if (second == kEsc || second < 0x20 || second >= 0x7F) {
    PushAscii(out, kEsc);  // the second byte starts something of its own
    return 1;
  }
  if (PushAlt(out, second)) return 2;
  PushAscii(out, kEsc);
  return 1;
}

// A UTF-8 character, as the code page's upper half types it.
std::size_t DecodeUtf8(std::string_view in, std::vector<DecodedKey>& out) {
  const std::uint8_t first = Byte(in, 0);
  const int length = Utf8Length(first);
  if (length == 0) return 1;  // not the start of a character: dropped
  char32_t cp = first & (0xFF >> (length + 1));
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= in.size()) return 0;
    if ((Byte(in, i) & 0xC0) != 0x80) return static_cast<std::size_t>(i);  // broken: dropped
    cp = (cp << 6) | (Byte(in, i) & 0x3F);
  }
  const int cp437 = platform::UnicodeToCp437(cp);
  // Only the upper half: the graphic characters of the control codes are
  // not keys a PC keyboard can type.
  if (cp437 >= 0x80) PushKey(out, static_cast<std::uint8_t>(cp437), 0);
  return static_cast<std::size_t>(length);
}

}  // namespace

std::size_t KeyDecoder::DecodeOne(std::string_view in, std::vector<DecodedKey>& out) {
  const std::uint8_t first = Byte(in, 0);
  if (first == kEsc) return DecodeEscape(in, out);
  if (first < 0x80) {
    PushAscii(out, first);
    return 1;
  }
  return DecodeUtf8(in, out);
}

void KeyDecoder::Feed(std::string_view bytes, std::uint64_t now_us, std::vector<DecodedKey>& out) {
  if (bytes.empty()) return;
  if (pending_.empty()) pending_since_ = now_us;
  pending_.append(bytes);
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::size_t used = DecodeOne(std::string_view(pending_).substr(at), out);
    if (used == 0) break;
    at += used;
  }
  pending_.erase(0, at);
  // What is left began in these bytes or before them; keep its first moment.
  if (at > 0 && !pending_.empty()) pending_since_ = now_us;
}

std::uint64_t KeyDecoder::Deadline() const {
  return pending_.empty() ? platform::kForever : pending_since_ + kEscapeTimeoutUs;
}

void KeyDecoder::Expire(std::uint64_t now_us, std::vector<DecodedKey>& out) {
  if (pending_.empty() || now_us < Deadline()) return;
  if (pending_ == "\x1b") {
    PushAscii(out, kEsc);
  } else if (pending_ == "\x1bO") {
    PushAlt(out, 'o');  // Alt-Shift-O, not the start of a sequence
  } else if (pending_ == "\x1b[") {
    PushAscii(out, kEsc);
    PushAscii(out, '[');
  }
  // Anything else kept is a sequence or a character cut short: dropped.
  pending_.clear();
}

}  // namespace host::terminal
