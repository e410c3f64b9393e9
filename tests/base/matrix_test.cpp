/*
 * Checks the matrix helpers against worked values: the perspective frustum and its matrix, look_at
 * as rotation rows times a translation, the cross product, unproject as the inverse of projection
 * plus the viewport map, and mouse_to_axis picking a point on the x axis. Matrices are
 * column-major arrays of 16 floats, read through at. Points are projected by hand here, so each
 * result can be compared with a world point known in advance.
 */
#include "base/matrix.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
// Element (row, column) of a column-major matrix.
float at(const mat4& m, int row, int column) {
    // Column-major: element (1, 2) is m[9].
    return m[column * 4 + row];
}

void expect_near(const mat4& a, const mat4& b, float tolerance = 1e-5f) {
    // Compares element by element, for matrices built in two different ways.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}
} // namespace

TEST(Matrix, PerspectiveFrustumHasTheHalfAngleTangentAsTop) {
    Frustum f = perspective_frustum(50, 4.0f / 3.0f, 0.01f, 1000);
    // tan(25°) = 0.46631, times the near plane distance of 0.01.
    EXPECT_FLOAT_EQ(f.top, static_cast<float>(std::tan(25.0 * M_PI / 180.0) * 0.01f));
    EXPECT_NEAR(f.top, 0.0046631f, 1e-7f);
    EXPECT_FLOAT_EQ(f.bottom, -f.top);
    EXPECT_FLOAT_EQ(f.right, f.top * 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(f.left, -f.right);
    EXPECT_FLOAT_EQ(f.near_plane, 0.01f);
    EXPECT_FLOAT_EQ(f.far_plane, 1000);
}

TEST(Matrix, FrustumMapsNearAndFarPlanesToTheDepthRange) {
    Frustum f = perspective_frustum(60, 1.5f, 1, 100);
    mat4 m = frustum_matrix(f);
    // A point on the near plane at the top right corner lands on (1, 1, -1).
    float x = f.right, y = f.top, z = -1;
    float clip[4];
    // These are clip coordinates; dividing by clip[3] gives normalized device coordinates.
    for (int r = 0; r < 4; ++r)
        clip[r] = at(m, r, 0) * x + at(m, r, 1) * y + at(m, r, 2) * z + at(m, r, 3);
    EXPECT_NEAR(clip[0] / clip[3], 1, 1e-5);
    EXPECT_NEAR(clip[1] / clip[3], 1, 1e-5);
    EXPECT_NEAR(clip[2] / clip[3], -1, 1e-5);
}

TEST(Matrix, LookAtBuildsRowsAndTranslation) {
    // The eye at (0, -30, 0) looks at the origin with z up, so forward is +y, side = forward × up
    // = (1, 0, 0), and up = side × forward = (0, 0, 1).
    mat4 m = look_at_matrix({0, -30, 0}, {0, 0, 0}, {0, 0, 1});
    // Rows s = (1, 0, 0), u = (0, 0, 1), f = (0, -1, 0), then a translation by (0, 30, 0).
    const float rows[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at(m, r, c), rows[r][c], 1e-6) << r << "," << c;
    // This is the same rotation written column by column: (1,0,0), (0,0,-1), (0,1,0).
    expect_near(look_at_rotation({0, -30, 0}, {0, 0, 0}, {0, 0, 1}),
                {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1});
    expect_near(m, multiply(look_at_rotation({0, -30, 0}, {0, 0, 0}, {0, 0, 1}),
                            translation_matrix({0, 30, 0})));
    // The eye lands at the origin of the view.
    EXPECT_NEAR(at(m, 0, 3) + at(m, 0, 1) * -30, 0, 1e-5);
    // Row 2 is (0, -1, 0), so its translation term must be -30 for the eye to land at depth 0.
    EXPECT_NEAR(at(m, 2, 1) * -30 + at(m, 2, 3), 0, 1e-5);
}

TEST(Matrix, CrossProduct) {
    EXPECT_EQ(cross({1, 0, 0}, {0, 1, 0}), vec3(0, 0, 1));
    EXPECT_EQ(cross({0, 1, 0}, {1, 0, 0}), vec3(0, 0, -1));
    // (3·7 − 4·6, 4·5 − 2·7, 2·6 − 3·5).
    EXPECT_EQ(cross({2, 3, 4}, {5, 6, 7}), vec3(-3, 6, -3));
}

TEST(Matrix, UnprojectIdentityAndSingular) {
    const mat4 id = identity_matrix();
    const int32_t viewport[4] = {0, 0, 100, 100};
    float x = 9, y = 9, z = 9;
    // Window point (50, 50, 0.5) in a 100 x 100 viewport is the centre at mid depth. That is (0,
    // 0, 0) in normalized coordinates, and also in the world, since both matrices are identities.
    EXPECT_EQ(unproject(50, 50, 0.5f, id.data(), id.data(), viewport, &x, &y, &z), 1);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 0);
    EXPECT_FLOAT_EQ(z, 0);

    const mat4 zero{};
    x = y = z = 9;
    // A zero modelview cannot be inverted, so unproject returns 0 and leaves the outputs as they
    // were.
    EXPECT_EQ(unproject(50, 50, 0.5f, zero.data(), id.data(), viewport, &x, &y, &z), 0);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 9);
    EXPECT_EQ(z, 9);
}

