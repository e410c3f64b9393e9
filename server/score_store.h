#pragma once

#include "online/highscore_protocol.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A store that could not do what was asked (the database is unreachable, full, locked for
// too long...). Nothing was stored.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where accepted scores are kept. Every store has the same table: scores(id, score, name,
// submitted_at), the name kept byte for byte as sent, the id in the order of submission.
// Calls may come from several threads at once.
class ScoreStore {
  public:
    virtual ~ScoreStore() = default;

    // Stores one entry and returns only once it is committed to disk. Throws StoreError
    // when it cannot; the entry may then still have been stored only if the connection
    // failed while the commit was under way.
    virtual void add_score(int32_t score, const std::string& name) = 0;

    // The best `count` entries, highest score first, ties by the earlier submission.
    // Throws StoreError.
    virtual std::vector<HighscoreEntry> best_scores(int count) = 0;

    // True when other server processes may write to the same store, so that a cached list
    // can go stale without this process storing anything.
    virtual bool shared() const = 0;

    // What the start-up line says about the store, without any password.
    virtual std::string description() const = 0;
};

// Opens (and creates where needed) the store that `database` names: a PostgreSQL server
// for a "postgresql://" or "postgres://" URL, else a SQLite file. `connections` bounds
// how many requests can talk to the store at once. A SQLite file's folder is made only
// when `create_folder` is set (the default database); otherwise it must exist. Throws
// StoreError.
std::unique_ptr<ScoreStore> open_score_store(const std::string& database, int connections,
                                             bool create_folder);
