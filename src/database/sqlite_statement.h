#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// An open SQLite connection, closed with the owner.
struct CloseSqlite {
    void operator()(sqlite3* db) const;
};
using SqliteConnection = std::unique_ptr<sqlite3, CloseSqlite>;

// Runs statements that give no rows (schema, pragmas, BEGIN and COMMIT): "" when they all
// ran, else the database's reason.
std::string sqlite_execute(sqlite3* db, const char* sql);

// The database's message for its last failure ("out of memory" without a connection).
std::string sqlite_reason(sqlite3* db);

// One prepared statement, finalized with the object. A statement that could not be
// prepared is not ok(); binding to it does nothing and stepping it fails, so that a caller
// may prepare, bind and step in one go and look at the outcome once.
class SqliteStatement {
  public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return statement_ != nullptr; }
    explicit operator bool() const { return ok(); }

    // Values for the parameters ?1, ?2...; text and bytes are copied.
    SqliteStatement& bind(int index, int64_t value);
    SqliteStatement& bind_text(int index, std::string_view text);
    SqliteStatement& bind_bytes(int index, std::string_view bytes);
    SqliteStatement& bind_null(int index);

    // SQLITE_ROW, SQLITE_DONE or an error code (SQLITE_MISUSE when not prepared).
    int step();
    // Runs `row(*this)` for every row; true once the rows ended well (SQLITE_DONE).
    template <class Row> bool for_each_row(Row&& row) {
        int result;
        while ((result = step()) == row_code)
            row(*this);
        return result == done_code;
    }
    // Ready to run again, with no values bound.
    void reset();

    // The columns of the current row.
    int64_t integer(int column) const;
    bool is_null(int column) const;
    std::string text(int column) const;
    std::string bytes(int column) const;

  private:
    static const int row_code, done_code;
    sqlite3_stmt* statement_ = nullptr;
};
