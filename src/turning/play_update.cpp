#include "turning/play_update.h"

#include "base/matrix.h"
#include "turning/particles.h"
#include "turning/piece_plot.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/random.h"
#include "turning/scoring.h"
#include "turning/simulation_state.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <algorithm>
#include <cmath>
#include <iterator>

vec3 room_smoke_point;

namespace {
// The room's walls, for the eye.
constexpr float room_min_x = -230, room_max_x = 110;
constexpr float room_min_y = -215, room_max_y = 90;
constexpr float walk_speed = 300;

void clamp_to_room(float& x, float& y) {
    x = std::clamp(x, room_min_x, room_max_x);
    y = std::clamp(y, room_min_y, room_max_y);
}

void orbit_camera(SimulationState& sim, float dt) {
    sim.play.pan_velocity.advance(dt, medium_stiffness, medium_damping);
    if (sim.play.camera_eye.value.y > 0)
        sim.play.look_x -= sim.play.pan_velocity.value * dt;
    else
        sim.play.look_x += sim.play.pan_velocity.value * dt;
    sim.play.look_x = std::clamp(sim.play.look_x, -25.6f, 25.6f);

    const float yaw = sim.controls.hands.camera_yaw, pitch = sim.controls.hands.camera_pitch;
    const float d = sim.controls.hands.camera_distance;
    vec3 eye{sim.play.look_x + std::cos(yaw) * std::cos(pitch) * d,
             std::sin(yaw) * std::cos(pitch) * d, std::sin(pitch) * d};
    clamp_to_room(eye.x, eye.y);
    sim.play.camera_eye.target = eye;

    const float k = sim.play.camera_stiffness.value;
    sim.play.camera_eye.advance(dt, k, static_cast<float>(2 * std::sqrt(static_cast<double>(k))));
}

void walk(SimulationState& sim, float dt, const std::vector<int8_t>* visit_inside) {
    const float c = std::cos(sim.controls.hands.camera_yaw),
                s = std::sin(sim.controls.hands.camera_yaw);
    float vx = 0, vy = 0;
    if ((sim.controls.hands.held_keys & held_w_bit))
        vx += -walk_speed * c, vy += -walk_speed * s;
    if ((sim.controls.hands.held_keys & held_s_bit))
        vx += walk_speed * c, vy += walk_speed * s;
    if ((sim.controls.hands.held_keys & held_a_bit))
        vx += walk_speed * s, vy += walk_speed * -c;
    if ((sim.controls.hands.held_keys & held_d_bit))
        vx += -walk_speed * s, vy += -walk_speed * -c;
    sim.play.walk_velocity.target = vec3{vx, vy, 0};
    sim.play.walk_velocity.advance(dt, medium_stiffness, medium_damping);
    sim.play.walker_pos += sim.play.walk_velocity.value * dt;
    clamp_to_room(sim.play.walker_pos.x, sim.play.walker_pos.y);

    const vec3 at = sim.play.walker_pos;
    // Back at the lathe: the orbit takes over from where the walker stands.
    if (at.x > -50 && at.y > -10 && at.y < 10) {
        sim.play.walking = false;
        sim.play.camera_eye.value = at;
        sim.play.camera_eye.target = at;
        sim.play.camera_eye.velocity = vec3{};
    }
    // At the door: into the shop. The step goes on; the game opens the shop after it, and
    // the purchases and the way out are the next step's actions. A replay made before fixed
    // steps has the visit's purchases with the frame, made here in the middle of it.
    if (at.x < -225 && at.y < -60 && !sim.session.shop_open) {
        sim.report.door_visit = true;
        begin_shop_visit(sim);
        sim.session.door_visit = true;
        if (visit_inside) {
            for (int8_t column : *visit_inside)
                if (const char* refusal = buy_offer(sim, column); refusal && !sim.report.refusal)
                    sim.report.refusal = refusal;
            end_shop_visit(sim);
        }
    }
}

// Mounts the next piece; false when the level has none left (and so is over).
bool next_piece(SimulationState& sim) {
    note_finished_piece(sim);
    sim.play.piece_index += 1;
    if (!level_has_piece(sim, sim.play.piece_index)) {
        sim.progress.level_over = true;
        return false;
    }
    // The piece starts with the motor off, so its hum stops, also when the motor was
    // switched on again as the last piece rose or blew up.
    sound_stops(sim, SimSound::motor);
    start_piece(sim);
    return true;
}
} // namespace

bool level_has_piece(const SimulationState& sim, int32_t index) {
    return index >= 0 && index < max_pieces && index < piece_count(*sim.progress.current_level);
}

void reset_level(SimulationState& sim) {
    sim.play.piece_index = 0;
    sim.progress.time_left = static_cast<float>(sim.progress.current_level->time_limit);
    std::fill(std::begin(sim.tools.tool_heat), std::end(sim.tools.tool_heat), 0.0f);
    sim.controls.quit_requested = false;
    sim.play.walking = false;
    sim.progress.level_over = false;
    sim.tools.tool_overheated = false;
    sim.controls.hands.held_keys = 0;
    sim.play.camera_eye.value = sim.play.camera_eye.target = vec3{50, -150, 0};
    sim.play.camera_eye.velocity = vec3{};
    sim.tools.overheat_timer = 0;
    std::fill(std::begin(sim.progress.piece_scores), std::end(sim.progress.piece_scores), 0);
    start_piece(sim);
    setup_tool(sim);
    sim.play.hud_slide = Spring{74, 0, 0};
    sim.play.camera_stiffness = Spring{0, 0, 100};
}

