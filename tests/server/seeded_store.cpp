#include "seeded_store.h"

#include "replay/recorder.h"
#include "replay/replay_format.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "turning/particles.h"
#include "turning/play_frame.h"
#include "turning/progress.h"
#include "turning/simulation_state.h"

#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <sstream>
#include <stdexcept>

namespace {
bool is_postgres(const std::string& database) {
    return database.rfind("postgresql://", 0) == 0;
}

void sqlite_exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    int opened = sqlite3_open(path.c_str(), &db);
    // The handle is owned before the open result is checked, since sqlite3_open can hand back a
    // handle even when it fails, and that handle must still be closed.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> owner(db, sqlite3_close_v2);
    char* error = nullptr;
    if (opened != SQLITE_OK ||
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // When the open failed, sqlite3_exec never ran and error stays null, so the message comes
        // from the connection instead; sqlite3_free accepts null.
        std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw std::runtime_error("cannot prepare " + path + ": " + message);
    }
}

void postgres_exec(const std::string& url, const std::string& sql) {
    std::unique_ptr<PGconn, void (*)(PGconn*)> db(PQconnectdb(url.c_str()), PQfinish);
    // With several statements in one string, PQexec returns only the last result, so only the last
    // statement is checked; a script ending in a SELECT yields PGRES_TUPLES_OK, which is accepted
    // as well.
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(db.get(), sql.c_str()), PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK &&
        PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error("cannot prepare " + url + ": " + PQerrorMessage(db.get()));
}

// A name as an SQL literal of bytes, for either database.
std::string bytes_literal(const std::string& database, const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Each byte becomes two lowercase hex digits, high nibble first: "ab" (0x61, 0x62) becomes
    // "6162", giving '\x6162'::bytea for PostgreSQL and X'6162' for SQLite, so quotes and zero
    // bytes pass without escaping.
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return is_postgres(database) ? "'\\x" + hex + "'::bytea" : "X'" + hex + "'";
}
} // namespace

void seed_scores(const std::string& database, const std::vector<ScoreRecord>& records) {
    // Records go through the server's store one add_record call at a time, in vector order; the
    // store is released when the function returns.
    std::unique_ptr<ScoreStore> store = open_score_store(database, 2, false);
    for (const ScoreRecord& record : records)
        store->add_record(record);
}

ScoreRecord verified_record(int32_t score, std::string name, std::string replay,
                            std::vector<LevelRecord> levels) {
    // Fields other than the five set here keep ScoreRecord's defaults.
    ScoreRecord record;
    record.score = score;
    record.name = std::move(name);
    record.verified = true;
    record.replay = std::move(replay);
    record.levels = std::move(levels);
    return record;
}

