#pragma once
// The intro picture of the sample issue, drawn procedurally: a sunset sky with
// stars, a striped sun behind two mountain ranges, a glowing perspective grid
// floor and the title "KORMALINTA #1" in a pixel font, smoothed when scaled up.
// Everything is computed, so the picture comes out byte for byte the same on
// every run; smooth regions are kept as constant rows so that the PCX run-length
// coding packs them well.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;

struct Rgb6 {  // DAC intensities, 0 to 63
  int r, g, b;
};

struct Picture {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kPictureWidth * kPictureHeight);
  std::array<Rgb6, 256> palette{};
};

namespace intro_detail {

// ---- palette layout -------------------------------------------------------
inline constexpr int kStar = 1;      // 1..4: bright to dim stars
inline constexpr int kOutline = 5;   // dark rim round the lettering
inline constexpr int kSubtitle = 6;  // subtitle lettering
inline constexpr int kRidge = 7;     // sunlit rim of the far mountains
inline constexpr int kSky = 16;      // 64 rows of sky, top to horizon
inline constexpr int kSun = 80;      // 32 rows of sun, top to bottom
inline constexpr int kFloor = 112;   // 32 steps of floor, horizon to front
inline constexpr int kGrid = 144;    // 32 grid line brightnesses, far to near
inline constexpr int kTitle = 176;   // 28 rows of the main title, plus highlight
inline constexpr int kTitleLight = 204;
inline constexpr int kFarHills = 208;   // 8 rows of far range
inline constexpr int kNearHills = 216;  // 8 rows of near range
inline constexpr int kShadow = 224;     // 16 darkened sky steps for the title's shadow
inline constexpr int kBadge = 240;      // 16 rows of the "#1"

inline constexpr int kHorizon = 134;

struct Stop {
  double at;
  Rgb6 colour;
};

// Linear blend through colour stops, `count` entries from `first`.
inline void Ramp(std::array<Rgb6, 256>& pal, int first, int count,
                 std::initializer_list<Stop> stops) {
  for (int i = 0; i < count; ++i) {
    const double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
    const Stop* lo = stops.begin();
    const Stop* hi = stops.begin();
    for (const Stop* s = stops.begin(); s != stops.end(); ++s) {
      if (s->at <= t) lo = s;
      if (s->at >= t) {
        hi = s;
        break;
      }
    }
    const double span = hi->at - lo->at;
    const double u = span > 0 ? (t - lo->at) / span : 0.0;
    auto mix = [u](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * u)); };
    pal[first + i] = {mix(lo->colour.r, hi->colour.r), mix(lo->colour.g, hi->colour.g),
                      mix(lo->colour.b, hi->colour.b)};
  }
}

inline std::array<Rgb6, 256> MakePalette() {
  std::array<Rgb6, 256> pal{};
  pal[kStar + 0] = {63, 63, 63};
  pal[kStar + 1] = {50, 50, 58};
  pal[kStar + 2] = {38, 36, 50};
  pal[kStar + 3] = {26, 22, 40};
  pal[kOutline] = {3, 0, 10};
  pal[kSubtitle] = {63, 44, 58};
  pal[kRidge] = {60, 30, 44};
  Ramp(pal, kSky, 64,
       {{0.0, {1, 1, 9}},
        {0.30, {8, 3, 24}},
        {0.58, {30, 7, 40}},
        {0.80, {54, 16, 38}},
        {0.93, {62, 32, 30}},
        {1.0, {63, 46, 26}}});
  Ramp(pal, kSun, 32, {{0.0, {63, 62, 28}}, {0.45, {63, 40, 12}}, {1.0, {60, 12, 42}}});
  Ramp(pal, kFloor, 32, {{0.0, {34, 8, 38}}, {0.25, {16, 3, 26}}, {1.0, {2, 0, 8}}});
  Ramp(pal, kGrid, 32, {{0.0, {40, 10, 44}}, {0.6, {58, 20, 60}}, {1.0, {63, 50, 63}}});
  // Chrome: sky-bright top half, a hard turn at the middle to a warm lower half.
  Ramp(pal, kTitle, 14, {{0.0, {63, 63, 63}}, {0.5, {36, 52, 63}}, {1.0, {10, 22, 52}}});
  Ramp(pal, kTitle + 14, 14, {{0.0, {34, 8, 30}}, {0.4, {60, 24, 20}}, {1.0, {63, 58, 30}}});
  pal[kTitleLight] = {63, 63, 63};
  Ramp(pal, kFarHills, 8, {{0.0, {22, 8, 38}}, {1.0, {14, 4, 28}}});
  Ramp(pal, kNearHills, 8, {{0.0, {10, 2, 20}}, {1.0, {5, 0, 12}}});
  for (int i = 0; i < 16; ++i) {
    const Rgb6 s = pal[kSky + i * 4];
    pal[kShadow + i] = {s.r * 2 / 5, s.g * 2 / 5, s.b * 2 / 5};
  }
  Ramp(pal, kBadge, 16, {{0.0, {63, 63, 40}}, {0.5, {63, 44, 8}}, {1.0, {56, 12, 4}}});
  return pal;
}

