// SPDX-License-Identifier: GPL-3.0-or-later
// make_music OUT.hsc [--corpus DIR]
//
// Writes the sample issue's background music, an HSC-Tracker module of our
// own composition: "Nueve voces", A minor, 136 beats a minute (speed 2, a
// row a sixteenth, a pattern four bars). 28 patterns, each played once in
// the order list: a two-pattern intro, then themes A and B, a bridge, a
// breakdown that ends in a snare roll (a half pattern, ended by a pattern
// break), the themes in harmony, a solo and an outro on the dominant whose
// last entry jumps back to the first theme, so the music loops for ever
// without the intro. About 3 minutes 15 seconds to the jump, 3 minutes a loop.
//
// Channels: 0 lead, 1 echo / harmony / arpeggio, 2 bass, 3-5 pad chord,
// 6 kick, 7 snare, 8 hi-hat (all melodic: the drums are FM sounds of their
// own, not the chip's rhythm mode). Instruments 0-8 are those the channels
// start with; 9 (arpeggio) and 10 (solo lead) are switched in on the last
// row of the pattern before they are needed.
//
// With --second it writes the second sample issue's tune instead (see
// SecondSections). With --corpus DIR it also writes small modules that use every effect and
// the corners of the order list, as seeds for the module fuzzer.
//
// Nothing depends on the clock or the machine: every run writes the same bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "music/hsc_format.h"

namespace {

using namespace music::hsc;

// ---------------------------------------------------------------- instruments

struct Operator {
  int multiple = 1;
  bool vibrato = false;
  bool sustain = false;  // envelope holds at the sustain level while the key is down
  int attenuation = 0;   // 0..63, 0.75 dB steps
  int attack = 15, decay = 0, sustain_level = 0, release = 0;  // 0..15
  int wave = 0;
};

Instrument MakeInstrument(const Operator& carrier, const Operator& modulator, int feedback) {
  auto character = [](const Operator& op) {
    return static_cast<std::uint8_t>((op.vibrato ? 0x40 : 0) | (op.sustain ? 0x20 : 0) |
                                     (op.multiple & 15));
  };
  Instrument ins{};
  ins[kCarrierChar] = character(carrier);
  ins[kModulatorChar] = character(modulator);
  ins[kCarrierLevel] = static_cast<std::uint8_t>(carrier.attenuation & 63);  // key scaling off
  ins[kModulatorLevel] = static_cast<std::uint8_t>(modulator.attenuation & 63);
  ins[kCarrierAttack] = static_cast<std::uint8_t>(carrier.attack << 4 | carrier.decay);
  ins[kModulatorAttack] = static_cast<std::uint8_t>(modulator.attack << 4 | modulator.decay);
  ins[kCarrierSustain] = static_cast<std::uint8_t>(carrier.sustain_level << 4 | carrier.release);
  ins[kModulatorSustain] =
      static_cast<std::uint8_t>(modulator.sustain_level << 4 | modulator.release);
  ins[kConnection] = static_cast<std::uint8_t>((feedback & 7) << 1);  // FM
  ins[kCarrierWave] = static_cast<std::uint8_t>(carrier.wave & 3);
  ins[kModulatorWave] = static_cast<std::uint8_t>(modulator.wave & 3);
  return ins;
}

enum InstrumentNumber : std::uint8_t {
  kLead = 0,
  kEcho = 1,
  kBass = 2,
  kPad = 3,
  kKick = 6,
  kSnare = 7,
  kHat = 8,
  kArp = 9,
  kSolo = 10,
};

// NOLINTNEXTLINE(readability-function-size): a data table, one instrument a block
std::map<std::uint8_t, Instrument> Instruments() {
  std::map<std::uint8_t, Instrument> set;
  Operator lead_c{.multiple = 1,
                  .vibrato = true,
                  .sustain = true,
                  .attenuation = 4,
                  .attack = 13,
                  .decay = 3,
                  .sustain_level = 2,
                  .release = 5};
  Operator lead_m{.multiple = 1,
                  .sustain = true,
                  .attenuation = 26,
                  .attack = 15,
                  .decay = 2,
                  .sustain_level = 3,
                  .release = 5};
  set[kLead] = MakeInstrument(lead_c, lead_m, 5);
  Operator echo_c = lead_c;
  echo_c.attenuation = 16;
  set[kEcho] = MakeInstrument(echo_c, lead_m, 5);
  set[kBass] = MakeInstrument(
      {.multiple = 1, .attenuation = 0, .attack = 15, .decay = 4, .sustain_level = 6, .release = 6},
      {.multiple = 2,
       .attenuation = 24,
       .attack = 15,
       .decay = 5,
       .sustain_level = 7,
       .release = 7},
      5);
  Instrument pad = MakeInstrument({.multiple = 1,
                                   .sustain = true,
                                   .attenuation = 18,
                                   .attack = 7,
                                   .decay = 2,
                                   .sustain_level = 3,
                                   .release = 4},
                                  {.multiple = 2,
                                   .vibrato = true,
                                   .sustain = true,
                                   .attenuation = 34,
                                   .attack = 6,
                                   .decay = 2,
                                   .sustain_level = 4,
                                   .release = 4,
                                   .wave = 1},
                                  3);
  set[kPad] = set[kPad + 1] = set[kPad + 2] = pad;
  set[kKick] = MakeInstrument({.multiple = 0,
                               .attenuation = 0,
                               .attack = 15,
                               .decay = 6,
                               .sustain_level = 15,
                               .release = 6},
                              {.multiple = 0,
                               .attenuation = 8,
                               .attack = 15,
                               .decay = 8,
                               .sustain_level = 15,
                               .release = 8},
                              4);
  set[kSnare] = MakeInstrument({.multiple = 1,
                                .attenuation = 0,
                                .attack = 15,
                                .decay = 7,
                                .sustain_level = 15,
                                .release = 7},
                               {.multiple = 15,
                                .attenuation = 0,
                                .attack = 15,
                                .decay = 6,
                                .sustain_level = 15,
                                .release = 6},
                               7);
  set[kHat] = MakeInstrument({.multiple = 15,
                              .attenuation = 4,
                              .attack = 15,
                              .decay = 10,
                              .sustain_level = 15,
                              .release = 10},
                             {.multiple = 15,
                              .attenuation = 0,
                              .attack = 15,
                              .decay = 10,
                              .sustain_level = 15,
                              .release = 10},
                             7);
  set[kArp] = MakeInstrument({.multiple = 2,
                              .attenuation = 12,
                              .attack = 15,
                              .decay = 5,
                              .sustain_level = 8,
                              .release = 6},
                             {.multiple = 4,
                              .attenuation = 30,
                              .attack = 15,
                              .decay = 6,
                              .sustain_level = 10,
                              .release = 6},
                             2);
  set[kSolo] = MakeInstrument({.multiple = 1,
                               .vibrato = true,
                               .sustain = true,
                               .attenuation = 4,
                               .attack = 14,
                               .decay = 2,
                               .sustain_level = 2,
                               .release = 5},
                              {.multiple = 2,
                               .sustain = true,
                               .attenuation = 22,
                               .attack = 15,
                               .decay = 1,
                               .sustain_level = 2,
                               .release = 5,
                               .wave = 1},
                              6);
  return set;
}

// ---------------------------------------------------------------- pitches

// "A4", "C#5", "Bb3" as a MIDI key number (A4 = 69).
int Pitch(std::string_view name) {
  static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
    throw std::runtime_error("bad note " + std::string(name));
  int pitch = kSteps[name[0] - 'A'];
  std::size_t i = 1;
  if (name[i] == '#')
    ++pitch, ++i;
  else if (name[i] == 'b')
    --pitch, ++i;
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '8')
    throw std::runtime_error("bad note " + std::string(name));
  return pitch + 12 * (name[i] - '0' + 1);
}

