#pragma once

#include "base/atomic_file.h"
#include "replay/replay_format.h"
#include "turning/frame_input.h"

#include <cstdint>
#include <string>

// Records the game being played as a replay. The game calls, in order:
//
//   start_game_recording(seed, now)   at New game, after begin_game(seed)
//   start_level_recording()           after begin_level()
//   record_frame(record)              after each play_frame(record)
//   end_level_recording()             when the level's frames are over
//   finish_game_recording(path, ...)  when the game ends (high-score screen, Escape, or
//                                     the window closed at any moment)
//
// Recording a frame only codes it into memory (a few bytes); a level is packed when it
// ends and the file is written once, at the end.

void start_game_recording(uint64_t seed, int64_t start_time);
void start_level_recording();
void record_frame(const FrameInput& frame);
void end_level_recording();

// Whether a game is being recorded (started and not yet finished).
bool recording_game();

// The replay so far as a file: a level still being played ends as closed, with the frame
// being played (`unfinished`, when given: its actions happened, its update did not) as its
// last frame. The recording goes on.
ReplayFile recorded_replay(const FrameInput* unfinished = nullptr);

// Ends the recording and gives the game's replay file: `closed` says the game was closed in
// the middle (as does a level still being played, which ends with `unfinished`, as in
// recorded_replay).
ReplayFile finish_recorded_replay(bool closed, const FrameInput* unfinished = nullptr);

// Whether a level is being recorded (started and not yet ended).
bool recording_level();

// Writes the replay to `path` through a temporary file beside it and a rename, so that the
// path holds either the old file or the whole new one. `closed` says the game was closed in
// the middle. Returns false with the reason in `error` when it cannot be written; the
// recording ends either way.
bool finish_game_recording(const std::string& path, bool closed, const FrameInput* unfinished,
                           std::string& error);
