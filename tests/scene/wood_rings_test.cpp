#include "base/matrix.h"
#include "scene/wood_render.h"
#include "scene/wood_rings.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

template <typename F> std::vector<float> profile_of(F value) {
    std::vector<float> p(slice_count);
    for (int32_t j = 0; j < slice_count; ++j)
        p[j] = value(static_cast<float>(j));
    return p;
}

// Profiles a player leaves: the blank, a step cut by the flat chisel, a taper, a bead, a
// smooth bowl, a rough surface close to a target, and the zigzag whose slope changes at
// every slice with a swing that grows along the piece.
std::vector<float> blank() {
    return profile_of([](float) { return 0.5f; });
}
std::vector<float> stepped() {
    return profile_of([](float j) { return j >= 200 && j < 260 ? 0.45f : 0.5f; });
}
std::vector<float> taper() {
    return profile_of([](float j) { return 0.7f - 0.0008f * j; });
}
std::vector<float> bead() {
    return profile_of([](float j) {
        const float d = (j - 256) / 40;
        return 0.4f + 0.15f * std::sqrt(std::max(0.0f, 1 - d * d));
    });
}
std::vector<float> bowl() {
    return profile_of([](float j) { return 0.3f + 0.3f * std::pow((j - 256) / 256, 2.0f); });
}
std::vector<float> rough() {
    return profile_of(
        [](float j) { return 0.5f + 0.1f * std::sin(j * 0.02f) + 0.004f * std::sin(0.5f * j); });
}
std::vector<float> zigzag() {
    std::vector<float> p(slice_count);
    p[0] = 0.6006f;
    p[1] = 0.6f;
    for (int32_t j = 1; j + 1 < slice_count; ++j)
        p[j + 1] = p[j - 1] - 2 * (j % 2 ? -0.0006f : 0.0006f);
    return p;
}

float fall_at(const std::vector<float>& p, int32_t j) {
    return profile_slope(p.data(), slice_count, j);
}

// The value at slice x of the polyline through `slices` of `values`.
float along(const std::vector<int32_t>& slices, const std::vector<float>& values, int32_t x) {
    auto hi = std::lower_bound(slices.begin(), slices.end(), x);
    const size_t b = static_cast<size_t>(hi - slices.begin());
    if (slices[b] == x)
        return values[b];
    const float t =
        static_cast<float>(x - slices[b - 1]) / static_cast<float>(slices[b] - slices[b - 1]);
    return values[b - 1] + t * (values[b] - values[b - 1]);
}

// Whether a band from ring a to ring b keeps every ring between within tolerance.
bool band_holds(const std::vector<float>& p, const std::vector<int32_t>& rings,
                const std::vector<float>& tolerance, float fall_tolerance, size_t a, size_t b) {
    const std::vector<int32_t> ends{rings[a], rings[b]};
    const std::vector<float> radius{p[rings[a]], p[rings[b]]};
    const std::vector<float> fall{fall_at(p, rings[a]), fall_at(p, rings[b])};
    for (size_t k = a + 1; k < b; ++k) {
        if (std::fabs(along(ends, radius, rings[k]) - p[rings[k]]) > tolerance[k] * 1.0001f + 1e-7f)
            return false;
        if (std::fabs(along(ends, fall, rings[k]) - fall_at(p, rings[k])) >
            fall_tolerance * 1.0001f + 1e-7f)
            return false;
    }
    return true;
}

// The fewest rings, found by trying every band.
size_t fewest_rings(const std::vector<float>& p, const std::vector<int32_t>& rings,
                    const std::vector<float>& tolerance, float fall_tolerance) {
    std::vector<size_t> fewest(rings.size(), rings.size() + 1);
    fewest[0] = 1;
    for (size_t b = 1; b < rings.size(); ++b)
        for (size_t a = 0; a < b; ++a)
            if (fewest[a] + 1 < fewest[b] && band_holds(p, rings, tolerance, fall_tolerance, a, b))
                fewest[b] = fewest[a] + 1;
    return fewest.back();
}

struct RingCase {
    const char* name;
    std::vector<float> profile;
    float tolerance;        // profile units, the same for every ring
    float normal_tolerance; // radians
    int32_t most_kept;      // the simplification must leave at most this many
};

} // namespace

