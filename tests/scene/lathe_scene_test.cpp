/*
 * Tests how the lathe scene is drawn with OpenGL: loading the shared models, restoring GL state
 * after each drawing routine, the view the scene is drawn with, and how lights are handed out.
 * Each test in the LatheSceneTest fixture starts from SceneTest's setup with the shared models
 * loaded and play.lift at 0. Most tests set fields of play, wood, tools, progress and particles,
 * call a drawing routine, then read the GL state or the pixels back. The helpers near the top take
 * a snapshot of GL state as a string, set up the view the way the scene does, and paint a marker
 * colour into the lights so a test can tell which lights a frame handed out. The last test
 * compares draw_scene against a reference that draws everything farthest first.
 */
#include "base/matrix.h"
#include "graphics/draw.h"
#include "graphics/lights.h"
#include "graphics/model.h"
#include "graphics/view.h"
#include "platform/window.h"
#include "scene/chips.h"
#include "scene/hud.h"
#include "scene/lathe_scene.h"
#include "scene/shared_models.h"
#include "scene/wood_render.h"
#include "scene_fixture.h"
#include "turning/particles.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <cmath>
#include <functional>
#include <gmock/gmock.h>
#include <sstream>
#include <stdexcept>

using ::testing::HasSubstr;

namespace {

// What a drawing routine must leave as it found it.
std::string gl_state() {
    // Building one string lets a single EXPECT_EQ on the before and after snapshots report every
    // changed field at once.
    std::ostringstream out;
    const struct {
        const char* name;
        GLenum cap;
    } caps[] = {{"lighting", GL_LIGHTING},
                {"texture", GL_TEXTURE_2D},
                {"blend", GL_BLEND},
                {"depth test", GL_DEPTH_TEST},
                {"cull face", GL_CULL_FACE},
                {"normalize", GL_NORMALIZE},
                {"vertex array", GL_VERTEX_ARRAY},
                {"normal array", GL_NORMAL_ARRAY},
                {"colour array", GL_COLOR_ARRAY},
                {"texcoord array", GL_TEXTURE_COORD_ARRAY}};
    // GLboolean is an unsigned char, so the cast makes each flag print as 0 or 1 rather than as a
    // character.
    for (const auto& c : caps)
        out << c.name << "=" << int(glIsEnabled(c.cap)) << " ";
    out << "lights=";
    // The enable bits are written side by side with no separator, so with eight lights and only
    // light 0 on this prints 10000000.
    for (int i = 0; i < max_lights; ++i)
        out << int(glIsEnabled(GL_LIGHT0 + GLenum(i)));
    // light_count is the scene's own counter, not GL state; including it catches a routine that
    // adds lights and leaves them counted.
    out << " light_count=" << light_state.light_count;
    GLboolean depth_mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
    out << " depth_mask=" << int(depth_mask);
    // One variable serves every integer query, and each query overwrites it before it is printed.
    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC, &value);
    out << " blend=" << value;
    glGetIntegerv(GL_BLEND_DST, &value);
    out << "," << value;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    out << " array_buffer=" << value;
    glGetIntegerv(GL_MATRIX_MODE, &value);
    out << " matrix_mode=" << value;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &value);
    out << " modelview_depth=" << value;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &value);
    out << " projection_depth=" << value;
    // Four floats fit the colour and specular queries; line width and point size fill only f[0].
    float f[4] = {};
    glGetFloatv(GL_LINE_WIDTH, f);
    out << " line_width=" << f[0];
    glGetFloatv(GL_POINT_SIZE, f);
    out << " point_size=" << f[0];
    glGetFloatv(GL_CURRENT_COLOR, f);
    out << " colour=" << f[0] << "," << f[1] << "," << f[2] << "," << f[3];
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, f);
    out << " specular=" << f[0] << "," << f[1] << "," << f[2] << "," << f[3];
    return out.str();
}

// A 3-D view from `eye` towards `centre`, as the scene sets it up.
void look_from(const vec3& eye, const vec3& centre) {
    // These field, aspect, near and far values also appear in the frustum expected below and in
    // the depth-to-distance conversion in the wood test.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    perspective(50, 4.0f / 3, 0.01f, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The up vector is +z, so z is the vertical axis throughout these tests.
    look_at(eye, centre, {0, 0, 1});
}

void fill_profile(float* p, float value) {
    // p must hold at least slice_count floats.
    std::fill(p, p + slice_count, value);
}

