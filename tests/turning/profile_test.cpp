/*
 * Checks the profile carving, blade-edge and local-mean helpers against hand-worked values. Each
 * carving case starts from a flat 128-slice profile at radius 0.5, carves its segments in order
 * and reads back one slice. Together the cases pin down the ramp and sine-bump shapes, the
 * half-open slice range, clipping to the array and the keep-the-lower rule. Blade edges are
 * checked per tool slot. The whole-profile means must equal the single-slice mean bit for bit and
 * match a weighted mean worked out by hand at the piece ends.
 */
#include "turning/profile.h"
#include "turning/tools.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Every carving test starts from one of these: count slices all at the same radius.
std::vector<float> flat(int32_t count, float radius) {
    return std::vector<float>(count, radius);
}

// One carving row: what labels a failure, and slice is the single slice read back after all
// segments are carved.
struct CarveCase {
    const char* what;
    std::vector<ProfileSegment> segments; // carved in order onto a flat 0.5
    int32_t slice;
    float expected;
};

TEST(CarveSegment, LowersTheProfileWhereTheShapeLiesBelowIt) {
    // Worked numbers: the ramp from 0.4 to 0.2 over slices 10..20 falls 0.02 a slice, so slice 15
    // is 0.3 and slice 19 is 0.22, while slice 20 lies outside the half-open range and keeps 0.5.
    // The ramp over -10..10 from 0.1 to 0.3 is 0.2 at slice 0, so the shape stays anchored at a
    // negative first.
    const CarveCase cases[] = {
        {"ramp starts at its start value", {{ramp, 10, 20, 0.4f, 0.2f}}, 10, 0.4f},
        {"ramp is linear", {{ramp, 10, 20, 0.4f, 0.2f}}, 15, 0.3f},
        {"ramp leaves its last slice alone", {{ramp, 10, 20, 0.4f, 0.2f}}, 20, 0.5f},
        {"ramp stops short of its end value", {{ramp, 10, 20, 0.4f, 0.2f}}, 19, 0.22f},
        {"bump starts at its start value", {{sine_bump, 0, 100, 0.4f, 0.1f}}, 0, 0.4f},
        {"bump reaches its end value in the middle", {{sine_bump, 0, 100, 0.4f, 0.1f}}, 50, 0.1f},
        {"bump returns towards its start value",
         {{sine_bump, 0, 100, 0.4f, 0.1f}},
         99,
         0.4f - 0.3f * static_cast<float>(std::sin(M_PI * 0.99))},
        {"a segment above the profile changes nothing", {{ramp, 0, 100, 0.9f, 0.9f}}, 50, 0.5f},
        {"overlapping segments give the lower: first lower",
         {{ramp, 0, 100, 0.2f, 0.2f}, {ramp, 0, 100, 0.3f, 0.3f}},
         40,
         0.2f},
        {"overlapping segments give the lower: second lower",
         {{ramp, 0, 100, 0.3f, 0.3f}, {ramp, 0, 100, 0.2f, 0.2f}},
         40,
         0.2f},
        {"first >= last changes nothing", {{ramp, 30, 30, 0.1f, 0.1f}}, 30, 0.5f},
        {"first > last changes nothing", {{sine_bump, 40, 30, 0.1f, 0.1f}}, 35, 0.5f},
        {"an unknown kind is skipped", {{3, 0, 100, 0.1f, 0.1f}}, 50, 0.5f},
        {"kind 0 is skipped", {{0, 0, 100, 0.1f, 0.1f}}, 50, 0.5f},
        {"slices before 0 are not written", {{ramp, -10, 10, 0.1f, 0.3f}}, 0, 0.2f},
    };
    // A fresh flat profile per case keeps one case's carving out of the next.
    for (const CarveCase& c : cases) {
        std::vector<float> profile = flat(128, 0.5f);
        for (const ProfileSegment& s : c.segments)
            carve_segment(profile.data(), 128, s);
        EXPECT_NEAR(profile[c.slice], c.expected, 1e-6) << c.what;
    }
}

// The array is one slot longer than the count passed, so a ramp reaching slice 20 must clip at
// slice 9 and leave slot 10 untouched.
TEST(CarveSegment, NeverWritesPastTheCount) {
    // One guard slot after a count of 10: a segment reaching beyond must leave it.
    std::vector<float> profile = flat(11, 0.5f);
    carve_segment(profile.data(), 10, {ramp, 0, 20, 0.1f, 0.1f});
    EXPECT_FLOAT_EQ(profile[9], 0.1f);
    EXPECT_FLOAT_EQ(profile[10], 0.5f);
}