// The module's note byte for a MIDI key: note 1 is C#0 (key 13).
std::uint8_t NoteByte(int pitch) {
  int note = pitch - 12;
  if (note < 1 || note > 96)
    throw std::runtime_error("pitch out of the tracker's range: " + std::to_string(pitch));
  return static_cast<std::uint8_t>(note);
}

struct Chord {
  int root;                  // pitch class, 0 = C
  std::array<int, 3> tones;  // pitch classes: root, third, fifth
};

Chord ParseChord(std::string_view name) {
  static const std::map<std::string_view, int> kRoots = {{"C", 0}, {"D", 2}, {"E", 4}, {"F", 5},
                                                         {"G", 7}, {"A", 9}, {"B", 11}};
  bool minor = name.size() > 1 && name.back() == 'm';
  std::string_view root_name = minor ? name.substr(0, name.size() - 1) : name;
  auto it = kRoots.find(root_name);
  if (it == kRoots.end()) throw std::runtime_error("bad chord " + std::string(name));
  int r = it->second;
  return Chord{r, {r, (r + (minor ? 3 : 4)) % 12, (r + 7) % 12}};
}

// The pitch of class `pc` nearest above or at `low`.
int AtOrAbove(int pc, int low) {
  int p = low + ((pc - low) % 12 + 12) % 12;
  return p;
}