std::vector<bool> stored_verified(const std::string& database) {
    std::vector<bool> marks;
    if (is_postgres(database)) {
        std::unique_ptr<PGconn, void (*)(PGconn*)> db(PQconnectdb(database.c_str()), PQfinish);
        std::unique_ptr<PGresult, void (*)(PGresult*)> result(
            PQexec(db.get(), "SELECT verified FROM scores ORDER BY id"), PQclear);
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            throw std::runtime_error(std::string("cannot read marks: ") + PQerrorMessage(db.get()));
        for (int row = 0; row < PQntuples(result.get()); ++row)
            marks.push_back(std::string(PQgetvalue(result.get(), row, 0)) == "t");
        return marks;
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> owner(db, sqlite3_close_v2);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT verified FROM scores ORDER BY id", -1, &statement,
                           nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot read marks: " + std::string(sqlite3_errmsg(db)));
    while (sqlite3_step(statement) == SQLITE_ROW)
        marks.push_back(sqlite3_column_int(statement, 0) != 0);
    sqlite3_finalize(statement);
    return marks;
}

void make_database_without_replays(const std::string& database,
                                   const std::vector<std::pair<int32_t, std::string>>& rows) {
    // The schema matches the server before replays: no verified or game_key column and no replays
    // or level_results tables. Every row gets the same fixed submitted_at, and in a new database
    // the rows take ids in the order of rows.
    std::string sql;
    if (is_postgres(database))
        sql = "CREATE TABLE scores (id BIGSERIAL PRIMARY KEY, score INTEGER NOT NULL CHECK"
              " (score >= 0), name BYTEA NOT NULL, submitted_at BIGINT NOT NULL);"
              "CREATE INDEX scores_by_rank ON scores (score DESC, id);";
    else
        sql = "PRAGMA journal_mode = WAL;"
              "CREATE TABLE scores (id INTEGER PRIMARY KEY AUTOINCREMENT, score INTEGER NOT NULL"
              " CHECK (score >= 0), name BLOB NOT NULL, submitted_at INTEGER NOT NULL);"
              "CREATE INDEX scores_by_rank ON scores (score DESC, id);";
    for (const auto& [score, name] : rows)
        sql += "INSERT INTO scores (score, name, submitted_at) VALUES (" + std::to_string(score) +
               ", " + bytes_literal(database, name) + ", 1700000000);";
    // Schema and inserts go out as a single script, so a failing statement raises with the
    // database's message.
    if (is_postgres(database))
        postgres_exec(database, sql);
    else
        sqlite_exec(database, sql);
}

void run_sql(const std::string& database, const std::string& sql) {
    if (is_postgres(database))
        postgres_exec(database, sql);
    else
        sqlite_exec(database, sql);
}

std::optional<std::string> sql_value(const std::string& database, const std::string& sql) {
    if (is_postgres(database)) {
        std::unique_ptr<PGconn, void (*)(PGconn*)> db(PQconnectdb(database.c_str()), PQfinish);
        std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(db.get(), sql.c_str()),
                                                              PQclear);
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            throw std::runtime_error("cannot read " + sql + ": " + PQerrorMessage(db.get()));
        if (PQntuples(result.get()) == 0)
            return std::nullopt;
        // PQgetvalue returns an empty string for SQL NULL, as the SQLite branch below does, so a
        // NULL and an empty text both come back as "".
        return std::string(PQgetvalue(result.get(), 0, 0));
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> owner(db, sqlite3_close_v2);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot read " + sql + ": " + sqlite3_errmsg(db));
    // Wrapping the statement here finalizes it on both the no-row return and the value return.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(statement, sqlite3_finalize);
    // Only the first row is read; any further rows are ignored.
    if (sqlite3_step(statement) != SQLITE_ROW)
        return std::nullopt;
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    return std::string(text ? text : "");
}

std::string old_server_replay() {
    // A fixed 3000-byte payload where byte i is (i * 37 + 11) mod 256: byte 0 is 11, byte 1 is 48,
    // byte 7 is 270 mod 256 = 14. Each call gives the same bytes, so a test can compare what the
    // database holds against it.
    std::string bytes(3000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 37 + 11) & 0xff);
    return bytes;
}

