#include "base/matrix.h"
#include "graphics/texture_filter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A 1024 x 768 view through `clip` (projection x modelview).
ScreenView view_of(const mat4& clip) {
    ScreenView v;
    std::copy(clip.begin(), clip.end(), v.clip);
    v.width = 1024;
    v.height = 768;
    return v;
}

// Pixels as units: x 0..1024, y 0..768, as a 2-D overlay draws.
ScreenView pixel_view() {
    mat4 m = identity_matrix();
    m[0] = 2.0f / 1024;
    m[5] = 2.0f / 768;
    m[12] = -1;
    m[13] = -1;
    return view_of(m);
}

ScreenView lathe_view() {
    return view_of(multiply(frustum_matrix(perspective_frustum(50, 1024.0f / 768, 0.1f, 1000)),
                            look_at_matrix({0, -26, 15}, {0, 0, 0}, {0, 0, 1})));
}

// Two triangles x, y, z, u, v: a square from (x0, y0) to (x1, y1) at height z with the
// whole texture once over it.
std::vector<float> square(float x0, float y0, float x1, float y1, float z = 0) {
    return {x0, y0, z, 0, 0, x1, y0, z, 1, 0, x0, y1, z, 0, 1,
            x1, y0, z, 1, 0, x1, y1, z, 1, 1, x0, y1, z, 0, 1};
}

TexelSteps steps_of(const ScreenView& v, const std::vector<float>& corners, int size = 256) {
    return texel_steps(v, corners.data(), 5, 3, static_cast<int>(corners.size() / 5), size, size);
}

} // namespace

TEST(TextureFilter, TheStepFollowsTheTexturesSizeOnTheScreen) {
    struct Case {
        const char* name;
        std::vector<float> corners;
        float step; // texels a pixel crosses
        GLint filter;
    };
    const Case cases[] = {
        {"one texel a pixel", square(100, 100, 356, 356), 1, GL_LINEAR},
        {"magnified four times", square(0, 0, 1024, 1024), 0.25f, GL_LINEAR},
        {"shrunk to half", square(100, 100, 228, 228), 2, GL_LINEAR_MIPMAP_LINEAR},
        // Shrunk, but a sliver of 8 x 8 pixels: too few pixels to show the filter.
        {"a small shrunk sliver", square(10, 10, 18, 18), 32, GL_LINEAR},
        {"off the screen", square(2000, 2000, 2256, 2256), 0, GL_LINEAR},
        // Half on the screen: only what is seen counts.
        {"half seen", square(-128, 0, 128, 256), 1, GL_LINEAR},
    };
    const ScreenView v = pixel_view();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TexelSteps steps = steps_of(v, c.corners);
        EXPECT_NEAR(steps.largest, c.step, 1e-3f * std::max(1.0f, c.step));
        EXPECT_EQ(minifying_filter(steps, v), c.filter);
    }
}

TEST(TextureFilter, AFloorSeenFromAboveIsMagnifiedAndFromAfarMinified) {
    const ScreenView v = lathe_view();
    // A 4 x 4 patch of floor under the lathe, close to the eye: a 16-texel texture over it
    // covers about a hundred pixels.
    const TexelSteps near = steps_of(v, square(-2, -2, 2, 2, -5), 16);
    EXPECT_GT(near.largest, 0);
    EXPECT_LE(near.largest, 1);
    EXPECT_EQ(minifying_filter(near, v), GL_LINEAR);

    // The same texture's texels at the same size in the world, over the whole room's
    // floor running far away from the eye: the far end shrinks them, over a large part of
    // the screen.
    const TexelSteps far = steps_of(v, square(-300, -20, 300, 600, -5), 16 * 150);
    EXPECT_GT(far.largest, 4);
    EXPECT_GT(far.minified_pixels, 1024 * 768 / 4096.0f);
    EXPECT_EQ(minifying_filter(far, v), GL_LINEAR_MIPMAP_LINEAR);
}

TEST(TextureFilter, TrianglesBehindTheEyeOrThroughItsPlaneAreClippedFirst) {
    const ScreenView v = lathe_view();
    // Wholly behind the eye: nothing is seen.
    const TexelSteps behind = steps_of(v, square(-10, -60, 10, -40, 15));
    EXPECT_EQ(behind.largest, 0);
    EXPECT_EQ(behind.minified_pixels, 0);
    // A wall through the eye's plane, right beside it: finite steps from what is in front.
    const std::vector<float> wall = {-1, -40, 0, 0, 0, -1, 40, 0,  1, 0, -1, -40, 30, 0, 1,
                                     -1, 40,  0, 1, 0, -1, 40, 30, 1, 1, -1, -40, 30, 0, 1};
    const TexelSteps through = steps_of(v, wall);
    EXPECT_GT(through.largest, 0);
    EXPECT_TRUE(std::isfinite(through.largest));
    EXPECT_TRUE(std::isfinite(through.minified_pixels));
}
