#pragma once

#include <string>

// `karvelon --replay FILE`: a recorded game shown again in the window, frame by frame as it
// was played, with the real drawing, sound and HUD, each level's briefing and results
// screens as in the game. Escape (or q) leaves; so does the end of the replay.

// Reads the replay and plays it through once without a window, so that a damaged file is
// refused before anything opens. Raises "replay FILE: reason" when the file cannot be read
// or does not play out as recorded.
void load_replay_for_playback(const std::string& path);

// Shows the loaded replay in the window (start-up done) until it ends or the viewer leaves.
// From `first_level` (an index in the level table) on: the levels before it are played
// through unseen, so that the shown one starts with the money and tools it had.
void run_replay_playback(int first_level = 0);
