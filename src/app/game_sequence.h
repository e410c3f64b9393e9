#pragma once

// The game, for ever: the main menu, then a new game through the levels, each with its
// briefing, music, play and results, until a level is failed, the last one is passed
// (both end at the high-score screen) or the player leaves a level for the menu. The
// process ends only from inside: Quit, the window's close button, or an error.
[[noreturn]] void run_game_sequence();

// One game from a fresh start to its end, after the menu's Start.
void play_game();
