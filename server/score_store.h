#pragma once

#include "online/highscore_protocol.h"
#include "replay_result.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A store that could not do what was asked (the database is unreachable, full, locked for
// too long...). Nothing was stored.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A score to store. A verified one carries the replay that proved it and the results of
// each level as the server re-ran them; a score sent without a replay is stored unverified.
struct ScoreRecord {
    int32_t score = 0;
    std::string name;
    bool verified = false;
    std::string replay; // the replay file as sent, when verified
    std::vector<LevelRecord> levels;
    // For a score sent with its replay: the SHA-1 of the replay file, in hexadecimal.
    // The same game, score and name make the same submission, which is stored only once:
    // a player whose game did not hear the first answer sends it again. Empty for a score
    // sent without a replay, which is stored every time.
    std::string game_key;
};

// One entry of the public page: a verified score with its results per level.
struct RankedScore {
    int64_t id = 0;
    int32_t score = 0;
    std::string name;         // bytes as typed (Latin-1)
    int64_t submitted_at = 0; // seconds since 1970, UTC
    std::vector<LevelRecord> levels;
};

// The best amount one game earned in a level, and who earned it first.
struct LevelBest {
    int32_t level = 0;
    int64_t earned = 0;
    std::string name;
    int64_t score_id = 0;
};

// What the public page shows.
struct PageData {
    std::vector<RankedScore> scores;    // best first, ties by the earlier submission
    std::vector<LevelBest> level_bests; // by level
};

// Where accepted scores are kept. Every store has the same tables and queries
// (score_schema.h). A database made by an older server is migrated to this server's schema
// on opening; its scores stay as they were (those from before replays unverified and
// keyless). Calls may come from several threads at once.
class ScoreStore {
  public:
    virtual ~ScoreStore() = default;

    // Stores a score (with its replay and level results when verified), all in one
    // transaction, and returns true only once it is committed to disk. Returns false,
    // storing nothing, when a record with the same game key, score and name is already
    // stored. Throws StoreError when it cannot; the record may then still have been stored
    // only if the connection failed while the commit was under way.
    virtual bool add_record(const ScoreRecord& record) = 0;

    // True when a record with this game key, score and name is stored. Throws StoreError.
    virtual bool holds_submission(const std::string& game_key, int32_t score,
                                  const std::string& name) = 0;

    // The best `count` entries, highest score first, ties by the earlier submission.
    // Throws StoreError.
    virtual std::vector<HighscoreEntry> best_scores(int count) = 0;

    // The same, of the verified scores only. Throws StoreError.
    virtual std::vector<HighscoreEntry> best_verified_scores(int count) = 0;

    // The best `count` verified scores with their level results, and the best earnings of
    // each level over every verified score. Throws StoreError.
    virtual PageData page_data(int count) = 0;

    // The replay file of the verified score `id`, byte for byte as it was sent; nullopt
    // when there is no such score or it has no replay. Throws StoreError.
    virtual std::optional<std::string> replay(int64_t id) = 0;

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
