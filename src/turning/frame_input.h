#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Everything the simulation takes from the player in one frame of play. The game builds
// one from its events; a replay holds one per frame; the simulation reads nothing else
// from the player, so a frame played from a record plays exactly as it did live.

// What a player can do at a moment of a frame, in the order the events came.
enum class ActionKind : uint8_t {
    motor = 1,           // switch the motor on or off (Space, or the start/stop button)
    cut_press = 2,       // the left button pressed over the lathe at (x, y)
    cut_release = 3,     // the left button released: the tool leaves the wood
    select_slot = 4,     // a number key: value = slot 0..7
    next_slot = 5,       // down or right arrow
    previous_slot = 6,   // up or left arrow
    start_walking = 7,   // s: the first-person walk through the room
    leave_level = 8,     // Escape or q: back to the main menu
    cancel_leave = 9,    // n
    confirm_leave = 10,  // y
    shop_open = 11,      // the shop button: a visit to the shop begins
    shop_buy = 12,       // a purchase in the shop: value = its column among the offers
    shop_close = 13,     // the visit ends and play goes on
    cheat_pass = 14,     // F1 with the cheat unlocked: the level is passed
    cheat_money = 15,    // F2 with the cheat unlocked: 5000 more money
    reset_camera = 16,   // Home: the view goes back to where a level starts
};
constexpr uint8_t last_action_kind = 16;

struct PlayAction {
    ActionKind kind = ActionKind::motor;
    int8_t value = 0;  // slot or shop column
    float x = 0, y = 0; // window pixels of a cut press
};

// A piece paid into the money during the frame's update (what the simulation did, kept
// with the frame so that a replay that takes another turn is caught where it does).
struct PiecePaid {
    int8_t piece = 0;
    int32_t amount = 0;
};

// The held keys of the walk, one bit each.
constexpr uint8_t held_w_bit = 1, held_s_bit = 2, held_a_bit = 4, held_d_bit = 8;

// The most a frame may hold: more than a player's hands can make in a fifth of a second.
constexpr size_t max_frame_actions = 64;

struct FrameInput {
    float dt = 0;                  // seconds, 0 to 0.2
    float pointer[2] = {0, 0};     // window pixels, origin top left: the last position seen
    int32_t view_width = 0;        // the window the lathe view is drawn into, which maps the
    int32_t view_height = 0;       //   pointer onto the lathe
    uint8_t held_keys = 0;         // w, s, a, d bits
    float camera_yaw = -1.5707964f;
    float camera_pitch = 0.5235988f;
    float camera_distance = 30;
    bool pan_set = false;          // a left drag set the lathe view sliding along the axis
    float pan_speed = 0;
    std::vector<PlayAction> actions; // before the update, in order
    // The walker reached the shop door in the update: the visit and its purchases (shop
    // columns) happen there, in the middle of the update.
    bool door_visit = false;
    std::vector<int8_t> door_purchases;
    std::vector<PiecePaid> paid;   // pieces the update paid
    // The game was closed while this frame's events were handled: its actions happened,
    // its update did not.
    bool closed = false;
};

// Empties a record for the next frame, keeping its storage.
void clear_frame_input(FrameInput& input);

// Why a record cannot come from a player (a time step outside 0 to 0.2 s, a position that
// is not a finite number, a camera beyond its limits, too many actions, an unknown
// action), or null when it could.
const char* frame_input_fault(const FrameInput& input);
