/*
 * Tests that perspective and look_at multiply the current GL matrix by the matrices built in
 * base/matrix instead of loading them over it. Each test loads a starting matrix, makes the call
 * and reads back the modelview matrix to compare element by element.
 */
#include "base/matrix.h"
#include "graphics/view.h"
#include "graphics_fixture.h"

#include <gtest/gtest.h>

namespace {

class ViewTest : public GlTest {
  protected:
    // Reads back what the calls changed only while the modelview matrix is the current one.
    static mat4 current_modelview() {
        mat4 m{};
        glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
        return m;
    }
    static void expect_near(const mat4& got, const mat4& want) {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-4f * (1 + std::abs(want[i]))) << "element " << i;
    }
};

} // namespace

// Both calls multiply what is already there instead of replacing it.
TEST_F(ViewTest, PerspectiveMultipliesTheCurrentMatrixByTheFrustum) {
    const mat4 before = translation_matrix({1, 2, 3});
    glLoadMatrixf(before.data());
    perspective(50, 4.0f / 3.0f, 0.01f, 1000);
    expect_near(
        current_modelview(),
        multiply(before, frustum_matrix(perspective_frustum(50, 4.0f / 3.0f, 0.01f, 1000))));

    // top = tan(25 degrees) * 0.01, right = top * 4/3: the scale factors near/top, near/right.
    glLoadIdentity();
    perspective(50, 4.0f / 3.0f, 0.01f, 1000);
    mat4 m = current_modelview();
    // tan(25 degrees) is about 0.46631, so top is about 0.0046631 and m[5] is about 2.1445.
    EXPECT_NEAR(m[5], 0.01f / 0.0046631f, 1e-3f);
    EXPECT_NEAR(m[0], 0.01f / (0.0046631f * 4 / 3), 1e-3f);
}

TEST_F(ViewTest, LookAtMultipliesTheCurrentMatrixByTheView) {
    glLoadIdentity();
    look_at({0, -30, 0}, {0, 0, 0}, {0, 0, 1});
    // Rows s = (1, 0, 0), u = (0, 0, 1), f = (0, -1, 0), then a translation by (0, 30, 0).
    expect_near(current_modelview(), {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, -30, 1});

    const mat4 before = translation_matrix({-4, 5, 6});
    glLoadMatrixf(before.data());
    vec3 eye{3, -20, 12}, centre{1, 0, 2}, up{0, 0, 1};
    look_at(eye, centre, up);
    expect_near(current_modelview(), multiply(before, look_at_matrix(eye, centre, up)));
}
