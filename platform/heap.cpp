// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/heap.h"

#include <cstdlib>
#include <iterator>
#include <map>
#include <string>

#include "platform/pc.h"
#include "platform/run_error.h"

namespace platform {

namespace {

constexpr std::uint32_t kGranule = 8;

HeapState& TheHeap() {
  return ThePc().heap;
}

std::uint32_t Rounded(std::uint32_t size) {
  return (size + kGranule - 1) / kGranule * kGranule;
}

}  // namespace

void HeapState::Reset(std::uint32_t budget_bytes) {
  for (auto& [block, range] : blocks) std::free(block);
  blocks.clear();
  budget = budget_bytes / kGranule * kGranule;
  free_ranges.clear();
  if (budget > 0) free_ranges[0] = budget;
}

void* GetMem(std::uint32_t size, CallSite where) {
  HeapState& heap = TheHeap();
  std::uint32_t need = Rounded(size == 0 ? 1 : size);
  if (size <= kMaxBlockBytes) {
    for (auto it = heap.free_ranges.begin(); it != heap.free_ranges.end(); ++it) {
      if (it->second < need) continue;
      std::uint32_t start = it->first, left = it->second - need;
      heap.free_ranges.erase(it);
      if (left > 0) heap.free_ranges[start + need] = left;
      void* block = std::malloc(need);
      if (block == nullptr) break;
      heap.blocks[block] = {start, need};
      return block;
    }
  }
  RunError(kErrorHeapOverflow,
           "a block of " + std::to_string(size) +
               " bytes was asked for, the largest free block has " + std::to_string(MaxAvail()) +
               " bytes",
           where);
}

void FreeMem(void* block, std::uint32_t /*size*/) {
  if (block == nullptr) return;
  HeapState& heap = TheHeap();
  auto found = heap.blocks.find(block);
  if (found == heap.blocks.end()) return;
  auto [start, size] = found->second;
  heap.blocks.erase(found);
  std::free(block);
  // Give the range back and merge it with its free neighbours.
  auto next = heap.free_ranges.lower_bound(start);
  if (next != heap.free_ranges.end() && start + size == next->first) {
    size += next->second;
    next = heap.free_ranges.erase(next);
  }
  if (next != heap.free_ranges.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == start) {
      prev->second += size;
      return;
    }
  }
  heap.free_ranges[start] = size;
}

std::uint32_t MaxAvail() {
  std::uint32_t largest = 0;
  for (const auto& [start, size] : TheHeap().free_ranges) largest = std::max(largest, size);
  return largest;
}

std::uint32_t MemAvail() {
  std::uint32_t total = 0;
  for (const auto& [start, size] : TheHeap().free_ranges) total += size;
  return total;
}

}  // namespace platform