// A piece carved into beads and a neck, as a player leaves it.
void carve_piece(WoodState& wood) {
    // Each slice gets a radius of 0.7 plus a sine of amplitude 0.2, which makes the beads, and
    // loses 0.3 in slices 301 to 339, which makes the neck; slice 0 gets exactly 0.7.
    for (int32_t j = 0; j < slice_count; ++j)
        wood.wood_profile[j] =
            0.7f + 0.2f * std::sin(static_cast<float>(j) * 0.06f) - (j > 300 && j < 340 ? 0.3f : 0);
}

void spawn_chips_and_smoke(SimulationState& sim) {
    // This makes 40 chips with x from -5 to 4 (i % 10 - 5); every fourth pass also adds a puff, so
    // 10 puffs sit at x = -20, -16, ..., 16.
    for (int i = 0; i < 40; ++i) {
        spawn_particle(sim, make_chip(static_cast<float>(i % 10) - 5, -3, 2, 0, -10, 10));
        if (i % 4 == 0)
            spawn_particle(sim, make_smoke(static_cast<float>(i) - 20, 0, 5));
    }
    // One 0.05 step is run so the routines draw particles that have been through an update.
    update_particles(sim, 0.05f);
}

// For GL_POSITION the values come back in eye coordinates, as transformed by the modelview in
// effect when the light was set.
float light_parameter(int light, GLenum which, int component) {
    float v[4] = {};
    glGetLightfv(GL_LIGHT0 + GLenum(light), which, v);
    return v[component];
}

// What the lights of a frame were handed out as: each light's diffuse colour.
std::vector<std::vector<float>> handed_out_colours() {
    // Lights are walked from light 0 upwards, stopping at the first one still holding the mark, so
    // the result is the prefix of lights set this frame; this assumes the lights are handed out
    // without gaps.
    std::vector<std::vector<float>> out;
    for (int i = 0; i < max_lights; ++i) {
        std::vector<float> c(4);
        glGetLightfv(GL_LIGHT0 + GLenum(i), GL_DIFFUSE, c.data());
        // Only red and green are compared against the mark; a real colour with exactly 0.125 and
        // 0.25 there would end the walk early.
        if (c[0] == 0.125f && c[1] == 0.25f) // never handed out this frame
            break;
        out.push_back(c);
    }
    return out;
}

// Marks every light as not handed out.
void mark_lights_unused() {
    // This has to run before draw_scene, so that handed_out_colours can tell which lights the
    // frame overwrote.
    const float mark[4] = {0.125f, 0.25f, 0.375f, 1};
    for (int i = 0; i < max_lights; ++i)
        glLightfv(GL_LIGHT0 + GLenum(i), GL_DIFFUSE, mark);
}

// The colours come out in the iteration order of model.groups, each as RGBA. The light-order tests
// take this to be the order the scene hands the lights out in.
std::vector<std::vector<float>> model_light_colours(const Model& model) {
    std::vector<std::vector<float>> out;
    for (const auto& [name, group] : model.groups)
        for (const GroupLight& light : group.lights)
            out.emplace_back(light.colour, light.colour + 4);
    return out;
}

// b is indexed with a's indices, so it must be at least as long as a; near() with 24 lets colours
// within that tolerance count as equal.
int differing_pixels(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += !near(a[i], b[i], 24);
    return count;
}

// This is checked before the element-wise comparison, so a zero screen height shows up as a clear
// NaN or infinity failure.
bool all_finite(const mat4& m) {
    return std::all_of(m.begin(), m.end(), [](float v) { return std::isfinite(v); });
}

// The tolerance is relative, 1e-4 of the expected value's size but never below 1e-4; for example,
// an expected value of 2000 allows a difference of 0.2.
void expect_near(const mat4& actual, const mat4& expected) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f * std::max(1.0f, std::fabs(expected[i])))
            << "element " << i;
}

class LatheSceneTest : public SceneTest {
  protected:
    // The models are loaded after the base setup, so they come from whatever pack SceneTest makes
    // current.
    void SetUp() override {
        SceneTest::SetUp();
        load_shared_models();
        play.lift.value = 0;
    }
};

} // namespace

