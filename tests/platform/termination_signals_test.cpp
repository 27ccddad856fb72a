/*
 * Raises three signals in the test process itself and expects each back as one
 * terminationRequested carrying its number, once the event loop is pumped.
 */
#include "platform/desktop/termination_signals.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <csignal>

#include "support/pump.h"

namespace sonelka::platform {
namespace {

TEST(TerminationSignalsTest, EachSignalArrivesOnTheLoopInsteadOfEndingTheProcess) {
  // Must exist before the first raise, since the default action of these signals ends the process.
  TerminationSignals handlers;
  QSignalSpy requested(&handlers, &TerminationSignals::terminationRequested);
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(number);
    requested.clear();
    ASSERT_EQ(::raise(number), 0);
    ASSERT_TRUE(testing::pumpUntil([&] { return requested.count() == 1; }));
    EXPECT_EQ(requested.at(0).at(0).toInt(), number);
  }
}

}  // namespace
}  // namespace sonelka::platform
