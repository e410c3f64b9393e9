// What drawing a play frame costs: the room, the lathe, a carved piece, the tool, chips and
// smoke in flight and the HUD, drawn offscreen at 1024 x 768 from the game's pack. The
// "CPU" column is the whole process's CPU time per frame, the GL driver's threads included;
// "Time" is the wall-clock time. The wood's geometry is also measured alone.
//
// The yardstick is one layer: a single full-window quad, lit per vertex, textured with
// trilinear mipmaps and depth-tested, what one textured layer costs the renderer
// (BM_one_layer). Every play-frame case draws one such layer after each of its frames,
// off the clock, and reports its frame's CPU as a ratio to the layer's ("x_layer"), so
// that the figure holds on a machine shared with other work.
#include "graphics/draw.h"
#include "graphics/init_gl.h"
#include "graphics/label.h"
#include "graphics/lights.h"
#include "graphics/texture.h"
#include "graphics/view.h"
#include "platform/window.h"
#include "resources/pack.h"
#include "scene/chips.h"
#include "scene/hud.h"
#include "scene/lathe_scene.h"
#include "scene/shared_models.h"
#include "scene/wood_render.h"
#include "scene/wood_rings.h"
#include "turning/particles.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/simulation_state.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace {

// The game drawn.
SimulationState sim;

const std::string data_dir = KARVELON_BENCH_DATA_DIR;

// The window, the font and the shared models, once for the whole run.
void start_up() {
    static bool started = false;
    if (started)
        return;
    started = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("SDL_Init: ") + SDL_GetError());
    fullscreen = false;
    screen_width = 1024;
    screen_height = 768;
    create_window();
    set_fixed_gl_state();
    open_ui_font(data_dir + "/Vera.ttf");
    load_pack_index(data_dir + "/Karvelon.dat");
    load_shared_models();
}

enum Carving { realistic, slope_changes_everywhere, blank };

// A piece the player has turned close to its target: the target's curves with a little
// roughness from the chisel. Or the worst case: the slope around each slice swings
// between 0.0006 and -0.0006, changing at every slice. Or the blank as it comes down.
void carve(float* profile, Carving carving) {
    if (carving == blank)
        return;
    if (carving == realistic) {
        for (int32_t j = 0; j < slice_count; ++j)
            profile[j] = sim.wood.target_profile[j] + 0.01f + 0.004f * std::sin(0.5f * j);
        return;
    }
    profile[0] = 0.6006f;
    profile[1] = 0.6f;
    for (int32_t j = 1; j + 1 < slice_count; ++j)
        profile[j + 1] = profile[j - 1] - 2 * (j % 2 ? -0.0006f : 0.0006f);
}

int32_t band_count(const float* profile) {
    static WoodBand bands[slice_count];
    return wood_bands(profile, slice_count, bands);
}

// The rings at the ends of the bands, before those the view does not need are left out.
int32_t band_ring_count(const float* profile) {
    static int32_t rings[slice_count];
    return band_rings(profile, slice_count, rings);
}

// A level's first piece on the lathe, spinning, the chisel cutting into it with chips
// flying and smoke rising, seen from where the lathe view starts. The fourth level comes
// with five tools in the HUD, the first with the basic chisel alone.
void set_up_frame(Carving carving, int level = 3) {
    start_up();
    sim = SimulationState{};
    seed_particle_random(sim.random, 11);
    start_new_game(sim.progress);
    sim.progress.level_index = level;
    sim.progress.current_level = &level_table[level];
    if (level == 3) {
        sim.progress.money = 4321;
        for (int row : {1, 2, 4, 5})
            sim.progress.tool_slots[tool_table[row].slot] = &tool_table[row];
    }
    reset_level(sim);
    render_tool_name(sim);
    carve(sim.wood.wood_profile, carving);
    sim.play.lift = Spring{};
    sim.play.hud_slide = Spring{};
    sim.play.spin = Spring{1000, 0, 1000};
    sim.play.spin_angle = 123;
    sim.play.motor_on = true;
    sim.play.camera_eye.value = vec3{0, -26, 15};
    sim.play.tool_reach.value = 6 * sim.wood.wood_profile[256];
    sim.tools.tool_heat[0] = 2.5f;
    sim.wood.tool_x = 0;

    // What a second or so of cutting leaves in the air.
    for (int i = 0; i < 150; ++i) {
        spawn_particle(sim,
                       make_chip(0.1f * (i % 15), 0, 6 * sim.wood.wood_profile[256], 0, -20, 0));
        if (i % 10 == 0)
            spawn_particle(sim, make_smoke(0, 0, 6 * sim.wood.wood_profile[256]));
        update_particles(sim, 1.0f / 120);
    }
}

void draw_frame() {
    draw_scene(sim);
    begin_2d();
    draw_hud(sim);
    glFinish();
    SDL_GL_SwapWindow(game_window.window);
}