TEST_F(LatheSceneTest, SharedModelsLoadWithTheRoomsSmokePointAndASeeThroughSupport) {
    EXPECT_FALSE(room_model.groups.empty());
    EXPECT_FALSE(lathe_model.groups.empty());
    EXPECT_FALSE(axle_model.groups.empty());
    EXPECT_EQ(support_model.name, "support.obj");
    // Alpha 0.6 in every group's diffuse colour is what makes the support see-through once it is
    // drawn with blending.
    for (const auto& [name, group] : support_model.groups)
        EXPECT_FLOAT_EQ(group.diffuse[3], 0.6f) << name;
    // The smoke point must equal the centre of the room's smoke group and must not be the zero
    // vector, so it really comes from the model.
    const vec3 smoke = find_group(room_model, "smoke")->centre;
    EXPECT_EQ(room_smoke_point, smoke);
    EXPECT_NE(room_smoke_point, vec3{});
}

TEST_F(LatheSceneTest, ARoomWithoutSmokeFailsWithTheModelReadersMessage) {
    // The pack holds one triangle with the material wall and no smoke group, which
    // load_shared_models must reject.
    use_test_pack({{"room.obj", "mtllib room.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                "usemtl wall\nf 1 2 3\n"},
                   {"room.mtl", "newmtl wall\nKd 1 1 1\n"}});
    // Reaching FAIL means the load returned normally instead of throwing.
    try {
        load_shared_models();
        FAIL() << "a room without smoke loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Model room.obj has no group smoke");
    }
}

TEST_F(LatheSceneTest, DrawingRoutinesLeaveTheGlStateAsTheyFoundIt) {
    // A carved piece and live particles give every routine real geometry, so the state changes
    // inside its drawing actually happen.
    carve_piece(wood);
    spawn_chips_and_smoke(sim);
    const float white[4] = {1, 1, 1, 1};
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::function<void()> draw;
    };
    // Each case's setup runs before the before snapshot, so state the setup changes (begin_2d,
    // look_from) becomes part of the baseline and only the draw is held to restoring it.
    const Case cases[] = {
        {"scene, mounted piece", [&] {}, [&] { draw_scene(sim); }},
        {"scene, exploded piece with the lightsaber",
         [&] {
             // Row 10 is the tool this case calls the lightsaber; the exploded piece and the
             // overheat timer give draw_scene those states to draw.
             hold_tool(10);
             play.piece_exploded = true;
             play.explode_timer = 0.7f;
             tools.overheat_timer = 1;
         },
         [&] { draw_scene(sim); }},
        {"scene, walking",
         [&] {
             play.walking = true;
             play.walker_pos = vec3{-100, -100, 20};
         },
         [&] { draw_scene(sim); }},
        {"hud",
         [&] {
             // These tool rows go into their slots, and one tool is given heat, so the HUD has
             // several tools and a heat reading to draw.
             for (int row : {3, 5, 6, 7, 8, 9, 10, 11})
                 progress.tool_slots[tool_table[row].slot] = &tool_table[row];
             tools.tool_heat[0] = 3;
             begin_2d();
         },
         [&] { draw_hud(sim, true); }},
        {"wood, all slices",
         [&] {
             look_from({0, -60, 0}, {0, 0, 0});
         },
         [&] { draw_wood(wood.wood_profile, 512); }},
        {"wood, one slice", [&] {}, [&] { draw_wood(wood.wood_profile, 1); }},
        {"wood, nothing", [&] {}, [&] { draw_wood(wood.wood_profile, 0); }},
        {"outline", [&] {}, [&] { draw_profile_outline(wood.wood_profile, white); }},
        {"chips", [&] {}, [&] { draw_chips(sim); }},
        {"smoke", [&] {},
         [&] {
             const float eye[3] = {0, -60, 0};
             draw_smoke(sim, eye);
         }},
    };
    // Every routine that blends sets this function itself.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The cases run in order on shared GL state, and each is compared only with the state just
    // before its own draw.
    for (const Case& c : cases) {
        c.setup();
        const std::string before = gl_state();
        c.draw();
        EXPECT_EQ(gl_state(), before) << c.name;
    }
    // tool_table ends with a row whose description is null; every tool before it is drawn and
    // checked.
    for (const ToolSpec* tool = tool_table; tool->description != nullptr; ++tool) {
        const std::string before = gl_state();
        draw_tool(*tool, tools.blade_edge);
        EXPECT_EQ(gl_state(), before) << tool->name;
    }
}