// A diatonic third below `pitch` in A minor (G# counts as G, the leading note).
int ThirdBelow(int pitch) {
  static const int kScale[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int pc = pitch % 12;
  if (pc == 8) pc = 7;
  for (int degree = 0; degree < 7; ++degree) {
    if (kScale[degree] != pc) continue;
    int below = kScale[(degree + 5) % 7];
    int p = pitch - ((pitch % 12 - below) % 12 + 12) % 12;
    if (p == pitch) p -= 12;
    return p;
  }
  throw std::runtime_error("not in the scale: " + std::to_string(pitch));
}

// ---------------------------------------------------------------- melodies

constexpr int kRest = -1;  // key off

struct NoteEvent {
  int row;
  int pitch;  // or kRest
};

// "E5:3 D5:1 | ..." : a note and its length in rows; "r" a rest (key off),
// "~" a held stretch (nothing written). Every bar of 16 rows is checked.
std::vector<NoteEvent> ParseMelody(std::string_view text, int rows) {
  std::vector<NoteEvent> events;
  std::istringstream in{std::string(text)};
  std::string token;
  int row = 0, bar_start = 0;
  while (in >> token) {
    if (token == "|") {
      if (row - bar_start != 16)
        throw std::runtime_error("a bar of " + std::to_string(row - bar_start) +
                                 " rows in: " + std::string(text));
      bar_start = row;
      continue;
    }
    auto colon = token.find(':');
    if (colon == std::string::npos) throw std::runtime_error("bad token " + token);
    std::string name = token.substr(0, colon);
    int length = std::stoi(token.substr(colon + 1));
    if (name == "r")
      events.push_back({row, kRest});
    else if (name != "~")
      events.push_back({row, Pitch(name)});
    row += length;
  }
  if (row != rows || row - bar_start != 16)
    throw std::runtime_error("melody of " + std::to_string(row) + " rows: " + std::string(text));
  return events;
}

// ---------------------------------------------------------------- patterns

struct Cell {
  std::uint8_t note = 0, effect = 0;
  bool empty() const { return note == 0 && effect == 0; }
};

struct Pattern {
  std::array<std::array<Cell, kChannels>, kRows> cells{};
  int rows = 64;

  void Put(int row, int channel, int pitch, std::uint8_t effect = 0) {
    if (row < 0 || row >= rows) return;
    Cell& c = cells[row][channel];
    if (!c.empty())
      throw std::runtime_error("two events in one cell, row " + std::to_string(row) + " channel " +
                               std::to_string(channel));
    c.note = pitch == kRest ? kNoteOff : NoteByte(pitch);
    c.effect = effect;
  }
  bool operator==(const Pattern& other) const {
    for (int r = 0; r < 64; ++r)
      for (std::size_t ch = 0; ch < kChannels; ++ch)
        if (cells[r][ch].note != other.cells[r][ch].note ||
            cells[r][ch].effect != other.cells[r][ch].effect)
          return false;
    return rows == other.rows;
  }
};

enum class Second { kNone, kEcho, kHarmony, kArp };
enum class Bass { kLong, kEighths, kDrive };
enum class Pad { kNone, kHold, kStabs };
enum class Drums { kNone, kHats, kBasic, kFour, kHalf, kBuildKick, kBuildRoll };

struct Section {
  const char* name;
  const char* chords;  // one a bar
  const char* lead;    // nullptr: none
  Second second;
  Bass bass;
  Pad pad;
  Drums drums;
  bool fill;          // a snare fill in the last bar
  bool solo = false;  // the lead channel plays the solo instrument
  int rows = 64;
};

// Chord-tone placements.
int BassRoot(const Chord& chord) {
  return AtOrAbove(chord.root, 28);
}  // E1..D#2

std::array<int, 3> PadVoicing(const Chord& chord) {
  std::array<int, 3> v;
  for (int i = 0; i < 3; ++i) v[i] = AtOrAbove(chord.tones[i], 55);  // G3..F#4
  std::sort(v.begin(), v.end());
  return v;
}

std::uint8_t Volume(int attenuation_steps) {
  return static_cast<std::uint8_t>(kEffectVolume | (attenuation_steps & 15));
}

// The section's chords, one a bar, which must fill its rows.
std::vector<Chord> ParseChords(const Section& s) {
  std::vector<Chord> chords;
  std::istringstream in{std::string(s.chords)};
  std::string name;
  while (in >> name) chords.push_back(ParseChord(name));
  if (static_cast<int>(chords.size()) * 16 != s.rows)
    throw std::runtime_error(std::string("chords do not fill ") + s.name);
  return chords;
}

// Channel 1: an echo of the lead three rows on, its harmony a third below,
// or an arpeggio of each bar's chord.
void PutSecond(Pattern& p, const Section& s, const std::vector<Chord>& chords,
               const std::vector<NoteEvent>& lead) {
  switch (s.second) {
    case Second::kNone:
      break;
    case Second::kEcho:
      for (const NoteEvent& e : lead) p.Put(e.row + 3, 1, e.pitch);
      break;
    case Second::kHarmony:
      for (const NoteEvent& e : lead)
        p.Put(e.row, 1, e.pitch == kRest ? kRest : ThirdBelow(e.pitch));
      break;
    case Second::kArp:
      for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const Chord& c = chords[bar];
        int root = AtOrAbove(c.root, 57);  // A3..G#4
        const int steps[4] = {root, AtOrAbove(c.tones[1], root), AtOrAbove(c.tones[2], root),
                              root + 12};
        // Sixteenths when there is no lead, eighths under one.
        int every = lead.empty() ? 1 : 2;
        for (int i = 0, r = 0; r < 16; r += every, ++i)
          p.Put(static_cast<int>(bar) * 16 + r, 1, steps[i % 4]);
      }
      break;
  }
}

