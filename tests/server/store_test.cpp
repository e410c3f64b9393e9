#include "seeded_store.h"
#include "server_harness.h"

#include <gtest/gtest.h>

namespace {
// A replay's bytes as they may be: every byte value, NUL included.
std::string binary_replay(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + seed * 7 + (i >> 8)) & 0xff);
    return bytes;
}
} // namespace

// The stores side by side: what goes in with a verified score comes back on the page and
// as the replay file, and the list of all scores is what it always was.
TEST(ScoreStore, VerifiedScoresKeepTheirReplayAndLevels) {
    TempDir dir;
    std::string database = test_database(dir);
    const std::string big_replay = binary_replay(size_t(1) << 20, 3);
    ScoreRecord plain;
    plain.score = 5000;
    plain.name = "unproven";
    seed_scores(database,
                {verified_record(300, "Ann", binary_replay(100, 1),
                                 {{1, 120, {60, 60}}, {2, 300, {100, 80}}}),
                 plain,
                 verified_record(900, "J\xf6rg", big_replay,
                                 {{1, 400, {200, 200}}, {2, 700, {150, 150}}, {3, 900, {200}}}),
                 verified_record(300, "Cy", binary_replay(5, 2), {{1, 300, {300}}})});

    std::unique_ptr<ScoreStore> store = open_score_store(database, 2, false);
    std::vector<HighscoreEntry> all = store->best_scores(5);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name, "unproven");
    std::vector<HighscoreEntry> proven = store->best_verified_scores(5);
    ASSERT_EQ(proven.size(), 3u);
    EXPECT_EQ(proven[0].name, "J\xf6rg");
    EXPECT_EQ(proven[1].name, "Ann"); // the earlier of two equal scores first
    EXPECT_EQ(proven[2].name, "Cy");
    EXPECT_EQ(stored_verified(database), (std::vector<bool>{true, false, true, true}));

    PageData page = store->page_data(100);
    ASSERT_EQ(page.scores.size(), 3u);
    EXPECT_EQ(page.scores[0].name, "J\xf6rg");
    EXPECT_EQ(page.scores[0].score, 900);
    EXPECT_GT(page.scores[0].submitted_at, 1700000000);
    ASSERT_EQ(page.scores[0].levels.size(), 3u);
    EXPECT_EQ(page.scores[0].levels[2].level, 3);
    EXPECT_EQ(page.scores[0].levels[2].money_after, 900);
    EXPECT_EQ(page.scores[0].levels[1].piece_scores, (std::vector<int32_t>{150, 150}));
    EXPECT_EQ(page.scores[1].name, "Ann");
    ASSERT_EQ(page.scores[1].levels.size(), 2u);
    EXPECT_EQ(page.scores[1].levels[0].piece_scores, (std::vector<int32_t>{60, 60}));
    EXPECT_EQ(store->page_data(1).scores.size(), 1u);

    // Level 1: 400 against Ann's 120 and Cy's 300; level 2: 300 against Ann's 180; level 3
    // was reached by one game only.
    ASSERT_EQ(page.level_bests.size(), 3u);
    EXPECT_EQ(page.level_bests[0].level, 1);
    EXPECT_EQ(page.level_bests[0].earned, 400);
    EXPECT_EQ(page.level_bests[0].name, "J\xf6rg");
    EXPECT_EQ(page.level_bests[1].earned, 300);
    EXPECT_EQ(page.level_bests[2].earned, 200);

    // The replays come back byte for byte; an unproven score and an unknown id have none.
    EXPECT_EQ(store->replay(page.scores[0].id), big_replay);
    EXPECT_EQ(store->replay(page.scores[1].id), binary_replay(100, 1));
    EXPECT_EQ(store->replay(2), std::nullopt);
    EXPECT_EQ(store->replay(999), std::nullopt);
}

TEST(ScoreStore, EqualLevelEarningsGoToTheEarlierGame) {
    TempDir dir;
    std::string database = test_database(dir);
    seed_scores(database, {verified_record(10, "first", "r1", {{1, 10, {4, 6}}}),
                           verified_record(50, "second", "r2", {{1, 10, {10}}, {2, 50, {40}}})});
    PageData page = open_score_store(database, 1, false)->page_data(100);
    ASSERT_EQ(page.level_bests.size(), 2u);
    EXPECT_EQ(page.level_bests[0].name, "first");
    EXPECT_EQ(page.level_bests[0].earned, 10);
    EXPECT_EQ(page.level_bests[1].name, "second");
}

