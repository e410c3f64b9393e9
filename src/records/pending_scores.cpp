/*
 * Stores scores waiting to be sent in the pending_scores table of the player's local database.
 * Each public function opens its own connection through open_table, which makes the table where
 * missing, then prepares one statement, binds the row's fields by number and runs it; the
 * connection closes when the function returns. Failures are warned on stderr and returned as text,
 * with "" meaning success, so the caller can show the reason without reading stderr.
 */
#include "records/pending_scores.h"

#include <sqlite3.h>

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

// The open database with its table, or one whose error() says why not (warned).
LocalDatabase open_table(const std::string& path) {
    LocalDatabase db(path);
    std::string error;
    // The table is made on every open, so any database at the path gains it on first use; a failed
    // CREATE closes the connection and keeps its message as error(), which the check below then
    // warns.
    if (db.ok() && !db.exec(schema_sql, error))
        db.close_with_error(error);
    if (!db.ok())
        warn_records_problem(db.path(), db.error());
    return db;
}

// Runs a statement that gives no rows; "" or the database's reason (warned).
std::string run(const LocalDatabase& db, SqliteStatement& statement) {
    // Only SQLITE_DONE counts as success; any other result code, a row included, is a failure
    // reported with the connection's last reason.
    if (statement.step() == SQLITE_DONE)
        return "";
    const std::string reason = db.reason();
    warn_records_problem(db.path(), reason);
    return reason;
}
} // namespace

std::string keep_waiting_score(const WaitingScoreRow& row, const std::string& path) {
    LocalDatabase db = open_table(path);
    if (!db.ok())
        return db.error();
    SqliteStatement insert = db.prepare("INSERT INTO pending_scores (name, score, replay,"
                                        " kept_at, tries, last_reason)"
                                        " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    // Parameters are bound by number in the order of the column list; name and replay go in as
    // BLOBs so their bytes are kept exactly, last_reason as text.
    insert.bind_bytes(1, row.name)
        .bind(2, row.score)
        .bind_bytes(3, row.replay)
        .bind(4, row.kept_at)
        .bind(5, row.tries)
        .bind_text(6, row.last_reason);
    return run(db, insert);
}

std::optional<std::vector<WaitingScoreRow>> waiting_score_rows(std::string& error,
                                                               const std::string& path) {
    LocalDatabase db = open_table(path);
    if (!db.ok()) {
        error = db.error();
        return std::nullopt;
    }
    // Ordering by kept_at gives oldest first, with id breaking ties between scores kept in the
    // same second.
    SqliteStatement list = db.prepare("SELECT id, name, score, replay, kept_at, tries,"
                                      " last_reason FROM pending_scores ORDER BY kept_at, id");
    std::vector<WaitingScoreRow> rows;
    const bool read = list.for_each_row([&](const SqliteStatement& s) {
        // Columns are read in SELECT order; score and tries were bound from int32 fields and are
        // narrowed back to them.
        rows.push_back({s.integer(0), s.bytes(1), static_cast<int32_t>(s.integer(2)), s.bytes(3),
                        s.integer(4), static_cast<int32_t>(s.integer(5)), s.text(6)});
    });
    // A failed read drops any rows already gathered: the caller gets nullopt, never a partial
    // list.
    if (!read) {
        error = db.reason();
        warn_records_problem(db.path(), error);
        return std::nullopt;
    }
    return rows;
}

std::string forget_waiting_score(int64_t id, const std::string& path) {
    LocalDatabase db = open_table(path);
    if (!db.ok())
        return db.error();
    SqliteStatement remove = db.prepare("DELETE FROM pending_scores WHERE id = ?1");
    // Deleting an id that is not there still reaches SQLITE_DONE, so forgetting a score twice
    // returns "".
    remove.bind(1, id);
    return run(db, remove);
}

std::string note_waiting_score_try(int64_t id, const std::string& reason, const std::string& path) {
    LocalDatabase db = open_table(path);
    if (!db.ok())
        return db.error();
    // The count is raised inside SQL, read and changed in one statement; an unknown id changes no
    // row and still returns "".
    SqliteStatement update = db.prepare("UPDATE pending_scores SET tries = tries + 1,"
                                        " last_reason = ?2 WHERE id = ?1");
    update.bind(1, id).bind_text(2, reason);
    return run(db, update);
}
