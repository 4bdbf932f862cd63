// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A host on a virtual clock, for tests, tools, fuzzing and benchmarks: waits
// take no wall time, the timer tick runs as program time passes, keys arrive
// from a queue at their program time, and a wait for a key the queue can
// never give ends the program with exit code 124, as the headless host does.
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_link.h"

namespace platform {

class VirtualHost : public HostLink {
 public:
  // Queues a key that arrives at program time `at_us` (0: typed ahead).
  void Type(KeyEntry key, std::uint64_t at_us = 0);
  void TypeChar(std::uint8_t character, std::uint64_t at_us = 0);
  void TypeExtended(std::uint8_t scan, std::uint64_t at_us = 0);
  void TypeBreak(std::uint64_t at_us = 0);

  std::uint64_t NowMicros() override { return now_us_; }
  void WaitUntil(std::uint64_t until_us) override;
  void WaitForKey(std::uint64_t deadline_us) override;
  void Present() override;
  void KeyTaken(const KeyEntry& key) override;

  int presents() const { return presents_; }
  const std::vector<std::string>& keys_taken() const { return keys_taken_; }

 private:
  void Feed();

  std::uint64_t now_us_ = 0;
  std::deque<std::pair<std::uint64_t, KeyEntry>> script_;
  int presents_ = 0;
  std::vector<std::string> keys_taken_;
};

}  // namespace platform
