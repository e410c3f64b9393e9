#pragma once

#include "records/records.h"

#include <cstdint>
#include <optional>
#include <string>

// The game's side of the player's records: the game being played has a row from New game
// on, each level finished (its results shown) adds its own, and the game's end says how it
// ended, with its replay file. A level left with Escape, then Y, or the window closed in
// the middle of a level, was not finished: it adds no level (its money is no level's
// best), and the game ends as left or closed, counting that level as reached.

// New game: the game's row, from now.
void start_game_record();

// A level is being played: it counts as reached.
void note_level_reached();

// The current level was finished and paid `money` (passed or not): its best before this
// run is put on the results screen, then the run is recorded.
void record_finished_level(int32_t money, bool passed);

// The game ended (the high-score screen, or a level left) with its replay at `replay_path`
// ("" when none could be saved).
void end_game_record(GameOutcome end, const std::string& replay_path);

// The window's before_quit hook: the game being played, if any, keeps its replay and ends
// as closed.
void save_closed_game();

// The records screen's hook: the replay file shown in the window, as `--replay` shows it,
// from `first_level` on. Returns "" when it was shown, or why it could not be (a damaged
// file, say).
std::string show_records_replay(const std::string& path, int first_level);
