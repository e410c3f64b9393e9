#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class GhostRun;

// The player's best run of the level, shown while the level is played: its replay is
// played over again beside the level, a little each frame, and its wood at the level's
// present moment is drawn faintly under the wood's outline. G switches it on and off (the
// "ghost" setting keeps the choice); it is no input of the game, so no replay holds it.

struct GhostHooks {
    // The replay file of the player's best run of a level (by its index in the level
    // table), if there is one.
    std::function<std::optional<std::string>(int32_t level)> best_level_run;
};
extern GhostHooks ghost_hooks;

// The replay of the level's best run in the player's records (the hook the game installs).
std::optional<std::string> best_run_in_records(int32_t level);

struct GhostState {
    std::unique_ptr<GhostRun> run; // the best run of the level being played, if any
    int32_t level = -1;            // the level it is for
};
extern GhostState ghost_state;

// A level begins: its best run (if any) starts playing over again. Nothing is played yet,
// so the level's first frame comes at once.
void start_ghost(int32_t level);

// Plays the best run on for a few milliseconds at most; called once a frame, it is through
// the level well before the player's run is (it plays many recorded frames a frame).
void advance_ghost();

// The level is over: the run goes.
void stop_ghost();

// The best run's profile of the piece on the lathe at the level's present moment, or null
// (switched off, no best run, or none known for this moment and piece).
const float* ghost_profile_now();

// G: switches the ghost on or off and keeps the choice in the settings.
void toggle_ghost();
