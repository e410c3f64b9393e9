#include "sqlite_store.h"

#include "commit_queue.h"
#include "database/sqlite_statement.h"
#include "score_schema.h"

#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <system_error>
#include <vector>

namespace {
// The SQLite form of the score schema's statements, used by every prepare in this file.
const ScoreQueries& queries() {
    return score_queries(SqlDialect::sqlite);
}

class SqliteStore final : public ScoreStore {
  public:
    SqliteStore(const std::string& path, bool create_folder) : path_(path) {
        prepare_folder(create_folder);
        // Only this connection may create the file; the reader opened later is read-only and needs
        // the file and its tables to exist already.
        db_ = open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // Write-ahead logging lets a commit cost one sync; FULL syncs the log on every
        // commit, so a stored score survives a power cut as well as a crash.
        if (journal_mode() != "wal")
            throw StoreError("cannot switch " + path_ + " to write-ahead logging");
        execute("PRAGMA synchronous = FULL");
        // Migrations run before any statement is prepared, since SQLite refuses to prepare a
        // statement on a table that does not exist yet.
        Migration session(*this);
        migrate_score_schema(SqlDialect::sqlite, session);
        insert_ = prepare(db_.get(), queries().insert_score);
        insert_replay_ = prepare(db_.get(), queries().insert_replay);
        insert_level_ = prepare(db_.get(), queries().insert_level);
        // The list is read on a connection of its own: in write-ahead-log mode it sees
        // every finished commit without waiting for the one under way.
        reader_ = open(SQLITE_OPEN_READONLY);
        best_ = prepare(reader_.get(), queries().best_scores);
        best_verified_ = prepare(reader_.get(), queries().best_verified_scores);
        find_submission_ = prepare(reader_.get(), queries().find_submission);
    }

    // The record is handed to the queue, which gathers it into a batch for write_batch; the result
    // is the queue's.
    bool add_record(const ScoreRecord& record) override { return queue_.commit(record); }

    bool holds_submission(const std::string& game_key, int32_t score,
                          const std::string& name) override {
        std::lock_guard lock(reader_mutex_);
        // The statement is kept across calls, so it is reset before binding and again after
        // stepping, so that no half-read statement keeps a read snapshot open on the reader.
        SqliteStatement& find = find_submission_;
        find.reset();
        // The name is bound as bytes, as write_batch stores it, so the match is byte for byte.
        find.bind_text(1, game_key).bind(2, score).bind_bytes(3, name);
        const int result = find.step();
        find.reset();
        // SQLITE_DONE means no matching row, an ordinary false; any other code is a read error.
        if (result != SQLITE_ROW && result != SQLITE_DONE)
            fail(reader_.get(), "cannot read the scores from");
        return result == SQLITE_ROW;
    }

    std::vector<HighscoreEntry> best_scores(int count) override { return read_best(best_, count); }

    std::vector<HighscoreEntry> best_verified_scores(int count) override {
        return read_best(best_verified_, count);
    }

    // The three reads see one snapshot: a score that commits meanwhile is on the page with
    // all its levels, or not at all.
    PageData page_data(int count) override {
        std::lock_guard lock(reader_mutex_);
        sqlite3* db = reader_.get();
        // A deferred transaction on the reader: its snapshot starts at the first read and lasts
        // until COMMIT, covering all three queries.
        if (!sqlite_execute(db, "BEGIN").empty())
            fail(db, "cannot read the page from");
        PageData page;
        try {
            SqliteStatement scores = prepare(db, queries().page_scores);
            scores.bind(1, count);
            // Maps each score's id to its position in page.scores, so that level rows can be
            // attached in whatever order they come.
            std::map<int64_t, size_t> index;
            read_rows(db, scores, [&](const SqliteStatement& row) {
                index[row.integer(0)] = page.scores.size();
                page.scores.push_back(
                    {row.integer(0), int32_t(row.integer(1)), row.bytes(2), row.integer(3), {}});
            });
            SqliteStatement levels = prepare(db, queries().page_levels);
            levels.bind(1, count);
            read_rows(db, levels, [&](const SqliteStatement& row) {
                auto found = index.find(row.integer(0));
                // A level row whose score id is not among the page's scores is skipped.
                if (found != index.end())
                    page.scores[found->second].levels.push_back(
                        {int32_t(row.integer(1)), int32_t(row.integer(2)),
                         piece_scores_from_text(row.text(3))});
            });
            SqliteStatement bests = prepare(db, queries().level_bests);
            read_rows(db, bests, [&](const SqliteStatement& row) {
                page.level_bests.push_back(
                    {int32_t(row.integer(0)), row.integer(1), row.bytes(2), row.integer(3)});
            });
        } catch (...) {
            // The rollback's own result is ignored, so the exception rethrown is the one that
            // ended the reading.
            sqlite_execute(db, "ROLLBACK");
            throw;
        }
        // Nothing was written, so COMMIT only ends the snapshot and its result is not checked.
        sqlite_execute(db, "COMMIT");
        return page;
    }

