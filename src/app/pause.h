#pragma once

union SDL_Event;

// Pausing a level. While play is paused (by P or the Pause key, by the window losing the
// focus, or while the player is asked whether to leave) the level's clock, the simulation,
// the particles and the effects stand still and the music plays lowered; nothing of the
// paused time counts. The play loop skips the play update on paused frames.
struct PauseState {
    bool paused = false;          // paused by a key or a focus loss; only P or Pause go on
    bool asking_to_leave = false; // "Leave this level? Y/N" is shown
};
extern PauseState pause_state;

// Whether this frame of play stands still: paused, or asking "Leave this level? Y/N".
bool play_paused();

// Handles the events that pause, go on or leave: P and Pause, Escape and q (which ask
// before leaving), Y and N while asking, and the focus leaving the window. True when the
// event is used up here; every other event is too while play stands still, so that
// nothing the player does while paused reaches the level.
bool pause_event(const SDL_Event& event);

// Lets go of every held key and button: the walk keys, the cut under the pointer.
void release_held_input();

// A level starts or ends: not paused, not asking, the effects and the music as usual
// again. Whether the player left stays in the game's controls for the caller of
// play_level to read.
void reset_pause();
