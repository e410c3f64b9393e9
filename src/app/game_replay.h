#pragma once

#include <cstdint>
#include <string>

// Every game is kept as a replay file in the player's replay folder, from New game to its
// end: the high-score screen, Escape out of a level, or the window closed in the middle.

// ${XDG_DATA_HOME:-~/.local/share}/karvelon/replays (a relative XDG_DATA_HOME counts as
// unset, as the XDG rules say); "" when neither names a folder.
std::string replay_folder();

// New game: the recording starts from the game's seed, now.
void start_game_replay(uint64_t seed);

// The game ended: its replay is written to the replay folder (the folder made first) as
// one new file, atomically, and its path printed; a folder that cannot be written is a
// warning with the reason, and the game goes on. The replay's bytes stay with the
// high-score screen for the submission either way. Returns the path, or "" when nothing
// was written. Does nothing when no game is being recorded.
std::string save_game_replay();

// The window was closed (or the program quit) in the middle of a game: the replay keeps
// what was played up to this moment, the frame being played as its last. Installed as the
// window's before_quit hook. Returns the path, or "" when nothing was written.
std::string save_replay_of_closed_game();