void make_database_of_the_unversioned_server(const std::string& database) {
    // The statements of that server, word for word: it made the scores table, then (in one
    // transaction) added what replays and resent submissions brought.
    std::string sql;
    if (is_postgres(database)) {
        sql =
            "BEGIN;"
            "SELECT pg_advisory_xact_lock(7261001);"
            "CREATE TABLE IF NOT EXISTS scores ("
            " id BIGSERIAL PRIMARY KEY,"
            " score INTEGER NOT NULL CHECK (score >= 0),"
            " name BYTEA NOT NULL,"
            " submitted_at BIGINT NOT NULL);"
            "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (score DESC, id);"
            "ALTER TABLE scores ADD COLUMN IF NOT EXISTS verified BOOLEAN NOT NULL DEFAULT false;"
            "CREATE TABLE IF NOT EXISTS replays ("
            " score_id BIGINT PRIMARY KEY REFERENCES scores (id),"
            " replay BYTEA NOT NULL);"
            "CREATE TABLE IF NOT EXISTS level_results ("
            " score_id BIGINT NOT NULL REFERENCES scores (id),"
            " level INTEGER NOT NULL,"
            " money_after INTEGER NOT NULL,"
            " earned BIGINT NOT NULL,"
            " piece_scores TEXT NOT NULL,"
            " PRIMARY KEY (score_id, level));"
            "CREATE INDEX IF NOT EXISTS verified_by_rank ON scores (score DESC, id) WHERE verified;"
            "CREATE INDEX IF NOT EXISTS level_results_by_earned ON level_results (level, earned "
            "DESC,"
            " score_id);"
            "ALTER TABLE scores ADD COLUMN IF NOT EXISTS game_key TEXT;"
            "CREATE UNIQUE INDEX IF NOT EXISTS scores_by_submission ON scores (game_key, score, "
            "name);"
            "COMMIT;";
    } else {
        // The SQLite branch creates the scores table outside the transaction and adds the columns
        // with plain ALTER TABLE, which SQLite accepts only while the column is absent, so this
        // expects a database that lacks them.
        sql = "PRAGMA journal_mode = WAL;"
              "CREATE TABLE IF NOT EXISTS scores ("
              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
              " score INTEGER NOT NULL CHECK (score >= 0),"
              " name BLOB NOT NULL,"
              " submitted_at INTEGER NOT NULL);"
              "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (score DESC, id);"
              "BEGIN IMMEDIATE;"
              "ALTER TABLE scores ADD COLUMN verified INTEGER NOT NULL DEFAULT 0;"
              "CREATE TABLE IF NOT EXISTS replays ("
              " score_id INTEGER PRIMARY KEY REFERENCES scores (id),"
              " replay BLOB NOT NULL);"
              "CREATE TABLE IF NOT EXISTS level_results ("
              " score_id INTEGER NOT NULL REFERENCES scores (id),"
              " level INTEGER NOT NULL,"
              " money_after INTEGER NOT NULL,"
              " earned INTEGER NOT NULL,"
              " piece_scores TEXT NOT NULL,"
              " PRIMARY KEY (score_id, level));"
              "CREATE INDEX IF NOT EXISTS verified_by_rank ON scores (score DESC, id) WHERE "
              "verified = 1;"
              "CREATE INDEX IF NOT EXISTS level_results_by_earned ON level_results (level, earned "
              "DESC,"
              " score_id);"
              "ALTER TABLE scores ADD COLUMN game_key TEXT;"
              "CREATE UNIQUE INDEX IF NOT EXISTS scores_by_submission ON scores (game_key, score, "
              "name);"
              "COMMIT;";
    }
    // PostgreSQL's BOOLEAN column takes true and false, and SQLite's INTEGER column takes 1 and 0.
    const std::string yes = is_postgres(database) ? "true" : "1";
    const std::string no = is_postgres(database) ? "false" : "0";
    // The "early" row names neither verified nor game_key, so it takes the column defaults
    // (unverified, NULL key), as a row from before replays would.
    sql += "INSERT INTO scores (score, name, submitted_at) VALUES (50, " +
           bytes_literal(database, "early") + ", 1600000000);";
    sql += "INSERT INTO scores (score, name, submitted_at, verified, game_key) VALUES (70, " +
           bytes_literal(database, "plain") + ", 1700000000, " + no + ", NULL);";
    sql += "INSERT INTO scores (score, name, submitted_at, verified, game_key) VALUES (900, " +
           bytes_literal(database, "J\xf6rg") + ", 1700000100, " + yes + ", 'k1');";
    // The replay and level rows point at score_id 3, which is the 900 row only because the three
    // inserts above are the first rows of a new table, numbered 1, 2 and 3.
    sql += "INSERT INTO replays (score_id, replay) VALUES (3, " +
           bytes_literal(database, old_server_replay()) + ");";
    // Two levels for that score: money_after climbs from 400 to 900, and each earned value is the
    // sum of its piece_scores (200+200, 250+250).
    sql += "INSERT INTO level_results (score_id, level, money_after, earned, piece_scores)"
           " VALUES (3, 1, 400, 400, '200,200'), (3, 2, 900, 500, '250,250');";
    run_sql(database, sql);
}

