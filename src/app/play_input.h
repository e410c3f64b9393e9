#pragma once

#include "turning/frame_input.h"

#include <cstdint>

union SDL_Event;

// The cheat code: five lower-case letters typed in a row during play unlock F1 (pass the
// level) and F2 (5000 more money) for the rest of the run. Set by the build
// (KARVELON_CHEAT_CODE).
extern const char cheat_code[6];

// What play input keeps from event to event beyond the controls of the simulation.
struct PlayInputState {
    int32_t cheat_progress = 0; // letters of the code typed in a row, 0..5; 5 stays
    // Called with each frame's finished record after the frame is played (the recorder).
    void (*frame_played)(const FrameInput& frame) = nullptr;
};
extern PlayInputState play_input;

// Handles one play event: keys, the mouse and its buttons and wheel. The pointer, the
// held keys and the camera go into the frame's record; every other action goes to the
// simulation as an action of the record (take_action); everything moves in the play
// update. Key repeats and unknown events do nothing.
void handle_play_event(const SDL_Event& event);

// The bottom-left start/stop button and the bottom-right shop button, 138 x 74 pixels each;
// a point on an edge is outside.
bool on_motor_button(int x, int y);
bool on_shop_button(int x, int y);

// A resize in the middle of a cut ends the cut: the pointer stays on the same pixel, which
// the new view maps onto another place of the wood. Called each frame before the update.
void end_cut_after_resize();

// The frame's record with its pointer, held keys, camera and window size filled in from
// the events handled so far, and its time step.
FrameInput& finish_frame_input(float dt);

// Plays the frame from its record (play_frame), hands the finished record to
// play_input.frame_played and empties it for the next frame.
void play_live_frame(float dt);