// Channel 2 in the bar at row `at`: the bass on the chord's root and fifth.
void PutBass(Pattern& p, Bass bass, const Chord& c, int at) {
  const int root = BassRoot(c), fifth = AtOrAbove(c.tones[2], root);
  switch (bass) {
    case Bass::kLong:
      p.Put(at, 2, root);
      p.Put(at + 8, 2, fifth);
      break;
    case Bass::kEighths:
      for (int r = 0; r < 16; r += 2) p.Put(at + r, 2, (r == 6 || r == 14) ? root + 12 : root);
      break;
    case Bass::kDrive: {
      const int rows[] = {0, 3, 6, 8, 11, 14};
      const int notes[] = {root, root, root + 12, root, fifth, root + 12};
      for (int i = 0; i < 6; ++i) p.Put(at + rows[i], 2, notes[i]);
      break;
    }
  }
}

// Channels 3-5 in the bar at row `at`: the chord held, or in short stabs.
void PutPad(Pattern& p, Pad pad, const Chord& c, int at) {
  const std::array<int, 3> chord = PadVoicing(c);
  switch (pad) {
    case Pad::kNone:
      break;
    case Pad::kHold:
      for (int v = 0; v < 3; ++v) p.Put(at, 3 + v, chord[v]);
      break;
    case Pad::kStabs:
      for (int r : {0, 6, 10}) {
        for (int v = 0; v < 3; ++v) {
          p.Put(at + r, 3 + v, chord[v]);
          p.Put(at + r + 3, 3 + v, kRest);
        }
      }
      break;
  }
}

// Channels 6-8 (kick, snare, hi-hat) in bar `bar` of `bars`; the last bar of
// a section with a fill gives its snare to the fill.
void PutDrumBar(Pattern& p, const Section& s, int bar, int bars) {
  const int kick = Pitch("E2"), snare = Pitch("G3"), hat = Pitch("C6");
  const int at = bar * 16;
  const bool fill_bar = s.fill && bar == bars - 1;
  auto hats = [&](int step, int from) {
    for (int r = from; r < 16; r += step) p.Put(at + r, 8, hat, Volume(r % 4 == 0 ? 3 : 8));
  };
  switch (s.drums) {
    case Drums::kNone:
      break;
    case Drums::kHats:
      hats(2, 0);
      break;
    case Drums::kBasic:
      p.Put(at, 6, kick);
      p.Put(at + 8, 6, kick);
      if (bar % 2 == 1) p.Put(at + 10, 6, kick);
      if (!fill_bar) {
        p.Put(at + 4, 7, snare);
        p.Put(at + 12, 7, snare);
      }
      hats(2, 0);
      break;
    case Drums::kFour:
      for (int r : {0, 4, 8, 12}) p.Put(at + r, 6, kick);
      if (!fill_bar) {
        p.Put(at + 4, 7, snare);
        p.Put(at + 12, 7, snare);
        p.Put(at + 15, 7, snare, Volume(10));  // ghost note
      }
      for (int r = 0; r < 16; ++r) p.Put(at + r, 8, hat, Volume(r % 4 == 2 ? 1 : 9));
      break;
    case Drums::kHalf:
      p.Put(at, 6, kick);
      if (bar % 2 == 1) p.Put(at + 6, 6, kick);
      if (!fill_bar) p.Put(at + 8, 7, snare);
      hats(4, 0);
      break;
    case Drums::kBuildKick:
      for (int r : {0, 4, 8, 12}) p.Put(at + r, 6, kick);
      break;
    case Drums::kBuildRoll:
      for (int r : {0, 4, 8, 12}) p.Put(at + r, 6, kick);
      // Eighths, then sixteenths, ever louder.
      for (int r = 0; r < 16; r += (bar == 0 ? 2 : 1)) {
        int steps = 12 - (bar * 16 + r) * 12 / s.rows;
        p.Put(at + r, 7, snare, Volume(steps));
      }
      break;
  }
  if (fill_bar) {
    const int rows[] = {4, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 10; ++i) p.Put(at + rows[i], 7, snare, Volume(9 - i));
  }
}

Pattern Compose(const Section& s) {
  Pattern p;
  p.rows = s.rows;
  const std::vector<Chord> chords = ParseChords(s);
  const int bars = s.rows / 16;

  std::vector<NoteEvent> lead;
  if (s.lead) lead = ParseMelody(s.lead, s.rows);
  for (const NoteEvent& e : lead) p.Put(e.row, 0, e.pitch);
  PutSecond(p, s, chords, lead);
  for (int bar = 0; bar < bars; ++bar) {
    PutBass(p, s.bass, chords[bar], bar * 16);
    PutPad(p, s.pad, chords[bar], bar * 16);
  }
  for (int bar = 0; bar < bars; ++bar) PutDrumBar(p, s, bar, bars);

  if (s.rows < 64) {
    // The pattern ends early: a break on its last row.
    Cell& c = p.cells[s.rows - 1][2];
    if (c.effect != 0) throw std::runtime_error("no room for the pattern break");
    c.effect = kEffectPatternBreak;
  }
  return p;
}