// ---- pixel font -----------------------------------------------------------
// 5x7 capitals, digits and a few signs; '#' marks a set pixel.
struct Glyph {
  char ch;
  const char* rows[7];
};

inline constexpr Glyph kFont[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
};

// One-bit image.
struct Mask {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bits;
  Mask(int w, int h) : width(w), height(h), bits(static_cast<std::size_t>(w) * h) {}
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && bits[y * width + x] != 0;
  }
  void set(int x, int y) { bits[y * width + x] = 1; }
};

// Text in the 5x7 font, one blank column between glyphs, a 3-column word gap.
inline Mask RenderText(std::string_view text) {
  int width = 0;
  for (char c : text) width += (c == ' ' ? 3 : 6);
  Mask m(std::max(width - 1, 1), 7);
  int x = 0;
  for (char c : text) {
    if (c == ' ') {
      x += 3;
      continue;
    }
    const Glyph* g = nullptr;
    for (const Glyph& candidate : kFont) {
      if (candidate.ch == c) g = &candidate;
    }
    if (g == nullptr)
      throw std::runtime_error(std::string("pixel font has no glyph for '") + c + "'");
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        if (g->rows[row][col] == '#') m.set(x + col, row);
      }
    }
    x += 6;
  }
  return m;
}

// Doubles a mask with edge-directed interpolation: each pixel becomes four, and
// a corner copies its two neighbours where they agree with each other but not
// with the opposite sides, which rounds diagonals instead of making stairs.
inline Mask Smooth2x(const Mask& src) {
  Mask out(src.width * 2, src.height * 2);
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) {
      const bool p = src.at(x, y);
      const bool up = src.at(x, y - 1), down = src.at(x, y + 1);
      const bool left = src.at(x - 1, y), right = src.at(x + 1, y);
      const bool e0 = (left == up && left != down && up != right) ? up : p;
      const bool e1 = (up == right && up != left && right != down) ? right : p;
      const bool e2 = (down == left && down != right && left != up) ? left : p;
      const bool e3 = (right == down && right != up && down != left) ? down : p;
      if (e0) out.set(2 * x, 2 * y);
      if (e1) out.set(2 * x + 1, 2 * y);
      if (e2) out.set(2 * x, 2 * y + 1);
      if (e3) out.set(2 * x + 1, 2 * y + 1);
    }
  }
  return out;
}

inline Mask Grow(const Mask& src, int radius) {
  Mask out(src.width, src.height);
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) {
      bool hit = false;
      for (int dy = -radius; dy <= radius && !hit; ++dy) {
        for (int dx = -radius; dx <= radius && !hit; ++dx) hit = src.at(x + dx, y + dy);
      }
      if (hit) out.set(x, y);
    }
  }
  return out;
}

// Small deterministic generator for the stars.
struct Lcg {
  std::uint32_t state;
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

class Canvas {
 public:
  explicit Canvas(Picture& p) : p_(p) {}
  std::uint8_t& at(int x, int y) { return p_.pixels[y * kPictureWidth + x]; }
  bool inside(int x, int y) const {
    return x >= 0 && y >= 0 && x < kPictureWidth && y < kPictureHeight;
  }

 private:
  Picture& p_;
};

inline int SkyIndexAt(int y) {
  return kSky + std::clamp(y * 64 / kHorizon, 0, 63);
}

inline void DrawSky(Canvas& c) {
  for (int y = 0; y < kHorizon; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) c.at(x, y) = static_cast<std::uint8_t>(SkyIndexAt(y));
  }
  Lcg rng{1995};
  for (int i = 0; i < 90; ++i) {
    const int x = static_cast<int>(rng.Next() % kPictureWidth);
    const int y = static_cast<int>(rng.Next() % 78);
    const int dim = std::min(3, y / 22 + static_cast<int>(rng.Next() % 2));
    c.at(x, y) = static_cast<std::uint8_t>(kStar + dim);
    if (dim == 0 && x > 0 && x < kPictureWidth - 1 && y > 0) {  // a little cross
      c.at(x - 1, y) = c.at(x + 1, y) = c.at(x, y - 1) = c.at(x, y + 1) = kStar + 2;
    }
  }
}

