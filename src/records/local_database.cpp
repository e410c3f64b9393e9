#include "records/local_database.h"

#include "base/data_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace {
// How long a write waits for another process that holds the database's lock (a second game
// running): long enough for its small write, short enough not to stall a frame for long.
constexpr int lock_wait_ms = 300;
} // namespace

std::string records_database_path() {
    const std::string folder = game_data_folder();
    return folder.empty() ? folder : folder + "/records.sqlite";
}

LocalDatabase::LocalDatabase(const std::string& path) : path_(path) {
    if (path.empty()) {
        error_ = "neither XDG_DATA_HOME nor HOME names a folder to keep it in";
        return;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code made;
    if (!folder.empty())
        std::filesystem::create_directories(folder, made);
    if (made) {
        error_ = folder.string() + ": " + made.message();
        return;
    }
    // Only a regular file (or none yet): reading a FIFO or a device would hang or worse.
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            error_ = "not a regular file";
            return;
        }
    } else if (errno != ENOENT) {
        error_ = std::strerror(errno);
        return;
    }
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteConnection owner(db);
    if (rc != SQLITE_OK) {
        error_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return;
    }
    sqlite3_busy_timeout(db, lock_wait_ms);
    db_ = std::move(owner);
}

bool LocalDatabase::exec(const char* sql, std::string& error) const {
    if (!db_) {
        error = error_;
        return false;
    }
    error = sqlite_execute(db_.get(), sql);
    return error.empty();
}

std::string LocalDatabase::reason() const {
    return db_ ? sqlite_reason(db_.get()) : error_;
}

void LocalDatabase::close_with_error(const std::string& reason) {
    db_.reset();
    error_ = reason;
}

void warn_records_problem(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "WARNING: records %s: %s\n", path.empty() ? "(no folder)" : path.c_str(),
                 reason.c_str());
    std::fflush(stderr);
}
