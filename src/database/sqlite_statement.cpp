/*
 * Wraps SQLite's C API in a connection deleter, two error-message helpers and a move-only owner of
 * one prepared statement. A statement that failed to prepare is held as null, and bind, step and
 * reset each check for that, so a chain of calls runs on and the failure shows once, as
 * SQLITE_MISUSE from step. The column readers pass the handle straight to SQLite and are for use
 * after step gave a row. reset both rewinds and clears the bindings, so values must be bound again
 * before the next step.
 */
#include "database/sqlite_statement.h"

#include <sqlite3.h>
#include <utility>

// Defined here so that the header's for_each_row template can compare against them without
// including sqlite3.h.
const int SqliteStatement::row_code = SQLITE_ROW;
const int SqliteStatement::done_code = SQLITE_DONE;

void CloseSqlite::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

std::string sqlite_execute(sqlite3* db, const char* sql) {
    if (!db)
        return "no open database";
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return "";
    // sqlite3_exec may fail without filling in a message; the connection's own message is used
    // then, and sqlite3_free accepts null.
    std::string reason = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return reason;
}

std::string sqlite_reason(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
    // The length -1 makes SQLite read sql up to its terminating zero; on failure the handle is
    // finalized and cleared so that ok() is false.
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

// The moved-from object is left null, so its destructor finalizes nothing.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    // Without this guard a self-move would finalize the statement and then keep the dead handle.
    if (this != &other) {
        sqlite3_finalize(statement_);
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, int64_t value) {
    if (statement_)
        sqlite3_bind_int64(statement_, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind_text(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view's storage need not outlive the
    // call.
    if (statement_)
        sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
    return *this;
}

SqliteStatement& SqliteStatement::bind_bytes(int index, std::string_view bytes) {
    // A blob never binds as NULL, the empty one included.
    if (statement_)
        sqlite3_bind_blob64(statement_, index, bytes.data() ? bytes.data() : "", bytes.size(),
                            SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bind_null(int index) {
    if (statement_)
        sqlite3_bind_null(statement_, index);
    return *this;
}

int SqliteStatement::step() {
    // A statement that was never prepared gives SQLITE_MISUSE, which for_each_row counts as a
    // failure.
    return statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE;
}

void SqliteStatement::reset() {
    if (statement_) {
        sqlite3_reset(statement_);
        // After this every parameter reads as NULL until it is bound again.
        sqlite3_clear_bindings(statement_);
    }
}

int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

bool SqliteStatement::is_null(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::string SqliteStatement::text(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    // Read after sqlite3_column_text so the size is that of the text conversion just made.
    const int size = sqlite3_column_bytes(statement_, column);
    // A NULL column gives an empty string.
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(size)) : std::string();
}

std::string SqliteStatement::bytes(int column) const {
    auto bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(bytes, size_t(size)) : std::string();
}
