// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/formats/pcx.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/vga_state.h"
#include "platform/video_bios.h"
#include "tools/magtool/base/machine_session.h"
#include "vga/packed_resources.h"
#include "vga/pcx_picture.h"

namespace magtool {

// The result is a header of 128 bytes, the coded rows, a marker byte and 768 bytes of palette. The
// palette has to stay last, because it is found by counting back from the end of the file.
PcxFile EncodePcx(const Picture256& p) {
  std::vector<std::uint8_t> out(128, 0);
  auto put16 = [&out](std::size_t at, int v) {
    out[at] = static_cast<std::uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  };
  out[0] = 10;  // ZSoft
  out[1] = 5;   // version with a 256-colour palette
  out[2] = 1;   // run-length coding
  out[3] = 8;   // bits per pixel and plane
  put16(4, 0);
  put16(6, 0);
  // The window's corners are inclusive, so the last column is 319 and the last row 199.
  put16(8, kPictureWidth - 1);
  put16(10, kPictureHeight - 1);
  put16(12, kPictureWidth);  // resolution: the screen's own
  put16(14, kPictureHeight);
  for (int i = 0; i < 16; ++i) {  // 16-colour map: the first palette entries
    for (int k = 0; k < 3; ++k) out[16 + 3 * i + k] = p.palette[i][k];
  }
  out[65] = 1;               // planes
  put16(66, kPictureWidth);  // bytes per line (even, as the format asks)
  put16(68, 1);              // palette kind: colour
  put16(70, kPictureWidth);  // screen size in pixels
  put16(72, kPictureHeight);

  // The rows are coded one by one and a run stops at the end of its row, so a decoder that works
  // line by line never has a run left over.
  for (int y = 0; y < kPictureHeight; ++y) {
    const std::uint8_t* row = &p.pixels[static_cast<std::size_t>(y) * kPictureWidth];
    int x = 0;
    while (x < kPictureWidth) {
      int run = 1;
      while (x + run < kPictureWidth && run < 63 && row[x + run] == row[x]) ++run;
      // The two top bits mark a count and leave six for it, hence the limit of 63. A single pixel
      // from C0h up would be taken for a count, so C5h is written as C1 C5, while a single 05h
      // stays one byte. A run of 100 pixels of 05h becomes FF 05 E5 05, that is 63 and 37.
      if (run > 1 || row[x] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
      out.push_back(row[x]);
      x += run;
    }
  }
  PcxFile file;
  // Taken before the palette is appended, so it counts the coded rows alone.
  file.pixel_data_size = out.size() - 128;
  // The byte 12 announces the 256-colour palette, 769 bytes before the end of the file.
  out.push_back(12);
  for (const auto& c : p.palette) out.insert(out.end(), c.begin(), c.end());
  file.bytes = std::move(out);
  return file;
}

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// Over the background, alpha taken away.
RgbaPicture Flatten(const RgbaPicture& in, const Rgb& background) {
  RgbaPicture out = in;
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
    // The 127 in the sum below rounds the division to the nearest value: 200 at alpha 128 over
    // black is (25600 + 127) / 255 = 100.
    const int a = out.rgba[i + 3];
    for (int k = 0; k < 3; ++k)
      out.rgba[i + k] =
          static_cast<std::uint8_t>((out.rgba[i + k] * a + background[k] * (255 - a) + 127) / 255);
    out.rgba[i + 3] = 255;
  }
  return out;
}

// Resamples the part [x0, x0 + w) x [y0, y0 + h) of `in` (in source pixels,
// fractions allowed) to `ow` x `oh`: each output pixel the average of the
// source area it covers, or a bilinear sample where it covers less than a pixel.
RgbaPicture Resample(const RgbaPicture& in, double x0, double y0, double w, double h, int ow,
                     int oh) {
  RgbaPicture out;
  out.width = ow;
  out.height = oh;
  out.rgba.resize(static_cast<std::size_t>(ow) * oh * 4);
  // Source pixels for one output pixel: 640 columns brought to 320 give 2, and 160 give 0.5.
  const double sx = w / ow, sy = h / oh;
  // Coordinates outside the picture take the nearest edge pixel. The bilinear branch needs this,
  // as it asks for neighbours at -1 and at the width.
  auto at = [&](int x, int y, int k) {
    x = std::clamp(x, 0, in.width - 1);
    y = std::clamp(y, 0, in.height - 1);
    return static_cast<double>(in.rgba[(static_cast<std::size_t>(y) * in.width + x) * 4 + k]);
  };
  for (int oy = 0; oy < oh; ++oy) {
    for (int ox = 0; ox < ow; ++ox) {
      double sum[3] = {0, 0, 0}, weight = 0;
      const double ax = x0 + ox * sx, bx = ax + sx, ay = y0 + oy * sy, by = ay + sy;
      // Averaging needs at least one source pixel both ways; if either direction is enlarged, both
      // are sampled bilinearly.
      if (sx >= 1 && sy >= 1) {
        for (int y = static_cast<int>(std::floor(ay)); y < static_cast<int>(std::ceil(by)); ++y) {
          // The share of source row y that the output pixel covers; wx is the same for columns. At
          // 2.5 source pixels each, the second output pixel covers 2.5 to 5: source pixel 2 weighs
          // 0.5, and 3 and 4 weigh 1.
          const double wy = std::min<double>(by, y + 1) - std::max<double>(ay, y);
          for (int x = static_cast<int>(std::floor(ax)); x < static_cast<int>(std::ceil(bx)); ++x) {
            const double wx = std::min<double>(bx, x + 1) - std::max<double>(ax, x);
            const double wgt = wx * wy;
            if (wgt <= 0) continue;
            for (int k = 0; k < 3; ++k) sum[k] += at(x, y, k) * wgt;
            weight += wgt;
          }
        }
      } else {
        // Pixel centres lie at halves, so 0.5 is taken off to get pixel numbers. At a scale of 0.5
        // the first output pixel is centred on 0.25, which gives cx = -0.25, ix = -1 and fx =
        // 0.75. It must be floor, since a cast alone would turn -0.25 into 0 and make fx negative.
        const double cx = (ax + bx) / 2 - 0.5, cy = (ay + by) / 2 - 0.5;
        const int ix = static_cast<int>(std::floor(cx)), iy = static_cast<int>(std::floor(cy));
        const double fx = cx - ix, fy = cy - iy;
        for (int k = 0; k < 3; ++k) {
          sum[k] = (at(ix, iy, k) * (1 - fx) + at(ix + 1, iy, k) * fx) * (1 - fy) +
                   (at(ix, iy + 1, k) * (1 - fx) + at(ix + 1, iy + 1, k) * fx) * fy;
        }
        // The bilinear shares add up to 1 already; this lets both branches use the same division
        // below.
        weight = 1;
      }
      for (int k = 0; k < 3; ++k) {
        out.rgba[(static_cast<std::size_t>(oy) * ow + ox) * 4 + k] =
            static_cast<std::uint8_t>(std::clamp(std::lround(sum[k] / weight), 0L, 255L));
      }
      out.rgba[(static_cast<std::size_t>(oy) * ow + ox) * 4 + 3] = 255;
    }
  }
  return out;
}

// The picture on the 320x200 screen, which a monitor shows at 4:3: a pixel
// there is 1.2 times as tall as it is wide.
RgbaPicture FitToScreen(const RgbaPicture& in, Fit fit, const Rgb& background) {
  if (fit == Fit::kStretch)
    return Resample(in, 0, 0, in.width, in.height, kPictureWidth, kPictureHeight);
  // The source's pixels are taken as square. The target is 4:3 rather than 320:200 because of the
  // tall pixels of the screen.
  const double aspect = static_cast<double>(in.width) / in.height;
  constexpr double kScreenAspect = 4.0 / 3.0;
  if (fit == Fit::kCover) {
    // The largest 4:3 part from the middle is kept. Of 1920x1080, wider than the screen, that is
    // 1440 columns from column 240 on, at full height.
    double x0 = 0, y0 = 0, w = in.width, h = in.height;
    if (aspect > kScreenAspect)
      w = h * kScreenAspect, x0 = (in.width - w) / 2;
    else
      h = w / kScreenAspect, y0 = (in.height - h) / 2;
    return Resample(in, x0, y0, w, h, kPictureWidth, kPictureHeight);
  }
  int ow = kPictureWidth, oh = kPictureHeight;
  // The whole picture is kept, with bars of background. 1920x1080 has an aspect of 1.78 and gets
  // all 320 columns but 200 * 1.333 / 1.778 = 150 rows, which leaves 25 rows free above and below.
  if (aspect > kScreenAspect)
    oh = static_cast<int>(std::lround(kPictureHeight * kScreenAspect / aspect));
  else
    ow = static_cast<int>(std::lround(kPictureWidth * aspect / kScreenAspect));
  // A very long or very narrow picture could round to 0 here, and Resample divides by these sizes.
  ow = std::clamp(ow, 1, kPictureWidth);
  oh = std::clamp(oh, 1, kPictureHeight);
  const RgbaPicture scaled = Resample(in, 0, 0, in.width, in.height, ow, oh);
  RgbaPicture out;
  out.width = kPictureWidth;
  out.height = kPictureHeight;
  out.rgba.resize(kPictureWidth * kPictureHeight * 4);
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
    out.rgba[i] = background[0], out.rgba[i + 1] = background[1], out.rgba[i + 2] = background[2];
    out.rgba[i + 3] = 255;
  }
  // An odd remainder goes to the right and to the bottom: 151 rows leave 24 above and 25 below.
  const int left = (kPictureWidth - ow) / 2, top = (kPictureHeight - oh) / 2;
  for (int y = 0; y < oh; ++y) {
    std::memcpy(&out.rgba[((static_cast<std::size_t>(top + y)) * kPictureWidth + left) * 4],
                &scaled.rgba[static_cast<std::size_t>(y) * ow * 4],
                static_cast<std::size_t>(ow) * 4);
  }
  return out;
}

}  // namespace

