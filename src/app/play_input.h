#pragma once

#include "turning/live_game.h"
#include "turning/step_input.h"

#include <cstdint>

union SDL_Event;

// The cheat code: five lower-case letters typed in a row during play unlock F1 (pass the
// level) and F2 (5000 more money) for the rest of the run. Set by the build
// (KARVELON_CHEAT_CODE).
extern const char cheat_code[6];

// What play input keeps from event to event beyond the controls of the simulation.
struct PlayInputState {
    int32_t cheat_progress = 0; // letters of the code typed in a row, 0..5; 5 stays
    double carried_time = 0;    // the part of a step that the frames so far left over
    // Called with each step's finished record after the step is played (the recorder).
    void (*step_played)(const StepInput& step) = nullptr;
    // Runs the shop in the middle of play, the visit open around it (the shop screen).
    void (*open_shop)() = nullptr;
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

// Plays the time of a frame (at most 0.2 s) as the whole steps it holds, carrying the
// rest to the next frame: each step's record is the hands as they stand and the actions
// taken since the last step. After each step its effects sound, the record goes to
// play_input.step_played, and a walk into the shop door opens the shop (the time left over
// then is dropped: no time passes in the shop).
void play_live_steps(float dt);

// The time carried to the next frame is forgotten: a level starts, or play went on after
// a pause.
void reset_step_clock();

// The effects of the game's steps and actions so far: the sounds start and stop, a new
// tool in hand is named.
void sound_game_effects();
