#pragma once

#include <string>

// Start-up checks of the database, beside the store itself: a server that cannot keep a
// score says why and stops, rather than answering every game "try again later".

// Holds an exclusive lock beside a SQLite file (DATABASE.lock) for as long as it lives, so
// that a second server on the same file is refused: it would write scores the first one
// never lists. Throws StoreError naming the file when another process holds it.
class DatabaseLock {
  public:
    explicit DatabaseLock(const std::string& database);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

  private:
    int fd_ = -1;
};

// For a SQLite file: the integrity check (PRAGMA quick_check) and a write in a transaction
// that is rolled back. For PostgreSQL: the same write probe. Throws StoreError with the
// reason when the database is damaged or cannot be written.
void check_database(const std::string& database);
