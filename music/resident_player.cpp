#include "music/resident_player.h"

#include <mutex>

#include "platform/timer.h"

namespace music {

// Until the replayer lands, the player keeps the state that the reader's
// calls give it (tick hook, fade volume) and makes no sound.
namespace {

struct PlayerState {
  const std::uint8_t* module = nullptr;
  std::uint32_t size = 0;
  int volume = 63;
  bool fading = false;
};

PlayerState g_player;

void OnTick() {
  if (g_player.fading && g_player.volume > 0) --g_player.volume;
}

}  // namespace

void PlayerStart(const std::uint8_t* module, std::uint32_t size) {
  std::lock_guard guard(platform::InterruptLock());
  g_player = PlayerState{module, size, 63, false};
  platform::SetUserTickHandler(&OnTick);
}

void PlayerStop() {
  std::lock_guard guard(platform::InterruptLock());
  platform::SetUserTickHandler(nullptr);
  g_player = PlayerState{};
}

void PlayerFade() {
  std::lock_guard guard(platform::InterruptLock());
  g_player.fading = true;
}

int PlayerVolume() {
  std::lock_guard guard(platform::InterruptLock());
  return g_player.volume;
}

}  // namespace music

namespace music {

void PlayerRender(std::int16_t* out, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) out[i] = 0;
}

}  // namespace music