// A database that a server made before replays keeps working: its scores are listed as
// they were, now marked unverified, and new scores of both kinds go in beside them.
TEST(ScoreStore, DatabaseFromBeforeReplaysIsBroughtUpToDate) {
    TempDir dir;
    std::string database = test_database(dir);
    make_database_without_replays(database, {{70, "old timer"}, {90, "Ren\xe9"}, {70, "later"}});
    const std::string old_list = "90 Ren\xe9\n70 old timer\n70 later\n";
    {
        ServerProcess server(dir, {"--database", database});
        EXPECT_EQ(get_list(server.port()).body, old_list);
        HttpReply page = http_get(server.port(), "/Karvelon/");
        EXPECT_EQ(page.status, 200);
        EXPECT_NE(page.body.find("No verified scores yet."), std::string::npos);
        EXPECT_EQ(server.stop(), 0);
    }
    EXPECT_EQ(stored_verified(database), (std::vector<bool>{false, false, false}));
    // Opening it again changes nothing more, and both kinds of score go in.
    ScoreRecord plain;
    plain.score = 80;
    plain.name = "plain";
    seed_scores(database, {plain, verified_record(60, "proven", "r", {{1, 60, {60}}})});
    std::unique_ptr<ScoreStore> store = open_score_store(database, 1, false);
    EXPECT_EQ(format_highscores(store->best_scores(5)),
              "90 Ren\xe9\n80 plain\n70 old timer\n70 later\n60 proven\n");
    EXPECT_EQ(format_highscores(store->best_verified_scores(5)), "60 proven\n");
    EXPECT_EQ(stored_verified(database), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(sql_value(database, "SELECT version FROM schema_version"), "3");
}

// A database that the last server before schema versions made and filled, with its own
// statements: it opens, is marked with its version, and loses nothing: every score, the
// verified one's replay byte for byte and its levels, and its game key, so that the same
// submission sent again is still known.
TEST(ScoreStore, DatabaseOfTheServerBeforeSchemaVersionsKeepsEveryScore) {
    TempDir dir;
    std::string database = test_database(dir);
    make_database_of_the_unversioned_server(database);
    std::unique_ptr<ScoreStore> store = open_score_store(database, 1, false);
    EXPECT_EQ(sql_value(database, "SELECT version FROM schema_version"), "3");
    EXPECT_EQ(format_highscores(store->best_scores(5)), "900 J\xf6rg\n70 plain\n50 early\n");
    EXPECT_EQ(format_highscores(store->best_verified_scores(5)), "900 J\xf6rg\n");
    PageData page = store->page_data(10);
    ASSERT_EQ(page.scores.size(), 1u);
    EXPECT_EQ(page.scores[0].submitted_at, 1700000100);
    ASSERT_EQ(page.scores[0].levels.size(), 2u);
    EXPECT_EQ(page.scores[0].levels[1].money_after, 900);
    EXPECT_EQ(page.scores[0].levels[1].piece_scores, (std::vector<int32_t>{250, 250}));
    ASSERT_EQ(page.level_bests.size(), 2u);
    EXPECT_EQ(page.level_bests[1].earned, 500);
    EXPECT_EQ(store->replay(page.scores[0].id), old_server_replay());
    EXPECT_TRUE(store->holds_submission("k1", 900, "J\xf6rg"));
    ScoreRecord again = verified_record(900, "J\xf6rg", "r", {{1, 900, {900}}});
    again.game_key = "k1";
    EXPECT_FALSE(store->add_record(again));
    // New scores go in after the old ones, and opening again changes nothing.
    again.game_key = "k2";
    EXPECT_TRUE(store->add_record(again));
    store.reset();
    store = open_score_store(database, 1, false);
    EXPECT_EQ(format_highscores(store->best_verified_scores(5)), "900 J\xf6rg\n900 J\xf6rg\n");
    EXPECT_EQ(stored_verified(database), (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(sql_value(database, "SELECT count(*) FROM schema_version"), "1");
}

// The migrations run in one transaction: one that fails leaves the database as it was,
// and the server says which step it could not take.
TEST(ScoreStore, AMigrationThatFailsLeavesTheDatabaseAsItWas) {
    TempDir dir;
    std::string database = test_database(dir);
    make_database_without_replays(database, {{70, "old timer"}});
    // Marked as version 1, but holding a column that version 3 adds: the third step fails
    // after the second has run.
    run_sql(database, "CREATE TABLE schema_version (version INTEGER NOT NULL);"
                      "INSERT INTO schema_version (version) VALUES (1);"
                      "ALTER TABLE scores ADD COLUMN game_key TEXT;");
    try {
        open_score_store(database, 1, false);
        FAIL() << "a database whose migration fails opened";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("schema version 3"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(sql_value(database, "SELECT version FROM schema_version"), "1");
    EXPECT_EQ(
        sql_value(database, testing_postgres()
                                ? "SELECT count(*) FROM information_schema.columns WHERE"
                                  " table_schema = current_schema() AND column_name = 'verified'"
                                : "SELECT count(*) FROM pragma_table_info('scores') WHERE"
                                  " name = 'verified'"),
        "0");
    EXPECT_EQ(sql_value(database, "SELECT count(*) FROM scores"), "1");
}

// A database that a later server has migrated further is refused, untouched: this server
// would misread it.
TEST(ScoreStore, ADatabaseOfALaterServerIsRefused) {
    TempDir dir;
    std::string database = test_database(dir);
    seed_scores(database, {verified_record(60, "proven", "r", {{1, 60, {60}}})});
    run_sql(database, "UPDATE schema_version SET version = 4");
    try {
        open_score_store(database, 1, false);
        FAIL() << "a database of a later server opened";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("later server (schema version 4"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(sql_value(database, "SELECT version FROM schema_version"), "4");
    EXPECT_EQ(sql_value(database, "SELECT count(*) FROM scores"), "1");
}
