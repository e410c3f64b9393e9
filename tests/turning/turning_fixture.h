#pragma once

#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "base/matrix.h"
#include "turning/hooks.h"
#include "turning/particles.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/random.h"
#include "turning/scoring.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

// A fresh game on the first piece of a level, with every module's state reset.
class TurningTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_turning_state();
        turning_hooks = TurningHooks{};
        room_smoke_point = {};
        mixer = MixerState{};
        seed_particle_random(1);
        start_new_game();
        start_level(0);
    }
    void TearDown() override {
        clear_particles();
        mixer = MixerState{};
    }

    static void start_level(int32_t index) {
        progress.level_index = index;
        progress.current_level = &level_table[index];
        reset_level();
    }

    // Puts a tool from the table into its slot and selects it.
    static void hold_tool(int32_t row) {
        const ToolSpec& tool = tool_table[row];
        progress.tool_slots[tool.slot] = &tool;
        tools.tool_heat[tool.slot] = 0;
        progress.selected_slot = tool.slot;
        setup_tool();
    }

    // The lathe at full speed with the tool engaged at x.
    static void engage_at(float x, float spin = 1000) {
        play.spin.value = spin;
        wood.tool_x = x;
        wood.cutting = true;
    }

    // A lathe view from the front and above, as the scene would hand it in, with the mouse
    // over the point (x, 0, 0) of the axis.
    static void point_at(float x) {
        LatheView& view = controls.lathe_view;
        view.width = 800;
        view.height = 600;
        view.projection_matrix = frustum_matrix(perspective_frustum(45, 800.0f / 600, 1, 1000));
        view.modelview_matrix = look_at_matrix({0, -40, 20}, {0, 0, 0}, {0, 0, 1});
        const mat4 m = multiply(view.projection_matrix, view.modelview_matrix);
        float clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = m[0 * 4 + r] * x + m[3 * 4 + r];
        controls.mouse_pos[0] = (clip[0] / clip[3] + 1) / 2 * view.width;
        controls.mouse_pos[1] = view.height - (clip[1] / clip[3] + 1) / 2 * view.height;
    }

    static int count_playing(const Sound& sound) {
        return static_cast<int>(
            std::count_if(mixer.playing_sounds.begin(), mixer.playing_sounds.end(),
                          [&](const PlayingSound& p) { return p.sound == &sound; }));
    }
    static const PlayingSound* find_playing(const Sound& sound) {
        for (const PlayingSound& p : mixer.playing_sounds)
            if (p.sound == &sound)
                return &p;
        return nullptr;
    }
};
