#pragma once

#include "score_store.h"

// The embedded store: one SQLite file in write-ahead-log mode, every commit synced to disk.
// The file's folder is made when `create_folder` is set; otherwise a missing folder is an
// error.
std::unique_ptr<ScoreStore> open_sqlite_store(const std::string& path, bool create_folder);
