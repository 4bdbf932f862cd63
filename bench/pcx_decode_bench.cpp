// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of decoding a 320x200 PCX picture, on two pictures: 0 the sample
// issue's intro, 1 a gradient (rows of one colour: long runs).
//
// Three decoders of the same bytes:
//   - straight: the floor, the simplest tight run-length loop from memory
//     into a 64000-byte buffer;
//   - ours: vga::LoadPicture as the reader calls it (opens the DOS file,
//     reads the palette into the DAC, reads the pixel data and decodes it);
//     ours_no_palette leaves the DAC alone; ours_file_only does the same DOS
//     file work and no decoding, the part of "ours" that is file reading;
//     ours_decode_only is its decoder (vga::PcxDecoder) on the bytes in
//     memory, into the mode-13h screen;
//   - sdl_image: SDL2_image's IMG_LoadPCX_RW from memory (a peer).
//
// BM_PerStraight reports `per_straight`, the median ratio of neighbouring
// batches of one decoder and of the straight loop: on a shared machine the
// speed drifts from second to second, and such a ratio does not.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/dos_file.h"
#include "platform/host_link.h"
#include "platform/machine.h"
#include "platform/vga_state.h"
#include "platform/video_bios.h"
#include "platform/virtual_host.h"
#include "vga/packed_resources.h"
#include "vga/pcx_decoder.h"
#include "vga/pcx_picture.h"