    std::optional<std::string> replay(int64_t id) override {
        std::lock_guard lock(reader_mutex_);
        sqlite3* db = reader_.get();
        SqliteStatement statement = prepare(db, queries().replay);
        statement.bind(1, id);
        std::optional<std::string> file;
        // The last row wins if there are several; no row leaves nullopt, which is what an unknown
        // id returns.
        read_rows(db, statement, [&](const SqliteStatement& row) { file = row.bytes(0); });
        return file;
    }

  private:
    // Shared by both best lists; for_each_row reports a failed read by returning false, and the
    // statement is reset before failing so it holds no snapshot.
    std::vector<HighscoreEntry> read_best(SqliteStatement& best, int count) {
        std::lock_guard lock(reader_mutex_);
        best.reset();
        best.bind(1, count);
        std::vector<HighscoreEntry> entries;
        const bool read = best.for_each_row([&](const SqliteStatement& row) {
            // Column 0 is the score and column 1 the name, read as bytes.
            entries.push_back({int32_t(row.integer(0)), row.bytes(1)});
        });
        best.reset();
        if (!read)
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
        // BEGIN IMMEDIATE takes the write lock at once, so a busy database fails here, after the
        // busy timeout, rather than halfway through the inserts.
        if (!sqlite_execute(db, "BEGIN IMMEDIATE").empty())
            return "cannot store a score in " + path_ + ": " + sqlite3_errmsg(db);
        // Whatever way this ends, no transaction stays open to block every later batch.
        struct RollBackUnlessDone {
            sqlite3* db;
            // sqlite3_get_autocommit returns zero while a transaction is open, so this rolls back
            // after a break or an exception and does nothing after a successful COMMIT.
            ~RollBackUnlessDone() {
                if (!sqlite3_get_autocommit(db))
                    sqlite_execute(db, "ROLLBACK");
            }
        } roll_back{db};
        // One timestamp for every score in the batch.
        const int64_t now = int64_t(std::time(nullptr));
        for (PendingScore& pending : batch) {
            // A pending score with no record is stored as unverified with an empty game key.
            const bool verified = pending.record && pending.record->verified;
            SqliteStatement& insert = insert_;
            insert.reset();
            insert.bind(1, pending.score)
                .bind_bytes(2, *pending.name)
                .bind(3, now)
                .bind(4, verified ? 1 : 0)
                .bind_text(5, pending.record ? pending.record->game_key : std::string());
            int result = insert.step();
            // A row from the insert carries the new score's id in column 0; it is read before
            // reset discards the row.
            const int64_t id = result == SQLITE_ROW ? insert.integer(0) : 0;
            insert.reset();
            // The same submission came before (this batch's included): nothing is added.
            pending.already_stored = result == SQLITE_DONE;
            // Only a newly added verified score gets proof rows; an unverified one counts as done.
            // Any other code, including one from insert_proof, stops the batch, and roll_back then
            // undoes every score of it.
            if (result == SQLITE_ROW)
                result = verified ? insert_proof(id, *pending.record) : SQLITE_DONE;
            if (result != SQLITE_DONE) {
                error = "cannot store a score in " + path_ + ": " + sqlite3_errmsg(db);
                break;
            }
        }
        // With synchronous FULL, a successful COMMIT has synced the log to disk.
        if (error.empty() && !sqlite_execute(db, "COMMIT").empty())
            error = "cannot commit scores to " + path_ + ": " + sqlite3_errmsg(db);
        return error;
    }

