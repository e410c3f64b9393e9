#include "sqlite_store.h"

#include "commit_queue.h"

#include <ctime>
#include <filesystem>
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
        insert_ = prepare(db_.get(),
                          "INSERT INTO scores (score, name, submitted_at) VALUES (?1, ?2, ?3)");
        // The list is read on a connection of its own: in write-ahead-log mode it sees
        // every finished commit without waiting for the one under way.
        reader_ = open(SQLITE_OPEN_READONLY);
        best_ = prepare(reader_.get(),
                        "SELECT score, name FROM scores ORDER BY score DESC, id LIMIT ?1");
    }

    void add_score(int32_t score, const std::string& name) override { queue_.commit(score, name); }

    std::vector<HighscoreEntry> best_scores(int count) override {
        std::lock_guard lock(reader_mutex_);
        sqlite3_stmt* best = best_.get();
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

    bool shared() const override { return false; }
    std::string description() const override { return "SQLite database " + path_; }

  private:
    // One transaction for the whole batch; the reason it failed, or "" once committed.
    std::string write_batch(const std::vector<PendingScore>& batch) {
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
        for (const PendingScore& pending : batch) {
            sqlite3_reset(insert);
            sqlite3_bind_int(insert, 1, pending.score);
            sqlite3_bind_blob(insert, 2, pending.name->data(), int(pending.name->size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 3, now);
            int result = sqlite3_step(insert);
            sqlite3_reset(insert);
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
    Statement insert_;
    std::mutex mutex_; // db_ and insert_
    Database reader_;
    Statement best_;
    std::mutex reader_mutex_; // reader_ and best_

    CommitQueue queue_{
        [this](const std::vector<PendingScore>& batch) { return write_batch(batch); }};
};
} // namespace

std::unique_ptr<ScoreStore> open_sqlite_store(const std::string& path, bool create_folder) {
    return std::make_unique<SqliteStore>(path, create_folder);
}
