#pragma once
// A host whose clock stands still and that shows nothing: enough to boot the
// PC for a benchmark of the code that runs on it.
#include <cstdint>

#include "platform/host_link.h"

namespace bench {

class IdleHost : public platform::HostLink {
 public:
  std::uint64_t NowMicros() override { return 0; }
  void WaitUntil(std::uint64_t) override {}
  void WaitForKey(std::uint64_t) override {}
  void Present() override {}
};

}  // namespace bench