TEST(WoodRings, TheFewestRingsKeepTheOutlineAndTheNormalsWithinTolerance) {
    const RingCase cases[] = {
        {"blank", blank(), 0.001f, 0.02f, 2},
        {"flat chisel step", stepped(), 0.001f, 0.02f, 10},
        {"taper", taper(), 0.001f, 0.02f, 2},
        {"bead, close up", bead(), 0.0002f, 0.02f, 512},
        {"bead, from afar", bead(), 0.005f, 0.2f, 512},
        {"bowl", bowl(), 0.001f, 0.02f, 512},
        {"rough, close up", rough(), 0.0005f, 0.02f, 512},
        {"rough, from afar", rough(), 0.01f, 0.5f, 60},
        {"zigzag", zigzag(), 0.0003f, 0.02f, 512},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> rings(slice_count);
        rings.resize(static_cast<size_t>(band_rings(c.profile.data(), slice_count, rings.data())));
        ASSERT_GE(rings.size(), 2u);
        const std::vector<float> tolerance(rings.size(), c.tolerance);
        std::vector<int32_t> kept(rings.size());
        kept.resize(static_cast<size_t>(
            simplify_rings(c.profile.data(), slice_count, rings.data(), tolerance.data(),
                           static_cast<int32_t>(rings.size()), c.normal_tolerance, kept.data())));

        // The ends stay, and only rings of the bands are kept, in order.
        ASSERT_GE(kept.size(), 2u);
        EXPECT_EQ(kept.front(), 0);
        EXPECT_EQ(kept.back(), slice_count - 1);
        EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
        EXPECT_TRUE(std::includes(rings.begin(), rings.end(), kept.begin(), kept.end()));

        // Every ring left out lies within tolerance of the outline through the kept ones,
        // and its normal within tolerance of the one the band shades it with.
        std::vector<float> kept_radius, kept_fall, all_radius;
        for (int32_t j : kept) {
            kept_radius.push_back(c.profile[j]);
            kept_fall.push_back(fall_at(c.profile, j));
        }
        float worst = 0, worst_fall = 0;
        for (int32_t j : rings) {
            worst = std::max(worst, std::fabs(along(kept, kept_radius, j) - c.profile[j]));
            worst_fall =
                std::max(worst_fall, std::fabs(along(kept, kept_fall, j) - fall_at(c.profile, j)));
        }
        EXPECT_LE(worst, c.tolerance * 1.0001f + 1e-7f);
        EXPECT_LE(worst_fall, c.normal_tolerance / 6 * 1.0001f + 1e-7f);

        // No fewer rings would do.
        EXPECT_EQ(kept.size(), fewest_rings(c.profile, rings, tolerance, c.normal_tolerance / 6));
        EXPECT_LE(static_cast<int32_t>(kept.size()), c.most_kept);
        EXPECT_LT(kept.size(), rings.size() + 1);
    }
}

TEST(WoodRings, TheRingsOfTheBandsAreTheirEnds) {
    const std::vector<float> p = stepped();
    std::vector<WoodBand> bands(slice_count);
    bands.resize(static_cast<size_t>(wood_bands(p.data(), slice_count, bands.data())));
    std::vector<int32_t> rings(slice_count);
    rings.resize(static_cast<size_t>(band_rings(p.data(), slice_count, rings.data())));
    std::vector<int32_t> ends{0};
    for (const WoodBand& b : bands)
        ends.push_back(b.b);
    EXPECT_EQ(rings, ends);

    int32_t one[1];
    EXPECT_EQ(band_rings(p.data(), 1, one), 1);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(band_rings(p.data(), 0, one), 0);
}

