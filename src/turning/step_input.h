#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Everything the simulation takes from the player in one step. The game builds one from
// its events; a replay holds one per step; the simulation reads nothing else from the
// player, so a step played from a record plays exactly as it did live.

// The simulation advances in steps of this many seconds, whatever the frame rate: every
// player gets the same physics for the same hands. 200 a second keeps a cut's depth per
// step far below a pixel of the wood and a step's work small enough for the server to
// re-run a whole game quickly.
constexpr int32_t steps_per_second = 200;
constexpr float step_seconds = 1.0f / steps_per_second;
// The most time one shown frame hands to the simulation.
constexpr float max_frame_seconds = 0.2f;

// What a player can do at a moment of a step, in the order the events came.
enum class ActionKind : uint8_t {
    motor = 1,         // switch the motor on or off (Space, or the start/stop button)
    cut_press = 2,     // the left button pressed over the lathe at (x, y)
    cut_release = 3,   // the left button released: the tool leaves the wood
    select_slot = 4,   // a number key: value = slot 0..7
    next_slot = 5,     // down or right arrow
    previous_slot = 6, // up or left arrow
    start_walking = 7, // s: the first-person walk through the room
    leave_level = 8,   // Escape then Y: back to the main menu
    // 9 and 10 are no actions: the leave question is the game's, not the simulation's.
    shop_open = 11,    // the shop button: a visit to the shop begins
    shop_buy = 12,     // a purchase in the shop: value = its column among the offers
    shop_close = 13,   // the visit ends and play goes on
    cheat_pass = 14,   // F1 with the cheat unlocked: the level is passed
    cheat_money = 15,  // F2 with the cheat unlocked: 5000 more money
    reset_camera = 16, // Home: the view goes back to where a level starts
};
constexpr uint8_t last_action_kind = 16;
bool known_action(uint8_t kind);

struct PlayAction {
    ActionKind kind = ActionKind::motor;
    int8_t value = 0;   // slot or shop column
    float x = 0, y = 0; // window pixels of a cut press
};

// A piece paid into the money during a step.
struct PiecePaid {
    int8_t piece = 0;
    int32_t amount = 0;
};

// The held keys of the walk, one bit each.
constexpr uint8_t held_w_bit = 1, held_s_bit = 2, held_a_bit = 4, held_d_bit = 8;

// The player's hands as they stand: what a step carries over from the one before unless
// it changes. The simulation keeps a copy (PlayControls), the record codes the changes.
struct HandsState {
    float pointer[2] = {0, 0}; // window pixels, origin top left: the last position seen
    int32_t view_width = 0;    // the window the lathe view is drawn into, which maps the
    int32_t view_height = 0;   //   pointer onto the lathe
    uint8_t held_keys = 0;     // w, s, a, d bits
    float camera_yaw = -1.5707964f;
    float camera_pitch = 0.5235988f;
    float camera_distance = 30;
};

// The limits of the hands: a record beyond them cannot come from a player.
constexpr float max_camera_pitch = 1.4707963f; // a little short of straight up or down
constexpr float nearest_camera = 20, farthest_camera = 300;
constexpr int32_t largest_view = 65535;

// The fields of the hands, one row each: how a record codes a change of it, and the range
// a player's hands keep it in. The replay's codec and the check of a record both walk this
// table, so a new field is one row.
enum class HandsCoding : uint8_t {
    pixels, // two floats, coded as whole-pixel deltas where they are whole pixels
    size,   // two non-negative whole numbers up to largest_view
    bits,   // one byte of bits, up to `hi`
    real,   // one float, finite, within [lo, hi]
};
struct HandsField {
    const char* what; // names it in a refusal: "a <what> out of range"
    HandsCoding coding;
    size_t offset; // in HandsState
    float lo, hi;
};
inline constexpr float unbounded = 3.4e38f;
inline constexpr HandsField hands_fields[] = {
    {"pointer position", HandsCoding::pixels, offsetof(HandsState, pointer), -unbounded, unbounded},
    {"window size", HandsCoding::size, offsetof(HandsState, view_width), 0, largest_view},
    {"held key", HandsCoding::bits, offsetof(HandsState, held_keys), 0, 15},
    {"camera yaw", HandsCoding::real, offsetof(HandsState, camera_yaw), -unbounded, unbounded},
    {"camera pitch", HandsCoding::real, offsetof(HandsState, camera_pitch), -max_camera_pitch,
     max_camera_pitch},
    {"camera distance", HandsCoding::real, offsetof(HandsState, camera_distance), nearest_camera,
     farthest_camera},
};
constexpr size_t hands_field_count = sizeof hands_fields / sizeof hands_fields[0];

// The most a step may hold: more than a player's hands can make in a fifth of a second.
constexpr size_t max_step_actions = 64;

struct StepInput {
    // The step's time: step_seconds for every step of a game played now; the frames of a
    // replay made before fixed steps carry their own (0 to 0.2 s).
    float dt = step_seconds;
    HandsState hands;
    bool pan_set = false; // a left drag set the lathe view sliding along the axis
    float pan_speed = 0;
    std::vector<PlayAction> actions; // before the update, in order
    // What the step did, kept to catch a replay that takes another turn: the walker reached
    // the shop door, and the pieces the update paid.
    bool door_visit = false;
    std::vector<PiecePaid> paid;
    // Replays made before fixed steps only: the purchases of a visit at the door, made in
    // the middle of that frame's update.
    std::vector<int8_t> door_purchases;
    // The game was closed while this step's events were handled: its actions happened, its
    // update did not.
    bool closed = false;
    // A frame of a replay made before fixed steps: its own dt, and a visit at the shop door
    // that ends inside its update.
    bool before_fixed_steps = false;
};

// Empties a record for the next step, keeping its hands and its storage.
void clear_step_input(StepInput& input);

// Why a record cannot come from a player (a time step outside 0 to 0.2 s, hands beyond
// their limits, too many actions, an unknown action, a position that is not a number), or
// null when it could.
const char* step_input_fault(const StepInput& input);
