/*
 * Carries every player input into the simulation. apply_action checks each discrete action against
 * the play rules and either changes the state or returns a refusal string. play_step copies a
 * record's hands, runs the update and rebuilds the lathe view. Shop visits and purchases go
 * through the same checks whether the shop is opened by its button or by the door. A 64-bit FNV-1a
 * hasher chains finished pieces into a digest and fingerprints the score state and tables, with a
 * fixed byte order and terminators.
 */
#include "turning/play_frame.h"

#include "turning/particles.h"
#include "turning/piece_plot.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/random.h"
#include "turning/shop.h"
#include "turning/simulation_state.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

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
    // The low half is hashed first, and each half is little-endian.
    void u64(uint64_t v) {
        i32(static_cast<int32_t>(v));
        i32(static_cast<int32_t>(v >> 32));
    }
    // Hashes the float's bit pattern, so 0 and -0 hash differently even though they compare equal.
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        i32(static_cast<int32_t>(bits));
    }
    // The trailing -1 keeps adjacent strings from running together, so "ab","c" and "a","bc" hash
    // differently.
    void text(const char* s) {
        if (s)
            bytes(s, std::strlen(s));
        i32(-1);
    }
    void segments(const ProfileSegment* s) {
        // Stops at a null list or at the first segment with a negative kind; the closing -1 marks
        // where the list ended.
        for (; s && s->kind >= 0; ++s) {
            i32(s->kind), i32(s->first), i32(s->last), f32(s->start_value), f32(s->end_value);
        }
        i32(-1);
    }
};

int32_t tool_row(const ToolSpec* tool) {
    // The row is the pointer's offset within tool_table; an empty slot hashes as -1.
    return tool ? static_cast<int32_t>(tool - tool_table) : -1;
}

// Refuses when the selection did not move, which is how the select functions show they had nowhere
// to go.
const char* select_by(SimulationState& sim, void (*select)(SimulationState&), const char* refusal) {
    const int32_t before = sim.progress.selected_slot;
    select(sim);
    return sim.progress.selected_slot == before ? refusal : nullptr;
}

} // namespace

const char* buy_offer(SimulationState& sim, int32_t column) {
    if (!sim.session.shop_open)
        return "a purchase outside the shop";
    const ShopOffer offer = offered_tools(sim.progress.level_index, sim.progress.tool_slots);
    if (column < 0 || column >= offer.count)
        return "a purchase of a tool that is not on sale";
    // Affordability is checked before buy_tool, so a refused purchase returns before money or
    // slots are touched.
    if (!can_afford(tool_table[offer.rows[column]], sim.progress.money))
        return "a purchase that the money does not pay for";
    buy_tool(sim, offer.rows[column]);
    return nullptr;
}

void lathe_eye(const SimulationState& sim, vec3& eye, vec3& centre) {
    if (!sim.play.walking) {
        eye = sim.play.camera_eye.value;
        centre = vec3{sim.play.look_x, 0, 0};
        return;
    }
    const float yaw = sim.controls.hands.camera_yaw, pitch = sim.controls.hands.camera_pitch;
    eye = sim.play.walker_pos;
    // The orbit puts the eye at the look point plus this direction times the distance, so the
    // walker, looking the opposite way, faces where the orbit view would with the same yaw and
    // pitch.
    centre = eye - vec3{std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw),
                        std::sin(pitch)};
}

LatheView current_lathe_view(const SimulationState& sim, int32_t width, int32_t height) {
    vec3 eye, centre;
    lathe_eye(sim, eye, centre);
    LatheView view;
    // A height of zero or less is treated as 1, which avoids a division by zero.
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    view.projection_matrix =
        frustum_matrix(perspective_frustum(field_of_view, aspect, near_plane, far_plane));
    view.modelview_matrix = look_at_matrix(eye, centre, vec3{0, 0, 1});
    view.width = width;
    view.height = height;
    return view;
}