TEST_F(LatheSceneTest, TheSceneLeavesItsViewAndNoLights) {
    play.camera_eye.value = vec3{30, -40, 12}; // somewhere the step's view has not been
    // This copy records the view as the fixture's last simulation step left it, so the test can
    // show that draw_scene leaves it alone.
    const LatheView stepped = controls.lathe_view;
    // If moving the camera did not change the view, the checks below could not tell the stepped
    // view from the current one.
    ASSERT_NE(stepped.modelview_matrix,
              current_lathe_view(sim, screen_width, screen_height).modelview_matrix);
    draw_scene(sim);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    mat4 modelview{};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview.data());
    // The matrix drawn with is the view computed from the current camera, not the stale stepped
    // one.
    EXPECT_EQ(modelview, current_lathe_view(sim, screen_width, screen_height).modelview_matrix);
    // Drawing reads the simulation: the view of its last step stays as the step left it.
    EXPECT_EQ(controls.lathe_view.modelview_matrix, stepped.modelview_matrix);
    EXPECT_EQ(controls.lathe_view.projection_matrix, stepped.projection_matrix);
    // After a frame the light counter is back to 0 and only light 0 stays enabled, with depth test
    // and blending off.
    EXPECT_EQ(light_state.light_count, 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    for (int i = 1; i < max_lights; ++i)
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + GLenum(i))) << i;
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// The view the pointer maps through is worked out from the simulation and a window size
// alone, and the scene is drawn with exactly that view of the window.
TEST_F(LatheSceneTest, TheLatheViewIsTheViewTheSceneWasDrawnWith) {
    struct Case {
        const char* name;
        bool walking;
        int32_t height; // of the screen
    };
    // The zero-height case checks that the aspect stays finite; the expectation clamps the height
    // to 1, giving an aspect of 1024.
    const Case cases[] = {{"orbit", false, 768}, {"walking", true, 768}, {"no height", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play.walking = c.walking;
        play.camera_eye.value = vec3{40, -60, 20};
        play.look_x = 5;
        play.walker_pos = vec3{-120, -80, 30};
        controls.hands.camera_yaw = 0.3f;
        controls.hands.camera_pitch = 0.2f;
        // The height is changed only for the draw and restored right after, so later cases and
        // tests see 768 again.
        screen_height = c.height;
        draw_scene(sim);
        screen_height = 768;
        mat4 drawn_projection{}, drawn_modelview{};
        glGetFloatv(GL_PROJECTION_MATRIX, drawn_projection.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, drawn_modelview.data());

        // 1024 matches the fixture's screen width, which draw_scene reads; the matrices read back
        // are compared to this view.
        const LatheView view = current_lathe_view(sim, 1024, c.height);
        // A height of 768 gives 1024 / 768 = 4/3.
        const float aspect = 1024.0f / static_cast<float>(std::max(c.height, 1));
        ASSERT_TRUE(all_finite(view.projection_matrix));
        expect_near(view.projection_matrix,
                    frustum_matrix(perspective_frustum(50, aspect, 0.01f, 1000)));
        const float yaw = 0.3f, pitch = 0.2f;
        const vec3 eye = c.walking ? vec3{-120, -80, 30} : vec3{40, -60, 20};
        // When walking, the centre is one unit back from the eye along the yaw and pitch
        // direction, so yaw 0 and pitch 0 would put it at eye - (1, 0, 0). When orbiting, the view
        // looks at (look_x, 0, 0).
        const vec3 centre = c.walking ? eye - vec3{std::cos(pitch) * std::cos(yaw),
                                                   std::cos(pitch) * std::sin(yaw), std::sin(pitch)}
                                      : vec3{5, 0, 0};
        expect_near(view.modelview_matrix, look_at_matrix(eye, centre, {0, 0, 1}));
        EXPECT_EQ(view.width, 1024);
        EXPECT_EQ(view.height, c.height);
        expect_near(drawn_projection, view.projection_matrix);
        expect_near(drawn_modelview, view.modelview_matrix);
    }
}

TEST_F(LatheSceneTest, LightsGoToTheLightsaberThenTheChipsThenTheRoom) {
    Model saber;
    load_model(saber, "lightsaber.obj");
    const auto saber_lights = model_light_colours(saber);
    const auto room_lights = model_light_colours(room_model);
    ASSERT_FALSE(saber_lights.empty());
    ASSERT_FALSE(room_lights.empty());

    // Young chips make a light in the chips' own colour, scaled by their weight.
    Particle chip = make_chip(3, -4, 2, 0, 0, 0);
    particles.chip_particles = {chip, chip};
    // Two chips at age 0 weigh 1 each, 2 in all, so each RGB component is scaled by 0.02 * 2 =
    // 0.04 while alpha is kept.
    const std::vector<float> chip_light = {chip.r * 0.02f * 2, chip.g * 0.02f * 2,
                                           chip.b * 0.02f * 2, chip.a};

    struct Case {
        const char* name;
        int row; // the tool in hand
        bool chips;
    };
    for (const Case& c :
         {Case{"lightsaber and chips", 10, true}, Case{"chisel and chips", 0, true},
          Case{"lightsaber, no chips", 10, false}, Case{"chisel alone", 0, false}}) {
        SCOPED_TRACE(c.name);
        hold_tool(c.row);
        if (!c.chips)
            particles.chip_particles.clear();
        // The expected order is the lightsaber's lights (only when row 10 is held), then one chip
        // light when chips exist, then the room's lights, cut to max_lights.
        std::vector<std::vector<float>> expected;
        if (c.row == 10)
            expected.insert(expected.end(), saber_lights.begin(), saber_lights.end());
        if (c.chips)
            expected.push_back(chip_light);
        expected.insert(expected.end(), room_lights.begin(), room_lights.end());
        if (expected.size() > size_t(max_lights))
            expected.resize(max_lights);

        // Marking again here keeps lights set by the previous case from being counted in this one.
        mark_lights_unused();
        draw_scene(sim);
        const auto colours = handed_out_colours();
        ASSERT_EQ(colours.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(colours[i][k], expected[i][k], 1e-5f) << "light " << i;
        // A no-chips case cleared the list, so both chips are put back for the next case.
        particles.chip_particles = {chip, chip};
    }
}

TEST_F(LatheSceneTest, TheLightsabersLightsFollowTheToolAlongThePiece) {
    hold_tool(10);
    wood.tool_x = 7;
    play.tool_reach.value = 4;
    tools.overheat_timer = 0.5f;
    draw_scene(sim);
    Model saber;
    load_model(saber, "lightsaber.obj");
    // This takes the first light of the first group that has lights, in the map's order.
    const GroupLight* light = nullptr;
    for (const auto& [name, group] : saber.groups)
        if (!group.lights.empty() && light == nullptr)
            light = &group.lights.front();
    ASSERT_NE(light, nullptr);
    // GL keeps light positions in eye coordinates.
    const vec3 at = light->position + vec3{7, -0.7f * 4 - 10, 10 * 0.5f + 0.7f * 4};
    // The offset is where the scene holds the saber: x = tool_x = 7, y = -0.7 * 4 - 10 = -12.8, z
    // = 10 * 0.5 + 0.7 * 4 = 7.8.
    const mat4 m = current_lathe_view(sim, screen_width, screen_height).modelview_matrix;
    // The matrix is read in GL's column-major layout, with m[12..14] as the translation, and
    // applied to the point at.
    const float expected[3] = {m[0] * at.x + m[4] * at.y + m[8] * at.z + m[12],
                               m[1] * at.x + m[5] * at.y + m[9] * at.z + m[13],
                               m[2] * at.x + m[6] * at.y + m[10] * at.z + m[14]};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(light_parameter(0, GL_POSITION, k), expected[k], 1e-3f) << k;
}

TEST_F(LatheSceneTest, BeyondEightLightsTheLastRoomLightsAreDropped) {
    hold_tool(10);
    // One new chip adds a chip light, which takes the second slot.
    particles.chip_particles = {make_chip(0, 0, 0, 0, 0, 0)};
    draw_scene(sim); // everything else of the scene is loaded from the game's pack

    // A room of nine lamps, each far enough from the others to light on its own.
    std::string obj = "mtllib lamps.mtl\n", mtl;
    // There are nine lamps 100 units apart. Each is a triangle with its own material, red diffuse
    // 0.1 to 0.9, and bloom 1, which the test expects to give each lamp a light.
    for (int i = 0; i < 9; ++i) {
        const float x = 100.0f * static_cast<float>(i);
        obj += "v " + std::to_string(x) + " 0 0\nv " + std::to_string(x + 1) + " 0 0\nv " +
               std::to_string(x) + " 1 0\n";
        // OBJ face indices start at 1, so lamp i uses vertices 3i + 1 to 3i + 3.
        obj += "usemtl lamp" + std::to_string(i) + "\nf " + std::to_string(3 * i + 1) + " " +
               std::to_string(3 * i + 2) + " " + std::to_string(3 * i + 3) + "\n";
        mtl += "newmtl lamp" + std::to_string(i) + "\nKd 0." + std::to_string(i + 1) +
               " 0.5 0.5\nbloom 1\n";
    }
    // The room needs a smoke group to load, so one reuses the first lamp's triangle.
    obj += "usemtl smoke\nf 1 2 3\n";
    mtl += "newmtl smoke\nKd 1 1 1\n";
    use_test_pack({{"lamps.obj", obj}, {"lamps.mtl", mtl}});
    load_model(room_model, "lamps.obj");
    const auto room_lights = model_light_colours(room_model);
    ASSERT_EQ(room_lights.size(), 9u);

    mark_lights_unused();
    draw_scene(sim);
    const auto colours = handed_out_colours();
    ASSERT_EQ(colours.size(), 8u);
    // The lightsaber's one light and the chips' light come first; six lamps fit.
    for (int i = 2; i < 8; ++i)
        EXPECT_FLOAT_EQ(colours[i][0], room_lights[size_t(i - 2)][0]) << "light " << i;
    EXPECT_EQ(light_state.light_count, 0);
    // The real pack and models are restored so later tests do not draw the lamp room.
    use_real_pack();
    load_shared_models();
}

TEST(ParticleLight, ChipsLightOnlyWhenTheirWeightIsEnough) {
    SimulationState sim;
    struct Case {
        const char* name;
        std::vector<float> ages;
        bool light;
    };
    // The weights named here fit weight = 1 - age / 0.2: 0.19 s gives 0.05, 0.1 s gives 0.5, and
    // 0.4 s gives -1, which cancels a new chip's 1.
    const Case cases[] = {
        {"no chips", {}, false},
        {"one new chip", {0}, true},
        {"a chip of 0.2 s weighs nothing", {0.2f}, false},
        {"a chip of 0.19 s weighs 0.05", {0.19f}, false},
        {"an old chip pulls a new one's weight away", {0, 0.4f}, false},
        {"two chips of 0.1 s", {0.1f, 0.1f}, true},
    };
    for (const Case& c : cases) {
        // The light state and modelview are reset for each case, so every case starts with no
        // lights counted.
        light_state = LightState{};
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        std::list<Particle> chips;
        for (float age : c.ages) {
            Particle p = make_chip(1, 2, 3, 0, 0, 0);
            p.age = age;
            chips.push_back(p);
        }
        sim.particles.chip_particles = chips;
        add_particle_light(sim);
        EXPECT_EQ(light_state.light_count, c.light ? 1 : 0) << c.name;
        // Without this reset, lights would pile up from one case to the next.
        reset_lights();
    }
}

TEST_F(LatheSceneTest, TheChipLightSitsAtTheWeightedCentreOfTheChips) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The weighted centre is (1 * (0,0,0) + 0.5 * (3,6,9)) / 1.5 = (1, 2, 3), and the identity
    // modelview leaves it there in eye coordinates.
    Particle young = make_chip(0, 0, 0, 0, 0, 0), older = make_chip(3, 6, 9, 0, 0, 0);
    older.age = 0.1f; // weight 0.5
    older.r = 1, older.g = 0.5f, older.b = 0.25f;
    particles.chip_particles = {young, older};
    add_particle_light(sim);
    ASSERT_EQ(light_state.light_count, 1);
    EXPECT_NEAR(light_parameter(0, GL_POSITION, 0), 1, 1e-5f);
    EXPECT_NEAR(light_parameter(0, GL_POSITION, 1), 2, 1e-5f);
    EXPECT_NEAR(light_parameter(0, GL_POSITION, 2), 3, 1e-5f);
    // The colour is the last chip's, scaled by 0.02 of the total weight 1.5.
    EXPECT_NEAR(light_parameter(0, GL_DIFFUSE, 0), 0.03f, 1e-6f);
    EXPECT_NEAR(light_parameter(0, GL_DIFFUSE, 1), 0.015f, 1e-6f);
    EXPECT_NEAR(light_parameter(0, GL_DIFFUSE, 2), 0.0075f, 1e-6f);
    reset_lights();
}

TEST_F(LatheSceneTest, AnExplodedPieceStartsWhereTheMountedPieceWas) {
    carve_piece(wood);
    // With the tool and the view both at x = 0, the break between the halves sits in the middle of
    // the frame.
    wood.tool_x = 0;
    play.camera_eye.value = vec3{0, -45, 10};
    play.look_x = 0;
    draw_scene(sim);
    const std::vector<Rgb> mounted = frame();

    play.piece_exploded = true;
    // At timer 0 the halves should lie exactly where the mounted piece was.
    play.explode_timer = 0;
    draw_scene(sim);
    const std::vector<Rgb> halves = frame();
    // Only the lighting of the two slices at the break may differ.
    EXPECT_LT(differing_pixels(mounted, halves), 200);

    // By 0.5 the halves have moved far enough to change more than 5000 pixels.
    play.explode_timer = 0.5f;
    draw_scene(sim);
    EXPECT_GT(differing_pixels(mounted, frame()), 5000);
}

TEST_F(LatheSceneTest, TheWoodShowsItsNearSideFromTheSideAndTheEnds) {
    // A radius of 1 in every slice makes a plain cylinder.
    fill_profile(wood.wood_profile, 1);
    // Back faces are culled: the surface seen is the one nearest the eye, not the inside
    // of the far side.
    const struct {
        const char* name;
        vec3 eye;
        int32_t slices;
        float distance; // to the surface seen at the centre; 0: nothing seen
    } cases[] = {{"side", {0, -40, 0}, 512, 34},
                 {"left end", {-60, 0, 0}, 512, 34.4f},
                 {"right end", {60, 0, 0}, 512, 34.5f},
                 {"one slice from its end", {-10, 0, 0}, 1, 9.95f},
                 {"no slices", {0, -40, 0}, 0, 0}};
    for (const auto& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        look_from(c.eye, {0, 0, 0});
        // The lamp sits at the eye, so the surface seen is lit rather than black.
        const float lamp[3] = {c.eye.x, c.eye.y, c.eye.z}, white[4] = {1, 1, 1, 1};
        add_light(lamp, white);
        // Depth test is on only around the draw, so the depth buffer holds the nearest surface's
        // depth.
        glEnable(GL_DEPTH_TEST);
        draw_wood(wood.wood_profile, c.slices);
        glDisable(GL_DEPTH_TEST);
        reset_lights();

        // Pixel (512, 384) is the centre of the 1024 by 768 frame.
        EXPECT_EQ(pixel(512, 384) != (Rgb{0, 0, 0}), c.distance > 0) << c.name;
        float depth = 1;
        glReadPixels(512, 384, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        if (c.distance > 0) {
            // Window depth back to the distance along the view (near 0.01, far 1000).
            const double n = 0.01, f = 1000, z = 2.0 * depth - 1;
            // This inverts the perspective depth: window depth d becomes z = 2d - 1, then the
            // distance is 2fn / ((f + n) - z(f - n)), so z = -1 gives n and z = 1 gives f.
            const double distance = 2 * f * n / ((f + n) - z * (f - n));
            EXPECT_NEAR(distance, c.distance, 0.1) << c.name;
        }
    }
}

TEST_F(LatheSceneTest, SmokeTurnsTowardsTheEyeAndShrinksSeenFromAbove) {
    // A plain white texture makes a drawn puff show as pure white at the centre pixel.
    use_test_pack({{"smoke.png", solid_png(16, 16, {255, 255, 255})}});
    Particle puff = make_smoke(0, 0, 0);
    puff.age = 0.5f; // 2 units either side of its centre
    particles.smoke_particles = {puff};
    const struct {
        const char* name;
        vec3 eye;
        bool seen;
    } cases[] = {{"from the front", {0, -20, 0}, true},
                 {"from the side", {20, 5, 3}, true},
                 {"from straight above", {0, 0, 20}, false},
                 {"from inside the puff", {0, 0, 0}, false}};
    for (const auto& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // An eye at the origin cannot look at the origin, so that case looks along +y instead.
        const vec3 centre = c.eye == vec3{} ? vec3{0, 1, 0} : vec3{};
        look_from(c.eye, centre);
        const float eye[3] = {c.eye.x, c.eye.y, c.eye.z};
        draw_smoke(sim, eye);
        EXPECT_EQ(pixel(512, 384) == (Rgb{255, 255, 255}), c.seen) << c.name;
        // No case may raise a GL error, including the eye straight above and the eye inside the
        // puff.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.name;
    }
}

TEST_F(LatheSceneTest, ChipsFadeAndEveryChipIsDrawn) {
    // 2500 chips, more than one batch, three pixels apart in the 2-D projection.
    auto centre = [](int i) { return 100 + 3 * i + 1; };
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            Particle chip =
                make_chip(static_cast<float>(centre(x)), static_cast<float>(centre(y)), 0, 0, 0, 0);
            chip.r = 1, chip.g = 0, chip.b = 0;
            // Red drawn at half strength over black reads back as about 128.
            chip.age = x < 25 ? 0 : 1; // the right half has faded to half
            particles.chip_particles.push_back(chip);
        }
    draw_chips(sim);
    int opaque = 0, faded = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            // A point of size 2 covers the two pixels either side of its centre.
            const Rgb c = pixel(centre(x), centre(y));
            // The pixel one step down and left must match the centre, so each chip covers a
            // two-pixel square.
            EXPECT_EQ(pixel(centre(x) - 1, centre(y) - 1), c);
            opaque += near(c, {255, 0, 0}, 2);
            faded += near(c, {128, 0, 0}, 2);
        }
    // 1250 chips in each half show that no chip is lost, even across batches.
    EXPECT_EQ(opaque, 25 * 50);
    EXPECT_EQ(faded, 25 * 50);
}

