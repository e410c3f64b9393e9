#pragma once

#include "score_store.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Databases prepared for a test through the server's own store code, as a server would
// have left them.

// Stores `records` in `database` (made if new), in order.
void seed_scores(const std::string& database, const std::vector<ScoreRecord>& records);

// A verified score with its replay and level results.
ScoreRecord verified_record(int32_t score, std::string name, std::string replay,
                            std::vector<LevelRecord> levels);

// The verified mark of every score, in the order of submission.
std::vector<bool> stored_verified(const std::string& database);

// A database as the server made it before replays: the scores table alone, holding `rows`.
void make_database_without_replays(const std::string& database,
                                   const std::vector<std::pair<int32_t, std::string>>& rows);

// A database as the last server before schema versions left it (scores with their verified
// mark and game key, replays and level results, made by that server's own statements),
// holding one plain score (70 "plain"), one verified score with a keyed submission
// (900 "J\xf6rg", key "k1", replay old_server_replay(), levels 1 and 2) and one score from
// before replays (50 "early", stored unverified).
void make_database_of_the_unversioned_server(const std::string& database);
std::string old_server_replay();

// Runs statements on the test's database, SQLite file or PostgreSQL URL.
void run_sql(const std::string& database, const std::string& sql);
// The first column of a query's first row as text; nullopt without a row.
std::optional<std::string> sql_value(const std::string& database, const std::string& sql);

// A whole game recorded as a replay file by the automated player, with the money it ended
// with (nullopt in a build that cannot record one: the tests that need it then skip).
struct RecordedGame {
    std::string replay;
    int32_t money;
};
std::optional<RecordedGame> recorded_game();

// The same game played again from its replay with F2 (5000 more money) pressed in the
// first frame, and recorded: a replay that is whole and true to itself, with the cheat.
std::string replay_with_cheat(const std::string& file);