    // The replay and the level results of a verified score, in the score's transaction.
    int insert_proof(int64_t id, const ScoreRecord& record) {
        insert_replay_.reset();
        // Returns SQLITE_DONE when every insert succeeded; otherwise the loop stops at the first
        // other code, which write_batch turns into an error.
        int result = insert_replay_.bind(1, id).bind_bytes(2, record.replay).step();
        insert_replay_.reset();
        for (size_t i = 0; i < record.levels.size() && result == SQLITE_DONE; ++i) {
            const LevelRecord& line = record.levels[i];
            insert_level_.reset();
            result = insert_level_.bind(1, id)
                         .bind(2, line.level)
                         .bind(3, line.money_after)
                         .bind(4, level_earnings(line))
                         .bind_text(5, piece_scores_text(line.piece_scores))
                         .step();
            insert_level_.reset();
        }
        return result;
    }

    // Runs `row` on every row of the statement; throws StoreError when the reading fails.
    template <class Row> void read_rows(sqlite3* db, SqliteStatement& statement, Row&& row) {
        if (!statement.for_each_row(row))
            fail(db, "cannot read from");
    }

    // The schema's migrations run on the writing connection.
    class Migration final : public SchemaSession {
      public:
        // Holds a reference to the store, so it must not outlive it; here it lives only inside the
        // constructor.
        explicit Migration(SqliteStore& store) : store_(store) {}
        void execute(const std::string& sql) override { store_.execute(sql.c_str()); }
        std::optional<int64_t> number(const std::string& sql) override {
            sqlite3* db = store_.db_.get();
            SqliteStatement query = store_.prepare(db, sql);
            const int result = query.step();
            // A query that yields no row gives nullopt; a row gives its first column.
            if (result == SQLITE_DONE)
                return std::nullopt;
            if (result != SQLITE_ROW)
                store_.fail(db, "cannot read the schema of");
            return query.integer(0);
        }

      private:
        SqliteStore& store_;
    };

    // The default database's folder is made when missing; the folder of a path given by
    // hand must exist, so that a mistyped path stops the server instead of starting an
    // empty list.
    void prepare_folder(bool create) {
        std::filesystem::path folder = std::filesystem::path(path_).parent_path();
        // A bare file name has no parent folder: the file goes in the working directory and
        // nothing is checked.
        if (folder.empty())
            return;
        std::error_code error;
        if (create) {
            // create_directories treats a folder that already exists as success, so the default
            // path works on every start.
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
        throw StoreError(what + " " + path_ + ": " + sqlite_reason(db));
    }

    SqliteConnection open(int flags) {
        sqlite3* db = nullptr;
        // SQLITE_OPEN_NOMUTEX turns off SQLite's own locking on the connection; mutex_ and
        // reader_mutex_ serialize each connection's use instead.
        int result = sqlite3_open_v2(path_.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        // The handle gets its owner before the result is checked: sqlite3_open_v2 can return a
        // handle even when it fails, and fail reads the reason from it.
        SqliteConnection owner(db);
        if (result != SQLITE_OK)
            fail(db, "cannot open");
        // Waits up to 5000 ms on a lock held by another connection before a statement fails as
        // busy.
        sqlite3_busy_timeout(db, 5000);
        return owner;
    }

    void execute(const char* sql) {
        const std::string reason = sqlite_execute(db_.get(), sql);
        if (!reason.empty())
            throw StoreError("cannot set up " + path_ + ": " + reason);
    }

    SqliteStatement prepare(sqlite3* db, const std::string& sql) {
        SqliteStatement statement(db, sql.c_str());
        if (!statement)
            fail(db, "cannot prepare a statement for");
        return statement;
    }

    std::string journal_mode() {
        SqliteStatement statement = prepare(db_.get(), "PRAGMA journal_mode = WAL");
        if (statement.step() != SQLITE_ROW)
            fail(db_.get(), "cannot open");
        return statement.text(0);
    }

    std::string path_;
    SqliteConnection db_; // the writing connection
    SqliteStatement insert_, insert_replay_, insert_level_;
    std::mutex mutex_; // db_ and its statements
    SqliteConnection reader_;
    SqliteStatement best_, best_verified_, find_submission_;
    std::mutex reader_mutex_; // reader_ and its statements

    // Declared last, so it is destroyed before the connections and statements that its callback
    // uses.
    CommitQueue queue_{[this](std::vector<PendingScore>& batch) { return write_batch(batch); }};
};
} // namespace

std::unique_ptr<ScoreStore> open_sqlite_store(const std::string& path, bool create_folder) {
    return std::make_unique<SqliteStore>(path, create_folder);
}
