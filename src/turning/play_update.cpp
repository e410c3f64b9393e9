#include "turning/play_update.h"

#include "audio/game_sounds.h"
#include "base/matrix.h"
#include "turning/hooks.h"
#include "turning/particles.h"
#include "turning/piece_plot.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/random.h"
#include "turning/scoring.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <algorithm>
#include <cmath>
#include <iterator>

PlayState play;
PlayControls controls;
vec3 room_smoke_point;

void reset_turning_state() {
    progress = ProgressState{};
    wood = WoodState{};
    tools = ToolState{};
    play = PlayState{};
    controls = PlayControls{};
    score_cache = ScoreCache{};
    left_pieces = LeftPieces{};
    session = GameSession{};
    frame_report.door_visit = false;
    frame_report.paid.clear();
    clear_particles();
}

namespace {
// The room's walls, for the eye.
constexpr float room_min_x = -230, room_max_x = 110;
constexpr float room_min_y = -215, room_max_y = 90;
constexpr float walk_speed = 300;

void clamp_to_room(float& x, float& y) {
    x = std::clamp(x, room_min_x, room_max_x);
    y = std::clamp(y, room_min_y, room_max_y);
}

void orbit_camera(float dt) {
    play.pan_velocity.advance(dt, medium_stiffness, medium_damping);
    if (play.camera_eye.value.y > 0)
        play.look_x -= play.pan_velocity.value * dt;
    else
        play.look_x += play.pan_velocity.value * dt;
    play.look_x = std::clamp(play.look_x, -25.6f, 25.6f);

    const float yaw = controls.camera_yaw, pitch = controls.camera_pitch;
    const float d = controls.camera_distance;
    vec3 eye{play.look_x + std::cos(yaw) * std::cos(pitch) * d, std::sin(yaw) * std::cos(pitch) * d,
             std::sin(pitch) * d};
    clamp_to_room(eye.x, eye.y);
    play.camera_eye.target = eye;

    const float k = play.camera_stiffness.value;
    play.camera_eye.advance(dt, k, static_cast<float>(2 * std::sqrt(static_cast<double>(k))));
}

void walk(float dt) {
    const float c = std::cos(controls.camera_yaw), s = std::sin(controls.camera_yaw);
    float vx = 0, vy = 0;
    if (controls.held_keys[held_w])
        vx += -walk_speed * c, vy += -walk_speed * s;
    if (controls.held_keys[held_s])
        vx += walk_speed * c, vy += walk_speed * s;
    if (controls.held_keys[held_a])
        vx += walk_speed * s, vy += walk_speed * -c;
    if (controls.held_keys[held_d])
        vx += -walk_speed * s, vy += -walk_speed * -c;
    play.walk_velocity.target = vec3{vx, vy, 0};
    play.walk_velocity.advance(dt, medium_stiffness, medium_damping);
    play.walker_pos += play.walk_velocity.value * dt;
    clamp_to_room(play.walker_pos.x, play.walker_pos.y);

    const vec3 at = play.walker_pos;
    // Back at the lathe: the orbit takes over from where the walker stands.
    if (at.x > -50 && at.y > -10 && at.y < 10) {
        play.walking = false;
        play.camera_eye.value = at;
        play.camera_eye.target = at;
        play.camera_eye.velocity = vec3{};
    }
    // At the door: into the shop, and back out standing just inside.
    if (at.x < -225 && at.y < -60) {
        frame_report.door_visit = true;
        begin_shop_visit();
        if (turning_hooks.open_shop_from_play)
            turning_hooks.open_shop_from_play();
        end_shop_visit();
        play.walker_pos.x = -220;
        play.walk_velocity = Spring3{};
    }
}

// Mounts the next piece; false when the level has none left (and so is over).
bool next_piece() {
    note_finished_piece();
    play.piece_index += 1;
    if (!level_has_piece(play.piece_index)) {
        progress.level_over = true;
        return false;
    }
    // The piece starts with the motor off, so its hum stops, also when the motor was
    // switched on again as the last piece rose or blew up.
    stop_sound(motor_sound);
    start_piece();
    return true;
}
} // namespace

bool level_has_piece(int32_t index) {
    return index >= 0 && index < max_pieces && index < piece_count(*progress.current_level);
}

void reset_level() {
    play.piece_index = 0;
    progress.time_left = static_cast<float>(progress.current_level->time_limit);
    std::fill(std::begin(tools.tool_heat), std::end(tools.tool_heat), 0.0f);
    controls.quit_requested = false;
    play.walking = false;
    progress.level_over = false;
    tools.tool_overheated = false;
    std::fill(std::begin(controls.held_keys), std::end(controls.held_keys), false);
    play.camera_eye.value = play.camera_eye.target = vec3{50, -150, 0};
    play.camera_eye.velocity = vec3{};
    tools.overheat_timer = 0;
    std::fill(std::begin(progress.piece_scores), std::end(progress.piece_scores), 0);
    start_piece();
    setup_tool();
    play.hud_slide = Spring{74, 0, 0};
    play.camera_stiffness = Spring{0, 0, 100};
}