// The ramp after end_of_segments must never be carved, so slice 5 keeps 0.5 while slice 4 shows
// the first ramp.
TEST(CarveSegments, StopsAtTheTerminatorRow) {
    const ProfileSegment list[] = {
        {ramp, 0, 5, 0.1f, 0.1f}, end_of_segments, {ramp, 5, 10, 0.1f, 0.1f}};
    std::vector<float> profile = flat(10, 0.5f);
    carve_segments(profile.data(), 10, list);
    EXPECT_FLOAT_EQ(profile[4], 0.1f);
    EXPECT_FLOAT_EQ(profile[5], 0.5f);
}

TEST(BladeEdge, EachSlotHasItsShape) {
    // Sized for the widest blade; only the first width entries of each build are checked.
    float edge[max_blade_width];
    for (int32_t slot : {0, 1, 3, 5, 7}) {
        build_blade_edge(blade_shapes[slot], edge);
        for (int32_t i = 0; i < blade_shapes[slot].width; ++i)
            EXPECT_EQ(edge[i], 0.0f) << "slot " << slot << " slice " << i;
    }
    build_blade_edge(blade_shapes[2], edge); // the curve
    EXPECT_EQ(edge[0], 0.0f);
    EXPECT_NEAR(edge[7], -0.0995f, 5e-5);
    EXPECT_NEAR(edge[8], -0.0995f, 5e-5);
    EXPECT_GT(edge[14], -0.03f);

    // The sharp blade falls 0.0125 a slice to -0.1 at slice 8, then climbs back about 0.0143 a
    // slice.
    build_blade_edge(blade_shapes[4], edge); // the sharp blade
    EXPECT_EQ(edge[0], 0.0f);
    EXPECT_NEAR(edge[1], -0.0125f, 1e-6);
    EXPECT_NEAR(edge[8], -0.1f, 1e-6);
    EXPECT_NEAR(edge[14], -0.0143f, 5e-5);

    build_blade_edge(blade_shapes[6], edge); // the lightsaber
    EXPECT_NEAR(edge[15], -0.2f, 1e-6);
    EXPECT_EQ(edge[0], 0.0f);

    // Table fields too: the widths of slots 3 and 7 and the sanding flag of slot 5.
    EXPECT_EQ(blade_shapes[3].width, 30);
    EXPECT_TRUE(blade_shapes[5].sanding);
    EXPECT_EQ(blade_shapes[7].width, 5);
}

// ASSERT_EQ demands identical floats, so local_means must compute each slice exactly as local_mean
// does.
TEST(LocalMean, WholeProfileEqualsSliceBySlice) {
    float profile[slice_count];
    for (int32_t i = 0; i < slice_count; ++i)
        profile[i] = 0.3f + 0.2f * std::sin(0.37f * i) * std::cos(0.011f * i * i);
    float means[slice_count];
    local_means(profile, means);
    for (int32_t i = 0; i < slice_count; ++i)
        ASSERT_EQ(means[i], local_mean(profile, i)) << "slice " << i;
}

// With profile[i] equal to i, the mean is i plus a weighted mean of the offsets that fall on the
// piece.
TEST(LocalMean, WeighsOnlySlicesOnThePiece) {
    float profile[slice_count];
    for (int32_t i = 0; i < slice_count; ++i)
        profile[i] = static_cast<float>(i);
    // At slice 0 the mean takes offsets 0..9 only: sum(w_k * k) / sum(w_k).
    double num = 0, den = 0;
    // Weights are 1 - 0.01k², e.g. 0.19 at k = 9, so the outermost offset still counts.
    for (int k = 0; k <= 9; ++k) {
        num += (1 - 0.01 * k * k) * k;
        den += 1 - 0.01 * k * k;
    }
    EXPECT_NEAR(local_mean(profile, 0), num / den, 1e-5);
    // At the last slice, 511, only offsets -9..0 fall on the piece, giving 511 minus the same
    // weighted offset.
    EXPECT_NEAR(local_mean(profile, 511), 511 - num / den, 1e-4);
    // Inside, a straight line is its own mean.
    EXPECT_NEAR(local_mean(profile, 200), 200.0f, 1e-4);
}

} // namespace
