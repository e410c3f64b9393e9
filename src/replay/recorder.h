#pragma once

#include "base/atomic_file.h"
#include "replay/replay_format.h"
#include "turning/step_input.h"

struct SimulationState;

#include <cstdint>
#include <string>

// Records the game being played as a replay. The game calls, in order:
//
//   start_game_recording(seed, now, paced)   at New game, after begin_game(seed)
//   start_level_recording(sim)               after begin_level()
//   record_step(record)                      after each play_step(record)
//   end_level_recording(sim)                 when the level's steps are over
//   finish_game_recording(path, ...)         when the game ends (high-score screen,
//                                            Escape, or the window closed at any moment)
//
// Recording a step only codes it into memory (a byte for a step in which the hands stood
// still); a level is packed when it ends and the file is written once, at the end.
// `paced`: the game's time comes from the test seam, not a clock, and the file says so.

void start_game_recording(uint64_t seed, int64_t start_time, bool paced);
void start_level_recording(const SimulationState& sim);
void record_step(const StepInput& step);
void end_level_recording(const SimulationState& sim);

// Whether a game is being recorded (started and not yet finished).
bool recording_game();

// The replay so far as a file: a level still being played ends as closed, with the step
// being gathered (`unfinished`, when given: its actions happened, its update did not) as
// its last step. The recording goes on.
ReplayFile recorded_replay(const SimulationState& sim, const StepInput* unfinished = nullptr);

// Ends the recording and gives the game's replay file: `closed` says the game was closed in
// the middle (as does a level still being played, which ends with `unfinished`, as in
// recorded_replay).
ReplayFile finish_recorded_replay(const SimulationState& sim, bool closed,
                                  const StepInput* unfinished = nullptr);

// Whether a level is being recorded (started and not yet ended).
bool recording_level();

// Writes the replay to `path` through a temporary file beside it and a rename, so that the
// path holds either the old file or the whole new one. `closed` says the game was closed in
// the middle. Returns false with the reason in `error` when it cannot be written; the
// recording ends either way.
bool finish_game_recording(const SimulationState& sim, const std::string& path, bool closed,
                           const StepInput* unfinished, std::string& error);
