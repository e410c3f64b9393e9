/*
 * Supports the scene tests with colour helpers for gtest output and comparison, builders for PNG
 * bytes and pack files, a once-per-program window environment, and a fixture that resets the
 * simulation, scene modules and GL state before each test. SceneEnvironment::SetUp runs once,
 * before any SceneTest::SetUp, which then asserts that the GL context created there exists.
 * TearDown fails the test on any GL error left over. pixel and frame read the framebuffer back,
 * turning GL's bottom-up rows into top-down ones.
 */
#include "scene_fixture.h"

#include "audio/mixer.h"
#include "graphics/draw.h"
#include "graphics/init_gl.h"
#include "graphics/label.h"
#include "graphics/lights.h"
#include "platform/screenshot.h"
#include "platform/window.h"
#include "resources/pack.h"
#include "scene/hud.h"
#include "scene/lathe_scene.h"
#include "scene/wood_render.h"
#include "support/files.h"
#include "support/pack_file.h"
#include "support/picture.h"
#include "support/temp_dir.h"
#include "turning/particles.h"
#include "turning/play_frame.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/tools.h"

#include <SDL.h>
#include <cstdlib>
#include <fstream>

void PrintTo(const Rgb& c, std::ostream* out) {
    *out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string solid_png(int width, int height, Rgb colour) {
    std::vector<uint8_t> pixels;
    // Packs three bytes per pixel, red, green, blue, in row order; a 2 x 1 picture gives six
    // bytes.
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {uint8_t(colour.r), uint8_t(colour.g), uint8_t(colour.b)});
    return png_file_bytes(width, height, 3, pixels);
}

void use_real_pack() {
    load_pack_index(KARVELON_TEST_PACK);
}

void use_test_pack(const std::vector<std::pair<std::string, std::string>>& assets) {
    TempDir dir;
    const std::string path = dir.file("test.dat");
    std::ofstream(path, std::ios::binary) << pack_file_bytes(assets);
    load_pack_index(path); // the pack stays open after its file is gone
}

void SceneEnvironment::SetUp() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        FAIL() << "SDL_Init: " << SDL_GetError();
    fullscreen = false;
    screen_width = 1024;
    screen_height = 768;
    create_window();
    // These asserts stop the run early if the window did not come out at the asked size, since
    // every test's pixel positions assume 1024 x 768.
    ASSERT_EQ(screen_width, 1024);
    ASSERT_EQ(screen_height, 768);
    open_ui_font(KARVELON_TEST_FONT);
}

void SceneTest::SetUp() {
    ASSERT_NE(game_window.context, nullptr) << "no GL context";
    use_real_pack();
    // The state is reset before the random seed and the new game are applied, because the
    // assignment would otherwise wipe them.
    sim = SimulationState{};
    mixer = MixerState{};
    seed_particle_random(sim.random, 1);
    start_new_game(progress);
    progress.current_level = &level_table[0];
    controls.hands.view_width = screen_width;
    controls.hands.view_height = screen_height;
    reset_level(sim);
    // The view is taken only after reset_level has run, so it matches the level just set up.
    controls.lathe_view = current_lathe_view(sim, screen_width, screen_height);

    // Fresh scene modules: what they load comes from the pack of this test.
    hud = HudState{};
    lathe_scene = LatheSceneState{};
    wood_render = WoodRenderState{};
    draw_state = DrawState{};
    light_state = LightState{};

    set_fixed_gl_state();
    // Lights 1 and up are switched off, leaving only light 0 on.
    for (int i = 1; i < max_lights; ++i)
        glDisable(GL_LIGHT0 + GLenum(i));
    glViewport(0, 0, screen_width, screen_height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    begin_2d();
    // Drains every pending GL error so that TearDown's check sees only the test's own errors.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void SceneTest::TearDown() {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    clear_particles(sim);
    mixer = MixerState{};
}

Rgb SceneTest::pixel(int x, int y) {
    uint8_t p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom: with a height of 768, y = 0 reads row 767.
    glReadPixels(x, screen_height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

std::vector<Rgb> SceneTest::frame() {
    std::vector<uint8_t> rows(size_t(screen_width) * screen_height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screen_width, screen_height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    std::vector<Rgb> out(size_t(screen_width) * screen_height);
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            const uint8_t* p = &rows[(size_t(screen_height - 1 - y) * screen_width + x) * 4];
            out[size_t(y) * screen_width + x] = {p[0], p[1], p[2]};
        }
    return out;
}

void SceneTest::hold_tool(int32_t row) {
    const ToolSpec& tool = tool_table[row];
    // The tool takes the slot its table entry names, replacing whatever was there, and setup_tool
    // then applies the new selection.
    progress.tool_slots[tool.slot] = &tool;
    progress.selected_slot = tool.slot;
    setup_tool(sim);
}

// Registered before gtest_main runs the tests.
const auto* const scene_environment = ::testing::AddGlobalTestEnvironment(new SceneEnvironment);