TEST(Matrix, UnprojectInvertsAPerspectiveView) {
    // A world point pushed through projection x modelview comes back out of unproject.
    mat4 projection = frustum_matrix(perspective_frustum(50, 4.0f / 3.0f, 1, 1000));
    mat4 modelview = look_at_matrix({10, -60, 25}, {0, 0, 0}, {0, 0, 1});
    mat4 all = multiply(projection, modelview);
    const int32_t viewport[4] = {0, 0, 1024, 768};
    float p[4] = {3, -2, 1, 1}, c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = at(all, r, 0) * p[0] + at(all, r, 1) * p[1] + at(all, r, 2) * p[2] + at(all, r, 3);
    // Normalized coordinates are mapped to the viewport: x and y go from -1..1 to 0..size, and
    // depth goes to 0..1.
    float wx = (c[0] / c[3] + 1) / 2 * 1024, wy = (c[1] / c[3] + 1) / 2 * 768,
          wz = (c[2] / c[3] + 1) / 2;
    float x, y, z;
    ASSERT_EQ(unproject(wx, wy, wz, modelview.data(), projection.data(), viewport, &x, &y, &z), 1);
    EXPECT_NEAR(x, 3, 1e-2);
    EXPECT_NEAR(y, -2, 1e-2);
    EXPECT_NEAR(z, 1, 1e-2);
}

namespace {
// The screen position of a world point in a view.
void project(const LatheView& view, vec3 p, float mouse[2]) {
    mat4 all = multiply(view.projection_matrix, view.modelview_matrix);
    float c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = at(all, r, 0) * p.x + at(all, r, 1) * p.y + at(all, r, 2) * p.z + at(all, r, 3);
    mouse[0] = (c[0] / c[3] + 1) / 2 * view.width;
    // The y axis is flipped so that mouse coordinates count from the top of the window.
    mouse[1] = view.height - (c[1] / c[3] + 1) / 2 * view.height;
}

LatheView view_from(vec3 eye) {
    // Uses the same projection as above on a 1024 x 768 view that looks at the origin with z up.
    return {look_at_matrix(eye, {0, 0, 0}, {0, 0, 1}),
            frustum_matrix(perspective_frustum(50, 4.0f / 3.0f, 1, 1000)), 1024, 768};
}
} // namespace

TEST(MouseToAxis, PicksThePlaneThatFacesTheEye) {
    struct Case {
        const char* what;
        vec3 eye;
        vec3 pointed;   // a point in the plane that should be used
        float distance; // how far from the axis it lies in that plane
    };
    // For an axis along x, distance is |y| in the horizontal plane and |z| in the upright one.
    const Case cases[] = {
        {"from above: the horizontal plane", {0, -5, 60}, {7, -3, 0}, 3},
        {"from beside at the same height: the upright plane", {0, -60, 0}, {-12, 0, 2.5f}, 2.5f},
        {"from beside, a little above", {5, -50, 20}, {4, 0, -1.5f}, 1.5f},
    };
    for (const Case& c : cases) {
        LatheView view = view_from(c.eye);
        float mouse[2];
        project(view, c.pointed, mouse);
        float distance = -1;
        // 99 is what mouse_to_axis returns when it cannot invert the view, so a wrong fallback
        // shows up as a large miss.
        float x = mouse_to_axis(mouse, view, c.eye, 99, &distance);
        EXPECT_NEAR(x, c.pointed.x, 1e-2) << c.what;
        EXPECT_NEAR(distance, c.distance, 1e-2) << c.what;
        // A null distance pointer is accepted and gives the same x.
        EXPECT_NEAR(mouse_to_axis(mouse, view, c.eye, 99, nullptr), x, 1e-6) << c.what;
    }
}

TEST(MouseToAxis, FallsBackWhenTheViewCannotBeInverted) {
    LatheView broken{mat4{}, mat4{}, 1024, 768};
    const float mouse[2] = {100, 100};
    float distance = -1;
    // With both matrices zero, the fallback 4.5 comes back and distance is not written.
    EXPECT_EQ(mouse_to_axis(mouse, broken, {0, -60, 10}, 4.5f, &distance), 4.5f);
    EXPECT_EQ(distance, -1);
}