void begin_game(SimulationState& sim, uint64_t seed) {
    const bool effects = sim.effects;
    sim = SimulationState{};
    sim.effects = effects;
    sim.session.seed = seed;
    start_new_game(sim.progress);
}

void begin_level(SimulationState& sim) {
    sim.progress.current_level = &level_table[sim.progress.level_index];
    // Each level's chips and smoke come from the game's seed and the level alone.
    seed_particle_random(sim.random, sim.session.seed ^ (0x9e3779b97f4a7c15ULL *
                                                         uint64_t(sim.progress.level_index + 1)));
    sim.session.pieces_digest = 0;
    sim.session.shop_open = false;
    reset_level(sim);
    // The view is built after reset_level, so it uses the level's starting camera eye.
    sim.controls.lathe_view =
        current_lathe_view(sim, sim.controls.hands.view_width, sim.controls.hands.view_height);
}

bool motor_switchable(const SimulationState& sim) {
    // The motor switches only when the piece is mounted (lift below 0.1), it is whole, the tool is
    // not overheated and no cut is under way.
    return sim.play.lift.value < 0.1f && !sim.play.piece_exploded && !sim.tools.tool_overheated &&
           !sim.wood.cutting;
}

const char* apply_action(SimulationState& sim, const PlayAction& action) {
    // In the shop, only purchases and closing are allowed; every other action is refused before it
    // can touch play.
    if (sim.session.shop_open && action.kind != ActionKind::shop_buy &&
        action.kind != ActionKind::shop_close)
        return "only purchases happen in the shop";
    switch (action.kind) {
    case ActionKind::motor:
        if (!motor_switchable(sim))
            return "the motor cannot be switched now";
        toggle_motor(sim);
        return nullptr;
    case ActionKind::cut_press: {
        if (!std::isfinite(action.x) || !std::isfinite(action.y))
            return "a position that is not a number";
        // How far from the axis the press points; a view that cannot map it leaves it out
        // of reach.
        float reach = std::numeric_limits<float>::infinity();
        const float at[2] = {action.x, action.y};
        mouse_to_axis(at, sim.controls.lathe_view, sim.play.camera_eye.value, sim.wood.tool_x,
                      &reach);
        // Written as !(reach < cutting_reach), so a NaN reach is refused as well as an infinite
        // one.
        if (!sim.play.motor_on || sim.play.piece_exploded || sim.tools.tool_overheated ||
            !(reach < cutting_reach))
            return "the tool cannot cut there now";
        start_cutting(sim);
        return nullptr;
    }
    case ActionKind::cut_release:
        stop_cutting(sim);
        return nullptr;
    case ActionKind::select_slot:
        if (action.value < 0 || action.value >= slot_count)
            return "a slot that does not exist";
        if (sim.tools.tool_overheated || !sim.progress.tool_slots[action.value])
            return "that slot cannot be chosen now";
        select_slot(sim, action.value);
        return nullptr;
    case ActionKind::next_slot:
        return select_by(sim, select_next_slot, "no tool above the one in hand");
    case ActionKind::previous_slot:
        return select_by(sim, select_previous_slot, "no tool below the one in hand");
    case ActionKind::start_walking:
        if (sim.play.walking)
            return "already walking";
        sim.play.walker_pos = vec3{sim.play.camera_eye.value.x, sim.play.camera_eye.value.y, 0};
        sim.play.walk_velocity = Spring3{};
        sim.play.walking = true;
        return nullptr;
    case ActionKind::leave_level:
        sim.progress.level_over = true;
        sim.controls.quit_requested = true;
        return nullptr;
    case ActionKind::reset_camera:
        // The player's camera angles and distance come with the frame's record; where the
        // view looks along the axis and the walk are the simulation's.
        sim.play.look_x = 0;
        sim.play.pan_velocity = Spring{};
        sim.play.walking = false;
        sim.play.walk_velocity = Spring3{};
        return nullptr;
    case ActionKind::shop_open:
        if (sim.session.shop_open)
            return "the shop is open already";
        begin_shop_visit(sim);
        return nullptr;
    case ActionKind::shop_buy:
        return buy_offer(sim, action.value);
    case ActionKind::shop_close:
        if (!sim.session.shop_open)
            return "the shop is not open";
        end_shop_visit(sim);
        return nullptr;
    case ActionKind::cheat_pass:
        // Only piece 0's score is set, to the level's minimum; the other pieces keep their scores.
        sim.progress.piece_scores[0] = sim.progress.current_level->min_score;
        sim.progress.level_over = true;
        sim.session.cheat_used = true;
        return nullptr;
    case ActionKind::cheat_money:
        add_money(sim.progress, cheat_money);
        sim.session.cheat_used = true;
        return nullptr;
    }
    return "an action the game does not know";
}

