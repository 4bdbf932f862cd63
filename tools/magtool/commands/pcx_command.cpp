// SPDX-License-Identifier: GPL-3.0-or-later
// magtool pcx from-png PNG -o PCX / pcx to-png PCX -o PNG
#include <memory>

#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"
#include "tools/magtool/formats/pcx.h"
#include "tools/magtool/formats/png_io.h"
#include "tools/magtool/formats/screen.h"

namespace magtool {

namespace {

struct FromPngArguments {
  std::string in, out, fit = "auto", background = "000000", preview;
  bool dither = false;
};

struct ToPngArguments {
  std::string in, out;
  int scale = 1;
  bool indexed = false;
};

Fit FitNamed(const std::string& name) {
  return name == "contain"   ? Fit::kContain
         : name == "cover"   ? Fit::kCover
         : name == "stretch" ? Fit::kStretch
                             : Fit::kAuto;
}

// "RRGGBB".
std::array<std::uint8_t, 3> ParseBackground(const std::string& hex) {
  if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw Error("--background takes six hex digits, RRGGBB");
  const unsigned long rgb = std::stoul(hex, nullptr, 16);
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
          static_cast<std::uint8_t>(rgb)};
}

int FromPng(const FromPngArguments& a) {
  PcxOptions options;
  options.dither = a.dither;
  options.fit = FitNamed(a.fit);
  options.background = ParseBackground(a.background);
  const ConvertedPicture picture = ConvertToPicture(ReadPng(a.in), options);
  const PcxFile file = EncodePcx(picture.picture);
  WriteFileAtomic(a.out, file.bytes, {a.in});
  Note(a.out + ": " + std::to_string(picture.colours) + " colours" +
       (picture.quantised ? " (reduced)" : "") + ", " + std::to_string(file.pixel_data_size) +
       " bytes of coded pixels");
  if (file.pixel_data_size > 65535)
    Note(
        "over 65535 bytes of coded pixels: this reader shows them all, the original program lost "
        "the rows after the first 65535 bytes (try without --dither)");
  if (!a.preview.empty()) WritePicture(a.preview, LoadPcxAsReader(file.bytes).image, {a.in, a.out});
  return 0;
}

int ToPng(const ToPngArguments& a) {
  const Bytes bytes = ReadFile(a.in);
  const LoadedPicture loaded = LoadPcxAsReader(bytes);
  if (loaded.pixels_decoded < kPictureWidth * kPictureHeight)
    Note(a.in + ": the data ends after " + std::to_string(loaded.pixels_decoded) +
         " pixels; the rest is black");
  if (a.indexed) {
    if (a.scale != 1) throw Error("--indexed keeps the picture's own size: no --scale");
    WriteIndexedPng(a.out, IndexedFromLoaded(loaded, bytes), {a.in});
    return 0;
  }
  WritePicture(a.out, a.scale == 1 ? loaded.image : Scale(loaded.image, a.scale, a.scale), {a.in});
  return 0;
}

}  // namespace

void AddPcxCommand(Command& app, int& status) {
  Command pcx = app.Subcommand("pcx", "The intro picture: PNG <-> 320x200 256-colour PCX");
  pcx.RequireSubcommand();

  auto f = std::make_shared<FromPngArguments>();
  Command from_png = pcx.Subcommand("from-png", "Any PNG -> the intro PCX");
  from_png.Option("PNG", f->in, "The picture").Required().ExistingFile();
  from_png.Option("-o,--output", f->out, "The PCX file").Required();
  from_png.Flag("--dither", f->dither, "Dither when colours have to be reduced (larger files)");
  from_png
      .Option("--fit", f->fit,
              "auto (320x200 as it is, else contain), contain (all of it on the 4:3 screen), "
              "cover (fill it), stretch")
      .OneOf({"auto", "contain", "cover", "stretch"});
  from_png.Option("--background", f->background,
                  "RRGGBB under transparency and in bars (default 000000)");
  from_png.Option("--preview", f->preview, "Also a PNG of the result as the reader shows it");
  from_png.Footer(
      "A palette PNG of 320x200 keeps its colour numbers; a picture of at most 256 colours keeps "
      "its\n"
      "colours; any other is fitted to the 4:3 screen and reduced with libimagequant.");
  from_png.Run([f, &status] { status = FromPng(*f); });

  auto t = std::make_shared<ToPngArguments>();
  Command to_png = pcx.Subcommand("to-png", "A PCX through the reader's picture loader -> PNG");
  to_png.Option("PCX", t->in, "The picture").Required().ExistingFile();
  to_png.Option("-o,--output", t->out, "The PNG (320x200 times the scale)").Required();
  to_png.Option("--scale", t->scale, "Whole enlargement factor").Range(1, 8);
  to_png.Flag("--indexed", t->indexed,
              "A palette PNG with the picture's own colour numbers and palette, to edit and "
              "convert back unchanged");
  to_png.Run([t, &status] { status = ToPng(*t); });
}

}  // namespace magtool
