// SPDX-License-Identifier: GPL-3.0-or-later
// The music as the reader plays it, into a WAV file.
#include <gtest/gtest.h>

#include "music/resident_player.h"
#include "tools/magtool/base/issue_copy_for_tests.h"
#include "tools/magtool/formats/music_render.h"

namespace magtool {
namespace {

// The top byte is widened to unsigned before its shift: as an int, 80h << 24 would not fit.
std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(Music, TheSampleModuleIsRenderedAsTheReaderPlaysIt) {
  TempDir dir;
  MusicRenderOptions options;
  options.seconds = 5;  // more than the fade's 3.5 s
  // The fade starts about 1.4 s in, so there is music before it and silence after it to check.
  options.fade_out = true;
  const MusicRenderResult r = RenderMusic(ReadFile(testing::kSampleIssue / "res2" / "musica.hsc"),
                                          dir.path() / "m.wav", options);
  EXPECT_TRUE(r.loaded);
  EXPECT_FALSE(r.silent);
  EXPECT_EQ(r.samples, 5u * music::kSampleRate);
  const Bytes wav = ReadFile(dir.path() / "m.wav");
  // The header takes 44 bytes and a mono sample two. The size must be exact, since the loop below
  // counts back from the end.
  ASSERT_EQ(wav.size(), 44 + 2 * r.samples);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  // Offset 24 of the header holds the sample rate.
  EXPECT_EQ(Le32(wav, 24), static_cast<std::uint32_t>(music::kSampleRate));
  // The fade has brought it to silence by the end.
  std::size_t loud = 0;
  // The last 2000 bytes are the last 1000 samples.
  for (std::size_t i = wav.size() - 2000; i < wav.size(); ++i) loud += wav[i] != 0;
  EXPECT_EQ(loud, 0u);
}

TEST(Music, AModuleTheReaderDoesNotLoadWritesNothing) {
  TempDir dir;
  MusicRenderOptions options;
  options.seconds = 1;
  // A refused module comes back as a result, without an exception, and leaves no file.
  const MusicRenderResult big = RenderMusic(Bytes(70000, 1), dir.path() / "big.wav", options);
  EXPECT_FALSE(big.loaded);
  EXPECT_FALSE(fs::exists(dir.path() / "big.wav"));
  // These 100 bytes make no music, yet LoadModule takes them; the silent flag is what tells the
  // caller.
  const MusicRenderResult junk = RenderMusic(Bytes(100, 1), dir.path() / "junk.wav", options);
  EXPECT_TRUE(junk.loaded);
  EXPECT_TRUE(junk.silent);
}

}  // namespace
}  // namespace magtool
