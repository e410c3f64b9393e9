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

// One prepared statement, finalized with the object.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& bind(int i, int64_t value) {
        if (stmt_)
            sqlite3_bind_int64(stmt_, i, value);
        return *this;
    }
    Statement& bind(int i, const std::string& text) {
        if (stmt_)
            sqlite3_bind_text(stmt_, i, text.c_str(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::string text(int column) const {
        const unsigned char* t = sqlite3_column_text(stmt_, column);
        return t ? reinterpret_cast<const char*>(t) : "";
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string reason_of(const LocalDatabase& db) {
    return db.ok() ? sqlite3_errmsg(db.handle()) : db.error();
}

// Warns with the database's own reason and gives `result`.
template <typename T> T warned(const LocalDatabase& db, T result) {
    warn_records_problem(db.path(), reason_of(db));
    return result;
}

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
        Statement read(db.handle(), "PRAGMA user_version");
        if (read.step() == SQLITE_ROW)
            version = read.integer(0);
    }
    std::string error;
    if (version < 0) {
        error = sqlite3_errmsg(db.handle());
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
    Statement insert(db.handle(), "INSERT INTO games (played_at) VALUES (?)");
    if (insert.bind(1, played_at).step() != SQLITE_DONE)
        return warned(db, int64_t{0});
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
    if (!db.exec("BEGIN IMMEDIATE", error)) {
        warn_records_problem(db.path(), error);
        return false;
    }
    Statement insert(
        db.handle(),
        "INSERT OR REPLACE INTO levels (game_id, level_index, money, money_after, passed)"
        " VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, game_id)
        .bind(2, level.level_index)
        .bind(3, level.money)
        .bind(4, level.money_after);
    insert.bind(5, level.passed ? 1 : 0);
    Statement update(db.handle(),
                     "UPDATE games SET levels_reached = max(levels_reached, ?), final_money = ?"
                     " WHERE id = ?");
    update.bind(1, level.level_index + 1).bind(2, level.money_after).bind(3, game_id);
    if (insert.step() != SQLITE_DONE || update.step() != SQLITE_DONE || !db.exec("COMMIT", error)) {
        const std::string reason = reason_of(db);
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
    Statement update(db.handle(), "UPDATE games SET ended = ?, final_money = ?, levels_reached = ?,"
                                  " replay_path = ? WHERE id = ?");
    update.bind(1, static_cast<int64_t>(ending.end)).bind(2, ending.final_money);
    update.bind(3, ending.levels_reached).bind(4, ending.replay_path).bind(5, game_id);
    if (update.step() != SQLITE_DONE)
        return warned(db, false);
    return true;
}

std::optional<int32_t> best_level_money(int32_t level_index, const std::string& path) {
    LocalDatabase db = open_records(path);
    if (!db.ok())
        return std::nullopt;
    Statement best(db.handle(), "SELECT max(money) FROM levels WHERE level_index = ?");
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
    Statement list(
        db.handle(),
        "SELECT id, played_at, ended, final_money, levels_reached, replay_path FROM games"
        " WHERE ended <> 0 ORDER BY final_money DESC, levels_reached DESC, played_at, id"
        " LIMIT ?");
    list.bind(1, count);
    int rc;
    while ((rc = list.step()) == SQLITE_ROW) {
        games.push_back(
            GameSummary{list.integer(0), list.integer(1), static_cast<GameOutcome>(list.integer(2)),
                        as_int32(list.integer(3)), as_int32(list.integer(4)), list.text(5)});
    }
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
    Statement list(db.handle(),
                   "SELECT l.level_index, l.money, l.passed, g.id, g.played_at, g.replay_path"
                   " FROM levels l JOIN games g ON g.id = l.game_id"
                   " WHERE (?1 = 0 OR g.replay_path <> '') AND (?2 < 0 OR l.level_index = ?2)"
                   " ORDER BY l.level_index, l.money DESC, g.played_at, g.id");
    list.bind(1, with_replay ? 1 : 0).bind(2, only_level);
    int rc;
    while ((rc = list.step()) == SQLITE_ROW) {
        const int32_t level = as_int32(list.integer(0));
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
    if (level_index < 0)
        return std::nullopt;
    const std::vector<LevelBest> best = level_bests(path, true, level_index);
    if (best.empty())
        return std::nullopt;
    return best.front().replay_path;
}
