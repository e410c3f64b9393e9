#include "turning/play_frame.h"

#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "turning/hooks.h"
#include "turning/particles.h"
#include "turning/piece_plot.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/random.h"
#include "turning/shop.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

GameSession session;
FrameReport frame_report;
FrameInput live_frame;

namespace {
constexpr float cutting_reach = 4; // world units from the axis within which a press cuts
constexpr int32_t cheat_money = 5000;
constexpr float field_of_view = 50; // degrees, vertically
constexpr float near_plane = 0.01f, far_plane = 1000;

// FNV-1a, 64 bits, over the bytes of each value in turn.
struct Fnv {
    uint64_t h = 0xcbf29ce484222325ULL;
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ULL;
        }
    }
    void i32(int32_t v) {
        // Little-endian whatever the machine, so hashes travel with replays.
        unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
        bytes(b, 4);
    }
    void u64(uint64_t v) {
        i32(static_cast<int32_t>(v));
        i32(static_cast<int32_t>(v >> 32));
    }
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        i32(static_cast<int32_t>(bits));
    }
    void text(const char* s) {
        if (s)
            bytes(s, std::strlen(s));
        i32(-1);
    }
    void segments(const ProfileSegment* s) {
        for (; s && s->kind >= 0; ++s) {
            i32(s->kind), i32(s->first), i32(s->last), f32(s->start_value), f32(s->end_value);
        }
        i32(-1);
    }
};

int32_t tool_row(const ToolSpec* tool) {
    return tool ? static_cast<int32_t>(tool - tool_table) : -1;
}

// The eye of the frame and the point it looks at: the orbiting lathe view, or the walker
// looking where the player turned.
void eye_and_centre(vec3& eye, vec3& centre) {
    if (!play.walking) {
        eye = play.camera_eye.value;
        centre = vec3{play.look_x, 0, 0};
        return;
    }
    const float yaw = controls.camera_yaw, pitch = controls.camera_pitch;
    eye = play.walker_pos;
    centre = eye - vec3{std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw),
                        std::sin(pitch)};
}

const char* select_by(void (*select)(), const char* refusal) {
    const int32_t before = progress.selected_slot;
    select();
    return progress.selected_slot == before ? refusal : nullptr;
}

const char* buy_column(int32_t column) {
    if (!session.shop_open)
        return "a purchase outside the shop";
    const ShopOffer offer = offered_tools(progress.level_index, progress.tool_slots);
    if (column < 0 || column >= offer.count)
        return "a purchase of a tool that is not on sale";
    if (!can_afford(tool_table[offer.rows[column]], progress.money))
        return "a purchase that the money does not pay for";
    buy_tool(offer.rows[column]);
    return nullptr;
}
} // namespace

LatheView current_lathe_view(int32_t width, int32_t height) {
    vec3 eye, centre;
    eye_and_centre(eye, centre);
    LatheView view;
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    view.projection_matrix =
        frustum_matrix(perspective_frustum(field_of_view, aspect, near_plane, far_plane));
    view.modelview_matrix = look_at_matrix(eye, centre, vec3{0, 0, 1});
    view.width = width;
    view.height = height;
    return view;
}

void begin_game(uint64_t seed) {
    reset_turning_state();
    session.seed = seed;
    clear_frame_input(live_frame);
    start_new_game();
}

void begin_level() {
    progress.current_level = &level_table[progress.level_index];
    // Each level's chips and smoke come from the game's seed and the level alone.
    seed_particle_random(session.seed ^ (0x9e3779b97f4a7c15ULL * uint64_t(progress.level_index + 1)));
    session.pieces_digest = 0;
    session.shop_open = false;
    clear_frame_input(live_frame);
    reset_level();
    controls.lathe_view = current_lathe_view(controls.view_width, controls.view_height);
}

bool motor_switchable() {
    return play.lift.value < 0.1f && !play.piece_exploded && !tools.tool_overheated &&
           !wood.cutting;
}