void begin_shop_visit(SimulationState& sim) {
    sim.session.shop_open = true;
    sim.session.shop_used = true;
    // Held keys are cleared for the rest of this step; the next record's hands replace them.
    sim.controls.hands.held_keys = 0;
    effect(sim, SimEvent::stop_all_sounds);
    clear_particles(sim);
}

void end_shop_visit(SimulationState& sim) {
    sim.session.shop_open = false;
    // The motor sound was stopped when the shop opened, so it restarts here if the motor still
    // runs.
    if (sim.play.motor_on)
        sound_starts(sim, SimSound::motor, -1);
    setup_tool(sim);
    sim.play.hud_slide = Spring{74, 0, 0};
    // Back out of the door, standing just inside.
    if (sim.session.door_visit) {
        sim.session.door_visit = false;
        // An x of -220 lies outside the door zone (x below -225), so the next update does not
        // reopen the shop.
        sim.play.walker_pos.x = -220;
        sim.play.walk_velocity = Spring3{};
    }
}

void play_step(SimulationState& sim, const StepInput& input) {
    // The report is cleared first so that it describes only this step, even a closed one.
    sim.report.door_visit = false;
    sim.report.paid.clear();
    sim.report.refusal = nullptr;
    sim.controls.hands = input.hands;
    if (input.pan_set)
        sim.play.pan_velocity = Spring{input.pan_speed, 0, 0};
    if (input.closed)
        return;
    // Door purchases come with the record only in replays made before fixed steps; otherwise they
    // arrive as actions.
    play_update(sim, input.dt, input.before_fixed_steps ? &input.door_purchases : nullptr);
    // Built from the state after the update, so the next step's pointer maps through the view as
    // it now stands.
    sim.controls.lathe_view =
        current_lathe_view(sim, input.hands.view_width, input.hands.view_height);
}

void note_finished_piece(SimulationState& sim) {
    keep_finished_piece(sim);
    Fnv f;
    // Chains the previous digest, the piece's index and its profile, so both the order of pieces
    // and every finished piece affect the result.
    f.u64(sim.session.pieces_digest);
    f.i32(sim.play.piece_index);
    for (float r : sim.wood.wood_profile)
        f.f32(r);
    sim.session.pieces_digest = f.h;
}

uint64_t score_state_hash(const SimulationState& sim) {
    Fnv f;
    // Starting from the digest lets earlier pieces' profiles count without keeping them; the
    // current piece's profile is hashed from the live wood.
    f.u64(sim.session.pieces_digest);
    f.i32(sim.play.piece_index);
    for (float r : sim.wood.wood_profile)
        f.f32(r);
    for (int32_t s : sim.progress.piece_scores)
        f.i32(s);
    f.i32(sim.progress.money);
    for (float h : sim.tools.tool_heat)
        f.f32(h);
    for (const ToolSpec* t : sim.progress.tool_slots)
        f.i32(tool_row(t));
    f.i32(sim.progress.selected_slot);
    return f.h;
}

uint64_t tables_hash() {
    Fnv f;
    // The level table ends at a level with a null briefing, each piece list at a null segments
    // pointer, and the tool table at a null description.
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
