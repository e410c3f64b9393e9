#include "app/game_sequence.h"

#include "app/game_records.h"
#include "app/game_replay.h"
#include "app/hints.h"
#include "app/play_loop.h"
#include "app/startup.h"
#include "audio/music.h"
#include "replay/recorder.h"
#include "screens/highscore_screen.h"
#include "screens/main_menu.h"
#include "screens/mission_screen.h"
#include "screens/results_best.h"
#include "screens/results_screen.h"
#include "turning/level_results.h"
#include "turning/live_game.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/progress.h"

#include <cstdint>
#include <cstdlib>

void play_game() {
    finish_start_up();
    // Each game draws its own seed (from the process's generator, which KARVELON_SEED
    // fixes), from which its chips and smoke follow.
    const uint64_t seed =
        (static_cast<uint64_t>(std::rand()) << 31) ^ static_cast<uint64_t>(std::rand());
    begin_game(game, seed);
    // The game is recorded from here to its end, and kept as a replay file.
    start_game_replay(seed);
    start_game_record();
    while (level_table[game.progress.level_index].briefing) {
        game.progress.current_level = &level_table[game.progress.level_index];
        mission_screen();
        play_music(game.progress.current_level->music);
        start_level_recording(game);
        note_level_reached();
        play_level();
        end_level_recording(game);
        // Leaving the level (Escape, then Y) ends the game on the spot: no results, no high
        // scores.
        if (game.controls.quit_requested) {
            end_game_record(GameOutcome::left, save_game_replay());
            return;
        }
        // The run is recorded before its results show, so that a window closed on them
        // keeps it; the screen shows the best it had to beat.
        const LevelSpec& level = *game.progress.current_level;
        const int32_t total = level_total(level, game.progress.piece_scores);
        record_finished_level(total, level_passed(level, total));
        const bool passed = results_screen();
        hide_personal_best();
        if (!passed)
            break;
        note_level_finished();
        game.progress.level_index += 1;
    }
    end_game_record(GameOutcome::finished, save_game_replay());
    highscore_screen();
}

void run_game_sequence() {
    for (;;) {
        main_menu();
        play_game();
    }
}
