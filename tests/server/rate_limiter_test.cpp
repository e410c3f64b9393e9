#include "rate_limiter.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(RateLimiter, WindowSlidesPerAddress) {
    RateLimiter limiter(2, 60s);
    RateLimiter::Clock::time_point t0{};
    EXPECT_TRUE(limiter.allow("a", t0));
    EXPECT_TRUE(limiter.allow("a", t0 + 10s));
    EXPECT_FALSE(limiter.allow("a", t0 + 20s)); // a third within the minute
    EXPECT_TRUE(limiter.allow("b", t0 + 20s));  // another address counts on its own
    EXPECT_FALSE(limiter.allow("a", t0 + 59s));
    // The first submission leaves the window after a minute; refused ones never counted.
    EXPECT_TRUE(limiter.allow("a", t0 + 60s));
    EXPECT_FALSE(limiter.allow("a", t0 + 61s));
    EXPECT_TRUE(limiter.allow("a", t0 + 70s));
}

TEST(RateLimiter, ZeroMeansNoLimitAndQuietAddressesAreForgotten) {
    RateLimiter unlimited(0);
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(unlimited.allow("a", RateLimiter::Clock::time_point{}));

    RateLimiter limiter(1, 60s);
    RateLimiter::Clock::time_point t0{};
    for (int i = 0; i < 100; ++i)
        limiter.allow("10.0.0." + std::to_string(i), t0 + 61s);
    EXPECT_EQ(limiter.tracked_addresses(), 100u);
    limiter.allow("late", t0 + 200s);
    EXPECT_EQ(limiter.tracked_addresses(), 1u);
}

TEST(RateLimiter, MadeUpAddressesCannotGrowTheTableAndForgottenOnesStartAfresh) {
    RateLimiter limiter(1, 60s, 50);
    RateLimiter::Clock::time_point t0{};
    EXPECT_TRUE(limiter.allow("honest", t0));
    EXPECT_FALSE(limiter.allow("honest", t0 + 1s));
    // A flood of addresses within one window: the table stays at its bound.
    for (int i = 0; i < 10000; ++i)
        limiter.allow("fd00::" + std::to_string(i), t0 + 2s);
    EXPECT_EQ(limiter.tracked_addresses(), 50u);
    // The most recently counted addresses are kept, and still limited.
    EXPECT_FALSE(limiter.allow("fd00::9999", t0 + 3s));
    // The oldest was forgotten: it is counted afresh, never refused by mistake.
    EXPECT_TRUE(limiter.allow("honest", t0 + 4s));
    EXPECT_EQ(limiter.tracked_addresses(), 50u);
}
