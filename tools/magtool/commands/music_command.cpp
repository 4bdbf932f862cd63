// SPDX-License-Identifier: GPL-3.0-or-later
// magtool music render MODULE OUT.wav [--seconds N] [--fade]
#include <memory>

#include "tools/magtool/commands/command_support.h"
#include "tools/magtool/commands/commands.h"
#include "tools/magtool/formats/music_render.h"

namespace magtool {

namespace {

struct RenderArguments {
  std::string in, out;
  double seconds = 60;
  bool fade = false;
};

// 1 when the module plays nothing.
int Render(const RenderArguments& a) {
  MusicRenderOptions options;
  options.seconds = a.seconds;
  options.fade_out = a.fade;
  options.progress = SecondsProgress(a.seconds, "rendering");
  const MusicRenderResult result = RenderMusic(ReadFile(a.in), a.out, options, {a.in});
  if (!result.loaded)
    throw Error(a.in + ": the reader does not load it (no module or over 65535 bytes)");
  Note(a.out + ": " + std::to_string(result.samples) + " samples" +
       (result.silent ? ", all silent" : ""));
  return result.silent ? 1 : 0;
}

}  // namespace

void AddMusicCommand(Command& app, int& status) {
  Command music = app.Subcommand("music", "Music modules, played by the project's player");
  music.RequireSubcommand();

  auto a = std::make_shared<RenderArguments>();
  Command render = music.Subcommand("render", "An HSC module -> WAV, as magview plays it");
  render.Option("MODULE", a->in, "The module (.hsc)").Required().ExistingFile();
  render.Option("OUT", a->out, "The WAV file (16-bit mono at the chip's rate)").Required();
  render.Option("--seconds", a->seconds, "How long (default 60)").Range(0.1, 3600.0);
  render.Flag("--fade", a->fade, "End with the reader's fade-out (3.5 s)");
  render.Run([a, &status] { status = Render(*a); });
}

}  // namespace magtool
