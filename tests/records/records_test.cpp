// The player's records: bests of several games, the ten best games, each level's best and
// its replay, the database's path, and every way the database can be unusable (each a
// warning, never a stop).

#include "base/data_folder.h"
#include "records/records.h"
#include "support/captured_output.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A game as a test plays it into the database: the levels it finished, then its end.
struct PlayedGame {
    int64_t played_at;
    std::vector<LevelRecord> levels;
    GameEnding ending;
};

int64_t play_into(const std::string& path, const PlayedGame& game) {
    const int64_t id = record_game_start(game.played_at, path);
    EXPECT_NE(id, 0);
    for (const LevelRecord& level : game.levels)
        EXPECT_TRUE(record_level(id, level, path));
    EXPECT_TRUE(record_game(id, game.ending, path));
    return id;
}

class RecordsTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::string path = dir.file("karvelon/records.sqlite");
};

TEST_F(RecordsTest, AnEmptyHistoryHasNoBests) {
    EXPECT_EQ(best_level_money(0, path), std::nullopt);
    EXPECT_TRUE(best_games(10, path).empty());
    EXPECT_TRUE(best_level_runs(path).empty());
    EXPECT_EQ(best_level_run(0, path), std::nullopt);
    // The folder and the file were made, at the schema's version.
    LocalDatabase db = open_records(path);
    ASSERT_TRUE(db.ok());
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(), "PRAGMA user_version", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), records_schema_version);
    sqlite3_finalize(stmt);
}

// Four games: the bests of each level come from different games, a game left in a level and
// one still running count for what they finished, and one game kept no replay.
TEST_F(RecordsTest, BestsOfSeveralGames) {
    const std::vector<PlayedGame> games = {
        {1000,
         {{0, 300, 300, true}, {1, 150, 450, false}},
         {GameOutcome::finished, 450, 2, "/r/a.kvr"}},
        {2000,
         {{0, 500, 500, true}, {1, 120, 620, false}},
         {GameOutcome::finished, 620, 2, "/r/b.kvr"}},
        // The best level 1 ever, but its game kept no replay; then left in level 2.
        {3000, {{0, 200, 200, true}, {1, 700, 900, true}}, {GameOutcome::left, 880, 3, ""}},
        // The same level 0 money as game b, later: b keeps the best.
        {4000, {{0, 500, 500, true}}, {GameOutcome::closed, 500, 2, "/r/d.kvr"}},
    };
    std::vector<int64_t> ids;
    for (const PlayedGame& game : games)
        ids.push_back(play_into(path, game));
    // A game started and never ended (the process killed): its level counts for the level's
    // best, the game is not listed.
    const int64_t running = record_game_start(5000, path);
    ASSERT_TRUE(record_level(running, {2, 90, 990, false}, path));

    EXPECT_EQ(best_level_money(0, path), 500);
    EXPECT_EQ(best_level_money(1, path), 700);
    EXPECT_EQ(best_level_money(2, path), 90);
    EXPECT_EQ(best_level_money(3, path), std::nullopt);

    const std::vector<GameSummary> best = best_games(10, path);
    ASSERT_EQ(best.size(), 4u);
    const std::vector<int64_t> order = {ids[2], ids[1], ids[3], ids[0]};
    for (size_t i = 0; i < best.size(); ++i)
        EXPECT_EQ(best[i].id, order[i]) << "place " << i;
    EXPECT_EQ(best[0].end, GameOutcome::left);
    EXPECT_EQ(best[0].final_money, 880);
    EXPECT_EQ(best[0].levels_reached, 3);
    EXPECT_EQ(best[1].played_at, 2000);
    EXPECT_EQ(best[1].replay_path, "/r/b.kvr");
    EXPECT_EQ(best_games(2, path).size(), 2u);

    const std::vector<LevelBest> levels = best_level_runs(path);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].level_index, 0);
    EXPECT_EQ(levels[0].money, 500);
    EXPECT_EQ(levels[0].game_id, ids[1]);
    EXPECT_EQ(levels[0].replay_path, "/r/b.kvr");
    EXPECT_EQ(levels[1].money, 700);
    EXPECT_TRUE(levels[1].passed);
    EXPECT_EQ(levels[1].replay_path, "");
    EXPECT_EQ(levels[2].level_index, 2);

    // The ghost's run is the best run that has a replay to follow.
    EXPECT_EQ(best_level_run(0, path), "/r/b.kvr");
    EXPECT_EQ(best_level_run(1, path), "/r/a.kvr");
    EXPECT_EQ(best_level_run(2, path), std::nullopt);
    EXPECT_EQ(best_level_run(-1, path), std::nullopt);
}

TEST_F(RecordsTest, ARunningGameSaysHowFarItGot) {
    const int64_t id = record_game_start(100, path);
    ASSERT_TRUE(record_level(id, {0, 40, 40, true}, path));
    ASSERT_TRUE(record_level(id, {1, 60, 70, true}, path));
    ASSERT_TRUE(record_game(id, {GameOutcome::closed, 70, 3, "/r/x.kvr"}, path));
    const std::vector<GameSummary> games = best_games(10, path);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].levels_reached, 3);
    EXPECT_EQ(games[0].final_money, 70);
    // Nothing is written for a game that could not be started.
    EXPECT_FALSE(record_level(0, {0, 40, 40, true}, path));
    EXPECT_FALSE(record_game(0, {}, path));
}