void toggle_motor() {
    play.motor_on = !play.motor_on;
    if (play.motor_on) {
        play_sound(motor_sound, -1);
        play.spin.target = 1000;
    } else {
        stop_sound(motor_sound);
        play.spin.target = 0;
        play.motor_stopped = true;
    }
}

void pay_piece() {
    const int32_t score = progress.piece_scores[play.piece_index];
    add_money(score);
    frame_report.paid.push_back(PiecePaid{static_cast<int8_t>(play.piece_index), score});
    // The coin rings once, and once more for every 200 points.
    if (score > 0)
        play_sound(lazy_sound(coin_sound), score / 200);
}

void play_update(float dt) {
    lazy_sound(overheated_sound);
    dt = std::clamp(dt, 0.0f, 0.2f);

    update_particles(dt);

    // The tool follows the mouse along the piece, unless it is flying off or the piece
    // is in pieces.
    if (!play.piece_exploded && !tools.tool_overheated) {
        float x = mouse_to_axis(controls.mouse_pos, controls.lathe_view, play.camera_eye.value,
                                wood.tool_x, nullptr);
        wood.tool_x = std::clamp(x, -25.6f, 25.6f);
    }

    // The room puffs smoke about once a second.
    if (random_range(0, 1 / dt) < 1) {
        const vec3 at = room_smoke_point;
        spawn_particle(make_smoke(at.x, at.y, at.z));
    }

    if (!play.walking)
        orbit_camera(dt);
    else
        walk(dt);

    // Three seconds after an explosion the next piece comes down.
    if (play.piece_exploded) {
        play.explode_timer += dt;
        if (play.explode_timer > 3 && !next_piece())
            return;
    }

    // Three seconds after overheating the tool breaks if it is still too hot.
    if (tools.tool_overheated) {
        tools.overheat_timer += dt;
        if (tools.overheat_timer > 3)
            break_overheated_tool();
    }

    play.hud_slide.advance(dt, medium_stiffness, medium_damping);
    play.tool_reach.advance(dt, stiff_stiffness, stiff_damping);
    play.lift.advance(dt, soft_stiffness, soft_damping);
    play.camera_stiffness.advance(dt, soft_stiffness, soft_damping);

    progress.time_left -= dt;
    if (progress.time_left < 0) {
        pay_piece();
        progress.level_over = true;
        return;
    }

    const bool was_cutting = wood.cutting;

    // The tool rests on the wood while cutting and stands 0.2 off it otherwise.
    double reach = contact_height(wood.wood_profile, blade_left_slice());
    if (!wood.cutting)
        reach += 0.2;
    play.tool_reach.target = static_cast<float>(world_units_per_profile_unit * reach);

    play.spin.advance(dt, soft_stiffness, soft_damping);
    play.spin_angle += play.spin.value * dt;

    // A stopped piece rises once it has stopped turning, and is paid when it is up.
    if (play.spin.value < 1 && !play.motor_on && play.motor_stopped)
        play.lift.target = 20;
    if (play.lift.value > 19 && play.motor_stopped) {
        pay_piece();
        if (!next_piece())
            return;
    }

    // Tools cool, except one that is being thrown off.
    for (int32_t slot = 0; slot < slot_count; ++slot) {
        if (tools.tool_overheated && slot == progress.selected_slot)
            continue;
        tools.tool_heat[slot] = std::max(0.0f, tools.tool_heat[slot] - 2 * dt);
    }

    // The warning sounds once as the heat of the tool in hand passes its mark, and again
    // only after the tool has cooled well below it (the heat of a cut rises and falls from
    // frame to frame).
    const ToolSpec* in_hand = progress.tool_slots[progress.selected_slot];
    const float limit = in_hand ? in_hand->heat_limit : 0;
    if (in_hand && tools.tool_heat[progress.selected_slot] < heat_rearm_share * limit)
        tools.heat_warned = false;

    if (was_cutting) {
        cutting_step(dt);
        const float hotter = tools.tool_heat[progress.selected_slot];
        if (heat_warning_due(hotter, limit) && hotter <= limit && !tools.heat_warned) {
            tools.heat_warned = true;
            play_sound(lazy_sound(heat_warning_sound), 0);
        }
        if (tools.tool_heat[progress.selected_slot] > limit) {
            stop_cutting();
            play_sound(lazy_sound(overheated_sound), 0);
            tools.tool_overheated = true;
            tools.overheat_timer = 0;
        }
    }
}