namespace {

// Where a point of the piece's local frame lands on a 1024 x 768 screen.
bool to_screen(const RingView& v, float x, float y, float z, float& sx, float& sy) {
    const float* m = v.modelview;
    const float ex = m[0] * x + m[4] * y + m[8] * z + m[12];
    const float ey = m[1] * x + m[5] * y + m[9] * z + m[13];
    const float ez = m[2] * x + m[6] * y + m[10] * z + m[14];
    const float* p = v.projection;
    const float cx = p[0] * ex + p[4] * ey + p[8] * ez + p[12];
    const float cy = p[1] * ex + p[5] * ey + p[9] * ez + p[13];
    const float cw = p[3] * ex + p[7] * ey + p[11] * ez + p[15];
    if (!(cw > 0))
        return false;
    sx = (cx / cw + 1) * 0.5f * v.width;
    sy = (cy / cw + 1) * 0.5f * v.height;
    return true;
}

RingView view_from(const vec3& eye, const vec3& centre) {
    RingView v{};
    // The piece's slice j lies at x = 0.1 j - 25.6 in the world.
    const mat4 modelview = multiply(look_at_matrix(eye, centre, vec3{0, 0, 1}),
                                    translation_matrix(vec3{-25.6f, 0, 0}));
    const mat4 projection = frustum_matrix(perspective_frustum(50, 1024.0f / 768, 0.1f, 1000));
    std::copy(modelview.begin(), modelview.end(), v.modelview);
    std::copy(projection.begin(), projection.end(), v.projection);
    v.width = 1024;
    v.height = 768;
    return v;
}

} // namespace

TEST(WoodRings, ARingMovedByItsToleranceMovesNoMoreThanHalfAPixel) {
    const std::vector<float> p = bead();
    struct ViewCase {
        const char* name;
        vec3 eye, centre;
    };
    const ViewCase views[] = {
        {"the lathe view", {0, -26, 15}, {0, 0, 0}},
        {"close to the left end", {-24, -6, 3}, {-20, 0, 0}},
        {"from afar", {60, -150, 20}, {0, 0, 0}},
        {"along the axis", {40, -1, 1}, {0, 0, 0}},
    };
    std::vector<int32_t> slices;
    for (int32_t j = 0; j < slice_count; j += 7)
        slices.push_back(j);
    for (const ViewCase& vc : views) {
        SCOPED_TRACE(vc.name);
        const RingView v = view_from(vc.eye, vc.centre);
        std::vector<float> tolerance(slices.size());
        ring_tolerances(v, p.data(), slices.data(), static_cast<int32_t>(slices.size()), 0.5f,
                        tolerance.data());
        float most = 0, least_on_screen = 1e9f;
        for (size_t i = 0; i < slices.size(); ++i) {
            const float x = 0.1f * static_cast<float>(slices[i]);
            const float r = 6 * p[slices[i]], moved = 6 * (p[slices[i]] + tolerance[i]);
            float ring_most = 0;
            bool seen = true;
            for (int k = 0; k < 64; ++k) {
                const float a = static_cast<float>(k) * 6.2831853f / 64;
                float x0, y0, x1, y1;
                if (!to_screen(v, x, r * std::cos(a), r * std::sin(a), x0, y0) ||
                    !to_screen(v, x, moved * std::cos(a), moved * std::sin(a), x1, y1)) {
                    seen = false;
                    continue;
                }
                ring_most = std::max(ring_most, std::hypot(x1 - x0, y1 - y0));
            }
            most = std::max(most, ring_most);
            if (seen && ring_most > 0)
                least_on_screen = std::min(least_on_screen, ring_most);
        }
        EXPECT_LE(most, 0.5f * 1.001f);
        // Not far below the bound either: rings are left out only where they may be.
        if (least_on_screen < 1e9f) {
            EXPECT_GE(least_on_screen, 0.1f);
        }
    }
}

TEST(WoodRings, NoRingIsLeftOutThatReachesThePlaneOfTheEye) {
    const std::vector<float> p = blank();
    // The eye stands beside the piece at world x = -20 (slice 56), looking along it.
    const RingView v = view_from({-20, -3.5f, 0}, {10, -3.5f, 0});
    const int32_t slices[] = {0, 56, 57, 200, 511};
    float tolerance[5];
    ring_tolerances(v, p.data(), slices, 5, 0.5f, tolerance);
    EXPECT_EQ(tolerance[0], 0); // behind the eye
    EXPECT_EQ(tolerance[1], 0); // through the eye's plane
    EXPECT_GT(tolerance[3], 0);
    EXPECT_GT(tolerance[4], tolerance[3]); // farther away, more may change
}
