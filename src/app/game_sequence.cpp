#include "app/game_sequence.h"

#include "app/hints.h"
#include "app/play_loop.h"
#include "audio/music.h"
#include "screens/highscore_screen.h"
#include "screens/main_menu.h"
#include "screens/mission_screen.h"
#include "screens/results_screen.h"
#include "turning/play_state.h"
#include "turning/progress.h"

void play_game() {
    start_new_game();
    while (level_table[progress.level_index].briefing) {
        progress.current_level = &level_table[progress.level_index];
        mission_screen();
        play_music(progress.current_level->music);
        play_level();
        // Leaving the level (Escape, then Y) ends the game on the spot: no results, no high
        // scores.
        if (controls.quit_requested)
            return;
        if (!results_screen())
            break;
        note_level_finished();
        progress.level_index += 1;
    }
    highscore_screen();
}

void run_game_sequence() {
    for (;;) {
        main_menu();
        play_game();
    }
}
