// A game whose first answer was lost sends its score again: the server answers the second
// submission as stored and lists the score once.
#include "online/highscore_protocol.h"
#include "online/http_client.h"
#include "online/waiting_scores.h"
#include "replay_check.h"
#include "seeded_store.h"
#include "server_harness.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Sends a submission and hangs up without reading the answer, as a game does whose
// connection drops after its request went out.
void post_and_hang_up(int port, const std::string& body) {
    const std::string request = "POST /Karvelon/submit.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Connection: close\r\n"
                                "Content-type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    for (size_t sent = 0; sent < request.size();) {
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        ASSERT_GT(n, 0);
        sent += size_t(n);
    }
    close(fd);
}

// The rows of the database once there are `count` of them (or what there is after 30 s).
std::vector<StoredRow> rows_once_there_are(const std::string& database, size_t count) {
    std::vector<StoredRow> rows;
    wait_until(
        [&] {
            rows = stored_rows(database);
            return rows.size() >= count;
        },
        std::chrono::seconds(30), std::chrono::milliseconds(50));
    return rows;
}

ScoreRecord keyed_record(int32_t score, std::string name, std::string replay) {
    ScoreRecord record = verified_record(score, std::move(name), replay, {{1, score, {score}}});
    record.game_key = "key of " + replay;
    return record;
}

} // namespace

// The store itself: a record comes in once for its game key, score and name; another name
// or score is another submission, and scores without a key are stored every time.
TEST(ResentSubmission, TheStoreKeepsOneRecordPerSubmission) {
    TempDir dir;
    std::string database = test_database(dir);
    std::unique_ptr<ScoreStore> store = open_score_store(database, 2, false);
    ScoreRecord plain;
    plain.score = 40;
    plain.name = "plain";
    struct Case {
        const char* what;
        ScoreRecord record;
        bool stored;
    };
    const Case cases[] = {
        {"first", keyed_record(300, "Ann", "game one"), true},
        {"sent again", keyed_record(300, "Ann", "game one"), false},
        {"the same game under another name", keyed_record(300, "Bo", "game one"), true},
        {"another game", keyed_record(300, "Ann", "game two"), true},
        {"a plain score", plain, true},
        {"the plain score again", plain, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(store->add_record(c.record), c.stored);
        if (!c.record.game_key.empty()) {
            EXPECT_TRUE(store->holds_submission(c.record.game_key, c.record.score, c.record.name));
        }
    }
    EXPECT_FALSE(store->holds_submission("key of game one", 301, "Ann"));
    EXPECT_EQ(format_highscores(store->best_scores(10)),
              "300 Ann\n300 Bo\n300 Ann\n40 plain\n40 plain\n");
    // The submission sent again added no replay and no level either.
    PageData page = store->page_data(10);
    ASSERT_EQ(page.scores.size(), 3u);
    for (const RankedScore& score : page.scores)
        EXPECT_EQ(score.levels.size(), 1u);
}

// The whole exchange with a real game: the first answer never reaches the player, the game
// sends its score again (and again, at once, from several connections), and the list shows
// it once. The database comes from a server of before replays, so that it is also brought
// up to date on the way.
TEST(ResentSubmission, ASubmissionWhoseAnswerWasLostIsListedOnce) {
    std::optional<RecordedGame> game = recorded_game();
    if (!game)
        GTEST_SKIP() << "this build cannot record a game's replay yet";
    TempDir dir;
    std::string database = test_database(dir);
    make_database_without_replays(database, {{1, "old timer"}});
    ServerProcess server(dir, {"--require-replay", "--rate-limit", "0", "--database", database});
    // As the game writes it: the replay without base64 padding.
    const std::string form =
        submission_form_with_replay("Ann", game->money, test_key, game->replay);

    post_and_hang_up(server.port(), form);
    ASSERT_EQ(rows_once_there_are(database, 2).size(), 2u) << server.errors();

    // The game sends its kept score again through its own client: sent, as far as it
    // can tell, and so it is.
    const std::vector<SubmissionOutcome> retried =
        send_waiting({{"Ann", game->money, game->replay}}, test_key, [&](const std::string& body) {
            EXPECT_EQ(body, form);
            http_request({"127.0.0.1", uint16_t(server.port())}, highscore_submit_path, body);
        });
    ASSERT_EQ(retried.size(), 1u);
    EXPECT_EQ(retried[0].fate, SubmissionFate::sent) << retried[0].reason;
    HttpReply again = post_submission(server.port(), form);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, "already stored\n");
    std::vector<std::thread> players;
    std::vector<int> answers(3, 0);
    for (size_t i = 0; i < answers.size(); ++i)
        players.emplace_back([&, i] { answers[i] = post_submission(server.port(), form).status; });
    for (std::thread& player : players)
        player.join();
    EXPECT_EQ(answers, std::vector<int>(3, 200));
    // The replay field written another way (padded) is the same file: the same submission.
    EXPECT_EQ(post_submission(server.port(), submission_form("Ann", game->money, test_key) +
                                                 "&replay=" + base64url_encode(game->replay, true))
                  .body,
              "already stored\n");

    const std::string money = std::to_string(game->money);
    EXPECT_EQ(get_list(server.port()).body, money + " Ann\n");
    EXPECT_EQ(stored_verified(database), (std::vector<bool>{false, true}));

    // The same game sent under another name is another submission, stored and listed as
    // it always was.
    EXPECT_EQ(post_submission(server.port(), submission_form_with_replay("Bo", game->money,
                                                                         test_key, game->replay))
                  .body,
              "stored\n");
    EXPECT_EQ(get_list(server.port()).body, money + " Ann\n" + money + " Bo\n");
}

// A submission without a replay carries nothing that tells one game from another: it is
// stored each time, as games that send no replay always were; a server that wants replays
// refuses it.
TEST(ResentSubmission, PlainSubmissionsAreStoredEachTimeOrRefusedWhenReplaysAreRequired) {
    TempDir dir;
    std::string database = test_database(dir);
    const std::string plain = submission_form("Cy", 70, test_key);
    {
        ServerProcess server(dir, {"--rate-limit", "0", "--database", database});
        EXPECT_EQ(post_submission(server.port(), plain).body, "stored\n");
        EXPECT_EQ(post_submission(server.port(), plain).body, "stored\n");
        EXPECT_EQ(get_list(server.port()).body, "70 Cy\n70 Cy\n");
        EXPECT_EQ(server.stop(), 0);
    }
    ServerProcess server(dir, {"--require-replay", "--rate-limit", "0", "--database", database});
    EXPECT_EQ(post_submission(server.port(), plain).status, 422);
    EXPECT_EQ(stored_rows(database).size(), 2u);
}
