// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/heap.h"

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace platform {
namespace {

using testsupport::TestMachine;

TEST(Heap, LargestFreeBlockFollowsAllocationAndMerging) {
  TestMachine machine(100000);
  EXPECT_EQ(MaxAvail(), 100000u);
  void* a = GetMem(30000);
  void* b = GetMem(30000);
  void* c = GetMem(30000);
  EXPECT_EQ(MaxAvail(), 10000u);
  FreeMem(b, 30000);
  EXPECT_EQ(MaxAvail(), 30000u);  // a hole between two blocks
  EXPECT_EQ(MemAvail(), 40000u);
  FreeMem(a, 30000);
  EXPECT_EQ(MaxAvail(), 60000u);  // merged with its neighbour
  FreeMem(c, 30000);
  EXPECT_EQ(MaxAvail(), 100000u);
}

TEST(Heap, SizesGoUpInEightByteUnits) {
  TestMachine machine(64);
  GetMem(1);
  EXPECT_EQ(MaxAvail(), 56u);
}

TEST(Heap, ARequestThatCannotBeMetIsError203) {
  TestMachine machine(60000);
  auto halt = machine.Run([] { GetMem(64000); });
  ASSERT_TRUE(halt);
  EXPECT_EQ(halt->exit_code, 203);
  EXPECT_TRUE(halt->report.starts_with("Runtime error 203 at "));
  TestMachine big(640 * 1024);
  auto too_large = big.Run([] { GetMem(70000); });  // more than one block can hold
  ASSERT_TRUE(too_large);
  EXPECT_EQ(too_large->exit_code, 203);
}

}  // namespace
}  // namespace platform