const char* apply_action(const PlayAction& action) {
    if (session.shop_open && action.kind != ActionKind::shop_buy &&
        action.kind != ActionKind::shop_close)
        return "only purchases happen in the shop";
    switch (action.kind) {
    case ActionKind::motor:
        if (!motor_switchable())
            return "the motor cannot be switched now";
        toggle_motor();
        return nullptr;
    case ActionKind::cut_press: {
        if (!std::isfinite(action.x) || !std::isfinite(action.y))
            return "a position that is not a number";
        // How far from the axis the press points; a view that cannot map it leaves it out
        // of reach.
        float reach = std::numeric_limits<float>::infinity();
        const float at[2] = {action.x, action.y};
        mouse_to_axis(at, controls.lathe_view, play.camera_eye.value, wood.tool_x, &reach);
        if (!play.motor_on || play.piece_exploded || tools.tool_overheated ||
            !(reach < cutting_reach))
            return "the tool cannot cut there now";
        start_cutting();
        return nullptr;
    }
    case ActionKind::cut_release:
        stop_cutting();
        return nullptr;
    case ActionKind::select_slot:
        if (action.value < 0 || action.value >= slot_count)
            return "a slot that does not exist";
        if (tools.tool_overheated || !progress.tool_slots[action.value])
            return "that slot cannot be chosen now";
        select_slot(action.value);
        return nullptr;
    case ActionKind::next_slot:
        return select_by(select_next_slot, "no tool above the one in hand");
    case ActionKind::previous_slot:
        return select_by(select_previous_slot, "no tool below the one in hand");
    case ActionKind::start_walking:
        if (play.walking)
            return "already walking";
        play.walker_pos = vec3{play.camera_eye.value.x, play.camera_eye.value.y, 0};
        play.walk_velocity = Spring3{};
        play.walking = true;
        return nullptr;
    case ActionKind::leave_level:
        progress.level_over = true;
        controls.quit_requested = true;
        return nullptr;
    case ActionKind::reset_camera:
        // The player's camera angles and distance come with the frame's record; where the
        // view looks along the axis and the walk are the simulation's.
        play.look_x = 0;
        play.pan_velocity = Spring{};
        play.walking = false;
        play.walk_velocity = Spring3{};
        return nullptr;
    case ActionKind::cancel_leave:
        controls.quit_requested = false;
        return nullptr;
    case ActionKind::confirm_leave:
        if (!controls.quit_requested)
            return "nothing to confirm";
        progress.level_over = true;
        return nullptr;
    case ActionKind::shop_open:
        if (session.shop_open)
            return "the shop is open already";
        begin_shop_visit();
        return nullptr;
    case ActionKind::shop_buy:
        return buy_column(action.value);
    case ActionKind::shop_close:
        if (!session.shop_open)
            return "the shop is not open";
        end_shop_visit();
        return nullptr;
    case ActionKind::cheat_pass:
        progress.piece_scores[0] = progress.current_level->min_score;
        progress.level_over = true;
        session.cheat_used = true;
        return nullptr;
    case ActionKind::cheat_money:
        add_money(cheat_money);
        session.cheat_used = true;
        return nullptr;
    }
    return "an action the game does not know";
}

void begin_shop_visit() {
    session.shop_open = true;
    session.shop_used = true;
    std::fill(std::begin(controls.held_keys), std::end(controls.held_keys), false);
    stop_all_sounds();
    clear_particles();
}

void end_shop_visit() {
    session.shop_open = false;
    if (play.motor_on)
        play_sound(motor_sound, -1);
    setup_tool();
    play.hud_slide = Spring{74, 0, 0};
}

void play_frame(const FrameInput& input) {
    frame_report.door_visit = false;
    frame_report.paid.clear();
    controls.mouse_pos[0] = input.pointer[0];
    controls.mouse_pos[1] = input.pointer[1];
    controls.held_keys[held_w] = input.held_keys & held_w_bit;
    controls.held_keys[held_s] = input.held_keys & held_s_bit;
    controls.held_keys[held_a] = input.held_keys & held_a_bit;
    controls.held_keys[held_d] = input.held_keys & held_d_bit;
    controls.camera_yaw = input.camera_yaw;
    controls.camera_pitch = input.camera_pitch;
    controls.camera_distance = input.camera_distance;
    controls.view_width = input.view_width;
    controls.view_height = input.view_height;
    if (input.pan_set)
        play.pan_velocity = Spring{input.pan_speed, 0, 0};
    if (input.closed)
        return;
    session.in_update = true;
    play_update(input.dt);
    session.in_update = false;
    controls.lathe_view = current_lathe_view(controls.view_width, controls.view_height);
}

