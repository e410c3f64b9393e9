#pragma once

#include "base/matrix.h"
#include "turning/frame_input.h"

#include <cstdint>
#include <vector>

// A game played through input records: the one road by which the player reaches the
// simulation, live and in a replay alike.
//
//   begin_game(seed)            New game
//   begin_level()               each level, after progress.level_index is set
//   apply_action(a)             each discrete action as it happens (the shop's purchases too)
//   play_frame(record)          once a frame: the record's pointer, keys, camera and dt
//
// The game itself calls take_action instead of apply_action, which also keeps the action
// in live_frame, the record of the frame being played.

// What a game keeps beyond the progress state: its seed and what the verifier reports.
struct GameSession {
    uint64_t seed = 0;
    bool cheat_used = false;
    bool shop_used = false;
    bool shop_open = false;       // a shop visit is going on
    bool in_update = false;       // the play update is running (a shop visit is at the door)
    uint64_t pieces_digest = 0;   // the profiles of the level's pieces that are done
};
extern GameSession session;

// What the simulation did in the last play_frame that a record keeps beside the input.
struct FrameReport {
    bool door_visit = false;
    std::vector<PiecePaid> paid;
};
extern FrameReport frame_report;

// A new game from its seed: every part of the simulation fresh (the hooks and the room's
// smoke point stay), no money, "Basic flat" in slot 0, the first level.
void begin_game(uint64_t seed);

// Starts the level at progress.level_index: the decoration's random numbers from the
// game's seed and the level, the level's reset state, its first piece and the lathe view.
void begin_level();

// Applies one action of the player, as the play rules allow it now. Returns null when it
// took effect, or why it did not (nothing changed then).
const char* apply_action(const PlayAction& action);

// Whether Space or the start/stop button switches the motor now.
bool motor_switchable();

// One frame: the record's continuous part (pointer, held keys, camera, the view's size),
// then the play update by its dt, then the lathe view of the next frame. A record of a
// frame in which the game was closed runs no update.
void play_frame(const FrameInput& input);

// The lathe view for a window of this size, from the play state now: the eye of the
// orbit or of the walker. The scene draws with it and the pointer is mapped through it.
LatheView current_lathe_view(int32_t width, int32_t height);

// A visit to the shop in the middle of play, opened by the shop button or by walking
// out through the door: the keys are let go, sounds and particles cleared; afterwards the
// motor hums again if it runs, the tool is set up (the shop may have changed it) and the
// HUD slides in.
void begin_shop_visit();
void end_shop_visit();

// The record of the frame being played live: the actions the game took so far this frame.
extern FrameInput live_frame;

// apply_action, and on success the action joins live_frame (a purchase in a shop visit
// at the door joins its door purchases).
bool take_action(const PlayAction& action);

// A hash of the simulation state a score depends on: the profiles and scores of the
// level's pieces, the money, the tools' heat and slots.
uint64_t score_state_hash();

// A hash of the level, piece, target, tool and blade tables this build plays with.
uint64_t tables_hash();

// Called by the play update when a piece is done with (paid, exploded, or the level
// ends on it): its profile joins the pieces' digest.
void note_finished_piece();