// A fall in pitch through rows [from, to) of a channel: each row lowers the
// frequency by `amount`.
void Fall(Pattern& p, int channel, int from, int to, int amount) {
  for (int r = from; r < to; ++r) {
    Cell& c = p.cells[r][channel];
    if (!c.empty()) throw std::runtime_error("the fall runs into a note");
    c.effect = static_cast<std::uint8_t>(kEffectSlideDown | amount);
  }
}

// ---------------------------------------------------------------- the tune

constexpr const char* kPickup = "~:16 | ~:16 | ~:16 | ~:8 A4:2 B4:2 C5:2 D5:2";
constexpr const char* kThemeA1 =
    "E5:3 D5:1 C5:2 E5:2 A5:4 G5:2 E5:2 | F5:4 E5:2 C5:2 A4:6 C5:2 | "
    "G5:3 F5:1 E5:2 G5:2 C6:4 B5:2 G5:2 | D5:6 B4:2 G4:4 r:4";
constexpr const char* kThemeA2 =
    "E5:3 D5:1 C5:2 E5:2 A5:4 B5:2 C6:2 | A5:4 G5:2 F5:2 E5:4 C5:4 | "
    "D5:2 E5:2 G5:4 E5:2 D5:2 C5:4 | B4:6 G#4:2 E4:4 r:4";
constexpr const char* kThemeA3 =
    "E5:2 F5:1 E5:1 D5:1 C5:1 E5:2 A5:3 B5:1 A5:2 G5:1 E5:1 | F5:2 G5:1 F5:1 E5:2 C5:2 A4:4 B4:2 "
    "C5:2 | "
    "G5:2 A5:1 G5:1 F5:1 E5:1 G5:2 C6:3 D6:1 C6:2 B5:1 G5:1 | D5:4 E5:1 D5:1 B4:2 G4:2 A4:2 B4:2 "
    "D5:2";
constexpr const char* kThemeA4 =
    "E5:3 D5:1 C5:2 E5:2 A5:4 B5:2 C6:2 | D6:4 C6:2 A5:2 F5:4 A5:4 | "
    "G5:2 F5:2 E5:4 D5:2 C5:2 D5:4 | E5:6 G#5:2 B5:4 r:4";
constexpr const char* kThemeB1 =
    "A4:2 D5:2 F5:4 E5:2 D5:2 A5:4 | G5:6 F5:2 D5:4 B4:4 | C5:2 E5:2 G5:4 F5:2 E5:2 C6:4 | A5:8 "
    "E5:4 C5:4";
constexpr const char* kThemeB2 =
    "D5:2 F5:2 A5:4 G5:2 F5:2 D6:4 | B5:4 G#5:4 E5:4 D5:4 | C5:3 B4:1 A4:4 E5:4 C5:4 | A4:12 r:4";
constexpr const char* kThemeB3 =
    "A4:2 D5:2 F5:2 A5:2 G5:2 F5:2 D6:4 | B5:4 A5:2 G5:2 D5:4 G5:4 | E5:2 G5:2 C6:4 B5:2 G5:2 E5:4 "
    "| "
    "A5:4 C6:4 E6:4 C6:4";
constexpr const char* kThemeB4 =
    "D6:2 C6:2 A5:4 F5:2 A5:2 D6:4 | B5:4 G#5:2 B5:2 E6:4 D6:4 | C6:3 B5:1 A5:4 E5:4 C5:4 | B4:8 "
    "G#4:4 r:4";
constexpr const char* kBridge1 = "C6:8 A5:8 | B5:8 D6:8 | E6:6 D6:2 B5:8 | C6:12 r:4";
constexpr const char* kBridge2 = "A5:4 C6:4 F6:8 | D6:4 B5:4 G5:8 | G#5:8 B5:8 | E5:4 ~:8 r:4";
constexpr const char* kSolo1 =
    "A5:1 B5:1 C6:1 E6:1 A6:2 G6:1 E6:1 C6:2 B5:1 C6:1 A5:4 | F5:1 A5:1 C6:1 F6:1 E6:2 C6:2 A5:2 "
    "C6:1 A5:1 F5:4 | "
    "G5:1 C6:1 E6:1 G6:1 F6:2 E6:2 D6:2 E6:1 D6:1 C6:4 | B5:2 D6:2 G6:4 F6:2 D6:2 B5:4";
constexpr const char* kSolo2 =
    "C6:2 E6:2 A6:6 G6:1 F6:1 E6:4 | F6:2 E6:2 C6:2 A5:2 F5:4 A5:4 | "
    "E6:1 D6:1 C6:1 B5:1 C6:2 E6:2 G6:4 E6:4 | G#5:2 B5:2 E6:4 D6:2 B5:2 G#5:4";
constexpr const char* kSolo3 =
    "D6:2 F6:2 A6:4 G6:2 F6:2 D6:4 | B5:2 D6:2 G6:4 F6:2 D6:2 B5:4 | C6:2 E6:2 G6:4 E6:2 C6:2 G5:4 "
    "| "
    "A5:2 C6:2 E6:2 A6:6 r:4";
