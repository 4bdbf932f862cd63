// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/magtool/formats/music_render.h"

#include <cmath>
#include <random>

#include "host/headless/headless_host.h"
#include "host/native/snapshot_writer.h"
#include "host/native/wav_writer.h"
#include "music/resident_player.h"
#include "platform/pc.h"
#include "reader/music_player.h"
#include "tools/magtool/base/machine_session.h"
#include "tools/magtool/base/output_folder.h"

namespace magtool {

namespace {

// Whether a WAV file holds any sound: its 16-bit samples after the header.
bool AllSilent(const fs::path& wav) {
  const Bytes bytes = ReadFile(wav);
  // The samples start after the 44-byte header. Testing i + 1 keeps an odd last byte from being
  // read as half a sample, and a file without samples counts as silent.
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
    if (bytes[i] != 0 || bytes[i + 1] != 0) return false;
  }
  return true;
}

}  // namespace

MusicRenderResult RenderMusic(const Bytes& module, const fs::path& out,
                              const MusicRenderOptions& options,
                              const std::vector<fs::path>& inputs) {
  // This comes before anything is written, because the rename at the end would replace the input
  // with the WAV file.
  for (const fs::path& input : inputs) {
    if (SameFile(out, input))
      throw Error(out.string() + ": is also an input; choose another output");
  }
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // too.
  if (!(options.seconds > 0) || options.seconds > 3600)
    throw Error("--seconds must be between 0 and 3600");
  MusicRenderResult result;
  Sandbox sandbox;
  sandbox.Put("MUSIC.HSC", module);

  std::random_device random;
  const fs::path dir = out.has_parent_path() ? out.parent_path() : fs::path(".");
  // The temporary file lies in the folder of the output, so the final rename stays on one file
  // system and puts the whole file in place in one step. The random number keeps two runs with the
  // same output apart.
  const fs::path temp = dir / ("." + out.filename().string() + ".tmp-" + std::to_string(random()));
  const RemovedOnSignal removed(temp);
  {
    host::SnapshotWriter snapshots(platform::ThePc());
    host::WavWriter wav;
    std::string error;
    if (!wav.Open(temp, music::kSampleRate, 1, &error)) throw Error(error);
    host::HeadlessHost headless(platform::ThePc(), {}, {}, snapshots, wav);
    sandbox.Boot(&headless);
    reader::ResetMusicPlayer();
    const std::uint64_t end_us = static_cast<std::uint64_t>(std::llround(options.seconds * 1e6));
    // The fade takes 63 ticks of 1/18.2 s; started three ticks earlier, the
    // end is silent whatever the phase of the tick.
    const std::uint64_t fade_us = 66ull * 1000000 * 10 / 182;
    auto halt = RunGuarded([&] {
      result.loaded = reader::LoadModule(".\\res2\\MUSIC.HSC");
      if (!result.loaded) return;
      reader::StartMusic();
      bool faded = false;
      // Time advances in steps of at most a second, cut short where the fade must start. For 5
      // seconds with a fade, fade_us is 3626373, so the waits end at 1000000, 1373627 (the fade
      // starts), 2373627, 3373627, 4373627 and 5000000.
      for (std::uint64_t t = 0; t < end_us;) {
        std::uint64_t next = std::min(end_us, t + 1000000);
        if (options.fade_out && !faded) {
          // A piece shorter than the fade gets 0 here and fades from its first step; the
          // subtraction would wrap, being unsigned.
          const std::uint64_t fade_at = end_us > fade_us ? end_us - fade_us : 0;
          if (fade_at <= t) {
            reader::FadeMusic();
            faded = true;
          } else {
            next = std::min(next, fade_at);
          }
        }
        headless.WaitUntil(next);
        t = next;
        if (options.progress) options.progress(static_cast<double>(t) / 1e6);
      }
      headless.Finish();
      result.samples = wav.samples_written();
      reader::ReleaseMusic();
    });
    // Outside the guarded call, so the player is stopped after a halt as well.
    music::PlayerStop();
    // A failed close is reported ahead of a halt. The removal uses an error_code so that it cannot
    // throw in place of the real error.
    if (!wav.Close()) {
      std::error_code ec;
      fs::remove(temp, ec);
      throw Error(wav.error());
    }
    // A halt becomes an exception, while a module that was not loaded is an ordinary result with
    // loaded false. Either way the temporary file goes and `out` is left untouched.
    if (halt || !result.loaded) {
      std::error_code ec;
      fs::remove(temp, ec);
      if (halt) throw Error(halt->report + " (" + halt->detail + ")");
      return result;
    }
  }
  // Read after the block above has ended, when the WAV file is closed and complete.
  result.silent = AllSilent(temp);
  std::error_code ec;
  fs::rename(temp, out, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw Error(out.string() + ": cannot be written");
  }
  return result;
}

}  // namespace magtool