// The scene as it was first drawn, farthest first: the room, the lathe, the piece, the
// axle and the held chisel, then the outlines and the see-through support. The frame must
// look the same however the scene orders its drawing. (The piece's rings follow the view,
// and leaving rings out moves its outline by up to half a pixel: so the piece is drawn
// here as draw_wood draws it; the bound on its rings is tested on its own.)
void draw_scene_farthest_first(const SimulationState& sim) {
    // This reference adds only the room's lights, which is what draw_scene hands out for a held
    // chisel with no chips.
    const PlayState& play = sim.play;
    const WoodState& wood = sim.wood;
    const ToolState& tools = sim.tools;
    const ProgressState& progress = sim.progress;
    look_from(play.camera_eye.value, {play.look_x, 0, 0});
    // GL turns a light's position into eye coordinates when the light is set, so the lights must
    // be added after look_from.
    add_model_lights(room_model);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    draw_model(room_model);
    draw_model(lathe_model);
    {
        glPushMatrix();
        // The piece and the axle both turn about the x axis by spin_angle.
        glRotatef(play.spin_angle, 1, 0, 0);
        draw_wood(wood.wood_profile, slice_count);
        glPopMatrix();
    }
    glPushMatrix();
    glRotatef(play.spin_angle, 1, 0, 0);
    draw_model(axle_model);
    glPopMatrix();
    glPushMatrix();
    const float r = play.tool_reach.value;
    // The held tool sits at x = tool_x, y = -0.7r - 10 and z = 0.7r.
    glTranslatef(wood.tool_x, -0.7f * r - 10, 0.7f * r);
    // The selected slot must hold a tool; it is dereferenced without a check.
    draw_tool(*progress.tool_slots[progress.selected_slot], tools.blade_edge);
    glPopMatrix();
    // What comes after is drawn as the scene draws it.
    glLineWidth(2);
    glPushMatrix();
    glTranslatef(-25.6f, 0, 8);
    const float white[4] = {1, 1, 1, 1}, blue[4] = {0.2f, 0.7f, 1.0f, 1.0f};
    draw_profile_outline(wood.wood_profile, white);
    draw_profile_outline(wood.target_profile, blue);
    glPopMatrix();
    glLineWidth(1);
    // The support is drawn last, blended and without depth writes, so it tints what lies behind it
    // without hiding it.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_model(support_model);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    reset_lights();
}