constexpr const char* kSolo4 =
    "F6:1 E6:1 D6:1 C6:1 A5:4 D6:4 F6:4 | E6:1 D6:1 B5:1 G#5:1 E5:4 G#5:4 B5:4 | "
    "C6:1 B5:1 A5:1 G5:1 E5:4 A5:4 C6:4 | B5:6 G#5:2 E5:4 r:4";
constexpr const char* kOutro1 = "C6:8 B5:8 | D6:8 B5:8 | C6:4 B5:2 A5:2 E5:8 | A5:12 r:4";
constexpr const char* kOutro2 =
    "A5:4 G5:4 F5:4 E5:4 | D5:4 E5:4 F5:4 G5:4 | G#5:8 B5:8 | E5:8 D5:4 B4:4";

constexpr std::uint8_t kLoopPosition = 2;  // the first theme

const std::vector<Section>& Sections() {
  using enum Second;
  static const std::vector<Section> kSections = {
      {"intro 1", "Am Am F G", nullptr, kArp, Bass::kLong, Pad::kHold, Drums::kNone, false},
      {"intro 2", "Am Am F E", kPickup, kArp, Bass::kEighths, Pad::kHold, Drums::kHats, true},
      {"A1", "Am F C G", kThemeA1, kEcho, Bass::kDrive, Pad::kHold, Drums::kBasic, false},
      {"A2", "Am F C E", kThemeA2, kEcho, Bass::kDrive, Pad::kHold, Drums::kBasic, true},
      {"A3", "Am F C G", kThemeA3, kEcho, Bass::kDrive, Pad::kHold, Drums::kBasic, false},
      {"A4", "Am F C E", kThemeA4, kEcho, Bass::kDrive, Pad::kHold, Drums::kBasic, true},
      {"B1", "Dm G C Am", kThemeB1, kEcho, Bass::kEighths, Pad::kStabs, Drums::kBasic, false},
      {"B2", "Dm E Am Am", kThemeB2, kEcho, Bass::kEighths, Pad::kStabs, Drums::kBasic, true},
      {"B3", "Dm G C Am", kThemeB3, kHarmony, Bass::kEighths, Pad::kStabs, Drums::kFour, false},
      {"B4", "Dm E Am E", kThemeB4, kHarmony, Bass::kEighths, Pad::kStabs, Drums::kFour, true},
      {"bridge 1", "F G Em Am", kBridge1, kArp, Bass::kLong, Pad::kHold, Drums::kHalf, false},
      {"bridge 2", "F G E E", kBridge2, kArp, Bass::kLong, Pad::kHold, Drums::kHalf, true},
      {"breakdown", "Am Am F F", nullptr, kArp, Bass::kLong, Pad::kNone, Drums::kBuildKick, false},
      {"roll", "G G", nullptr, kArp, Bass::kLong, Pad::kNone, Drums::kBuildRoll, false, false, 32},
      {"A harmony 1", "Am F C G", kThemeA1, kHarmony, Bass::kDrive, Pad::kHold, Drums::kFour,
       false},
      {"A harmony 2", "Am F C E", kThemeA2, kHarmony, Bass::kDrive, Pad::kHold, Drums::kFour, true},
      {"B harmony 1", "Dm G C Am", kThemeB1, kHarmony, Bass::kEighths, Pad::kStabs, Drums::kBasic,
       false},
      {"B harmony 2", "Dm E Am Am", kThemeB2, kHarmony, Bass::kEighths, Pad::kStabs, Drums::kBasic,
       true},
      {"bridge 3", "F G Em Am", kBridge1, kEcho, Bass::kLong, Pad::kHold, Drums::kHalf, false},
      {"bridge 4", "F G E E", kBridge2, kEcho, Bass::kLong, Pad::kHold, Drums::kHalf, true},
      {"solo 1", "Am F C G", kSolo1, kArp, Bass::kDrive, Pad::kHold, Drums::kFour, false, true},
      {"solo 2", "Am F C E", kSolo2, kArp, Bass::kDrive, Pad::kHold, Drums::kFour, true, true},
      {"solo 3", "Dm G C Am", kSolo3, kArp, Bass::kEighths, Pad::kStabs, Drums::kFour, false, true},
      {"solo 4", "Dm E Am E", kSolo4, kArp, Bass::kEighths, Pad::kStabs, Drums::kFour, true, true},
      {"A last 1", "Am F C G", kThemeA1, kEcho, Bass::kDrive, Pad::kHold, Drums::kFour, false},
      {"A last 2", "Am F C E", kThemeA2, kEcho, Bass::kDrive, Pad::kHold, Drums::kFour, true},
      {"outro 1", "F G Am Am", kOutro1, kEcho, Bass::kLong, Pad::kHold, Drums::kHalf, false},
      {"outro 2", "F G E E", kOutro2, kEcho, Bass::kLong, Pad::kHold, Drums::kHalf, true},
  };
  return kSections;
}

