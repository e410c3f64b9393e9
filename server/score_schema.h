#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The score stores' tables and queries, written once for both databases: where SQLite and
// PostgreSQL differ (column types, the verified mark, parameters, how a schema change is
// locked), the difference is in score_schema.cpp and nowhere else.
//
// The tables: scores(id, score, name, submitted_at, verified, game_key), the name kept byte
// for byte as sent, the id in the order of submission, (game_key, score, name) unique where
// game_key is set; a verified score has its replay in replays(score_id, replay) and one row
// per level in level_results(score_id, level, money_after, earned, piece_scores);
// schema_version(version) says which migrations a database has had.

enum class SqlDialect { sqlite, postgres };

// The schema this server reads and writes.
constexpr int score_schema_version = 3;

// One step of the schema's history: what brings a database of version `version - 1` to
// `version`.
struct SchemaMigration {
    int version;
    const char* purpose;
    std::string sql;
};

// Every step, oldest first, in the dialect's words.
std::vector<SchemaMigration> score_schema_migrations(SqlDialect dialect);

// What migrating needs of a store's connection.
class SchemaSession {
  public:
    virtual ~SchemaSession() = default;
    // Runs statements that give no rows. Throws StoreError.
    virtual void execute(const std::string& sql) = 0;
    // The first column of the first row, as a number; nullopt without a row. Throws
    // StoreError.
    virtual std::optional<int64_t> number(const std::string& sql) = 0;
};

// Brings a database to score_schema_version, in one transaction: the migrations after the
// version it holds, in order, and the new version. Two servers opening one database at
// once wait for each other; a step that fails leaves the database as it was. A database
// made before schema_version existed has its version read from its columns. Returns the
// version the database had. Throws StoreError when it cannot, or for a database of a later
// server (which this one would misread).
int migrate_score_schema(SqlDialect dialect, SchemaSession& session);

// The queries the stores run, in the dialect's words. Parameters are numbered ($1 in
// PostgreSQL, ?1 in SQLite) in the order given.
struct ScoreQueries {
    std::string best_scores;          // count -> score, name
    std::string best_verified_scores; // count -> score, name
    std::string find_submission;      // game key, score, name -> a row when stored
    std::string page_scores;          // count -> id, score, name, submitted_at
    std::string page_levels;          // count -> score_id, level, money_after, piece_scores
    std::string level_bests;          // -> level, earned, name, score_id
    std::string replay;               // id -> replay
    // score, name, submitted_at, verified, game key ("" for none) -> the new id; no row when
    // the same submission was stored before.
    std::string insert_score;
    std::string insert_replay; // score id, replay
    std::string insert_level;  // score id, level, money_after, earned, piece_scores
};
const ScoreQueries& score_queries(SqlDialect dialect);

// PostgreSQL's verified score in one statement, which commits it with its replay and level
// results or not at all: score, name, submitted_at, replay, then the levels as four arrays
// (level, money_after, earned, piece_scores), then the game key -> the new id, no row when
// stored before.
extern const char* const postgres_insert_verified;