TEST_F(LatheSceneTest, TheFrameLooksAsWhenDrawnFarthestFirst) {
    carve_piece(wood);
    const struct {
        const char* name;
        vec3 eye;
        float look_x, tool_x;
    } views[] = {{"the player's view", {0, -26, 15}, 0, 3},
                 {"close to the chisel", {8, -14, 6}, 4, 4},
                 {"from the left end", {-45, -10, 8}, -10, -12}};
    for (const auto& v : views) {
        play.camera_eye.value = v.eye;
        play.look_x = v.look_x;
        wood.tool_x = v.tool_x;
        play.spin_angle = 37;
        // The reach follows the carved profile at slice 256.
        play.tool_reach.value = 6 * wood.wood_profile[256];
        draw_scene(sim);
        const std::vector<Rgb> drawn = frame();
        draw_scene_farthest_first(sim);
        const std::vector<Rgb> reference = frame();
        int differing = 0;
        for (size_t i = 0; i < drawn.size(); ++i)
            differing += !near(drawn[i], reference[i], 2);
        // Only where two surfaces meet at the very same depth may the order show.
        EXPECT_LT(differing, 20) << v.name;
        // More than 100000 non-black pixels ensures the test is not comparing two empty frames.
        EXPECT_GT(differing_pixels(reference, std::vector<Rgb>(reference.size())), 100000)
            << v.name << ": the view shows the room";
    }
}