// The instrument a section wants on a channel.
std::uint8_t InstrumentFor(const Section& s, int channel) {
  if (channel == 0) return s.solo ? kSolo : kLead;
  if (channel == 1) return s.second == Second::kArp ? kArp : kEcho;
  return static_cast<std::uint8_t>(channel);
}

// The second issue's tune, "Fuego lento": the same band and key, a shorter
// form (intro, themes C and D, C in harmony, D as a solo, an outro that jumps
// back to C), about a minute and a half a loop.
constexpr const char* kPickup2 = "~:16 | ~:16 | ~:16 | ~:8 E5:2 D5:2 C5:2 B4:2";
constexpr const char* kThemeC1 =
    "A4:4 C5:2 E5:2 A5:6 G5:2 | F5:4 E5:2 D5:2 A4:8 | B4:4 D5:2 G5:2 F5:4 E5:2 D5:2 | "
    "E5:8 C5:4 r:4";
constexpr const char* kThemeC2 =
    "C5:4 F5:2 A5:2 C6:6 A5:2 | B5:4 G5:2 D5:2 G5:8 | A5:2 G5:2 E5:4 C5:4 E5:4 | B4:8 G#4:4 r:4";
constexpr const char* kThemeD1 =
    "D5:2 F5:2 A5:4 D6:4 C6:4 | A5:6 E5:2 C5:8 | F5:2 A5:2 C6:4 A5:4 F5:4 | E5:4 G#5:4 B5:4 r:4";
constexpr const char* kThemeD2 =
    "F5:3 E5:1 D5:4 A5:4 F5:4 | E5:3 D5:1 C5:4 E5:4 A5:4 | G#5:4 B5:4 E6:4 D6:4 | C6:8 A5:4 r:4";
constexpr const char* kOutro3 = "A5:8 G#5:8 | B5:8 E5:8 | A5:4 E5:4 C5:4 E5:4 | A4:12 r:4";

const std::vector<Section>& SecondSections() {
  using enum Second;
  static const std::vector<Section> kSections = {
      {"intro 1", "Am Dm Am E", nullptr, kArp, Bass::kLong, Pad::kHold, Drums::kNone, false},
      {"intro 2", "Am Dm F E", kPickup2, kArp, Bass::kEighths, Pad::kHold, Drums::kHats, true},
      {"C1", "Am Dm G C", kThemeC1, kEcho, Bass::kDrive, Pad::kHold, Drums::kBasic, false},
      {"C2", "F G Am E", kThemeC2, kEcho, Bass::kDrive, Pad::kHold, Drums::kBasic, true},
      {"D1", "Dm Am F E", kThemeD1, kEcho, Bass::kEighths, Pad::kStabs, Drums::kBasic, false},
      {"D2", "Dm Am E Am", kThemeD2, kEcho, Bass::kEighths, Pad::kStabs, Drums::kBasic, true},
      {"C harmony 1", "Am Dm G C", kThemeC1, kHarmony, Bass::kDrive, Pad::kHold, Drums::kFour,
       false},
      {"C harmony 2", "F G Am E", kThemeC2, kHarmony, Bass::kDrive, Pad::kHold, Drums::kFour, true},
      {"D solo 1", "Dm Am F E", kThemeD1, kArp, Bass::kEighths, Pad::kStabs, Drums::kFour, false,
       true},
      {"D solo 2", "Dm Am E Am", kThemeD2, kArp, Bass::kEighths, Pad::kStabs, Drums::kFour, true,
       true},
      {"outro", "F E Am Am", kOutro3, kEcho, Bass::kLong, Pad::kHold, Drums::kHalf, true},
  };
  return kSections;
}

std::vector<std::uint8_t> Tune(int number) {
  const std::vector<Section>& sections = number == 2 ? SecondSections() : Sections();
  std::vector<Pattern> patterns;
  for (const Section& s : sections) patterns.push_back(Compose(s));
  if (number != 2) {
    Fall(patterns[11], 0, 52, 60, 2);  // bridge 2: the last note falls away
    Fall(patterns[19], 0, 52, 60, 2);
  }

  // Instrument changes: on the last row of a pattern for what the next one
  // (in the order list, the jump included) needs; before the first, the
  // channels hold instruments 0-8.
  const std::size_t n = sections.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t next = i + 1 < n ? i + 1 : kLoopPosition;
    Pattern& p = patterns[i];
    for (int ch = 0; ch < 2; ++ch) {
      std::uint8_t want = InstrumentFor(sections[next], ch);
      if (want == InstrumentFor(sections[i], ch)) continue;
      Cell& c = p.cells[p.rows - 1][ch];
      if (ch == 0 && !c.empty())
        throw std::runtime_error(std::string("no room to change the lead in ") + sections[i].name);
      if (c.effect != 0 && !(c.note & kSetInstrument))
        throw std::runtime_error("an effect in the way");
      c = Cell{kSetInstrument, want};  // an echo or arpeggio note gives way
    }
  }
  for (int ch = 0; ch < 2; ++ch) {
    std::uint8_t want = InstrumentFor(sections[0], ch);
    if (want == ch) continue;
    Cell& c = patterns[0].cells[0][ch];
    if (ch == 0 && !c.empty()) throw std::runtime_error("no room for the first instrument");
    c = Cell{kSetInstrument, want};  // an arpeggio note gives way
  }

  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (patterns[i] == patterns[j])
        throw std::runtime_error(std::string("the same pattern twice: ") + sections[i].name + ", " +
                                 sections[j].name);

  ModuleBuilder m(n);
  for (const auto& [number, ins] : Instruments()) m.SetInstrument(number, ins);
  std::vector<std::uint8_t> orders;
  for (std::size_t i = 0; i < n; ++i) orders.push_back(static_cast<std::uint8_t>(i));
  orders.push_back(kOrderJump | kLoopPosition);
  m.SetOrders(orders);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t r = 0; r < kRows; ++r)
      for (std::size_t ch = 0; ch < kChannels; ++ch)
        m.SetCell(i, r, ch, patterns[i].cells[r][ch].note, patterns[i].cells[r][ch].effect);
  return m.bytes();
}