void toggle_motor(SimulationState& sim) {
    sim.play.motor_on = !sim.play.motor_on;
    if (sim.play.motor_on) {
        sound_starts(sim, SimSound::motor, -1);
        sim.play.spin.target = 1000;
    } else {
        sound_stops(sim, SimSound::motor);
        sim.play.spin.target = 0;
        sim.play.motor_stopped = true;
    }
}

void pay_piece(SimulationState& sim) {
    const int32_t score = sim.progress.piece_scores[sim.play.piece_index];
    add_money(sim.progress, score);
    sim.report.paid.push_back(PiecePaid{static_cast<int8_t>(sim.play.piece_index), score});
    // The coin rings once, and once more for every 200 points.
    if (score > 0)
        sound_starts(sim, SimSound::coin, static_cast<int16_t>(std::min(score / 200, 1000)));
}

void play_update(SimulationState& sim, float dt, const std::vector<int8_t>* visit_inside) {
    dt = std::clamp(dt, 0.0f, 0.2f);

    update_particles(sim, dt);

    // The tool follows the mouse along the piece, unless it is flying off or the piece
    // is in pieces.
    if (!sim.play.piece_exploded && !sim.tools.tool_overheated) {
        float x = mouse_to_axis(sim.controls.hands.pointer, sim.controls.lathe_view,
                                sim.play.camera_eye.value, sim.wood.tool_x, nullptr);
        sim.wood.tool_x = std::clamp(x, -25.6f, 25.6f);
    }

    // The room puffs smoke about once a second.
    if (random_range(sim.random, 0, 1 / dt) < 1) {
        const vec3 at = room_smoke_point;
        spawn_particle(sim, make_smoke(at.x, at.y, at.z));
    }

    if (!sim.play.walking)
        orbit_camera(sim, dt);
    else
        walk(sim, dt, visit_inside);

    // Three seconds after an explosion the next piece comes down.
    if (sim.play.piece_exploded) {
        sim.play.explode_timer += dt;
        if (sim.play.explode_timer > 3 && !next_piece(sim))
            return;
    }

    // Three seconds after overheating the tool breaks if it is still too hot.
    if (sim.tools.tool_overheated) {
        sim.tools.overheat_timer += dt;
        if (sim.tools.overheat_timer > 3)
            break_overheated_tool(sim);
    }

    sim.play.hud_slide.advance(dt, medium_stiffness, medium_damping);
    sim.play.tool_reach.advance(dt, stiff_stiffness, stiff_damping);
    sim.play.lift.advance(dt, soft_stiffness, soft_damping);
    sim.play.camera_stiffness.advance(dt, soft_stiffness, soft_damping);

    sim.progress.time_left -= dt;
    if (sim.progress.time_left < 0) {
        pay_piece(sim);
        sim.progress.level_over = true;
        return;
    }

    const bool was_cutting = sim.wood.cutting;

    // The tool rests on the wood while cutting and stands 0.2 off it otherwise.
    double reach = contact_height(sim, sim.wood.wood_profile, blade_left_slice(sim));
    if (!sim.wood.cutting)
        reach += 0.2;
    sim.play.tool_reach.target = static_cast<float>(world_units_per_profile_unit * reach);

    sim.play.spin.advance(dt, soft_stiffness, soft_damping);
    sim.play.spin_angle += sim.play.spin.value * dt;

    // A stopped piece rises once it has stopped turning, and is paid when it is up.
    if (sim.play.spin.value < 1 && !sim.play.motor_on && sim.play.motor_stopped)
        sim.play.lift.target = 20;
    if (sim.play.lift.value > 19 && sim.play.motor_stopped) {
        pay_piece(sim);
        if (!next_piece(sim))
            return;
    }

    // Tools cool, except one that is being thrown off.
    for (int32_t slot = 0; slot < slot_count; ++slot) {
        if (sim.tools.tool_overheated && slot == sim.progress.selected_slot)
            continue;
        sim.tools.tool_heat[slot] = std::max(0.0f, sim.tools.tool_heat[slot] - 2 * dt);
    }

    // The warning sounds once as the heat of the tool in hand passes its mark, and again
    // only after the tool has cooled well below it (the heat of a cut rises and falls from
    // frame to frame).
    const ToolSpec* in_hand = sim.progress.tool_slots[sim.progress.selected_slot];
    const float limit = in_hand ? in_hand->heat_limit : 0;
    if (in_hand && sim.tools.tool_heat[sim.progress.selected_slot] < heat_rearm_share * limit)
        sim.tools.heat_warned = false;

    if (was_cutting) {
        cutting_step(sim, dt);
        const float hotter = sim.tools.tool_heat[sim.progress.selected_slot];
        if (heat_warning_due(hotter, limit) && hotter <= limit && !sim.tools.heat_warned) {
            sim.tools.heat_warned = true;
            sound_starts(sim, SimSound::heat_warning);
        }
        if (sim.tools.tool_heat[sim.progress.selected_slot] > limit) {
            stop_cutting(sim);
            sound_starts(sim, SimSound::overheated);
            sim.tools.tool_overheated = true;
            sim.tools.overheat_timer = 0;
        }
    }
}
