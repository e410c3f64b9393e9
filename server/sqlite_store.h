#pragma once

#include "score_store.h"

// The embedded store: one SQLite file in write-ahead-log mode, every commit synced to disk.
std::unique_ptr<ScoreStore> open_sqlite_store(const std::string& path);
