#include "sqlite_store.h"

#include "commit_queue.h"

#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <system_error>
#include <vector>

namespace {
struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

constexpr const char* schema =
    "CREATE TABLE IF NOT EXISTS scores ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " score INTEGER NOT NULL CHECK (score >= 0),"
    " name BLOB NOT NULL,"
    " submitted_at INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (score DESC, id);";

// What replays brought: a mark on each score, and beside a verified score its replay and
// its results per level. A database from before gains these when it is opened; the scores
// it holds stay unverified.
constexpr const char* replay_schema =
    "CREATE TABLE IF NOT EXISTS replays ("
    " score_id INTEGER PRIMARY KEY REFERENCES scores (id),"
    " replay BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS level_results ("
    " score_id INTEGER NOT NULL REFERENCES scores (id),"
    " level INTEGER NOT NULL,"
    " money_after INTEGER NOT NULL,"
    " earned INTEGER NOT NULL,"
    " piece_scores TEXT NOT NULL,"
    " PRIMARY KEY (score_id, level));"
    "CREATE INDEX IF NOT EXISTS verified_by_rank ON scores (score DESC, id) WHERE verified = 1;"
    "CREATE INDEX IF NOT EXISTS level_results_by_earned ON level_results (level, earned DESC,"
    " score_id);";

// What a resent submission needs: the game each score came from, so that the same
// submission stored twice (its first answer lost on the way) is listed once. Scores sent
// without a replay have no key, and NULL keys never collide.
constexpr const char* submission_index =
    "CREATE UNIQUE INDEX IF NOT EXISTS scores_by_submission ON scores (game_key, score, name);";

constexpr const char* page_scores_query =
    "SELECT id, score, name, submitted_at FROM scores WHERE verified = 1"
    " ORDER BY score DESC, id LIMIT ?1";
constexpr const char* page_levels_query =
    "SELECT score_id, level, money_after, piece_scores FROM level_results WHERE score_id IN"
    " (SELECT id FROM scores WHERE verified = 1 ORDER BY score DESC, id LIMIT ?1)"
    " ORDER BY score_id, level";
constexpr const char* level_bests_query =
    "SELECT level, earned, name, score_id FROM"
    " (SELECT l.level, l.earned, s.name, l.score_id, ROW_NUMBER() OVER"
    " (PARTITION BY l.level ORDER BY l.earned DESC, l.score_id) AS place"
    " FROM level_results l JOIN scores s ON s.id = l.score_id WHERE s.verified = 1)"
    " WHERE place = 1 ORDER BY level";

std::string column_bytes(sqlite3_stmt* statement, int column) {
    auto bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    int size = sqlite3_column_bytes(statement, column);
    return bytes ? std::string(bytes, size_t(size)) : std::string();
}

class SqliteStore final : public ScoreStore {
  public:
    SqliteStore(const std::string& path, bool create_folder) : path_(path) {
        prepare_folder(create_folder);
        db_ = open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // Write-ahead logging lets a commit cost one sync; FULL syncs the log on every
        // commit, so a stored score survives a power cut as well as a crash.
        if (journal_mode() != "wal")
            throw StoreError("cannot switch " + path_ + " to write-ahead logging");
        execute("PRAGMA synchronous = FULL");
        execute(schema);
        bring_schema_up_to_date();
        insert_ = prepare(db_.get(), "INSERT INTO scores (score, name, submitted_at, verified,"
                                     " game_key) VALUES (?1, ?2, ?3, ?4, ?5)"
                                     " ON CONFLICT (game_key, score, name) DO NOTHING");
        insert_replay_ =
            prepare(db_.get(), "INSERT INTO replays (score_id, replay) VALUES (?1, ?2)");
        insert_level_ = prepare(db_.get(), "INSERT INTO level_results (score_id, level,"
                                           " money_after, earned, piece_scores)"
                                           " VALUES (?1, ?2, ?3, ?4, ?5)");
        // The list is read on a connection of its own: in write-ahead-log mode it sees
        // every finished commit without waiting for the one under way.
        reader_ = open(SQLITE_OPEN_READONLY);
        best_ = prepare(reader_.get(),
                        "SELECT score, name FROM scores ORDER BY score DESC, id LIMIT ?1");
        best_verified_ = prepare(reader_.get(), "SELECT score, name FROM scores WHERE"
                                                " verified = 1 ORDER BY score DESC, id LIMIT ?1");
        find_submission_ = prepare(reader_.get(), "SELECT 1 FROM scores WHERE game_key = ?1"
                                                  " AND score = ?2 AND name = ?3");
    }

