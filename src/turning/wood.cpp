/*
 * Mounts each piece and cuts the wood profile under the selected blade. start_piece resets the
 * spin, the lift and the motor, fills the wood at the start radius, builds the target and prepares
 * the score. Then, for each step, cutting_step finds the blade's first slice and contact height,
 * heats the tool, lowers the slices under the blade, throws off chips and smoke, and scores the
 * piece. A slice cut below 0.05 makes explode_piece zero the piece's score, and the step ends
 * without scoring. Every random draw advances sim.random, so the number and order of the draws are
 * part of the result.
 */
#include "turning/wood.h"

#include "turning/particles.h"
#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/random.h"
#include "turning/scoring.h"
#include "turning/simulation_state.h"
#include "turning/tools.h"

#include <algorithm>
#include <cstring>
#include <iterator>

WoodState wood;

namespace {
// Callers skip slices for which this is false, so a blade hanging over an end of the piece cuts
// only the part over the wood.
bool on_piece(int32_t slice) {
    return slice >= 0 && slice < slice_count;
}

// World x of a slice, and the wood surface there facing the tool at radius r.
float slice_x(int32_t slice) {
    return slice_length * static_cast<float>(slice) + piece_left_x;
}
float surface_y(float r) {
    return -0.7f * world_units_per_profile_unit * r;
}
float surface_z(float r) {
    return 0.7f * world_units_per_profile_unit * r;
}
} // namespace

const PieceSpec& current_piece(const SimulationState& sim) {
    // piece_index must lie within the current level's piece list.
    return sim.progress.current_level->pieces[sim.play.piece_index];
}

void start_piece(SimulationState& sim) {
    const PieceSpec& piece = current_piece(sim);
    sim.play.spin = Spring{};
    sim.play.spin_angle = 0;
    sim.play.explode_timer = 0;
    // The lift starts at 20 with target 0, so the spring brings the blank down.
    sim.play.lift = Spring{20, 0, 0};
    sim.play.piece_exploded = false;
    sim.play.motor_on = false;
    sim.play.motor_stopped = false;
    // Every slice starts at the start radius; from here on, cuts only lower it.
    std::fill(std::begin(sim.wood.wood_profile), std::end(sim.wood.wood_profile),
              piece.start_radius);
    build_target_profile(piece, sim.wood.target_profile);
    // The target stays as it is until the next piece: work out its part of the score now.
    prepare_score(sim);
}

int32_t blade_left_slice(const SimulationState& sim) {
    const double width = selected_blade(sim).width;
    // Worked in double and truncated towards zero. With width 15 and tool_x 0: 0.5 - 7.5 + 256 =
    // 248.5, so slice 248. With width 30 and tool_x -25.6: 0.5 - 15 + 0 = -14.5, so slice -14, and
    // the blade's first fourteen slices lie off the piece.
    return static_cast<int32_t>(0.5 - 0.5 * width +
                                10.0 * (static_cast<double>(sim.wood.tool_x) + 25.6));
}

float contact_height(const SimulationState& sim, const float* profile, int32_t left) {
    const BladeShape& blade = selected_blade(sim);
    float h = -100;
    for (int32_t i = 0; i < blade.width; ++i) {
        int32_t slice = left + i;
        if (!on_piece(slice))
            continue;
        // Takes the highest profile less edge over all the blade's slices; for a flat blade, whose
        // edge is all zero, that is the highest wood under it.
        float touch = profile[slice] - sim.tools.blade_edge[i];
        if (touch > h)
            h = touch;
    }
    return h;
}

void cutting_step(SimulationState& sim, float dt) {
    const ToolSpec& tool = selected_tool(sim);
    const BladeShape& blade = selected_blade(sim);
    const PieceSpec& piece = current_piece(sim);
    const float s = sim.play.spin.value;
    float* const profile = sim.wood.wood_profile;
    float& heat = sim.tools.tool_heat[sim.progress.selected_slot];

    // The sanding means are taken from this copy, so they are not affected by slices already
    // lowered earlier in the same loop.
    std::memcpy(sim.wood.profile_before_cut, profile, sizeof sim.wood.profile_before_cut);
    const int32_t left = blade_left_slice(sim);
    const float h = contact_height(sim, profile, left);
    // The heat rises with spin and time even when no slice is lowered: at dt 0.005, spin 360 and
    // rate 0.003 it gains 0.0054.
    heat += dt * s * piece.heat_rate;
    // How far the blade advances into the wood this frame.
    const float level = h - dt * s * tool.cut_rate;

    for (int32_t i = 0; i < blade.width; ++i) {
        const int32_t slice = left + i;
        if (!on_piece(slice))
            continue;
        float cut;
        if (blade.sanding) {
            // Pull the slice towards the local mean, by at most the cut rate, never up.
            float avg = local_mean(sim.wood.profile_before_cut, slice);
            // The max means a slice never goes below the mean, nor drops by more than the rate in
            // one step. When the mean lies above the slice, the test below leaves the slice alone.
            cut = std::max(avg, profile[slice] - s * tool.cut_rate * dt);
        } else {
            // A negative edge offset, as on the curved blade, cuts deeper than the level.
            cut = level + sim.tools.blade_edge[i];
        }
        // Keeps the profile from ever rising: a slice already lower than the cut is left alone.
        if (cut >= profile[slice])
            continue;
        profile[slice] = cut;

        // Returns at once, so the remaining slices go uncut and score_piece is not reached.
        if (static_cast<double>(cut) < 0.05) {
            explode_piece(sim);
            return;
        }
        const float x = slice_x(slice), y = surface_y(cut), z = surface_z(cut);
        // A chip needs a draw from 0 to 1/dt below 10; at dt 0.005 the draw runs from 0 to 200.
        if (random_range(sim.random, 0, 1 / dt) < 10) {
            bool flies_sideways = random_draw(sim.random) % 2 == 1;
            spawn_particle(sim, flies_sideways ? make_chip(x, y, z, 0, -20, 0)
                                               : make_chip(x, y, z, 0, -10, 10));
        }
        // A hot tool (and the lightsaber always) smokes, more the hotter it is.
        if (heat > tool.heat_limit - 1 || sim.progress.selected_slot == lightsaber_slot) {
            // The bar rises with heat: with a limit of 30 and heat of 29.5 a draw must fall below
            // 1.5. For a cool lightsaber the bar is negative, so it does not smoke.
            if (random_range(sim.random, 0, 1 / dt) < heat - tool.heat_limit + 2) {
                spawn_particle(sim, make_smoke(x, y, z));
                spawn_particle(sim, make_chip(x, y, z, 0, -10, 0));
            }
        }
    }
    // Runs on every step that does not explode, even when no slice was lowered.
    score_piece(sim);
}

void explode_piece(SimulationState& sim) {
    // Fifteen rounds of one smoke and one chip each, so thirty particles and forty-five draws in
    // all.
    for (int32_t n = 0; n < 15; ++n) {
        spawn_particle(sim, make_smoke(sim.wood.tool_x, 0, 0));
        // Each component drawn in turn.
        float vx = random_range(sim.random, -3, 3);
        float vy = random_range(sim.random, -3, 3);
        float vz = random_range(sim.random, -3, 3);
        spawn_particle(sim, make_chip(sim.wood.tool_x, 0, 0, vx, vy, vz));
    }
    sim.progress.piece_scores[sim.play.piece_index] = 0;
    stop_cutting(sim);
    sim.play.piece_exploded = true;
    sound_starts(sim, SimSound::explosion);
}
