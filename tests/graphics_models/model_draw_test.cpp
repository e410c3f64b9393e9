/*
 * Checks that draw_model renders each material group by its kind: lit in its diffuse colour,
 * textured, unlit glow, or specular. It also checks that drawing switches off again the GL state
 * it turned on, that groups draw in name order, and that alpha reaches only untextured groups.
 * Further tests check that add_light, reset_lights and add_model_lights hand out GL lights per
 * frame. Each test loads through load_fixture_model, draws or adds lights, then reads pixels or GL
 * state back. The fixture starts from the game's start-up lighting, and clears the lights and the
 * model before the base teardown.
 */
#include "model_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class ModelDrawTest : public GlTest {
  protected:
    Model model;
    void SetUp() override {
        GlTest::SetUp();
        // Leaves only light 0 on and the light count at zero.
        set_start_up_lighting();
    }
    void TearDown() override {
        // Turns lights 1 to 7 off and zeroes the count, so lights one test added do not reach the
        // next test.
        reset_lights();
        destroy_model(model);
        GlTest::TearDown();
    }
};

// OBJ lines for a screen rectangle in the 2-D pixel projection, counter-clockwise on the
// screen, every corner with normal `normal` and texture coordinate 1. Vertices are
// numbered from `first`.
std::string rectangle(int first, int x0, int y0, int x1, int y1, int normal) {
    auto v = [](int x, int y) {
        return "v " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
    };
    // Gives "index/1/normal", such as "6/1/2" for corner 1 when first is 5 and normal is 2.
    auto ref = [&](int i) { return std::to_string(first + i) + "/1/" + std::to_string(normal); };
    // The faces 0-1-2 and 1-3-2 share the diagonal 1-2; rectangle(5, ...) writes vertices 5 to 8,
    // so the next rectangle starts at 9.
    return v(x0, y0) + v(x0, y1) + v(x1, y0) + v(x1, y1) + "f " + ref(0) + " " + ref(1) + " " +
           ref(2) + "\nf " + ref(1) + " " + ref(3) + " " + ref(2) + "\n";
}

// Normal 2 points the other way, so a rectangle using it stays black unless its group glows.
constexpr const char* normals = "vt 0.5 0.5\nvn 0 0 1\nvn 0 0 -1\n"; // 1 faces the light

// Channel 0 is 255 and the others 0, so every pixel of the 2 by 2 image is pure red.
std::string red_png() {
    return make_png(2, 2, 3, [](int, int, int c) { return c == 0 ? 255 : 0; });
}

TEST_F(ModelDrawTest, GroupsAreLitTexturedOrGlowing) {
    std::string obj =
        std::string("mtllib m.mtl\n") + normals + "usemtl lit\n" + rectangle(1, 10, 10, 50, 50, 1) +
        "usemtl dark\n" + rectangle(5, 60, 10, 100, 50, 2) + "usemtl glow\n" +
        rectangle(9, 110, 10, 150, 50, 2) + "usemtl tex\n" + rectangle(13, 160, 10, 200, 50, 1) +
        "usemtl shiny\n" + rectangle(17, 10, 60, 50, 100, 1);
    // "lit" and "dark" share a green Kd and differ only in their normal; "tex" has a map but no
    // Kd.
    load_fixture_model(model, obj,
                       {{"m.mtl", "newmtl lit\nKd 0 1 0\nnewmtl dark\nKd 0 1 0\n"
                                  "newmtl glow\nKd 0 0 1\nbloom 1\nnewmtl tex\nmap_Kd red.png\n"
                                  "newmtl shiny\nKd 0 0 1\nspec\n"},
                        {"red.png", red_png()}});
    draw_model(model);

    EXPECT_EQ(pixel(30, 30), (Rgba{0, 255, 0, 255}));      // lit in its diffuse colour
    EXPECT_EQ(pixel(80, 30), (Rgba{0, 0, 0, 255}));        // lit from behind: dark
    EXPECT_EQ(pixel(130, 30), (Rgba{255, 255, 255, 255})); // glowing: unlit, white
    EXPECT_EQ(pixel(180, 30), (Rgba{255, 0, 0, 255}));     // its texture, lit
    // Only blue is pinned for the shiny group, leaving the other channels to its specular term.
    EXPECT_EQ(pixel(30, 80).b, 255);

    // What drawing switched on is off again.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY})
        EXPECT_FALSE(glIsEnabled(array));
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    float specular[4];
    // After the shiny group, the front specular material is back at the fixed-function default (0,
    // 0, 0, 1).
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    EXPECT_EQ(std::vector<float>(specular, specular + 4), (std::vector<float>{0, 0, 0, 1}));
}

