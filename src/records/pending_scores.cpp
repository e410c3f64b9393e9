#include "records/pending_scores.h"

#include <sqlite3.h>

#include <memory>

namespace {
// A table of its own beside the records' tables, made where missing whatever the records'
// schema version.
constexpr const char* schema_sql = "CREATE TABLE IF NOT EXISTS pending_scores ("
                                   " id INTEGER PRIMARY KEY,"
                                   " name BLOB NOT NULL,"
                                   " score INTEGER NOT NULL,"
                                   " replay BLOB NOT NULL,"
                                   " kept_at INTEGER NOT NULL,"
                                   " tries INTEGER NOT NULL DEFAULT 1,"
                                   " last_reason TEXT NOT NULL DEFAULT '')";

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The open database with its table, or one whose error() says why not (warned).
LocalDatabase open_table(const std::string& path) {
    LocalDatabase db(path);
    std::string error;
    if (db.ok() && !db.exec(schema_sql, error))
        db.close_with_error(error);
    if (!db.ok())
        warn_records_problem(db.path(), db.error());
    return db;
}

Statement prepare(const LocalDatabase& db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db.handle(), sql, -1, &statement, nullptr);
    return Statement(statement);
}

std::string column_bytes(sqlite3_stmt* statement, int column) {
    auto bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return bytes ? std::string(bytes, static_cast<size_t>(size)) : std::string();
}

// Runs a statement that gives no rows; "" or the database's reason (warned).
std::string run(const LocalDatabase& db, sqlite3_stmt* statement) {
    if (statement && sqlite3_step(statement) == SQLITE_DONE)
        return "";
    const std::string reason = sqlite3_errmsg(db.handle());
    warn_records_problem(db.path(), reason);
    return reason;
}
} // namespace

std::string keep_waiting_score(const WaitingScoreRow& row, const std::string& path) {
    LocalDatabase db = open_table(path);
    if (!db.ok())
        return db.error();
    Statement insert = prepare(db, "INSERT INTO pending_scores (name, score, replay, kept_at,"
                                   " tries, last_reason) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    if (sqlite3_stmt* s = insert.get()) {
        sqlite3_bind_blob(s, 1, row.name.data(), static_cast<int>(row.name.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, row.score);
        sqlite3_bind_blob64(s, 3, row.replay.data(), row.replay.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 4, row.kept_at);
        sqlite3_bind_int(s, 5, row.tries);
        sqlite3_bind_text(s, 6, row.last_reason.c_str(), static_cast<int>(row.last_reason.size()),
                          SQLITE_TRANSIENT);
    }
    return run(db, insert.get());
}

std::optional<std::vector<WaitingScoreRow>> waiting_score_rows(std::string& error,
                                                               const std::string& path) {
    LocalDatabase db = open_table(path);
    if (!db.ok()) {
        error = db.error();
        return std::nullopt;
    }
    Statement list = prepare(db, "SELECT id, name, score, replay, kept_at, tries, last_reason"
                                 " FROM pending_scores ORDER BY kept_at, id");
    std::vector<WaitingScoreRow> rows;
    int result = SQLITE_ERROR;
    while (list && (result = sqlite3_step(list.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = list.get();
        const auto reason = reinterpret_cast<const char*>(sqlite3_column_text(s, 6));
        rows.push_back({sqlite3_column_int64(s, 0), column_bytes(s, 1),
                        static_cast<int32_t>(sqlite3_column_int64(s, 2)), column_bytes(s, 3),
                        sqlite3_column_int64(s, 4), static_cast<int32_t>(sqlite3_column_int64(s, 5)),
                        reason ? reason : ""});
    }
    if (result != SQLITE_DONE) {
        error = sqlite3_errmsg(db.handle());
        warn_records_problem(db.path(), error);
        return std::nullopt;
    }
    return rows;
}

std::string forget_waiting_score(int64_t id, const std::string& path) {
    LocalDatabase db = open_table(path);
    if (!db.ok())
        return db.error();
    Statement remove = prepare(db, "DELETE FROM pending_scores WHERE id = ?1");
    if (remove)
        sqlite3_bind_int64(remove.get(), 1, id);
    return run(db, remove.get());
}

std::string note_waiting_score_try(int64_t id, const std::string& reason,
                                   const std::string& path) {
    LocalDatabase db = open_table(path);
    if (!db.ok())
        return db.error();
    Statement update = prepare(db, "UPDATE pending_scores SET tries = tries + 1,"
                                   " last_reason = ?2 WHERE id = ?1");
    if (update) {
        sqlite3_bind_int64(update.get(), 1, id);
        sqlite3_bind_text(update.get(), 2, reason.c_str(), static_cast<int>(reason.size()),
                          SQLITE_TRANSIENT);
    }
    return run(db, update.get());
}
