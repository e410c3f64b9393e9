#include "database_checks.h"

#include "options.h"
#include "score_store.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
void check_sqlite(const std::string& path) {
    sqlite3* raw = nullptr;
    int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    if (opened != SQLITE_OK)
        throw StoreError("cannot open " + path + ": " + sqlite3_errmsg(raw));
    sqlite3_busy_timeout(db.get(), 5000);
    if (sqlite3_db_readonly(db.get(), "main") == 1)
        throw StoreError("the database " + path + " cannot be written (read-only)");

    // The quick check reads every page: damage anywhere is found now, not when a player's
    // score lands on it.
    std::string damage;
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA quick_check(5)", -1, &check, nullptr) != SQLITE_OK)
        throw StoreError("the database " + path + " is damaged: " + sqlite3_errmsg(db.get()));
    int stepped;
    while ((stepped = sqlite3_step(check)) == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        std::string line = text ? text : "";
        if (line != "ok")
            damage += (damage.empty() ? "" : "; ") + line;
    }
    if (stepped != SQLITE_DONE && damage.empty())
        damage = sqlite3_errmsg(db.get());
    sqlite3_finalize(check);
    if (!damage.empty())
        throw StoreError("the database " + path + " is damaged: " + damage);

    // A write that goes as far as the file, then is taken back.
    char* error = nullptr;
    int wrote = sqlite3_exec(db.get(),
                             "BEGIN IMMEDIATE; CREATE TABLE karvelon_write_probe (x INTEGER);"
                             " INSERT INTO karvelon_write_probe VALUES (1);",
                             nullptr, nullptr, &error);
    std::string reason = error ? error : "";
    sqlite3_free(error);
    sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    if (wrote != SQLITE_OK)
        throw StoreError("the database " + path + " cannot be written: " + reason);
}

void check_postgres(const std::string& url) {
    std::unique_ptr<PGconn, void (*)(PGconn*)> db(PQconnectdb(url.c_str()), PQfinish);
    if (PQstatus(db.get()) != CONNECTION_OK)
        throw StoreError(std::string("cannot connect to the database: ") +
                         PQerrorMessage(db.get()));
    // A score written and taken back: the role may insert, and the server is no read-only
    // standby.
    auto run = [&](const char* sql) {
        std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(db.get(), sql), PQclear);
        return PQresultStatus(result.get()) == PGRES_COMMAND_OK;
    };
    // The id is given, so that the probe takes no number from the ids' sequence: the first
    // score stays number 1.
    bool wrote = run("BEGIN") && run("INSERT INTO scores (id, score, name, submitted_at)"
                                     " OVERRIDING SYSTEM VALUE VALUES (-1, 0, '\\x'::bytea, 0)"
                                     " ON CONFLICT DO NOTHING");
    std::string reason = PQerrorMessage(db.get());
    run("ROLLBACK");
    if (!wrote)
        throw StoreError("the database cannot be written: " + reason);
}
} // namespace

DatabaseLock::DatabaseLock(const std::string& database) {
    const std::string path = database + ".lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A lock file left by another user locks as well read-only.
    if (fd_ < 0 && errno == EACCES)
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw StoreError("cannot make the lock file " + path + ": " + std::strerror(errno));
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        close(fd_);
        fd_ = -1;
        throw StoreError(cause == EWOULDBLOCK
                             ? "another karvelon-scores serves " + database + " (it holds " + path +
                                   ")"
                             : "cannot lock " + path + ": " + std::strerror(cause));
    }
}

DatabaseLock::~DatabaseLock() {
    if (fd_ >= 0)
        close(fd_);
}

void check_database(const std::string& database) {
    if (is_postgres_url(database))
        check_postgres(database);
    else
        check_sqlite(database);
}
