#pragma once

#include "database/sqlite_statement.h"

#include <string>

// The player's own database, beside the replays: every game and level played, and what
// other parts of the game keep for the player (each in tables of its own). A database that
// cannot be opened is never the end of a game: the caller warns with error() and goes on.

// ${XDG_DATA_HOME:-~/.local/share}/karvelon/records.sqlite; "" when no folder can be named.
std::string records_database_path();

// One open connection, closed with the object. Opening makes the folder and the file when
// they are missing, waits a moment for another process's lock, and refuses a path that is
// not a regular file (a FIFO there would block the game for ever).
class LocalDatabase {
  public:
    explicit LocalDatabase(const std::string& path = records_database_path());

    bool ok() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_.get(); }
    const std::string& path() const { return path_; }
    // Why the database could not be opened: "" when it is open.
    const std::string& error() const { return error_; }

    // Runs statements that give no rows (schema, pragmas); false with the reason in
    // `error` when one fails.
    bool exec(const char* sql, std::string& error) const;

    // Prepares a statement on this connection (one that is not ok() when the database is
    // not open or refuses it: reason() says why).
    SqliteStatement prepare(const char* sql) const { return SqliteStatement(db_.get(), sql); }

    // The database's reason for its last failure, or error() when it is not open.
    std::string reason() const;

    // Closes the connection and keeps `reason` as the error: for a database found unusable
    // after it opened (damaged, of a later version).
    void close_with_error(const std::string& reason);

  private:
    SqliteConnection db_;
    std::string path_;
    std::string error_;
};

// Prints "WARNING: records <path>: <reason>" on stderr: the one way every database problem
// is reported.
void warn_records_problem(const std::string& path, const std::string& reason);