    void add_score(int32_t score, const std::string& name) override { queue_.commit(score, name); }

    bool add_record(const ScoreRecord& record) override { return queue_.commit(record); }

    bool holds_submission(const std::string& game_key, int32_t score,
                          const std::string& name) override {
        std::lock_guard lock(reader_mutex_);
        sqlite3_stmt* find = find_submission_.get();
        sqlite3_reset(find);
        sqlite3_bind_text(find, 1, game_key.data(), int(game_key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(find, 2, score);
        sqlite3_bind_blob(find, 3, name.data(), int(name.size()), SQLITE_TRANSIENT);
        const int result = sqlite3_step(find);
        sqlite3_reset(find);
        if (result != SQLITE_ROW && result != SQLITE_DONE)
            fail(reader_.get(), "cannot read the scores from");
        return result == SQLITE_ROW;
    }

    std::vector<HighscoreEntry> best_scores(int count) override {
        return read_best(best_.get(), count);
    }

    std::vector<HighscoreEntry> best_verified_scores(int count) override {
        return read_best(best_verified_.get(), count);
    }

    // The three reads see one snapshot: a score that commits meanwhile is on the page with
    // all its levels, or not at all.
    PageData page_data(int count) override {
        std::lock_guard lock(reader_mutex_);
        sqlite3* db = reader_.get();
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(db, "cannot read the page from");
        PageData page;
        try {
            Statement scores = prepare(db, page_scores_query);
            sqlite3_bind_int(scores.get(), 1, count);
            std::map<int64_t, size_t> index;
            step_rows(db, scores.get(), [&](sqlite3_stmt* row) {
                index[sqlite3_column_int64(row, 0)] = page.scores.size();
                page.scores.push_back({sqlite3_column_int64(row, 0),
                                       int32_t(sqlite3_column_int(row, 1)), column_bytes(row, 2),
                                       sqlite3_column_int64(row, 3), {}});
            });
            Statement levels = prepare(db, page_levels_query);
            sqlite3_bind_int(levels.get(), 1, count);
            step_rows(db, levels.get(), [&](sqlite3_stmt* row) {
                auto found = index.find(sqlite3_column_int64(row, 0));
                if (found != index.end())
                    page.scores[found->second].levels.push_back(
                        {int32_t(sqlite3_column_int(row, 1)), int32_t(sqlite3_column_int(row, 2)),
                         piece_scores_from_text(column_bytes(row, 3))});
            });
            Statement bests = prepare(db, level_bests_query);
            step_rows(db, bests.get(), [&](sqlite3_stmt* row) {
                page.level_bests.push_back({int32_t(sqlite3_column_int(row, 0)),
                                            sqlite3_column_int64(row, 1), column_bytes(row, 2),
                                            sqlite3_column_int64(row, 3)});
            });
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return page;
    }

    std::optional<std::string> replay(int64_t id) override {
        std::lock_guard lock(reader_mutex_);
        sqlite3* db = reader_.get();
        Statement statement = prepare(db, "SELECT r.replay FROM replays r JOIN scores s ON"
                                          " s.id = r.score_id WHERE r.score_id = ?1 AND"
                                          " s.verified = 1");
        sqlite3_bind_int64(statement.get(), 1, id);
        std::optional<std::string> file;
        step_rows(db, statement.get(), [&](sqlite3_stmt* row) { file = column_bytes(row, 0); });
        return file;
    }

  private:
    std::vector<HighscoreEntry> read_best(sqlite3_stmt* best, int count) {
        std::lock_guard lock(reader_mutex_);
        sqlite3_reset(best);
        sqlite3_bind_int(best, 1, count);
        std::vector<HighscoreEntry> entries;
        int result;
        while ((result = sqlite3_step(best)) == SQLITE_ROW) {
            auto bytes = static_cast<const char*>(sqlite3_column_blob(best, 1));
            int size = sqlite3_column_bytes(best, 1);
            entries.push_back({int32_t(sqlite3_column_int(best, 0)),
                               bytes ? std::string(bytes, size_t(size)) : std::string()});
        }
        sqlite3_reset(best);
        if (result != SQLITE_DONE)
            fail(reader_.get(), "cannot read the scores from");
        return entries;
    }

  public:
    bool shared() const override { return false; }
    std::string description() const override { return "SQLite database " + path_; }

  private:
    // One transaction for the whole batch; the reason it failed, or "" once committed.
    std::string write_batch(std::vector<PendingScore>& batch) {
        std::lock_guard lock(mutex_);
        sqlite3* db = db_.get();
        std::string error;
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return "cannot store a score in " + path_ + ": " + sqlite3_errmsg(db);
        // Whatever way this ends, no transaction stays open to block every later batch.
        struct RollBackUnlessDone {
            sqlite3* db;
            ~RollBackUnlessDone() {
                if (!sqlite3_get_autocommit(db))
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
        } roll_back{db};
        sqlite3_stmt* insert = insert_.get();
        sqlite3_int64 now = sqlite3_int64(std::time(nullptr));
        for (PendingScore& pending : batch) {
            const bool verified = pending.record && pending.record->verified;
            const std::string* key =
                pending.record && !pending.record->game_key.empty() ? &pending.record->game_key
                                                                    : nullptr;
            sqlite3_reset(insert);
            sqlite3_bind_int(insert, 1, pending.score);
            sqlite3_bind_blob(insert, 2, pending.name->data(), int(pending.name->size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 3, now);
            sqlite3_bind_int(insert, 4, verified ? 1 : 0);
            if (key)
                sqlite3_bind_text(insert, 5, key->data(), int(key->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(insert, 5);
            int result = sqlite3_step(insert);
            sqlite3_reset(insert);
            // The same submission came before (this batch's included): nothing is added.
            pending.already_stored = result == SQLITE_DONE && sqlite3_changes(db) == 0;
            if (result == SQLITE_DONE && verified && !pending.already_stored)
                result = insert_proof(sqlite3_last_insert_rowid(db), *pending.record);
            if (result != SQLITE_DONE) {
                error = "cannot store a score in " + path_ + ": " + sqlite3_errmsg(db);
                break;
            }
        }
        // With synchronous FULL, a successful COMMIT has synced the log to disk.
        if (error.empty() && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            error = "cannot commit scores to " + path_ + ": " + sqlite3_errmsg(db);
        return error;
    }

    // The replay and the level results of a verified score, in the score's transaction.
    int insert_proof(sqlite3_int64 id, const ScoreRecord& record) {
        sqlite3_stmt* replay = insert_replay_.get();
        sqlite3_reset(replay);
        sqlite3_bind_int64(replay, 1, id);
        sqlite3_bind_blob64(replay, 2, record.replay.data(), record.replay.size(),
                            SQLITE_TRANSIENT);
        int result = sqlite3_step(replay);
        sqlite3_reset(replay);
        sqlite3_stmt* level = insert_level_.get();
        for (size_t i = 0; i < record.levels.size() && result == SQLITE_DONE; ++i) {
            const LevelRecord& line = record.levels[i];
            std::string pieces = piece_scores_text(line.piece_scores);
            sqlite3_reset(level);
            sqlite3_bind_int64(level, 1, id);
            sqlite3_bind_int(level, 2, line.level);
            sqlite3_bind_int(level, 3, line.money_after);
            sqlite3_bind_int64(level, 4, level_earnings(line));
            sqlite3_bind_text(level, 5, pieces.c_str(), int(pieces.size()), SQLITE_TRANSIENT);
            result = sqlite3_step(level);
            sqlite3_reset(level);
        }
        return result;
    }

    // Runs `row` on every row of the statement; throws StoreError when the reading fails.
    template <class Row> void step_rows(sqlite3* db, sqlite3_stmt* statement, Row&& row) {
        int result;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW)
            row(statement);
        if (result != SQLITE_DONE)
            fail(db, "cannot read from");
    }

    // Brings a database from an older server up to date (the replays' tables, the game
    // key), in one transaction so that two servers opening it together do not both add a
    // column.
    void bring_schema_up_to_date() {
        execute("BEGIN IMMEDIATE");
        try {
            bool has_mark = false, has_game_key = false;
            Statement columns = prepare(db_.get(), "PRAGMA table_info(scores)");
            step_rows(db_.get(), columns.get(), [&](sqlite3_stmt* row) {
                auto name = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
                has_mark = has_mark || (name && std::string(name) == "verified");
                has_game_key = has_game_key || (name && std::string(name) == "game_key");
            });
            if (!has_mark)
                execute("ALTER TABLE scores ADD COLUMN verified INTEGER NOT NULL DEFAULT 0");
            execute(replay_schema);
            if (!has_game_key)
                execute("ALTER TABLE scores ADD COLUMN game_key TEXT");
            execute(submission_index);
            execute("COMMIT");
        } catch (...) {
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // The default database's folder is made when missing; the folder of a path given by
    // hand must exist, so that a mistyped path stops the server instead of starting an
    // empty list.
    void prepare_folder(bool create) {
        std::filesystem::path folder = std::filesystem::path(path_).parent_path();
        if (folder.empty())
            return;
        std::error_code error;
        if (create) {
            std::filesystem::create_directories(folder, error);
            if (error)
                throw StoreError("cannot make the folder " + folder.string() + " for " + path_ +
                                 ": " + error.message());
        } else if (!std::filesystem::is_directory(folder, error)) {
            throw StoreError("the folder " + folder.string() + " of the database " + path_ +
                             " does not exist");
        }
    }

    [[noreturn]] void fail(sqlite3* db, const std::string& what) const {
        throw StoreError(what + " " + path_ + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    }

    Database open(int flags) {
        sqlite3* db = nullptr;
        int result = sqlite3_open_v2(path_.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        Database owner(db);
        if (result != SQLITE_OK)
            fail(db, "cannot open");
        sqlite3_busy_timeout(db, 5000);
        return owner;
    }

    void execute(const char* sql) {
        if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(db_.get(), "cannot set up");
    }

    Statement prepare(sqlite3* db, const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail(db, "cannot prepare a statement for");
        return Statement(statement);
    }

    std::string journal_mode() {
        Statement statement = prepare(db_.get(), "PRAGMA journal_mode = WAL");
        if (sqlite3_step(statement.get()) != SQLITE_ROW)
            fail(db_.get(), "cannot open");
        auto mode = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        return mode ? mode : "";
    }

    std::string path_;
    Database db_; // the writing connection
    Statement insert_, insert_replay_, insert_level_;
    std::mutex mutex_; // db_ and its statements
    Database reader_;
    Statement best_, best_verified_, find_submission_;
    std::mutex reader_mutex_; // reader_ and its statements

    CommitQueue queue_{
        [this](std::vector<PendingScore>& batch) { return write_batch(batch); }};
};
} // namespace

std::unique_ptr<ScoreStore> open_sqlite_store(const std::string& path, bool create_folder) {
    return std::make_unique<SqliteStore>(path, create_folder);
}
