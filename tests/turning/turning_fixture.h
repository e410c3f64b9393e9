#pragma once

#include "base/matrix.h"
#include "turning/particles.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/random.h"
#include "turning/scoring.h"
#include "turning/sim_events.h"
#include "turning/simulation_state.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

// A fresh game on the first piece of a level: a simulation of its own, whose parts the
// tests reach under their usual names.
class TurningTest : public ::testing::Test {
  protected:
    SimulationState sim;
    ProgressState& progress = sim.progress;
    PlayState& play = sim.play;
    PlayControls& controls = sim.controls;
    WoodState& wood = sim.wood;
    ToolState& tools = sim.tools;
    ScoreCache& score_cache = sim.score_cache;
    ParticleState& particles = sim.particles;
    GameSession& session = sim.session;

    void SetUp() override {
        sim = SimulationState{};
        room_smoke_point = {};
        seed_particle_random(sim.random, 1);
        start_new_game(progress);
        start_level(0);
    }

    void start_level(int32_t index) {
        progress.level_index = index;
        progress.current_level = &level_table[index];
        reset_level(sim);
    }

    // Puts a tool from the table into its slot and selects it.
    void hold_tool(int32_t row) {
        const ToolSpec& tool = tool_table[row];
        progress.tool_slots[tool.slot] = &tool;
        tools.tool_heat[tool.slot] = 0;
        progress.selected_slot = tool.slot;
        setup_tool(sim);
    }

    // The lathe at full speed with the tool engaged at x.
    void engage_at(float x, float spin = 1000) {
        play.spin.value = spin;
        wood.tool_x = x;
        wood.cutting = true;
    }

    // A lathe view from the front and above, as a step's record would hand it in, with the
    // pointer over the point (x, 0, 0) of the axis.
    void point_at(float x) {
        LatheView& view = controls.lathe_view;
        view.width = 800;
        view.height = 600;
        view.projection_matrix = frustum_matrix(perspective_frustum(45, 800.0f / 600, 1, 1000));
        view.modelview_matrix = look_at_matrix({0, -40, 20}, {0, 0, 0}, {0, 0, 1});
        const mat4 m = multiply(view.projection_matrix, view.modelview_matrix);
        float clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = m[0 * 4 + r] * x + m[3 * 4 + r];
        controls.hands.pointer[0] = (clip[0] / clip[3] + 1) / 2 * view.width;
        controls.hands.pointer[1] = view.height - (clip[1] / clip[3] + 1) / 2 * view.height;
    }

    // The sounds the simulation's events leave playing, as the game's mixer would hold them
    // (none of them finishes: no time passes for the sound): a start adds one, a stop ends
    // every one of that sound, a shop visit ends them all.
    std::vector<SimEvent> sounding() const {
        std::vector<SimEvent> playing;
        for (const SimEvent& e : sim.report.events) {
            switch (e.kind) {
            case SimEvent::play_sound:
                playing.push_back(e);
                break;
            case SimEvent::stop_sound:
                playing.erase(std::remove_if(playing.begin(), playing.end(),
                                             [&](const SimEvent& p) { return p.sound == e.sound; }),
                              playing.end());
                break;
            case SimEvent::stop_all_sounds:
                playing.clear();
                break;
            case SimEvent::tool_changed:
                break;
            }
        }
        return playing;
    }
    int count_playing(SimSound sound) const {
        const std::vector<SimEvent> playing = sounding();
        return static_cast<int>(std::count_if(playing.begin(), playing.end(),
                                              [&](const SimEvent& p) { return p.sound == sound; }));
    }
    // The loops of the first instance of the sound still playing, or nullptr.
    const SimEvent* find_playing(SimSound sound) {
        found_ = sounding();
        for (const SimEvent& p : found_)
            if (p.sound == sound)
                return &p;
        return nullptr;
    }
    // Every sound stops (what the game does as a shop visit begins).
    void stop_all_sounds() { effect(sim, SimEvent::stop_all_sounds); }
    // How many times the HUD was told of a new tool in hand.
    int tool_changes() const {
        return static_cast<int>(
            std::count_if(sim.report.events.begin(), sim.report.events.end(),
                          [](const SimEvent& e) { return e.kind == SimEvent::tool_changed; }));
    }

  private:
    std::vector<SimEvent> found_;
};
