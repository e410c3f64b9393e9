#pragma once

#include "records/local_database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The player's personal bests and history, kept in the local database: one row per game
// (when it started, how it ended, its final money, how far it got and its replay file) and
// one per level finished in it (what the level's pieces paid, the money after it, passed
// or failed). A level's best is the most its pieces paid in one run: the money carried in
// from earlier levels and spent in the shop does not count.
//
// Every function opens the database at `path` (by default the player's), and a database
// that is damaged, locked or cannot be written is a warning on stderr: writers return
// false (or 0), readers return nothing, and the game goes on.

// How a game ended.
enum class GameOutcome : int32_t {
    playing = 0,  // started and not (yet) ended: the process was killed, or it is running
    finished = 1, // a failed level or the last level passed: the high-score screen
    left = 2,     // a level left with Escape, then Y
    closed = 3,   // the window closed in the middle
};

// A level finished (its results shown).
struct LevelRecord {
    int32_t level_index = 0; // in the level table
    int32_t money = 0;       // what the level's pieces paid
    int32_t money_after = 0; // the game's money after it
    bool passed = false;
};

// A game's end.
struct GameEnding {
    GameOutcome end = GameOutcome::finished;
    int32_t final_money = 0;
    int32_t levels_reached = 0; // levels played, the last one counted even when left
    std::string replay_path;    // "" when the replay could not be saved
};

// A game as the records list it.
struct GameSummary {
    int64_t id = 0;
    int64_t played_at = 0; // seconds since 1970, when the game started
    GameOutcome end = GameOutcome::playing;
    int32_t final_money = 0;
    int32_t levels_reached = 0;
    std::string replay_path;
};

// A level's best run.
struct LevelBest {
    int32_t level_index = 0;
    int32_t money = 0;
    bool passed = false;
    int64_t game_id = 0;
    int64_t played_at = 0;
    std::string replay_path; // of the game that holds the best; "" when it has none
};

// The schema version this game writes (PRAGMA user_version). A database of a later version
// is left alone: opened for nothing, with a warning.
constexpr int records_schema_version = 1;

// Opens the database at `path` and makes sure its tables exist; the open database, or one
// whose error() says why not (already warned).
LocalDatabase open_records(const std::string& path = records_database_path());

// A new game started at `played_at`: its row, and the id that the level and end records
// name. 0 when it could not be recorded.
int64_t record_game_start(int64_t played_at, const std::string& path = records_database_path());

// A finished level of the game `game_id` (nothing happens for id 0).
bool record_level(int64_t game_id, const LevelRecord& level,
                  const std::string& path = records_database_path());

// The game `game_id` ended (nothing happens for id 0).
bool record_game(int64_t game_id, const GameEnding& ending,
                 const std::string& path = records_database_path());

// The most a level's pieces have paid in one run; none before its first finished run.
std::optional<int32_t> best_level_money(int32_t level_index,
                                        const std::string& path = records_database_path());

// The `count` games with the most final money (ties: the further, then the earlier game),
// of the games that ended.
std::vector<GameSummary> best_games(int count = 10,
                                    const std::string& path = records_database_path());

// Each level's best run, in level order; levels never finished are left out. Ties go to
// the earlier run.
std::vector<LevelBest> best_level_runs(const std::string& path = records_database_path());

// The replay file of the game that holds a level's best run (of the runs whose game kept
// a replay); none when there is no such run.
std::optional<std::string> best_level_run(int32_t level_index,
                                          const std::string& path = records_database_path());