namespace {

namespace fs = std::filesystem;

platform::VirtualHost virtual_host;

constexpr std::size_t kPixels = vga::PicturePixels;
constexpr char kDosName[] = ".\\res2\\intro.pcx";

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A PCX file of 320x200x8 as a paint program writes it: runs of up to 63
// that end at the end of each line, then 0Ch and the palette.
std::vector<std::uint8_t> EncodePcx(const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> out(vga::PcxHeaderBytes, 0);
  const auto put16 = [&out](std::size_t at, int v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  out[0] = 0x0A;   // manufacturer
  out[1] = 5;      // version
  out[2] = 1;      // run-length coding
  out[3] = 8;      // bits per pixel
  put16(8, 319);   // xmax
  put16(10, 199);  // ymax
  out[65] = 1;     // planes
  put16(66, 320);  // bytes per line
  for (std::size_t row = 0; row < 200; ++row) {
    const std::uint8_t* line = pixels.data() + row * 320;
    for (std::size_t x = 0; x < 320;) {
      std::size_t run = 1;
      while (x + run < 320 && run < 63 && line[x + run] == line[x]) ++run;
      if (run > 1 || line[x] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
      out.push_back(line[x]);
      x += run;
    }
  }
  out.push_back(0x0C);
  for (int i = 0; i < 256; ++i) {
    out.push_back(static_cast<std::uint8_t>(i));
    out.push_back(static_cast<std::uint8_t>(255 - i));
    out.push_back(static_cast<std::uint8_t>(i / 2));
  }
  return out;
}

std::vector<std::uint8_t> Gradient() {
  std::vector<std::uint8_t> pixels(kPixels);
  for (std::size_t i = 0; i < kPixels; ++i) pixels[i] = static_cast<std::uint8_t>(i / 320);
  return pixels;
}

// A start directory with res2/intro.pcx holding the picture, and its bytes.
struct Picture {
  fs::path start_directory;
  std::vector<std::uint8_t> bytes;
};

Picture MakePicture(int which) {
  Picture picture;
  if (which == 0) {
    picture.start_directory = fs::path(KORMALINTA_SOURCE_DIR) / "examples" / "issue1";
    picture.bytes = ReadBytes(picture.start_directory / "res2" / "intro.pcx");
    return picture;
  }
  picture.start_directory =
      fs::temp_directory_path() / ("pcx_decode_bench_" + std::to_string(::getpid()));
  fs::create_directories(picture.start_directory / "res2");
  picture.bytes = EncodePcx(Gradient());
  std::ofstream(picture.start_directory / "res2" / "intro.pcx", std::ios::binary)
      .write(reinterpret_cast<const char*>(picture.bytes.data()),
             static_cast<std::streamsize>(picture.bytes.size()));
  return picture;
}

const std::array<Picture, 2>& Pictures() {
  static const std::array<Picture, 2> kPictures = {MakePicture(0), MakePicture(1)};
  return kPictures;
}

void RemoveTemporaryPictures() {
  std::error_code ec;
  fs::remove_all(Pictures()[1].start_directory, ec);
}

// The floor: one tight loop over the bytes in memory. A run is written whole,
// so the buffer has room for 63 bytes past the picture.
std::array<std::uint8_t, kPixels + 63> straight_out;

void StraightDecode(const std::vector<std::uint8_t>& file) {
  const std::uint8_t* in = file.data() + vga::PcxHeaderBytes;
  const std::uint8_t* const end = file.data() + file.size();
  std::uint8_t* out = straight_out.data();
  std::uint8_t* const last = out + kPixels;
  while (out < last && in < end) {
    const std::uint8_t b = *in++;
    if (b < 0xC0) {
      *out++ = b;
    } else if (in < end) {
      const std::size_t count = b & 0x3F;
      std::memset(out, *in++, count);
      out += count;
    }
  }
  benchmark::DoNotOptimize(straight_out.data());
  benchmark::ClobberMemory();
}

void StartMachine(const Picture& picture) {
  platform::MachineConfig config;
  config.start_directory = picture.start_directory;
  platform::BootMachine(config, &virtual_host);
  vga::CheckPackedTrailer();
  vga::packedResources.ResourceName[1] = kDosName;
  vga::packedResources.ResourceCount = 1;
}

void OursLoad(bool palette) {
  vga::LoadPicture(1, platform::kGraphicsSegment, palette);
  benchmark::ClobberMemory();
}

// The DOS file work of LoadPicture with the palette, without the decoding:
// open, size, the palette read, the seek to the pixels, one block read.
std::vector<std::uint8_t> file_block(vga::PixelBlockBytes);

void OursFileOnly() {
  platform::DosFile file = platform::DosFile::Open(kDosName);
  std::array<std::uint8_t, vga::PcxPaletteBytes> palette;
  file.Seek(file.Size() - vga::PcxPaletteBytes);
  file.ReadExact(palette.data(), palette.size());
  file.Seek(vga::PcxHeaderBytes);
  benchmark::DoNotOptimize(file.Read(file_block.data(), file_block.size()));
  file.Close();
  benchmark::DoNotOptimize(palette.data());
  benchmark::ClobberMemory();
}

void OursDecodeOnly(const std::vector<std::uint8_t>& file) {
  vga::PcxDecoder decoder(platform::SegmentMemory(platform::kGraphicsSegment));
  decoder.Feed(file.data() + vga::PcxHeaderBytes, file.size() - vga::PcxHeaderBytes);
  benchmark::ClobberMemory();
}

void SdlImageLoad(const std::vector<std::uint8_t>& file) {
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  SDL_Surface* surface = IMG_LoadPCX_RW(rw);
  SDL_RWclose(rw);
  if (surface == nullptr) std::abort();
  benchmark::DoNotOptimize(surface->pixels);
  SDL_FreeSurface(surface);
}

enum Decoder { kStraight, kOurs, kOursNoPalette, kOursFileOnly, kOursDecodeOnly, kSdlImage };

const char* DecoderName(int decoder) {
  switch (decoder) {
    case kStraight:
      return "straight";
    case kOurs:
      return "ours";
    case kOursNoPalette:
      return "ours_no_palette";
    case kOursFileOnly:
      return "ours_file_only";
    case kOursDecodeOnly:
      return "ours_decode_only";
    default:
      return "sdl_image";
  }
}

// One decode of `picture` by `decoder`, with the machine started for it.
std::function<void()> Prepare(int decoder, const Picture& picture) {
  StartMachine(picture);
  switch (decoder) {
    case kStraight:
      return [&picture] { StraightDecode(picture.bytes); };
    case kOurs:
      return [] { OursLoad(true); };
    case kOursNoPalette:
      return [] { OursLoad(false); };
    case kOursFileOnly:
      return [] { OursFileOnly(); };
    case kOursDecodeOnly:
      return [&picture] { OursDecodeOnly(picture.bytes); };
    default:
      return [&picture] { SdlImageLoad(picture.bytes); };
  }
}

void Label(benchmark::State& state, int decoder, int which) {
  state.SetLabel(std::string(DecoderName(decoder)) + (which == 0 ? " intro" : " gradient"));
}

// Args: decoder, picture.
void BM_Decode(benchmark::State& state) {
  const int decoder = static_cast<int>(state.range(0));
  const int which = static_cast<int>(state.range(1));
  const auto decode = Prepare(decoder, Pictures()[which]);
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the benchmark loop
  for (auto _ : state) decode();
  Label(state, decoder, which);
}

void BM_PerStraight(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kBatch = 16;
  const int decoder = static_cast<int>(state.range(0));
  const int which = static_cast<int>(state.range(1));
  const Picture& picture = Pictures()[which];
  const auto decode = Prepare(decoder, picture);
  std::vector<double> ratios;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    const auto t0 = Clock::now();
    for (int n = 0; n < kBatch; ++n) StraightDecode(picture.bytes);
    const auto t1 = Clock::now();
    for (int n = 0; n < kBatch; ++n) decode();
    const auto t2 = Clock::now();
    ratios.push_back(std::chrono::duration<double>(t2 - t1) /
                     std::chrono::duration<double>(t1 - t0));
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["per_straight"] = ratios[ratios.size() / 2];
  Label(state, decoder, which);
}

void DecodeArgs(benchmark::internal::Benchmark* b) {
  for (int which = 0; which < 2; ++which)
    for (int decoder = kStraight; decoder <= kSdlImage; ++decoder) b->Args({decoder, which});
}

void RatioArgs(benchmark::internal::Benchmark* b) {
  for (int which = 0; which < 2; ++which)
    for (int decoder = kOurs; decoder <= kSdlImage; ++decoder) b->Args({decoder, which});
}

BENCHMARK(BM_Decode)->Apply(DecodeArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PerStraight)->Apply(RatioArgs)->Unit(benchmark::kMicrosecond);

// Every decoder must give the same pixels, or the times compare nothing.
bool DecodersAgree() {
  for (const Picture& picture : Pictures()) {
    StartMachine(picture);
    StraightDecode(picture.bytes);
    OursLoad(true);
    const std::uint8_t* ours = platform::SegmentMemory(platform::kGraphicsSegment);
    if (std::memcmp(ours, straight_out.data(), kPixels) != 0) return false;
    SDL_RWops* rw =
        SDL_RWFromConstMem(picture.bytes.data(), static_cast<int>(picture.bytes.size()));
    SDL_Surface* surface = IMG_LoadPCX_RW(rw);
    SDL_RWclose(rw);
    if (surface == nullptr) return false;
    bool same = surface->w == 320 && surface->h == 200;
    for (int y = 0; same && y < 200; ++y) {
      same = std::memcmp(static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch,
                         ours + y * 320, 320) == 0;
    }
    SDL_FreeSurface(surface);
    if (!same) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!DecodersAgree()) {
    std::fprintf(stderr, "pcx_decode_bench: the decoders give different pixels\n");
    RemoveTemporaryPictures();
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveTemporaryPictures();
  return 0;
}
