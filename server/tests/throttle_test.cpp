/*
 * Checks both limiters at made-up points in time, so hours pass without a sleep. Each test keeps
 * one limiter throughout, so an expected value depends on the calls before it.
 */
#include "throttle.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using sync_server::FailureThrottle;
using sync_server::SteadyTime;
using sync_server::WindowLimit;

struct ThrottleStep {
    std::chrono::seconds at;
    bool fail;
    std::chrono::milliseconds wait_after;
};

TEST(FailureThrottle, EachFailurePastTheFreeOnesDoublesTheWait) {
    FailureThrottle throttle({3, 1s, 8s, 3600s});
    const SteadyTime t0;
    const ThrottleStep steps[] = {
        {0s, true, 0ms},    {0s, true, 0ms},    {0s, true, 0ms}, // the free failures
        {0s, true, 1000ms}, {1s, false, 0ms},   {1s, true, 2000ms},  {2s, false, 1000ms},
        {3s, true, 4000ms}, {7s, true, 8000ms}, {15s, true, 8000ms}, // capped
        {30s, false, 0ms},  {3630s, true, 0ms}, // an hour after the last failure the count starts
                                                // again
    };
    for (const auto& step : steps) {
        // A failure is recorded before the wait is read at the same instant. The fifth, at 1 s,
        // gives 2 s, of which 1 s is left at 2 s.
        if (step.fail) {
            throttle.failed("addr", t0 + step.at);
        }
        EXPECT_EQ(throttle.wait("addr", t0 + step.at), step.wait_after)
            << "at " << step.at.count() << " s";
    }
    EXPECT_EQ(throttle.wait("other", t0), 0ms) << "keys are held back apart";
}

TEST(WindowLimit, CountsEventsWithinTheWindowPerKey) {
    WindowLimit limit(2, 3600s);
    const SteadyTime t0;
    EXPECT_TRUE(limit.allows("a", t0));
    limit.record("a", t0);
    limit.record("a", t0 + 1800s);
    EXPECT_FALSE(limit.allows("a", t0 + 1800s));
    EXPECT_TRUE(limit.allows("b", t0 + 1800s));
    // The event at 0 s is now exactly one window old and no longer counts; the one at 1800 s still
    // does, leaving one place.
    EXPECT_TRUE(limit.allows("a", t0 + 3600s)) << "the first event has left the window";
    limit.record("a", t0 + 3600s);
    EXPECT_FALSE(limit.allows("a", t0 + 3601s));
}

} // namespace