TEST_F(ModelDrawTest, GroupsAreDrawnInNameOrder) {
    // "b" comes first in the files but is drawn after "a", so it covers it.
    load_fixture_model(model,
                       std::string("mtllib m.mtl\n") + normals + "usemtl b\n" +
                           rectangle(1, 10, 10, 50, 50, 1) + "usemtl a\n" +
                           rectangle(5, 30, 10, 70, 50, 1),
                       {{"m.mtl", "newmtl b\nKd 1 0 0\nnewmtl a\nKd 0 1 0\n"}});
    draw_model(model);
    // x = 40 lies in the overlap from 30 to 50, so red there means "b" drew last; x = 60 is
    // covered by "a" alone.
    EXPECT_EQ(pixel(40, 30), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(60, 30), (Rgba{0, 255, 0, 255}));
}

TEST_F(ModelDrawTest, AlphaShowsOnColouredGroupsOnlyWhenTheCallerBlends) {
    load_fixture_model(model,
                       std::string("mtllib m.mtl\n") + normals + "usemtl plain\n" +
                           rectangle(1, 10, 10, 50, 50, 1) + "usemtl tex\n" +
                           rectangle(5, 60, 10, 100, 50, 1),
                       {{"m.mtl", "newmtl plain\nKd 0 1 0\nnewmtl tex\nmap_Kd red.png\n"},
                        {"red.png", red_png()}});
    set_model_alpha(model, 0.6f);
    EXPECT_EQ(model.groups.at("tex").diffuse[3], 0.6f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_model(model);
    glDisable(GL_BLEND);
    // Green 255 at alpha 0.6 over the black background gives about 153.
    EXPECT_NEAR(pixel(30, 30).g, 0.6 * 255, 2);       // see-through over black
    EXPECT_EQ(pixel(80, 30), (Rgba{255, 0, 0, 255})); // the texture ignores it
}

bool light_on(int i) {
    return glIsEnabled(GL_LIGHT0 + GLenum(i));
}

TEST_F(ModelDrawTest, EightLightsAreHandedOutAFrameAndResetLeavesTheFirst) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -10); // positions are taken through the current modelview
    // Ten lights are offered for eight GL lights; the last two are dropped and the count stops at
    // 8.
    for (int i = 0; i < 10; ++i) {
        const float position[3] = {float(i), 2, 3};
        const float colour[4] = {0.1f * float(i), 0.5f, 0.25f, 1};
        add_light(position, colour);
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(light_on(i)) << i;
    EXPECT_EQ(light_state.light_count, 8);

    float diffuse[4], specular[4], position[4], attenuation = 0;
    glGetLightfv(GL_LIGHT7, GL_DIFFUSE, diffuse);
    glGetLightfv(GL_LIGHT7, GL_SPECULAR, specular);
    glGetLightfv(GL_LIGHT7, GL_POSITION, position);
    glGetLightfv(GL_LIGHT7, GL_QUADRATIC_ATTENUATION, &attenuation);
    EXPECT_EQ(std::vector<float>(diffuse, diffuse + 4), (std::vector<float>{0.7f, 0.5f, 0.25f, 1}));
    EXPECT_EQ(std::vector<float>(specular, specular + 4),
              (std::vector<float>{0.7f, 0.5f, 0.25f, 1}));
    // Light 7's position (7, 2, 3), moved by the -10 translation, gives z -7; w 1 makes it a point
    // light.
    EXPECT_EQ(std::vector<float>(position, position + 4), (std::vector<float>{7, 2, -7, 1}));
    EXPECT_FLOAT_EQ(attenuation, 0.00001f);

    reset_lights();
    EXPECT_TRUE(light_on(0));
    for (int i = 1; i < 8; ++i)
        EXPECT_FALSE(light_on(i)) << i;
    EXPECT_EQ(light_state.light_count, 0);

    // The next frame starts again at light 0.
    const float origin[3] = {0, 0, 0}, white[4] = {1, 1, 1, 1};
    add_light(origin, white);
    add_light(origin, white);
    EXPECT_TRUE(light_on(1));
    EXPECT_FALSE(light_on(2));
    // Undoes the translation set at the start of the test.
    glLoadIdentity();
}

TEST_F(ModelDrawTest, ModelLightsFollowGroupNameOrder) {
    load_fixture_model(model,
                       "mtllib m.mtl\nv 0 0 0\nv 3 0 0\nv 0 3 0\nv 0 0 3000\nv 3 0 3000\n"
                       "v 0 3 3000\nusemtl b\nf 1 2 3\nf 4 5 6\nusemtl a\nf 1 2 3\n",
                       {{"m.mtl", "newmtl b\nKd 1 0 0\nbloom 1\nnewmtl a\nKd 0 1 0\nbloom 1\n"}});
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    add_model_lights(model);
    // "a" gives one light, and b's two triangles, over a thousand units apart, give two more.
    EXPECT_EQ(light_state.light_count, 3);
    float colour[4], position[4];
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0, 1, 0, 1})); // a
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, colour);
    // b's bloom of 1 is shared between its two lights, halving its red to 0.5.
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0.5f, 0, 0, 1})); // b
    glGetLightfv(GL_LIGHT2, GL_POSITION, position);
    // The centroid z of 3000 is scaled by 0.3333 x 3 = 0.9999, giving 2999.7.
    EXPECT_NEAR(position[2], 3000 * 0.9999, 0.01);
}

} // namespace
