// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The heap of conventional memory: blocks of up to 65535 bytes over a fixed
// budget, with the size of the largest free block. Allocation is first fit
// in 8-byte units over the budget, so fragmentation is as real as the sizes.
#include <cstdint>
#include <map>
#include <utility>

#include "platform/call_site.h"

namespace platform {

// 640 KB less DOS, drivers and the program's image.
inline constexpr std::uint32_t kDefaultHeapBytes = 450 * 1024;
inline constexpr std::uint32_t kMaxBlockBytes = 65535;

// The PC's heap (platform/pc.h): the budget's free ranges and the blocks
// given out, each held by a host allocation of its rounded size.
class HeapState {
 public:
  HeapState() = default;
  HeapState(const HeapState&) = delete;
  HeapState& operator=(const HeapState&) = delete;
  ~HeapState() { Reset(0); }

  // Boot: every block given back, `budget_bytes` (rounded down to 8) free.
  void Reset(std::uint32_t budget_bytes);

  std::uint32_t budget = kDefaultHeapBytes;
  std::map<std::uint32_t, std::uint32_t> free_ranges{{0, kDefaultHeapBytes}};  // start -> size
  std::map<void*, std::pair<std::uint32_t, std::uint32_t>> blocks;  // block -> (start, size)
};

// A block of `size` bytes (1..65535); run-time error 203 when it cannot be had.
void* GetMem(std::uint32_t size, CallSite where = CallSite::current());
void FreeMem(void* block, std::uint32_t size);

std::uint32_t MaxAvail();  // largest free block
std::uint32_t MemAvail();  // all free bytes

}  // namespace platform