// The one layer: a quad over the whole window, lit by one light, textured with the wood's
// picture through trilinear mipmaps at about 1.4 texels a pixel (level of detail 0.5, so
// that two levels are blended everywhere), depth-tested against a cleared depth buffer.
void draw_one_layer() {
    static GLuint texture = no_texture;
    static float repeat_u = 1, repeat_v = 1;
    if (texture == no_texture) {
        texture = load_texture("sim.wood.png");
        GLint w = 1, h = 1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        repeat_u = std::sqrt(2.0f) * static_cast<float>(screen_width) / static_cast<float>(w);
        repeat_v = std::sqrt(2.0f) * static_cast<float>(screen_height) / static_cast<float>(h);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float light_position[4] = {0.3f, 0.2f, 1, 0};
    const float white[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    const float u = repeat_u, v = repeat_v;
    const LitVertex quad[6] = {
        {-1, -1, 0, 0, 0, 1, 0, 0}, {1, -1, 0, 0, 0, 1, u, 0}, {-1, 1, 0, 0, 0, 1, 0, v},
        {1, -1, 0, 0, 0, 1, u, 0},  {1, 1, 0, 0, 0, 1, u, v},  {-1, 1, 0, 0, 0, 1, 0, v},
    };
    draw_textured_quad(&quad[0].x);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glFinish();
    SDL_GL_SwapWindow(game_window.window);
    const float black[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, black);
}

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_one_layer(benchmark::State& state) {
    start_up();
    draw_one_layer();
    for (auto _ : state)
        draw_one_layer();
}
BENCHMARK(BM_one_layer)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A play frame's CPU against the one layer's, frame for frame in turn: the layer is drawn
// off the clock after each frame, and both are timed by the process's CPU clock.
void BM_play_frame(benchmark::State& state, Carving carving, int level) {
    set_up_frame(carving, level);
    draw_frame(); // the first frame loads the scene's own models and pictures
    draw_one_layer();
    double frame_cpu = 0, layer_cpu = 0;
    for (auto _ : state) {
        const double t0 = process_cpu_seconds();
        draw_frame();
        const double t1 = process_cpu_seconds();
        state.PauseTiming();
        const double t2 = process_cpu_seconds();
        draw_one_layer();
        layer_cpu += process_cpu_seconds() - t2;
        frame_cpu += t1 - t0;
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["layer_ms"] = 1000 * layer_cpu / frames;
    state.counters["x_layer"] = frame_cpu / layer_cpu;
    state.counters["rings"] = wood_render.drawn_rings;
    state.counters["band_rings"] = band_ring_count(sim.wood.wood_profile);
    state.counters["bands"] = band_count(sim.wood.wood_profile);
    state.counters["chips"] = static_cast<double>(sim.particles.chip_particles.size());
    state.counters["puffs"] = static_cast<double>(sim.particles.smoke_particles.size());
    clear_particles(sim);
}
BENCHMARK_CAPTURE(BM_play_frame, level_1_cutting, realistic, 0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_play_frame, carved, realistic, 3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_play_frame, slope_changes_everywhere, slope_changes_everywhere, 3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_play_frame, blank, blank, 3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_wood_vertices(benchmark::State& state, Carving carving) {
    sim = SimulationState{};
    sim.progress.current_level = &level_table[3];
    start_piece(sim);
    std::vector<float> profile(sim.wood.wood_profile, sim.wood.wood_profile + slice_count);
    carve(profile.data(), carving);
    static LitVertex vertices[max_wood_vertices];
    int32_t count = 0;
    for (auto _ : state) {
        count = build_wood_vertices(profile.data(), slice_count, vertices);
        benchmark::DoNotOptimize(vertices);
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = count;
    state.counters["bands"] = band_count(profile.data());
}
BENCHMARK_CAPTURE(BM_wood_vertices, carved, realistic)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_wood_vertices, slope_changes_everywhere, slope_changes_everywhere)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_wood_vertices, blank, blank)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The parts of a play frame one at a time, each on a cleared frame seen through the
// scene's camera and lit by the room, finished by the driver before the clock stops: where
// a frame's time goes.
enum Part {
    clear_only,
    room_and_lathe,
    wood_realistic,
    wood_worst,
    axle_and_tool,
    chips_outlines_smoke,
    support,
    hud_only
};

void scene_camera_and_lights() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    perspective(50, 1024.0f / 768, 0.01f, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    look_at(sim.play.camera_eye.value, {0, 0, 0}, {0, 0, 1});
    add_model_lights(room_model);
}

void draw_part(Part part) {
    const float eye[3] = {sim.play.camera_eye.value.x, sim.play.camera_eye.value.y,
                          sim.play.camera_eye.value.z};
    const float white[4] = {1, 1, 1, 1};
    switch (part) {
    case clear_only:
        break;
    case room_and_lathe:
        draw_model(room_model);
        draw_model(lathe_model);
        break;
    case wood_realistic:
    case wood_worst:
        draw_wood(sim.wood.wood_profile, slice_count);
        break;
    case axle_and_tool:
        draw_model(axle_model);
        glTranslatef(0, -14, 4);
        draw_tool(*sim.progress.tool_slots[0], sim.tools.blade_edge);
        break;
    case chips_outlines_smoke:
        draw_chips(sim);
        glTranslatef(-25.6f, 0, 8);
        draw_profile_outline(sim.wood.wood_profile, white);
        draw_profile_outline(sim.wood.target_profile, white);
        glTranslatef(25.6f, 0, -8);
        draw_smoke(sim, eye);
        break;
    case support:
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        draw_model(support_model);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        break;
    case hud_only:
        break;
    }
}

void BM_frame_part(benchmark::State& state) {
    const Part part = static_cast<Part>(state.range(0));
    set_up_frame(part == wood_worst ? slope_changes_everywhere : realistic);
    draw_frame();
    for (auto _ : state) {
        scene_camera_and_lights();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        draw_part(part);
        glDisable(GL_DEPTH_TEST);
        reset_lights();
        if (part == hud_only) {
            begin_2d();
            draw_hud(sim);
        }
        glFinish();
        SDL_GL_SwapWindow(game_window.window);
    }
    clear_particles(sim);
}
BENCHMARK(BM_frame_part)
    ->ArgName("part")
    ->DenseRange(clear_only, hud_only)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace
