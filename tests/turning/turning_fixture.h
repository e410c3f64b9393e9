#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "turning/hooks.h"
#include "turning/particles.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/scoring.h"
#include "turning/tools.h"
#include "turning/wood.h"

// A fresh game on the first piece of a level, with every module's state reset.
class TurningTest : public ::testing::Test {
protected:
    void SetUp() override {
        progress = ProgressState{};
        wood = WoodState{};
        tools = ToolState{};
        play = PlayState{};
        controls = PlayControls{};
        score_cache = ScoreCache{};
        turning_hooks = TurningHooks{};
        clear_particles();
        mixer = MixerState{};
        std::srand(1);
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

    static int count_playing(const Sound& sound) {
        return static_cast<int>(std::count_if(
            mixer.playing_sounds.begin(), mixer.playing_sounds.end(),
            [&](const PlayingSound& p) { return p.sound == &sound; }));
    }
    static const PlayingSound* find_playing(const Sound& sound) {
        for (const PlayingSound& p : mixer.playing_sounds)
            if (p.sound == &sound)
                return &p;
        return nullptr;
    }
};
