#include "session/termination.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {
using desktop::Termination;
using Decision = Termination::Decision;

TEST(DesktopTermination, ARepeatWithinTwoSecondsIsTheSameRequestALaterOneEndsAtOnce) {
    struct Case {
        bool before;
        double since;
        Decision expected;
    };
    for (const Case c : {Case{false, 0.0, Decision::Request}, Case{true, 0.0, Decision::Repeat},
                         Case{true, 1.999, Decision::Repeat}, Case{true, 2.0, Decision::EndNow},
                         Case{true, 30.0, Decision::EndNow}}) {
        EXPECT_EQ(Termination::decide(c.before, c.since), c.expected) << c.before << " " << c.since;
    }
}

// As coreutils' `timeout` delivers it: the same SIGTERM twice at once. The process lives on to
// tear down in order; before, the second one ended it by the signal.
TEST(DesktopTermination, TwoSignalsAtOnceLeaveOneOrderlyRequest) {
    Termination::clear();
    Termination::install();
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
    EXPECT_TRUE(Termination::requested());
    Termination::clear();
    EXPECT_FALSE(Termination::requested());
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}

}  // namespace
