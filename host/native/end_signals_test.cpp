// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/core/end_signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <future>
#include <thread>

#include "host/native/end_signal_watch.h"
#include "platform/run_error.h"

namespace host {
namespace {

// Raises real signals in the test's own process while an EndSignalCatcher holds them, then checks
// what is pending, what the halt carries and whether the wake pipe has a byte. The watch tests add
// the second thread, which drains that same pipe and calls back. Pipe and pending signal are
// shared by the whole process, so tests drain or take what they raise. This helper polls with a
// zero timeout and leaves the byte unread.
bool WakeReadable() {
  struct pollfd pfd {
    SignalWakeFd(), POLLIN, 0
  };
  return ::poll(&pfd, 1, 0) == 1;
}

TEST(EndSignalsTest, EachSignalWakesAndHaltsOnceWith128PlusItsNumber) {
  struct Case {
    int sig;
    int exit_code;
    const char* detail;
  };
  // Exit codes written out, not computed: SIGTERM is 15, so 128 + 15 = 143.
  const Case cases[] = {{SIGTERM, 143, "ended by SIGTERM"},
                        {SIGHUP, 129, "ended by SIGHUP"},
                        {SIGINT, 130, "ended by SIGINT"},
                        {SIGQUIT, 131, "ended by SIGQUIT"},
                        {SIGPIPE, 141, "ended by SIGPIPE"}};
  EndSignalCatcher catcher;
  for (const Case& c : cases) {
    SCOPED_TRACE(SignalName(c.sig));
    // An empty pipe first, so that the wake seen below comes from this case's raise.
    DrainSignalWake();
    ASSERT_FALSE(WakeReadable());
    ::raise(c.sig);  // caught: the test goes on
    EXPECT_EQ(PendingEndSignal(), c.sig);
    EXPECT_TRUE(WakeReadable());
    try {
      HaltOnEndSignal();
      ADD_FAILURE() << "no halt";
    } catch (const platform::ProgramHalt& halt) {
      EXPECT_EQ(halt.exit_code, c.exit_code);
      EXPECT_EQ(halt.detail, c.detail);
      EXPECT_TRUE(halt.report.empty());
    }
    // The halt took the signal, so a second call has nothing to throw for.
    EXPECT_EQ(PendingEndSignal(), 0);
    EXPECT_NO_THROW(HaltOnEndSignal());
  }
}

TEST(EndSignalsTest, NestedCatchersKeepAPendingSignalAndTheLastPutsTheHandlersBack) {
  struct sigaction before[5]{};
  const int sigs[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE};
  for (int i = 0; i < 5; ++i) ::sigaction(sigs[i], nullptr, &before[i]);
  {
    EndSignalCatcher outer;
    ::raise(SIGHUP);
    {
      // A host that catches them too (the terminal) must not lose it.
      EndSignalCatcher inner;
      EXPECT_EQ(PendingEndSignal(), SIGHUP);
    }
    // Still pending after the inner catcher has gone, and its end must not restore the handlers
    // either: the SIGTERM raised next would kill the test.
    EXPECT_EQ(TakeEndSignal(), SIGHUP);
    ::raise(SIGTERM);  // still caught
    EXPECT_EQ(TakeEndSignal(), SIGTERM);
  }
  for (int i = 0; i < 5; ++i) {
    struct sigaction after {};
    ::sigaction(sigs[i], nullptr, &after);
    EXPECT_EQ(after.sa_handler, before[i].sa_handler) << SignalName(sigs[i]);
  }
}

TEST(EndSignalWatchTest, CallsBackFromItsThreadWhenASignalComesAndStops) {
  EndSignalCatcher catcher;
  DrainSignalWake();
  std::promise<void> called;
  std::future<void> done = called.get_future();
  EndSignalWatch watch;
  int calls = 0;
  ASSERT_TRUE(watch.Start([&] {
    // A second set_value would throw on the watching thread.
    if (calls++ == 0) called.set_value();
  }));
  ::raise(SIGINT);
  EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  watch.Stop();
  // A plain int will do, since Stop has joined the thread that writes it.
  EXPECT_EQ(calls, 1);
  // The signal is for the program's thread to take.
  EXPECT_EQ(TakeEndSignal(), SIGINT);
  watch.Stop();  // a second time: nothing more
}

TEST(EndSignalWatchTest, StopsWithNoSignalAndIgnoresOtherWakes) {
  EndSignalCatcher catcher;
  EndSignalWatch watch;
  int calls = 0;
  ASSERT_TRUE(watch.Start([&] { ++calls; }));
  WakeFromSignalHandler();  // a wake with no signal pending (a resize)
  // The thread empties the pipe once it has looked.
  for (int i = 0; i < 1000 && WakeReadable(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The loop gives up after 1000 sleeps of 1 ms, so a pipe left full fails here instead of
  // hanging.
  EXPECT_FALSE(WakeReadable());
  watch.Stop();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace host