// ---------------------------------------------------------------- fuzz seeds

std::map<std::string, std::vector<std::uint8_t>> Seeds() {
  std::map<std::string, std::vector<std::uint8_t>> seeds;
  const auto instruments = Instruments();
  auto with_instruments = [&](ModuleBuilder m) {
    for (const auto& [number, ins] : instruments) m.SetInstrument(number, ins);
    return m;
  };

  {  // one pattern, a few notes
    ModuleBuilder m = with_instruments(ModuleBuilder(1));
    m.SetOrders({0});
    for (int i = 0; i < 8; ++i)
      m.SetCell(0, static_cast<std::size_t>(i) * 8, 0, NoteByte(Pitch("A4") + i));
    m.SetCell(0, 60, 0, kNoteOff);
    seeds["minimal.hsc"] = m.bytes();
  }
  {  // every effect
    ModuleBuilder m = with_instruments(ModuleBuilder(2));
    m.SetOrders({0, 1, 0});
    std::uint8_t row = 0;
    auto put = [&](std::size_t ch, std::uint8_t note, std::uint8_t effect) {
      m.SetCell(0, row++, ch, note, effect);
    };
    put(0, 40, kEffectFadeIn);
    put(1, 44, kEffectSlideUp | 5);
    put(1, 0, kEffectSlideUp | 15);
    put(1, 0, kEffectSlideDown | 9);
    put(2, 30, kEffectFeedback | 7);
    put(3, 50, kEffectCarrierVolume | 3);
    put(4, 52, kEffectModulatorVolume | 12);
    put(5, 55, kEffectVolume | 6);
    put(6, 0, kEffectDrumsOn);
    put(6, 30, 0);
    put(7, 70, 0);
    put(8, 80, 0);
    put(6, 0, kEffectDrumsOff);
    put(0, kNoteOff, 0);
    put(0, 100, 0);  // beyond the eight octaves: a key off
    m.SetInstrumentCell(0, row++, 1, kArp);
    put(2, 20, kEffectSpeed | 0);
    put(2, 20, kEffectSpeed | 3);
    put(0, 0, kEffectPositionJump | 1);
    m.SetCell(1, 5, 4, 61, kEffectPatternBreak);
    seeds["effects.hsc"] = m.bytes();
  }
  {  // the corners of the order list and of the cells
    ModuleBuilder m = with_instruments(ModuleBuilder(3));
    m.SetOrders({0, kOrderJump | 4, 2, 9, kOrderJump | 5, kOrderJump | 2, kOrderEnd});
    m.SetInstrumentCell(0, 0, 0, 200);
    m.SetCell(0, 1, 0, 40, kEffectPositionJump | 15);
    m.SetCell(2, 0, 3, 60, kEffectPatternBreak);
    seeds["orders.hsc"] = m.bytes();
  }
  {  // the last pattern of fifty, a trailing byte
    ModuleBuilder m = with_instruments(ModuleBuilder(kMaxPatterns));
    m.SetOrders({49, 25, kOrderJump | 0});
    m.SetCell(49, 0, 0, 45);
    m.SetCell(25, 0, 1, 47);
    std::vector<std::uint8_t> bytes = m.bytes();
    bytes.push_back(0);
    seeds["fifty.hsc"] = bytes;
  }
  return seeds;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  const bool second = argc == 3 && std::string_view(argv[2]) == "--second";
  if (argc != 2 && !second && !(argc == 4 && std::string_view(argv[2]) == "--corpus")) {
    std::fprintf(stderr, "usage: make_music OUT.hsc [--corpus DIR | --second]\n");
    return 2;
  }
  try {
    const std::vector<std::uint8_t> tune = Tune(second ? 2 : 1);
    WriteFile(argv[1], tune);
    if (argc == 4) {
      std::filesystem::create_directories(argv[3]);
      for (const auto& [name, bytes] : Seeds())
        WriteFile(std::filesystem::path(argv[3]) / name, bytes);
      WriteFile(std::filesystem::path(argv[3]) / "tune.hsc", tune);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_music: %s\n", e.what());
    return 1;
  }
  return 0;
}
