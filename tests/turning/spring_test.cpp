/*
 * Checks the damped spring integrator and the particle random helpers. Spring::advance is compared
 * with a hand-written explicit step, with dt split into sub-steps of at most 0.02. The named
 * stiffness and damping pairs are run at 60 frames a second to confirm they settle without
 * overshoot, and Spring3 must match three scalar springs. random_range is checked for its mapping
 * from a draw, its half-open bounds, per-generator independence and its use as a per-frame chance.
 */
#include "turning/random.h"
#include "turning/spring.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// One explicit step of length h, written out by hand.
Spring step(Spring s, float h, float k, float c) {
    // Acceleration uses the value and velocity from before the step, and the new value uses the
    // old velocity.
    float a = k * (s.target - s.value) - c * s.velocity;
    return {s.value + s.velocity * h, s.velocity + a * h, s.target};
}
} // namespace

// 0.05 becomes 0.02, 0.02 and a remainder of 0.01; a dt at or below 0.02 is a single step.
TEST(Spring, AdvanceTakesSubStepsOfAtMostTwoHundredths) {
    struct Case {
        float dt;
        float steps[4]; // the expected sub-steps, zero-padded
    };
    const Case cases[] = {
        {0.05f, {0.02f, 0.02f, 0.01f}},
        {0.02f, {0.02f}},
        {0.01f, {0.01f}},
        {0.04f, {0.02f, 0.02f}},
        {0.07f, {0.02f, 0.02f, 0.02f, 0.01f}},
    };
    for (const Case& c : cases) {
        // Value 2, velocity -1 and target 10, run with stiffness 100 and damping 20.
        Spring s{2, -1, 10};
        Spring expected = s;
        // Zero entries only pad the array and are skipped.
        for (float h : c.steps)
            if (h > 0)
                expected = step(expected, h, 100, 20);
        s.advance(c.dt, 100, 20);
        EXPECT_NEAR(s.value, expected.value, 1e-5) << "dt " << c.dt;
        EXPECT_NEAR(s.velocity, expected.velocity, 1e-4) << "dt " << c.dt;
        EXPECT_EQ(s.target, 10) << "dt " << c.dt;
    }
}

TEST(Spring, OneStepUsesTheValuesBeforeTheStep) {
    // From rest the first step moves nothing and only gains speed.
    Spring s{0, 0, 1};
    // Worked: a = 1000 · (1 - 0) = 1000, and 1000 · 0.02 gives velocity 20 while the value stays
    // 0. The next step moves it 20 · 0.02 = 0.4. The damping is 2√1000.
    s.advance(0.02f, 1000, 63.245552f);
    EXPECT_FLOAT_EQ(s.value, 0);
    EXPECT_FLOAT_EQ(s.velocity, 20);
    s.advance(0.02f, 1000, 63.245552f);
    EXPECT_FLOAT_EQ(s.value, 0.4f);
}

TEST(Spring, CriticallyDampedPairsSettleOnTheTarget) {
    const float pairs[][2] = {{soft_stiffness, soft_damping},
                              {medium_stiffness, medium_damping},
                              {firm_stiffness, firm_damping},
                              {stiff_stiffness, stiff_damping}};
    // Ten seconds at 60 steps a second must land within 0.01 of 74 and peak under 1% above it.
    for (const auto& p : pairs) {
        Spring s{0, 0, 74};
        float peak = 0;
        for (int frame = 0; frame < 600; ++frame) {
            s.advance(1.0f / 60, p[0], p[1]);
            peak = std::max(peak, s.value);
        }
        EXPECT_NEAR(s.value, 74, 0.01) << "k " << p[0];
        EXPECT_LT(peak, 74 * 1.01f) << "k " << p[0]; // no real overshoot
    }
}

TEST(Spring, ThreeComponentsMoveIndependently) {
    Spring3 s3;
    s3.value = {1, 2, 3};
    s3.velocity = {0, -1, 4};
    s3.target = {5, 2, -3};
    Spring3 before = s3;
    s3.advance(0.05f, 300, 34.641018f);
    // Pointers to members pick each axis in turn, so one loop compares all three.
    const float vec3::*axes[] = {&vec3::x, &vec3::y, &vec3::z};
    for (auto axis : axes) {
        Spring s{before.value.*axis, before.velocity.*axis, before.target.*axis};
        s.advance(0.05f, 300, 34.641018f);
        EXPECT_FLOAT_EQ(s3.value.*axis, s.value);
        EXPECT_FLOAT_EQ(s3.velocity.*axis, s.velocity);
    }
}

TEST(RandomRange, StaysWithinItsBoundsAndFollowsItsGenerator) {
    ParticleRandom random;
    seed_particle_random(random, 1234);
    int first = random_draw(random);
    // Reseeding with 1234 makes the next draw equal first, so random_range(0, 1) must be first /
    // 2³¹ even though other drew in between.
    seed_particle_random(random, 1234);
    // A second generator is a sequence of its own: drawing from it leaves the first alone.
    ParticleRandom other;
    seed_particle_random(other, 1234);
    random_draw(other);
    EXPECT_FLOAT_EQ(random_range(random, 0, 1), static_cast<float>(first / 2147483648.0));
    EXPECT_NE(random_draw(other), first);
    float lo = 1e9f, hi = -1e9f;
    // 100000 draws must stay in [-3, 3) and come within 0.1 of both ends.
    for (int i = 0; i < 100000; ++i) {
        float r = random_range(random, -3, 3);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
        ASSERT_GE(r, -3);
        ASSERT_LT(r, 3);
    }
    EXPECT_LT(lo, -2.9f);
    EXPECT_GT(hi, 2.9f);
}

TEST(RandomRange, TheHighestDrawsStayBelowHi) {
    // 3 * (1 - 2^-31) rounds to 3 in single precision; the result must still be under hi.
    EXPECT_LT(random_range_of(-3, 3, 2147483647), 3.0f);
    EXPECT_LT(random_range_of(0, 50, 2147483600), 50.0f);
    // A draw of 0 gives lo exactly.
    EXPECT_EQ(random_range_of(-3, 3, 0), -3.0f);
    EXPECT_EQ(random_range_of(2, 2, 2147483647), 2.0f); // an empty range gives its bound
}

TEST(RandomRange, PerFrameProbabilityIdiom) {
    // random_range(0, 1 / dt) < c fires with probability c * dt: about 10 times a second.
    ParticleRandom random;
    seed_particle_random(random, 99);
    const float dt = 0.01f;
    int fired = 0;
    for (int frame = 0; frame < 100000; ++frame)
        fired += random_range(random, 0, 1 / dt) < 10;
    EXPECT_NEAR(fired / 100000.0, 0.1, 0.01);
}