inline void DrawSun(Canvas& c) {
  constexpr int cx = 160, cy = 112, r = 48;
  for (int y = cy - r; y < kHorizon; ++y) {
    // Stripes cut the lower half; they widen towards the horizon.
    const int below = y - (cy - 18);
    if (below >= 0 && below % 8 < 1 + below / 10) continue;
    const int half = static_cast<int>(std::sqrt(static_cast<double>(r * r - (y - cy) * (y - cy))));
    const int index = kSun + std::clamp((y - (cy - r)) * 32 / (kHorizon - (cy - r)), 0, 31);
    for (int x = cx - half; x <= cx + half; ++x) c.at(x, y) = static_cast<std::uint8_t>(index);
  }
}

// Height of a mountain range above the horizon at column x.
inline double RangeHeight(int x, double base, double a, double b, double phase, double valley) {
  const double fx = x;
  double h = base + a * std::sin(fx * 0.029 + phase) + b * std::sin(fx * 0.083 + 2 * phase) +
             0.35 * b * std::sin(fx * 0.21 + 3 * phase);
  // A valley in the middle keeps most of the sun in view.
  const double d = std::abs(fx - 160.0) / 160.0;
  h *= valley + (1.0 - valley) * std::min(1.0, d * 1.6);
  return std::max(0.0, h);
}

inline void DrawRange(Canvas& c, int colour, double base, double a, double b, double phase,
                      double valley, bool rim) {
  for (int x = 0; x < kPictureWidth; ++x) {
    const int h = static_cast<int>(RangeHeight(x, base, a, b, phase, valley));
    const int top = kHorizon - h;
    for (int y = top; y < kHorizon; ++y) {
      const int step = h > 0 ? std::clamp((y - top) * 8 / std::max(h, 1), 0, 7) : 7;
      c.at(x, y) = static_cast<std::uint8_t>(colour + step);
    }
    if (rim && h > 1) c.at(x, top) = kRidge;
  }
}

inline void DrawFloor(Canvas& c) {
  constexpr double kDepth = 520.0;   // depth of the first floor row below the horizon
  constexpr double kLineStep = 9.0;  // depth between horizontal lines
  constexpr double kFocal = 150.0;
  for (int y = kHorizon; y < kPictureHeight; ++y) {
    const int dy = y - kHorizon + 1;
    const double z = kDepth / dy;
    const double zNext = kDepth / (dy + 1);
    const int base = kFloor + std::clamp((dy - 1) * 32 / (kPictureHeight - kHorizon), 0, 31);
    const int glow = kGrid + std::clamp(static_cast<int>(31.0 * (1.0 - z / 60.0)), 0, 31);
    const bool rowLine = dy < 5 || std::floor(z / kLineStep) != std::floor(zNext / kLineStep);
    for (int x = 0; x < kPictureWidth; ++x) {
      bool line = rowLine;
      if (!line) {
        const double wx0 = (x - 160.0) * z / kFocal;
        const double wx1 = (x + 1 - 160.0) * z / kFocal;
        line = std::floor(wx0 / 3.5) != std::floor(wx1 / 3.5);
      }
      c.at(x, y) = static_cast<std::uint8_t>(line ? glow : base);
    }
  }
}

// Paints `text` scaled by four with the given row colours; an outline and a
// shadow on the sky go round it.
inline void DrawTitle(Canvas& c, std::string_view text, int left, int top, int rowColour,
                      int rowColours, bool highlight) {
  const Mask big = Smooth2x(Smooth2x(RenderText(text)));
  const Mask rim = Grow(big, 1);
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < big.width; ++x) {
      // shadow three pixels down and right, only where the sky shows
      if (rim.at(x, y)) {
        const int sx = left + x + 3, sy = top + y + 3;
        if (c.inside(sx, sy) && sy < kHorizon) {
          const int sky = SkyIndexAt(sy);
          if (c.at(sx, sy) == sky)
            c.at(sx, sy) = static_cast<std::uint8_t>(kShadow + (sky - kSky) / 4);
        }
      }
    }
  }
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < big.width; ++x) {
      if (!c.inside(left + x, top + y)) continue;
      if (big.at(x, y)) {
        int colour = rowColour + y * rowColours / big.height;
        if (highlight && !big.at(x, y - 1)) colour = kTitleLight;
        c.at(left + x, top + y) = static_cast<std::uint8_t>(colour);
      } else if (rim.at(x, y)) {
        c.at(left + x, top + y) = kOutline;
      }
    }
  }
}

