#include "turning_fixture.h"

#include <cmath>

namespace {

class CuttingTest : public TurningTest {};

TEST_F(CuttingTest, FirstBladeSlice) {
    struct Case {
        int32_t tool_row;
        float tool_x;
        int32_t left;
    };
    const Case cases[] = {
        {0, -25.6f, -7},  // trunc(0.5 - 7.5 + 0)
        {0, 0.0f, 249},   // trunc(0.5 - 7.5 + 256)
        {2, 0.0f, 241},   // width 30: trunc(0.5 - 15 + 256)
        {2, 25.6f, 497},  // width 30 at the right end
        {11, 0.0f, 254},  // the chainsaw is 5 wide
        {0, -25.55f, -6}, // trunc(-6.5) is -6, toward zero
    };
    for (const Case& c : cases) {
        hold_tool(c.tool_row);
        wood.tool_x = c.tool_x;
        EXPECT_EQ(blade_left_slice(sim), c.left)
            << tool_table[c.tool_row].name << " at " << c.tool_x;
    }
}

TEST_F(CuttingTest, FlatBladeAtTheMiddleOfAFreshBlank) {
    // Basic flat, cut rate 0.0001, at x = 0 on a 0.5 blank, full spin, one 0.02 s frame.
    engage_at(0);
    cutting_step(sim, 0.02f);
    EXPECT_FLOAT_EQ(tools.tool_heat[0], 0.06f);
    for (int32_t i = 0; i < slice_count; ++i) {
        float expected = (i >= 249 && i <= 263) ? 0.498f : 0.5f;
        ASSERT_FLOAT_EQ(wood.wood_profile[i], expected) << "slice " << i;
    }
    EXPECT_EQ(blade_left_slice(sim), 249);
}

TEST_F(CuttingTest, BladeOverTheLeftEndCutsOnlyWoodThatExists) {
    // Left = -7: blade slices 0..6 hang in the air, 7..14 cut wood slices 0..7.
    for (int32_t i = 0; i < 8; ++i)
        wood.wood_profile[i] = 0.3f;
    wood.wood_profile[8] = 0.45f; // just past the blade: must not count or be cut
    EXPECT_FLOAT_EQ(contact_height(sim, wood.wood_profile, -7), 0.3f);
    engage_at(-25.6f);
    cutting_step(sim, 0.02f);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(wood.wood_profile[i], 0.298f) << i;
    EXPECT_FLOAT_EQ(wood.wood_profile[8], 0.45f);
}

TEST_F(CuttingTest, BladeOverTheRightEndCutsOnlyWoodThatExists) {
    hold_tool(2); // wide flat: left = 497, slices 497..511 are wood, the rest hangs over
    engage_at(25.6f);
    cutting_step(sim, 0.02f);
    EXPECT_FLOAT_EQ(wood.wood_profile[496], 0.5f);
    for (int32_t i = 497; i < slice_count; ++i)
        EXPECT_FLOAT_EQ(wood.wood_profile[i], 0.498f) << i;
}

TEST_F(CuttingTest, NoBladeOverTheWoodTouchesNothing) {
    EXPECT_EQ(contact_height(sim, wood.wood_profile, -20), -100.0f);
    EXPECT_EQ(contact_height(sim, wood.wood_profile, 512), -100.0f);
}

TEST_F(CuttingTest, TheHighestPointUnderTheBladeSetsTheLevel) {
    // A step under the flat blade: the high side is cut, the low side is not reached.
    for (int32_t i = 249; i < 256; ++i)
        wood.wood_profile[i] = 0.3f;
    engage_at(0);
    cutting_step(sim, 0.02f);
    EXPECT_FLOAT_EQ(wood.wood_profile[250], 0.3f);
    EXPECT_FLOAT_EQ(wood.wood_profile[260], 0.498f);
}

TEST_F(CuttingTest, ACurvedBladeTouchesWithItsDeepestPointFirst) {
    hold_tool(1); // basic curve, slot 2: the edge dips 0.0995 at blade slices 7 and 8
    engage_at(0);
    cutting_step(sim, 0.02f);
    // The tool level is set where the dip touches the blank, so only the dip cuts.
    EXPECT_NEAR(wood.wood_profile[249 + 7], 0.498f, 1e-6);
    EXPECT_NEAR(wood.wood_profile[249 + 8], 0.498f, 1e-6);
    for (int32_t i = 0; i < 15; ++i) {
        if (i != 7 && i != 8) {
            EXPECT_EQ(wood.wood_profile[249 + i], 0.5f) << i;
        }
    }
    // Many frames later the groove has the blade's shape.
    for (int32_t frame = 0; frame < 200; ++frame)
        cutting_step(sim, 0.02f);
    const float bottom = wood.wood_profile[256];
    EXPECT_NEAR(wood.wood_profile[249] - bottom, 0.0995f, 1e-3);
    EXPECT_NEAR(wood.wood_profile[252] - bottom, 0.0995f - 0.0588f, 1e-3); // edge 3: -0.1 sin(pi/5)
}

TEST_F(CuttingTest, NoSpinNoCutNoHeatButTheScoreIsRecomputed) {
    engage_at(0, 0);
    progress.piece_scores[0] = 321;
    cutting_step(sim, 0.02f);
    for (float v : wood.wood_profile)
        ASSERT_EQ(v, 0.5f);
    EXPECT_EQ(tools.tool_heat[0], 0.0f);
    EXPECT_EQ(progress.piece_scores[0], 0);
}

// Sets every slice under the flat blade at x = 0 so that one frame's cut lands on `at`.
float prepare_cut_landing_on(WoodState& wood, float at, float dt) {
    const float advance = dt * 1000 * 0.0001f;
    float v = at + advance;
    while (v - advance < at)
        v = std::nextafter(v, 1.0f);
    while (v - advance > at)
        v = std::nextafter(v, 0.0f);
    for (int32_t i = 249; i <= 263; ++i)
        wood.wood_profile[i] = v;
    return v;
}

TEST_F(CuttingTest, ExplosionThreshold) {
    struct Case {
        float lands_on;
        bool explodes;
    };
    const Case cases[] = {
        {0.05f, false}, // the float nearest 0.05 lies just above it
        {std::nextafter(0.05f, 0.0f), true},
        {0.06f, false},
        {0.01f, true},
    };
    for (const Case& c : cases) {
        SetUp();
        hold_tool(0);
        engage_at(0);
        start_cutting(sim);
        progress.piece_scores[0] = 500;
        float v = prepare_cut_landing_on(wood, c.lands_on, 0.02f);
        ASSERT_EQ(v - 0.02f * 1000 * 0.0001f, c.lands_on);
        cutting_step(sim, 0.02f);
        EXPECT_EQ(play.piece_exploded, c.explodes) << c.lands_on;
        EXPECT_EQ(wood.wood_profile[249], c.lands_on) << "the cut value is stored";
        if (c.explodes) {
            // The step ends at the first slice: the rest of the blade never cut.
            EXPECT_EQ(wood.wood_profile[250], v);
            EXPECT_EQ(progress.piece_scores[0], 0);
            EXPECT_FALSE(wood.cutting);
            EXPECT_EQ(count_playing(SimSound::cutting), 0);
            const SimEvent* bang = find_playing(SimSound::explosion);
            ASSERT_NE(bang, nullptr);
            EXPECT_EQ(bang->loops, 0);
            EXPECT_EQ(particles.smoke_particles.size(), 15u);
            EXPECT_EQ(particles.chip_particles.size(), 15u);
            for (const Particle& p : particles.chip_particles) {
                EXPECT_EQ(p.x, 0.0f);
                EXPECT_EQ(p.z, 0.0f);
                EXPECT_GE(p.vx, -5.0f);
                EXPECT_LT(p.vx, 5.0f);
            }
        } else {
            EXPECT_EQ(wood.wood_profile[263], c.lands_on);
            EXPECT_TRUE(wood.cutting);
            EXPECT_EQ(count_playing(SimSound::explosion), 0);
        }
    }
}

TEST_F(CuttingTest, SandingAFlatStretchRemovesNothing) {
    hold_tool(4); // sanding hand
    engage_at(0);
    for (int32_t frame = 0; frame < 10; ++frame)
        cutting_step(sim, 0.02f);
    for (float v : wood.wood_profile)
        ASSERT_EQ(v, 0.5f);
    // Heat still rises: the hand rubs the wood.
    EXPECT_GT(tools.tool_heat[5], 0.0f);
}

TEST_F(CuttingTest, SandingLowersARidgeByAtMostTheCutRate) {
    hold_tool(4);
    for (float& v : wood.wood_profile)
        v = 0.4f;
    wood.wood_profile[256] = 0.5f; // a sharp ridge under the hand
    wood.wood_profile[246] = 0.3f; // a groove: never raised
    engage_at(0);
    cutting_step(sim, 0.02f);
    // s * cut rate * dt = 1000 * 0.00003 * 0.02 = 0.0006, well short of the local mean.
    EXPECT_FLOAT_EQ(wood.wood_profile[256], 0.5f - 1000 * 0.00003f * 0.02f);
    EXPECT_FLOAT_EQ(wood.wood_profile[246], 0.3f);
    // Next to the ridge the mean is above the wood: nothing changes.
    EXPECT_FLOAT_EQ(wood.wood_profile[255], 0.4f);

    // A tiny ridge is pulled down onto the mean and no further.
    SetUp();
    hold_tool(4);
    for (float& v : wood.wood_profile)
        v = 0.4f;
    wood.wood_profile[256] = 0.4001f;
    float mean = local_mean(wood.wood_profile, 256);
    engage_at(0);
    cutting_step(sim, 0.02f);
    EXPECT_EQ(wood.wood_profile[256], mean);
    EXPECT_GT(mean, 0.4f);
}

TEST_F(CuttingTest, EveryCutSliceThrowsAChipInALongFrame) {
    // At dt = 0.2 the chip test random_range(sim.random, 0, 5) < 10 always fires.
    engage_at(0);
    cutting_step(sim, 0.2f);
    ASSERT_EQ(particles.chip_particles.size(), 15u);
    EXPECT_TRUE(particles.smoke_particles.empty()); // a cold tool does not smoke
    int32_t slice = 249;
    const float r = 0.5f - 0.2f * 1000 * 0.0001f;
    for (const Particle& p : particles.chip_particles) {
        EXPECT_FLOAT_EQ(p.x, 0.1f * slice - 25.6f);
        EXPECT_FLOAT_EQ(p.y, -0.7f * 6 * r);
        EXPECT_FLOAT_EQ(p.z, 0.7f * 6 * r);
        EXPECT_EQ(p.kind, 0);
        EXPECT_EQ(p.r, 0.6f);
        // (0, -20, 0) or (0, -10, 10), each component jittered by [-2, 2).
        bool sideways = p.vy < -17.5f;
        EXPECT_NEAR(p.vy, sideways ? -20.0f : -10.0f, 2.0f);
        EXPECT_NEAR(p.vz, sideways ? 0.0f : 10.0f, 2.0f);
        EXPECT_NEAR(p.vx, 0.0f, 2.0f);
        ++slice;
    }
}

TEST_F(CuttingTest, AHotToolSmokes) {
    // Far above its limit the smoke test fires on every cut slice: smoke then a chip.
    tools.tool_heat[0] = 20;
    engage_at(0);
    cutting_step(sim, 0.2f);
    EXPECT_EQ(particles.smoke_particles.size(), 15u);
    EXPECT_EQ(particles.chip_particles.size(), 30u);
    for (const Particle& p : particles.smoke_particles) {
        EXPECT_EQ(p.kind, 1);
        EXPECT_EQ(p.r, 0.2f);
        EXPECT_NEAR(p.vy, 0.0f, 2.0f);
    }
}

} // namespace
