#include "online/highscore_config.h"
#include "online/highscore_protocol.h"
#include "online/http_client.h"
#include "server_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

// The game's own client against the real server, with the key the build made for both:
// what the high-score screen fetches and submits.
TEST(GameClient, FetchesSubmitsAndReadsBackThroughTheRealServer) {
    TempDir dir;
    std::string database = test_database(dir);
    ServerProcess server(dir, {"--database", database, "--key-file", KARVELON_BUILD_KEY_FILE});
    const HostPort host{"127.0.0.1", uint16_t(server.port())};

    EXPECT_EQ(http_request(host, "Karvelon/highscores.txt", ""), "");
    const std::string key(submit_key());
    for (const auto& [name, score] :
         {std::pair<std::string, int32_t>{"J\xf6rg & Ann", 300}, {"second", 200}, {"", 100}})
        EXPECT_EQ(http_request(host, "Karvelon/submit.php", submission_form(name, score, key)),
                  "stored\n");

    HighscoreList list = parse_highscores(http_request(host, "Karvelon/highscores.txt", ""));
    EXPECT_EQ(list.error, "");
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].score, 300);
    EXPECT_EQ(list.entries[0].name, " J\xf6rg & Ann");
    EXPECT_EQ(list.entries[1].name, " second");
    EXPECT_EQ(list.entries[2].score, 100);
    EXPECT_EQ(list.entries[2].name, " ");

    // A refusal reaches the player as the client's error, and nothing is stored.
    try {
        http_request(host, "Karvelon/submit.php", submission_form("cheat", 5000, "wrong key!"));
        ADD_FAILURE() << "a forged submission was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("HTTP error (403)"));
    }
    EXPECT_EQ(stored_rows(database).size(), 3u);

    // A server that is gone is an error too, never a stored score.
    server.stop();
    EXPECT_THROW(http_request(host, "Karvelon/submit.php", submission_form("late", 1, key),
                              scaled(std::chrono::seconds(2))),
                 std::runtime_error);
}