bool take_action(const PlayAction& action) {
    if (apply_action(action))
        return false;
    if (session.in_update && action.kind == ActionKind::shop_buy)
        live_frame.door_purchases.push_back(action.value);
    else
        live_frame.actions.push_back(action);
    return true;
}

void note_finished_piece() {
    keep_finished_piece();
    Fnv f;
    f.u64(session.pieces_digest);
    f.i32(play.piece_index);
    for (float r : wood.wood_profile)
        f.f32(r);
    session.pieces_digest = f.h;
}

uint64_t score_state_hash() {
    Fnv f;
    f.u64(session.pieces_digest);
    f.i32(play.piece_index);
    for (float r : wood.wood_profile)
        f.f32(r);
    for (int32_t s : progress.piece_scores)
        f.i32(s);
    f.i32(progress.money);
    for (float h : tools.tool_heat)
        f.f32(h);
    for (const ToolSpec* t : progress.tool_slots)
        f.i32(tool_row(t));
    f.i32(progress.selected_slot);
    return f.h;
}

uint64_t tables_hash() {
    Fnv f;
    for (const LevelSpec* level = level_table; level->briefing; ++level) {
        f.i32(level->time_limit), f.i32(level->min_score);
        for (const PieceSpec* p = level->pieces; p->segments; ++p) {
            f.segments(p->segments);
            f.i32(p->max_score), f.f32(p->start_radius), f.f32(p->heat_rate);
        }
        f.i32(-2);
    }
    for (const ToolSpec* t = tool_table; t->description; ++t) {
        f.i32(t->slot), f.text(t->name), f.f32(t->cut_rate), f.f32(t->heat_limit);
        f.i32(t->price), f.i32(t->first_level);
    }
    for (const BladeShape& b : blade_shapes) {
        f.segments(b.segments);
        f.i32(b.width), f.i32(b.sanding ? 1 : 0);
    }
    return f.h;
}

void clear_frame_input(FrameInput& input) {
    input.dt = 0;
    input.pan_set = false;
    input.pan_speed = 0;
    input.actions.clear();
    input.door_visit = false;
    input.door_purchases.clear();
    input.paid.clear();
    input.closed = false;
}

const char* frame_input_fault(const FrameInput& input) {
    if (!(input.dt >= 0 && input.dt <= 0.2f))
        return "a time step outside 0 to 0.2 s";
    if (!std::isfinite(input.pointer[0]) || !std::isfinite(input.pointer[1]))
        return "a pointer position that is not a finite number";
    if (input.view_width < 0 || input.view_height < 0 || input.view_width > 65535 ||
        input.view_height > 65535)
        return "a window size out of range";
    if (input.held_keys > 15)
        return "a held key the game does not know";
    if (!std::isfinite(input.camera_yaw) || !(std::fabs(input.camera_pitch) <= 1.4707963f) ||
        !(input.camera_distance >= 20 && input.camera_distance <= 300))
        return "a camera beyond its limits";
    if (input.pan_set && !std::isfinite(input.pan_speed))
        return "a view slide that is not a finite number";
    if (input.actions.size() > max_frame_actions ||
        input.door_purchases.size() > max_frame_actions || input.paid.size() > max_frame_actions)
        return "more actions in a frame than a player can make";
    for (const PlayAction& a : input.actions) {
        const auto kind = static_cast<uint8_t>(a.kind);
        if (kind < 1 || kind > last_action_kind)
            return "an action the game does not know";
        if (a.kind == ActionKind::cut_press && (!std::isfinite(a.x) || !std::isfinite(a.y)))
            return "a position that is not a finite number";
    }
    return nullptr;
}
