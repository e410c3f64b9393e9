#include "score_schema.h"

#include "score_store.h"

#include <iterator>
#include <regex>

namespace {
// The queries and migrations below are written once, in PostgreSQL's words with a few
// marks where SQLite's differ; `in_dialect` puts them in the words of either.
//   {id}        the score's id column        INTEGER PRIMARY KEY AUTOINCREMENT / BIGSERIAL
//   {bytes}     a byte string column         BLOB / BYTEA
//   {bigint}    a 64-bit integer column      INTEGER / BIGINT
//   {mark}      a true-or-false column       INTEGER NOT NULL DEFAULT 0 / BOOLEAN ... false
//   {verified}  the verified mark, as tested "verified = 1" / "verified" (the partial
//               indexes were made with these words, and SQLite only uses one for a query
//               that tests it in the same words)
//   $N::type    a parameter                  ?N / $N::type
struct Mark {
    const char* mark;
    const char* sqlite;
    const char* postgres;
};
constexpr Mark marks[] = {
    {"{id}", "INTEGER PRIMARY KEY AUTOINCREMENT", "BIGSERIAL PRIMARY KEY"},
    {"{bytes}", "BLOB", "BYTEA"},
    {"{bigint}", "INTEGER", "BIGINT"},
    {"{mark}", "INTEGER NOT NULL DEFAULT 0", "BOOLEAN NOT NULL DEFAULT false"},
    {"{verified}", "verified = 1", "verified"},
};

std::string in_dialect(SqlDialect dialect, std::string sql) {
    for (const Mark& m : marks) {
        const std::string mark = m.mark;
        const std::string words = dialect == SqlDialect::sqlite ? m.sqlite : m.postgres;
        for (size_t at = sql.find(mark); at != std::string::npos;
             at = sql.find(mark, at + words.size()))
            sql.replace(at, mark.size(), words);
    }
    if (dialect == SqlDialect::sqlite)
        sql = std::regex_replace(sql, std::regex(R"(\$([0-9]+)::[a-z]+(\[\])?)"), "?$1");
    return sql;
}

// The schema's history. Version 1 held the scores alone; version 2 brought replays (a
// verified mark on each score, beside a verified score its replay and its results per level;
// the scores it held stay unverified); version 3 the game each score came from, so that a
// submission sent again after its answer was lost is listed once (scores sent without a
// replay have no key, and NULL keys never collide).
const SchemaMigration history[] = {
    {1, "the scores",
     "CREATE TABLE IF NOT EXISTS scores ("
     " id {id},"
     " score INTEGER NOT NULL CHECK (score >= 0),"
     " name {bytes} NOT NULL,"
     " submitted_at {bigint} NOT NULL);"
     "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (score DESC, id);"},
    {2, "replays and level results",
     "ALTER TABLE scores ADD COLUMN verified {mark};"
     "CREATE TABLE IF NOT EXISTS replays ("
     " score_id {bigint} PRIMARY KEY REFERENCES scores (id),"
     " replay {bytes} NOT NULL);"
     "CREATE TABLE IF NOT EXISTS level_results ("
     " score_id {bigint} NOT NULL REFERENCES scores (id),"
     " level INTEGER NOT NULL,"
     " money_after INTEGER NOT NULL,"
     " earned {bigint} NOT NULL,"
     " piece_scores TEXT NOT NULL,"
     " PRIMARY KEY (score_id, level));"
     "CREATE INDEX IF NOT EXISTS verified_by_rank ON scores (score DESC, id) WHERE {verified};"
     "CREATE INDEX IF NOT EXISTS level_results_by_earned ON level_results (level, earned DESC,"
     " score_id);"},
    {3, "the game each score came from",
     "ALTER TABLE scores ADD COLUMN game_key TEXT;"
     "CREATE UNIQUE INDEX IF NOT EXISTS scores_by_submission ON scores (game_key, score,"
     " name);"},
};
static_assert(std::size(history) == score_schema_version, "one migration per version");

ScoreQueries queries_in(SqlDialect dialect) {
    auto q = [dialect](const char* sql) { return in_dialect(dialect, sql); };
    return {
        q("SELECT score, name FROM scores ORDER BY score DESC, id LIMIT $1::integer"),
        q("SELECT score, name FROM scores WHERE {verified} ORDER BY score DESC, id"
          " LIMIT $1::integer"),
        q("SELECT 1 FROM scores WHERE game_key = $1::text AND score = $2::integer AND"
          " name = $3::bytea"),
        q("SELECT id, score, name, submitted_at FROM scores WHERE {verified}"
          " ORDER BY score DESC, id LIMIT $1::integer"),
        q("SELECT score_id, level, money_after, piece_scores FROM level_results WHERE score_id"
          " IN (SELECT id FROM scores WHERE {verified} ORDER BY score DESC, id"
          " LIMIT $1::integer) ORDER BY score_id, level"),
        q("SELECT level, earned, name, score_id FROM"
          " (SELECT l.level, l.earned, s.name, l.score_id, ROW_NUMBER() OVER"
          " (PARTITION BY l.level ORDER BY l.earned DESC, l.score_id) AS place"
          " FROM level_results l JOIN scores s ON s.id = l.score_id WHERE s.{verified})"
          " AS ranked WHERE place = 1 ORDER BY level"),
        q("SELECT r.replay FROM replays r JOIN scores s ON s.id = r.score_id"
          " WHERE r.score_id = $1::bigint AND s.{verified}"),
        q("INSERT INTO scores (score, name, submitted_at, verified, game_key)"
          " VALUES ($1::integer, $2::bytea, $3::bigint, $4::boolean, NULLIF($5::text, ''))"
          " ON CONFLICT (game_key, score, name) DO NOTHING RETURNING id"),
        q("INSERT INTO replays (score_id, replay) VALUES ($1::bigint, $2::bytea)"),
        q("INSERT INTO level_results (score_id, level, money_after, earned, piece_scores)"
          " VALUES ($1::bigint, $2::integer, $3::integer, $4::bigint, $5::text)"),
    };
}

// Whether the database has the table, or the table the column.
std::string has_table(SqlDialect dialect, const char* table) {
    if (dialect == SqlDialect::sqlite)
        return std::string("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '") +
               table + "'";
    return std::string("SELECT count(*) FROM information_schema.tables WHERE"
                       " table_schema = current_schema() AND table_name = '") +
           table + "'";
}

std::string has_column(SqlDialect dialect, const char* table, const char* column) {
    if (dialect == SqlDialect::sqlite)
        return std::string("SELECT count(*) FROM pragma_table_info('") + table +
               "') WHERE name = '" + column + "'";
    return std::string("SELECT count(*) FROM information_schema.columns WHERE"
                       " table_schema = current_schema() AND table_name = '") +
           table + "' AND column_name = '" + column + "'";
}

// The version of a database that has no schema_version table: none for an empty one, else
// what its columns show (the servers before the table added them in this order).
int version_from_columns(SqlDialect dialect, SchemaSession& session) {
    if (session.number(has_table(dialect, "scores")).value_or(0) == 0)
        return 0;
    if (session.number(has_column(dialect, "scores", "game_key")).value_or(0) > 0)
        return 3;
    if (session.number(has_column(dialect, "scores", "verified")).value_or(0) > 0)
        return 2;
    return 1;
}
} // namespace