inline void DrawSmallText(Canvas& c, std::string_view text, int centreX, int top) {
  const Mask m = Smooth2x(RenderText(text));
  const Mask rim = Grow(m, 1);
  const int left = centreX - m.width / 2;
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) {
      if (!c.inside(left + x, top + y)) continue;
      if (m.at(x, y)) {
        c.at(left + x, top + y) = kSubtitle;
      } else if (rim.at(x, y)) {
        c.at(left + x, top + y) = kOutline;
      }
    }
  }
}

}  // namespace intro_detail

inline Picture DrawIntroPicture() {
  using namespace intro_detail;
  Picture p;
  p.palette = MakePalette();
  Canvas c(p);
  DrawSky(c);
  DrawSun(c);
  DrawRange(c, kFarHills, 26, 10, 7, 0.9, 0.25, true);
  DrawRange(c, kNearHills, 12, 6, 5, 2.3, 0.10, false);
  DrawFloor(c);
  // "KORMALINTA" in chrome and "#1" in gold, side by side on one line.
  const int nameWidth = RenderText("KORMALINTA").width * 4;
  const int badgeWidth = RenderText("#1").width * 4;
  const int gap = 14;
  const int left = (kPictureWidth - (nameWidth + gap + badgeWidth)) / 2;
  DrawTitle(c, "KORMALINTA", left, 10, kTitle, 28, true);
  DrawTitle(c, "#1", left + nameWidth + gap, 10, kBadge, 16, false);
  DrawSmallText(c, "LA REVISTA EN DISCO", kPictureWidth / 2, 46);
  return p;
}

// ZSoft PCX, version 5, 8 bits per pixel in one plane, run-length coded, with
// the 256-colour palette after the marker byte 12. Runs stop at each row's end.
struct PcxFile {
  std::vector<std::uint8_t> bytes;
  std::size_t pixelDataSize = 0;  // the coded pixel data between header and palette
};

inline PcxFile EncodePcx(const Picture& p) {
  std::vector<std::uint8_t> out(128, 0);
  auto put16 = [&out](std::size_t at, int v) {
    out[at] = static_cast<std::uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  };
  auto to8 = [](int v6) { return static_cast<std::uint8_t>((v6 << 2) | (v6 >> 4)); };
  out[0] = 10;  // ZSoft
  out[1] = 5;   // version with a 256-colour palette
  out[2] = 1;   // run-length coding
  out[3] = 8;   // bits per pixel and plane
  put16(4, 0);
  put16(6, 0);
  put16(8, kPictureWidth - 1);
  put16(10, kPictureHeight - 1);
  put16(12, kPictureWidth);  // resolution: the screen's own
  put16(14, kPictureHeight);
  for (int i = 0; i < 16; ++i) {  // 16-colour map: the first palette entries
    out[16 + 3 * i] = to8(p.palette[i].r);
    out[17 + 3 * i] = to8(p.palette[i].g);
    out[18 + 3 * i] = to8(p.palette[i].b);
  }
  out[65] = 1;               // planes
  put16(66, kPictureWidth);  // bytes per line (even, as the format asks)
  put16(68, 1);              // palette kind: colour
  put16(70, kPictureWidth);  // screen size in pixels
  put16(72, kPictureHeight);

  for (int y = 0; y < kPictureHeight; ++y) {
    const std::uint8_t* row = &p.pixels[static_cast<std::size_t>(y) * kPictureWidth];
    int x = 0;
    while (x < kPictureWidth) {
      int run = 1;
      while (x + run < kPictureWidth && run < 63 && row[x + run] == row[x]) ++run;
      if (run > 1 || row[x] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
      out.push_back(row[x]);
      x += run;
    }
  }
  PcxFile file;
  file.pixelDataSize = out.size() - 128;
  out.push_back(12);
  for (const Rgb6& c : p.palette) {
    out.push_back(to8(c.r));
    out.push_back(to8(c.g));
    out.push_back(to8(c.b));
  }
  file.bytes = std::move(out);
  return file;
}

}  // namespace sample
