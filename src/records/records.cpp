#include "records/records.h"

#include <sqlite3.h>
#include <string>
#include <utility>

namespace {
constexpr const char* schema_sql = R"sql(
CREATE TABLE IF NOT EXISTS games (
    id INTEGER PRIMARY KEY,
    played_at INTEGER NOT NULL,
    ended INTEGER NOT NULL DEFAULT 0,
    final_money INTEGER NOT NULL DEFAULT 0,
    levels_reached INTEGER NOT NULL DEFAULT 0,
    replay_path TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS levels (
    game_id INTEGER NOT NULL REFERENCES games(id),
    level_index INTEGER NOT NULL,
    money INTEGER NOT NULL,
    money_after INTEGER NOT NULL,
    passed INTEGER NOT NULL,
    PRIMARY KEY (game_id, level_index)
);
CREATE INDEX IF NOT EXISTS levels_by_level ON levels (level_index, money);
PRAGMA user_version = 1;
)sql";
static_assert(records_schema_version == 1, "the schema above writes version 1");

// Warns with the database's own reason and gives `result`.
template <typename T> T warned(const LocalDatabase& db, T result) {
    warn_records_problem(db.path(), db.reason());
    return result;
}

// A plain cast back to the int32 fields the columns were written from.
int32_t as_int32(int64_t v) {
    return static_cast<int32_t>(v);
}
} // namespace

LocalDatabase open_records(const std::string& path) {
    LocalDatabase db(path);
    if (!db.ok()) {
        warn_records_problem(db.path(), db.error());
        return db;
    }
    int64_t version = -1;
    {
        SqliteStatement read = db.prepare("PRAGMA user_version");
        if (read.step() == SQLITE_ROW)
            version = read.integer(0);
    }
    std::string error;
    if (version < 0) {
        error = db.reason();
    } else if (version > records_schema_version) {
        error = "made by a later version of the game (schema " + std::to_string(version) + ")";
    } else if (version < records_schema_version) {
        // A new database (or, in later versions, one to bring up to date), in one step.
        const std::string sql = std::string("BEGIN IMMEDIATE;") + schema_sql + "COMMIT;";
        if (!db.exec(sql.c_str(), error)) {
            std::string ignored;
            db.exec("ROLLBACK", ignored);
        }
    }
    // Any of the three failures leaves a closed connection whose error() is the reason, so callers
    // only need to test ok().
    if (!error.empty()) {
        db.close_with_error(error);
        warn_records_problem(db.path(), error);
    }
    return db;
}

int64_t record_game_start(int64_t played_at, const std::string& path) {
    LocalDatabase db = open_records(path);
    if (!db.ok())
        return 0;
    SqliteStatement insert = db.prepare("INSERT INTO games (played_at) VALUES (?)");
    if (insert.bind(1, played_at).step() != SQLITE_DONE)
        return warned(db, int64_t{0});
    // An auto-assigned rowid in an empty table is 1, so 0 stays free to mean failure.
    return sqlite3_last_insert_rowid(db.handle());
}