const char* const postgres_insert_verified =
    "WITH score AS (INSERT INTO scores (score, name, submitted_at, verified, game_key)"
    " VALUES ($1::integer, $2::bytea, $3::bigint, true, NULLIF($9::text, ''))"
    " ON CONFLICT (game_key, score, name) DO NOTHING RETURNING id),"
    " replay AS (INSERT INTO replays (score_id, replay) SELECT id, $4::bytea FROM score),"
    " levels AS (INSERT INTO level_results (score_id, level, money_after, earned, piece_scores)"
    " SELECT score.id, l.level, l.money_after, l.earned, l.piece_scores FROM score,"
    " unnest($5::integer[], $6::integer[], $7::bigint[], $8::text[])"
    " AS l (level, money_after, earned, piece_scores))"
    " SELECT id FROM score";

std::vector<SchemaMigration> score_schema_migrations(SqlDialect dialect) {
    std::vector<SchemaMigration> steps;
    for (const SchemaMigration& step : history)
        steps.push_back({step.version, step.purpose, in_dialect(dialect, step.sql)});
    return steps;
}

const ScoreQueries& score_queries(SqlDialect dialect) {
    static const ScoreQueries sqlite = queries_in(SqlDialect::sqlite);
    static const ScoreQueries postgres = queries_in(SqlDialect::postgres);
    return dialect == SqlDialect::sqlite ? sqlite : postgres;
}

int migrate_score_schema(SqlDialect dialect, SchemaSession& session) {
    // SQLite takes the write lock at once; PostgreSQL has no lock on a table that does not
    // exist yet, so servers starting together take an advisory lock of the schema's own.
    session.execute(dialect == SqlDialect::sqlite ? "BEGIN IMMEDIATE"
                                                  : "BEGIN; SELECT pg_advisory_xact_lock(7261001)");
    try {
        int version = 0;
        if (session.number(has_table(dialect, "schema_version")).value_or(0) > 0) {
            version = int(session.number("SELECT max(version) FROM schema_version").value_or(0));
        } else {
            version = version_from_columns(dialect, session);
            session.execute("CREATE TABLE schema_version (version INTEGER NOT NULL);"
                            "INSERT INTO schema_version (version) VALUES (" +
                            std::to_string(version) + ")");
        }
        if (version > score_schema_version)
            throw StoreError("the database was made by a later server (schema version " +
                             std::to_string(version) + "; this server knows up to " +
                             std::to_string(score_schema_version) + ")");
        for (const SchemaMigration& step : score_schema_migrations(dialect)) {
            if (step.version <= version)
                continue;
            try {
                session.execute(step.sql);
            } catch (const StoreError& error) {
                throw StoreError("cannot add " + std::string(step.purpose) + " (schema version " +
                                 std::to_string(step.version) + "): " + error.what());
            }
        }
        if (version < score_schema_version)
            session.execute("UPDATE schema_version SET version = " +
                            std::to_string(score_schema_version));
        session.execute("COMMIT");
        return version;
    } catch (...) {
        try {
            session.execute("ROLLBACK");
        } catch (const StoreError&) {
        }
        throw;
    }
}
