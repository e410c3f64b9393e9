/*
 * Keeps the game being played in one file-level state and passes it to the records layer.
 * start_game_record opens the game's row and clears the count of levels, each note_level_reached
 * adds one, and record_finished_level writes a level. end_game_record writes the ending once and
 * clears the state, so a second ending does nothing.
 */
#include "app/game_records.h"

#include "app/game_replay.h"
#include "app/replay_playback.h"
#include "screens/results_best.h"
#include "turning/live_game.h"
#include "turning/progress.h"

#include <cstdio>
#include <ctime>
#include <exception>

namespace {
struct GameRecordState {
    int64_t game_id = 0; // 0: no game, or its row could not be written
    bool playing = false;
    int32_t levels_reached = 0;
};
GameRecordState game_record;
} // namespace

void start_game_record() {
    game_record = GameRecordState{};
    game_record.playing = true;
    game_record.game_id = record_game_start(static_cast<int64_t>(std::time(nullptr)));
}

void note_level_reached() {
    game_record.levels_reached += 1;
}

void record_finished_level(int32_t money, bool passed) {
    const int32_t level = game.progress.level_index;
    // The best before this run, read before the run is written.
    show_personal_best(best_level_money(level), money);
    record_level(game_record.game_id, LevelRecord{level, money, game.progress.money, passed});
}

void end_game_record(GameOutcome end, const std::string& replay_path) {
    if (!game_record.playing)
        return;
    record_game(game_record.game_id,
                GameEnding{end, game.progress.money, game_record.levels_reached, replay_path});
    game_record = GameRecordState{};
}

void save_closed_game() {
    const std::string replay_path = save_replay_of_closed_game();
    end_game_record(GameOutcome::closed, replay_path);
}

std::string show_records_replay(const std::string& path, int first_level) {
    try {
        load_replay_for_playback(path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "WARNING: %s\n", e.what());
        // The message is both printed and returned to the records screen; playback runs only when
        // the file loaded.
        return e.what();
    }
    run_replay_playback(first_level);
    return "";
}