// Every unusable database: the writers and readers answer "nothing", with a warning that
// names the file and the reason, and the process goes on (no hang on a FIFO).
struct Unusable {
    const char* name;
    void (*make)(const std::string& path);
    const char* reason; // part of the warning
    bool needs_non_root;
};

void garbage(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    write_file(path, std::string(4096, 'x') + "this is no database");
}
void fifo(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
}
void folder_at_path(const std::string& path) {
    std::filesystem::create_directories(path);
}
void file_where_folder_goes(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::filesystem::create_directories(folder.parent_path());
    write_file(folder, "a file, not a folder");
}
void read_only_folder(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::filesystem::create_directories(folder);
    chmod(folder.c_str(), 0555);
}
void later_version(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST_F(RecordsTest, AnUnusableDatabaseIsAWarning) {
    const Unusable cases[] = {
        {"garbage", garbage, "file is not a database", false},
        {"fifo", fifo, "not a regular file", false},
        {"folder at the path", folder_at_path, "not a regular file", false},
        {"file where the folder goes", file_where_folder_goes, "Not a directory", false},
        {"read-only folder", read_only_folder, "unable to open database file", true},
        {"later version", later_version, "later version", false},
    };
    for (const Unusable& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_non_root && geteuid() == 0)
            continue; // root writes into any folder
        TempDir own;
        const std::string at = own.file("karvelon/records.sqlite");
        c.make(at);
        CapturedOutput err(CapturedOutput::standard_error);
        EXPECT_EQ(record_game_start(10, at), 0);
        EXPECT_EQ(best_level_money(0, at), std::nullopt);
        EXPECT_TRUE(best_games(10, at).empty());
        EXPECT_TRUE(best_level_runs(at).empty());
        EXPECT_EQ(best_level_run(0, at), std::nullopt);
        const std::string warnings = err.stop();
        EXPECT_NE(warnings.find("WARNING: records " + at + ": "), std::string::npos) << warnings;
        EXPECT_NE(warnings.find(c.reason), std::string::npos) << warnings;
    }
}

// Another process holds the database's write lock for longer than a write waits: the write
// is a warning, and the next one after the lock goes succeeds.
TEST_F(RecordsTest, ALockedDatabaseIsAWarningAndWritesGoOnAfterIt) {
    const int64_t id = record_game_start(10, path);
    ASSERT_NE(id, 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        CapturedOutput err(CapturedOutput::standard_error);
        EXPECT_FALSE(record_level(id, {0, 10, 10, true}, path));
        EXPECT_NE(err.stop().find("database is locked"), std::string::npos);
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(record_level(id, {0, 10, 10, true}, path));
    EXPECT_EQ(best_level_money(0, path), 10);
}

// Another module keeps a table of its own in the same file, through the same handle.
TEST_F(RecordsTest, AnotherModuleSharesTheFile) {
    {
        LocalDatabase db = open_records(path);
        ASSERT_TRUE(db.ok());
        std::string error;
        ASSERT_TRUE(db.exec(
            "CREATE TABLE IF NOT EXISTS waiting (id INTEGER PRIMARY KEY, name TEXT)", error))
            << error;
        ASSERT_TRUE(db.exec("INSERT INTO waiting (name) VALUES ('x')", error)) << error;
    }
    play_into(path, {1, {{0, 5, 5, true}}, {GameOutcome::finished, 5, 1, "/r/a.kvr"}});
    LocalDatabase db = open_records(path);
    std::string error;
    EXPECT_TRUE(db.exec("SELECT name FROM waiting", error)) << error;
    EXPECT_EQ(best_level_money(0, path), 5);
}

// The database lives beside the replays; a relative XDG_DATA_HOME counts as unset.
TEST(RecordsPath, FollowsTheDataFolder) {
    struct Case {
        const char* data_home; // nullptr: unset
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data", "/home/p", "/data/karvelon/records.sqlite"},
        {nullptr, "/home/p", "/home/p/.local/share/karvelon/records.sqlite"},
        {"relative/data", "/home/p", "/home/p/.local/share/karvelon/records.sqlite"},
        {"", "/home/p", "/home/p/.local/share/karvelon/records.sqlite"},
        {nullptr, "", ""},
    };
    const char* saved_data = std::getenv("XDG_DATA_HOME");
    const char* saved_home = std::getenv("HOME");
    const std::string data_before = saved_data ? saved_data : "";
    const std::string home_before = saved_home ? saved_home : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.data_home)
            setenv("XDG_DATA_HOME", c.data_home, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(records_database_path(), c.expected);
    }
    // No folder to name: a warning, not a stop.
    CapturedOutput err(CapturedOutput::standard_error);
    EXPECT_EQ(record_game_start(1), 0);
    EXPECT_NE(err.stop().find("neither XDG_DATA_HOME nor HOME"), std::string::npos);
    if (saved_data)
        setenv("XDG_DATA_HOME", data_before.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (saved_home)
        setenv("HOME", home_before.c_str(), 1);
}

} // namespace
