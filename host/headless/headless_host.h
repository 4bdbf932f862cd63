// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The host with no display: a virtual clock that waits take no wall time on,
// keys from a script, snapshots at key reads and at given moments, and the
// music written to a WAV file. Fully deterministic. A signal that ends the run
// (host/core/end_signals.h) halts it at the next call, or between two ticks
// of a wait.
#include <cstdint>
#include <optional>
#include <vector>

#include "host/core/goto_walk.h"
#include "host/core/key_script.h"
#include "host/core/program_host.h"
#include "host/native/snapshot_writer.h"
#include "host/native/wav_writer.h"
#include "music/sample_clock.h"
#include "platform/pc.h"

namespace host {

class HeadlessHost : public ProgramHost {
 public:
  // The host of `pc` (booted on it after Start). `snapshots` and `audio`
  // may be inactive; `pc`, `snapshots` and `audio` must outlive the host.
  HeadlessHost(platform::Pc& pc, std::vector<ScriptedKey> keys,
               std::vector<std::uint64_t> snapshot_at_us, SnapshotWriter& snapshots,
               WavWriter& audio);

  // --goto: the walk's keys come first, each when the program waits for a
  // key; its key reads write no snapshots, and the script's keys (their
  // times counted from the moment the walk ends) follow.
  void StartAt(const std::optional<GotoTarget>& target);

  bool Start(std::string* /*error*/) override { return true; }
  // The keys typed ahead go into the keyboard buffer.
  void AfterBoot() override { Feed(); }
  // Writes the sound up to the present moment.
  void Finish() override;

  std::uint64_t NowMicros() override { return now_us_; }
  void WaitUntil(std::uint64_t until_us) override;
  void WaitForKey(std::uint64_t deadline_us) override;
  void Present() override;
  void KeyTaken(const platform::KeyEntry& key) override;
  void Busy() override { HaltOnSignalAt(now_us_); }

 private:
  void Feed();
  // True while the walk is on; feeds its next key or ends it.
  bool Walking();
  // Halts by the signal that came, if one did, with the clock at `at_us`.
  void HaltOnSignalAt(std::uint64_t at_us);
  // The WAV file as the sample clock's sink.
  struct WavSink : music::SampleSink {
    explicit WavSink(WavWriter& wav) : wav(wav) {}
    void Take(const std::int16_t* samples, std::size_t count) override {
      wav.Append(samples, count);
    }
    WavWriter& wav;
  };

  std::vector<ScriptedKey> keys_;
  std::size_t next_key_ = 0;
  std::optional<GotoWalk> walk_;
  std::uint64_t keys_from_us_ = 0;  // the script's keys start here
  std::vector<std::uint64_t> snapshot_at_us_;
  std::size_t next_snapshot_ = 0;
  platform::Pc& pc_;
  SnapshotWriter& snapshots_;
  WavWriter& audio_;
  WavSink wav_sink_{audio_};
  music::SampleClock samples_;  // sample 0 is program time 0
  std::uint64_t now_us_ = 0;
};

}  // namespace host