std::optional<RecordedGame> recorded_game() {
    // The automated player's whole game, recorded once per test program. It plays on after
    // a failed level; the replay ends where a real game would, with the money of the last
    // level it holds.
    static const std::optional<RecordedGame> game = []() -> std::optional<RecordedGame> {
        TempDir dir;
        std::string path = dir.file("game.kvr");
        ChildResult played =
            run_child(KARVELON_AUTOPLAY, {"1", "--replay", path}, {}, dir.path(), 120);
        if (played.exit_status != 0)
            throw std::runtime_error("the automated player failed: " + played.err);
        std::istringstream lines(played.out);
        std::string line;
        std::optional<int32_t> money;
        // Only lines before "replay written to " are looked at. Of those, a line starting with
        // "level " and containing "money " sets money to the number after its last "money ", so
        // the last such line wins: "level 2 ... money 900" gives 900.
        while (std::getline(lines, line)) {
            if (line.rfind("replay written to ", 0) == 0)
                break;
            size_t at = line.rfind("money ");
            if (line.rfind("level ", 0) == 0 && at != std::string::npos)
                money = int32_t(std::stol(line.substr(at + 6)));
        }
        if (!money)
            throw std::runtime_error("the automated player said no money: " + played.out);
        // The replay file is read while dir is still in scope.
        return RecordedGame{read_file(path), *money};
    }();
    return game;
}

std::string replay_with_cheat(const std::string& file) {
    // The source replay is decoded, and a fresh simulation is started from its seed, with
    // recording begun using the same seed, start time and pacing, so the new replay starts as the
    // source game did.
    ReplayFile original = read_replay(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    SimulationState sim;
    begin_game(sim, original.seed);
    start_game_recording(original.seed, original.start_time, original.paced);
    for (const LevelSection& section : original.levels) {
        begin_level(sim);
        start_level_recording(sim);
        // Each level's step stream is decoded with the source's own format version.
        StepDecoder decoder(section.data.data(), section.data.size(), original.format_version);
        StepInput input;
        for (uint32_t step = 0; step < section.steps; ++step) {
            decoder.next(input);
            // The cheat goes into a copy, so it is played and recorded only in the first step of
            // level 0, and input stays as decoded.
            StepInput played = input;
            if (section.level == 0 && step == 0)
                played.actions.push_back(PlayAction{ActionKind::cheat_money, 0, 0, 0});
            // Actions are applied before the step is played; a non-null return is the simulation's
            // refusal text and stops the whole rewrite.
            for (const PlayAction& action : played.actions)
                if (const char* refusal = apply_action(sim, action))
                    throw std::runtime_error(std::string("the cheat game went wrong: ") + refusal);
            play_step(sim, played);
            // paid and door_visit are taken from this run's report after the step, so the
            // recording holds what the cheat game produced instead of the source's values.
            played.paid = sim.report.paid;
            played.door_visit = sim.report.door_visit;
            record_step(played);
        }
        end_level_recording(sim);
        // Each level must end within the steps its section holds; otherwise the rewritten game no
        // longer follows the source's level boundaries.
        if (!sim.progress.level_over)
            throw std::runtime_error("the cheat game's level did not end");
        // The level index moves on only after the level's recording has ended and before the next
        // begin_level.
        sim.progress.level_index += 1;
    }
    std::string error;
    TempDir dir;
    // The recording is finished into a temporary file and read back while dir still exists.
    if (!finish_game_recording(sim, dir.file("cheat.kvr"), false, nullptr, error))
        throw std::runtime_error("cannot write the cheat game: " + error);
    return read_file(dir.file("cheat.kvr"));
}