// Three ways, from the most faithful down: an indexed picture of the right size keeps its indices
// and palette, a picture of at most 256 colours keeps its colours exactly, and anything else is
// reduced by libimagequant.
ConvertedPicture ConvertToPicture(const PngPicture& png, const PcxOptions& options) {
  ConvertedPicture result;
  // A fit that was asked for turns this off even at 320x200. With square pixels such a picture is
  // 1.6 wide to 1 high, so fitting it whole into 4:3 makes it 167 rows high.
  const bool as_it_is = png.rgba.width == kPictureWidth && png.rgba.height == kPictureHeight &&
                        options.fit == Fit::kAuto;
  if (as_it_is && png.indexed) {
    // One pixel that is not opaque sends the picture the other way, since the background has to
    // show through it and that may need a colour the palette lacks.
    bool opaque = true;
    for (std::size_t i = 3; i < png.rgba.rgba.size(); i += 4)
      opaque = opaque && png.rgba.rgba[i] == 255;
    if (opaque) {
      result.picture.pixels = png.indexed->index;
      for (std::size_t i = 0; i < png.indexed->palette.size() && i < 256; ++i)
        result.picture.palette[i] = png.indexed->palette[i];
      // The count is of the entries the pixels use, not of the palette's size.
      std::vector<bool> used(256);
      for (std::uint8_t i : result.picture.pixels) used[i] = true;
      result.colours = static_cast<int>(std::count(used.begin(), used.end(), true));
      return result;
    }
  }
  // Flattened before scaling, so that the hidden colour of transparent pixels does not bleed into
  // their neighbours when they are averaged.
  const RgbaPicture flat = Flatten(png.rgba, options.background);
  const RgbaPicture screen =
      as_it_is ? flat
               : FitToScreen(flat, options.fit == Fit::kAuto ? Fit::kContain : options.fit,
                             options.background);

  // At most 256 colours: each keeps its own entry, in the order first met.
  std::map<std::uint32_t, int> seen;
  bool few = true;
  // The search stops at the 257th colour. Up to then a new colour gets the number of colours
  // already seen, so the first is entry 0.
  for (std::size_t i = 0; i < screen.rgba.size() && few; i += 4) {
    const std::uint32_t c = screen.rgba[i] << 16 | screen.rgba[i + 1] << 8 | screen.rgba[i + 2];
    if (!seen.contains(c)) {
      if (seen.size() == 256)
        few = false;
      else
        seen.emplace(c, static_cast<int>(seen.size()));
    }
  }
  if (few) {
    // The lookup cannot fail, because the loop above went through the whole screen whenever `few`
    // is still true.
    for (std::size_t p = 0; p < result.picture.pixels.size(); ++p) {
      const std::uint8_t* px = &screen.rgba[p * 4];
      result.picture.pixels[p] =
          static_cast<std::uint8_t>(seen.at(px[0] << 16 | px[1] << 8 | px[2]));
    }
    for (const auto& [c, i] : seen) {
      result.picture.palette[i] = {static_cast<std::uint8_t>(c >> 16),
                                   static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
    }
    result.colours = static_cast<int>(seen.size());
    return result;
  }

  // The attributes, image and result are C handles without destructors, so each way out from here
  // has to destroy those it has created.
  liq_attr* attr = liq_attr_create();
  // The upper limit of a PCX palette; the result may have fewer colours.
  liq_set_max_colors(attr, 256);
  liq_set_speed(attr, 1);
  liq_set_min_posterization(attr, 2);  // the DAC keeps 6 bits of each component
  liq_image* image =
      liq_image_create_rgba(attr, screen.rgba.data(), kPictureWidth, kPictureHeight, 0);
  liq_result* quantised = nullptr;
  if (!image || liq_image_quantize(image, attr, &quantised) != LIQ_OK) {
    if (image) liq_image_destroy(image);
    liq_attr_destroy(attr);
    throw Error("the picture could not be reduced to 256 colours");
  }
  // The level takes effect when the pixels are written, so it is set before the remapping.
  liq_set_dithering_level(quantised, options.dither ? 1.0f : 0.0f);
  liq_write_remapped_image(quantised, image, result.picture.pixels.data(),
                           result.picture.pixels.size());
  // Fetched after the remapping, which may still adjust the palette. It belongs to `quantised`, so
  // its entries are copied before that is destroyed.
  const liq_palette* palette = liq_get_palette(quantised);
  for (unsigned i = 0; i < palette->count; ++i) {
    result.picture.palette[i] = {palette->entries[i].r, palette->entries[i].g,
                                 palette->entries[i].b};
  }
  result.colours = static_cast<int>(palette->count);
  result.quantised = true;
  liq_result_destroy(quantised);
  liq_image_destroy(image);
  liq_attr_destroy(attr);
  return result;
}

// The reader's own LoadPicture decodes the file in a booted sandbox, so the result is what the
// reader would show, damaged data included. A halt in the reader becomes an Error.
LoadedPicture LoadPcxAsReader(const Bytes& pcx) {
  Sandbox sandbox;
  sandbox.Put("PICTURE.PCX", pcx);
  sandbox.Boot();
  LoadedPicture loaded;
  std::array<std::uint8_t, platform::kGraphicsPixels> first{};
  // Loaded twice over different screens: what the data never reached stays
  // as it was, and differs.
  for (int pass = 0; pass < 2; ++pass) {
    auto halt = RunGuarded([&] {
      platform::BiosSetVideoMode(platform::kModeGraphics);
      // The fill must come after the mode is set and before the picture is loaded, so that the
      // bytes the data does not reach keep the value of this pass.
      std::memset(platform::Vga().graphics.data(), pass == 0 ? 0x00 : 0xFF,
                  platform::kGraphicsPixels);
      // A fresh resource table whose entry 1 names the sandbox file, so LoadPicture(1, ...) finds
      // this picture and nothing left from an earlier use.
      vga::packedResources = vga::PackedResources{};
      vga::packedResources.ResourceName[1] = ".\\res2\\PICTURE.PCX";
      vga::packedResources.ResourceCount = 1;
      vga::LoadPicture(1, platform::kGraphicsSegment, true);
    });
    if (halt) throw Error(halt->report + " (" + halt->detail + ")");
    if (pass == 0) std::copy_n(platform::Vga().graphics.begin(), first.size(), first.begin());
  }
  const auto& vram = platform::Vga().graphics;
  loaded.pixels_decoded = 0;
  // A byte the data reached is the same after both passes, and one it did not reach is 00h and
  // then FFh. Data that ends after 10000 pixels stops the count at 10000, and a complete picture
  // gives all of them.
  while (loaded.pixels_decoded < platform::kGraphicsPixels &&
         vram[loaded.pixels_decoded] == first[loaded.pixels_decoded])
    ++loaded.pixels_decoded;
  // The first screen was black where the data did not reach.
  std::copy_n(first.begin(), first.size(), platform::Vga().graphics.begin());
  // The pixels come from the first pass and the DAC below from the second, which loaded the same
  // file.
  loaded.pixels.assign(first.begin(), first.end());
  for (int i = 0; i < 256; ++i) {
    const platform::DacColour c = platform::Vga().dac[i];
    loaded.dac[i] = {c.red, c.green, c.blue};
  }
  host::render::DacTable dac;
  // Drawn from the screen just restored, so the image shows black where data is missing and not
  // the FFh of the second pass.
  host::render::RenderFrame(platform::Vga(), dac, host::render::RenderOptions{}, loaded.image);
  return loaded;
}

// The colours come from the file's last 768 bytes at their full 8 bits, not from loaded.dac with
// its 6. `pcx` must be the file `loaded` was made from and at least 768 bytes long, or the
// subtraction wraps.
IndexedPicture IndexedFromLoaded(const LoadedPicture& loaded, const Bytes& pcx) {
  IndexedPicture p;
  p.width = kPictureWidth;
  p.height = kPictureHeight;
  p.index = loaded.pixels;
  for (int i = 0; i < 256; ++i) {
    const std::size_t at = pcx.size() - 768 + 3 * static_cast<std::size_t>(i);
    p.palette.push_back({pcx[at], pcx[at + 1], pcx[at + 2]});
  }
  return p;
}

// Whole-number enlargement by repeating pixels, without smoothing: with sx = 2, columns 0 and 1
// show source column 0, and 2 and 3 show column 1. Both factors must be at least 1.
host::render::Image Scale(const host::render::Image& image, int sx, int sy) {
  host::render::Image out;
  out.width = image.width * sx;
  out.height = image.height * sy;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x)
      out.pixels[static_cast<std::size_t>(y) * out.width + x] =
          image.pixels[static_cast<std::size_t>(y / sy) * image.width + x / sx];
  }
  return out;
}

}  // namespace magtool