bool record_level(int64_t game_id, const LevelRecord& level, const std::string& path) {
    if (game_id == 0)
        return false;
    LocalDatabase db = open_records(path);
    if (!db.ok())
        return false;
    // The game's levels reached follow its levels, so that a game whose end is never
    // recorded still says how far it got.
    std::string error;
    // The level row and the games update share one transaction so that levels_reached and
    // final_money never disagree with the levels table.
    if (!db.exec("BEGIN IMMEDIATE", error)) {
        warn_records_problem(db.path(), error);
        return false;
    }
    // Through the (game_id, level_index) primary key, recording the same level of a game twice
    // keeps only the last result.
    SqliteStatement insert = db.prepare(
        "INSERT OR REPLACE INTO levels (game_id, level_index, money, money_after, passed)"
        " VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, game_id)
        .bind(2, level.level_index)
        .bind(3, level.money)
        .bind(4, level.money_after);
    insert.bind(5, level.passed ? 1 : 0);
    SqliteStatement update =
        db.prepare("UPDATE games SET levels_reached = max(levels_reached, ?), final_money = ?"
                   " WHERE id = ?");
    // levels_reached counts levels, so index 2 gives 3; max keeps it from going back when an
    // earlier level is written again. final_money follows the latest level written.
    update.bind(1, level.level_index + 1).bind(2, level.money_after).bind(3, game_id);
    // The || chain stops at the first failure; the reason is read before ROLLBACK, which would
    // otherwise replace the connection's last error.
    if (insert.step() != SQLITE_DONE || update.step() != SQLITE_DONE || !db.exec("COMMIT", error)) {
        const std::string reason = db.reason();
        db.exec("ROLLBACK", error);
        warn_records_problem(db.path(), reason);
        return false;
    }
    return true;
}

bool record_game(int64_t game_id, const GameEnding& ending, const std::string& path) {
    if (game_id == 0)
        return false;
    LocalDatabase db = open_records(path);
    if (!db.ok())
        return false;
    SqliteStatement update = db.prepare("UPDATE games SET ended = ?, final_money = ?,"
                                        " levels_reached = ?, replay_path = ? WHERE id = ?");
    // ended stores the GameOutcome's number, so best_games' ended <> 0 keeps every outcome but
    // playing.
    update.bind(1, static_cast<int64_t>(ending.end)).bind(2, ending.final_money);
    update.bind(3, ending.levels_reached).bind_text(4, ending.replay_path).bind(5, game_id);
    if (update.step() != SQLITE_DONE)
        return warned(db, false);
    return true;
}

std::optional<int32_t> best_level_money(int32_t level_index, const std::string& path) {
    LocalDatabase db = open_records(path);
    if (!db.ok())
        return std::nullopt;
    SqliteStatement best = db.prepare("SELECT max(money) FROM levels WHERE level_index = ?");
    // max() over no rows still gives one row holding NULL, so a level never finished reaches
    // is_null below rather than this failure branch.
    if (best.bind(1, level_index).step() != SQLITE_ROW)
        return warned(db, std::optional<int32_t>{});
    if (best.is_null(0))
        return std::nullopt;
    return as_int32(best.integer(0));
}

std::vector<GameSummary> best_games(int count, const std::string& path) {
    std::vector<GameSummary> games;
    LocalDatabase db = open_records(path);
    if (!db.ok())
        return games;
    // Ties in money go to more levels, then the earlier start, then the lower id, so the order is
    // total and the same on every call.
    SqliteStatement list = db.prepare(
        "SELECT id, played_at, ended, final_money, levels_reached, replay_path FROM games"
        " WHERE ended <> 0 ORDER BY final_money DESC, levels_reached DESC, played_at, id"
        " LIMIT ?");
    // A negative count binds LIMIT to a negative value, which SQLite treats as no limit.
    list.bind(1, count);
    int rc;
    while ((rc = list.step()) == SQLITE_ROW) {
        games.push_back(
            GameSummary{list.integer(0), list.integer(1), static_cast<GameOutcome>(list.integer(2)),
                        as_int32(list.integer(3)), as_int32(list.integer(4)), list.text(5)});
    }
    // Any result other than SQLITE_DONE ended the loop as a failure, and the games read so far are
    // dropped.
    if (rc != SQLITE_DONE)
        return warned(db, std::vector<GameSummary>{});
    return games;
}

namespace {
// Each level's best run; only runs whose game kept a replay when `with_replay`.
std::vector<LevelBest> level_bests(const std::string& path, bool with_replay, int32_t only_level) {
    std::vector<LevelBest> bests;
    LocalDatabase db = open_records(path);
    if (!db.ok())
        return bests;
    // The best of each level is the run with the most money, the earliest of equals.
    SqliteStatement list =
        db.prepare("SELECT l.level_index, l.money, l.passed, g.id, g.played_at, g.replay_path"
                   " FROM levels l JOIN games g ON g.id = l.game_id"
                   " WHERE (?1 = 0 OR g.replay_path <> '') AND (?2 < 0 OR l.level_index = ?2)"
                   " ORDER BY l.level_index, l.money DESC, g.played_at, g.id");
    // ?1 = 0 turns the replay filter off and ?2 < 0 the level filter: best_level_runs passes 0 and
    // -1 for every level, best_level_run passes 1 and one level for that level's runs that kept a
    // replay.
    list.bind(1, with_replay ? 1 : 0).bind(2, only_level);
    int rc;
    while ((rc = list.step()) == SQLITE_ROW) {
        const int32_t level = as_int32(list.integer(0));
        // Rows come sorted by level, then money descending, then earliest, so the first row of
        // each level is its best and the rest are skipped: level 3 rows with money 90, 90, 40 keep
        // only the first 90.
        if (!bests.empty() && bests.back().level_index == level)
            continue;
        bests.push_back(LevelBest{level, as_int32(list.integer(1)), list.integer(2) != 0,
                                  list.integer(3), list.integer(4), list.text(5)});
    }
    if (rc != SQLITE_DONE)
        return warned(db, std::vector<LevelBest>{});
    return bests;
}
} // namespace

std::vector<LevelBest> best_level_runs(const std::string& path) {
    return level_bests(path, false, -1);
}

std::optional<std::string> best_level_run(int32_t level_index, const std::string& path) {
    // A negative index would turn off the level filter at ?2 and return every level's best, so it
    // is refused here.
    if (level_index < 0)
        return std::nullopt;
    const std::vector<LevelBest> best = level_bests(path, true, level_index);
    if (best.empty())
        return std::nullopt;
    // The list holds at most one row here, the requested level's best.
    return best.front().replay_path;
}
