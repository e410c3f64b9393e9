/*
 * Runs the high score server as a process over a temporary database and checks, through HTTP, how
 * it handles submissions that carry replays. A submission is either refused with its own status
 * and a one-line reason and leaves no row, or stored with a verified flag. That flag decides what
 * the list, the HTML page at /Karvelon/ and the replay downloads show. The tests that need a real
 * recorded game skip themselves when the build cannot record one. Those tests also cover forged
 * replays, the cap on concurrent checks, survival of a hard kill, a flood of false claims and
 * conditional GETs with ETags.
 */
#include "online/highscore_protocol.h"
#include "replay/replay_format.h"
#include "replay_check.h"
#include "seeded_store.h"
#include "server_harness.h"
#include "support/files.h"

#include <atomic>
#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

using ::testing::HasSubstr;

namespace {
// Each test gets its own directory and database; the server starts only when start() is called, so
// port() needs start() first. To restart over the same database, a test calls stop() and then
// start() again.
class ReplayProtocolTest : public ::testing::Test {
  protected:
    void start(std::vector<std::string> args = {}) {
        // The defaults go first and the caller's options after; RateLimitCountsRefusedReplaysToo
        // depends on its later "--rate-limit 2" taking effect. With the limit at 0, the many posts
        // a test sends from loopback are not answered 429.
        args.insert(args.begin(), {"--rate-limit", "0", "--database", database});
        server = std::make_unique<ServerProcess>(dir, args);
    }
    int port() const { return server->port(); }

    TempDir dir;
    // It is built from dir, so dir must stay declared above it.
    std::string database = test_database(dir);
    std::unique_ptr<ServerProcess> server;
};

// Three proven games and one plain score, as servers of both kinds would have stored them.
void seed_mixed(const std::string& database) {
    ScoreRecord plain;
    plain.score = 9999;
    plain.name = "unproven";
    // The seeding order gives the replay ids: Ann is 1, the plain score 2, Bo 3 and Cy 4. Ann and
    // Cy tie at 500, and the lists show Ann before Cy. Ann's replay holds a NUL and is passed with
    // its length, 10.
    seed_scores(database, {verified_record(500, "Ann", std::string("replay\0one", 10),
                                           {{1, 200, {120, 80}}, {2, 500, {300}}}),
                           plain, verified_record(700, "Bo", "replay two", {{1, 700, {700}}}),
                           verified_record(500, "Cy", "replay three", {{1, 500, {500}}})});
}
} // namespace

TEST_F(ReplayProtocolTest, PlainFormIsStoredUnverifiedWithoutTheOption) {
    start();
    // Without --require-replay, a form with no replay field is still taken with 200.
    EXPECT_EQ(post_submission(port(), submission_form("Plain Player", 420, test_key)).status, 200);
    EXPECT_EQ(get_list(port()).body, "420 Plain Player\n");
    // stored_verified gives one flag per stored row: here one row, not verified.
    EXPECT_EQ(stored_verified(database), std::vector<bool>{false});
    // The page lists proven scores only.
    HttpReply page = http_get(port(), "/Karvelon/");
    EXPECT_EQ(page.status, 200);
    EXPECT_THAT(page.headers, HasSubstr("Content-Type: text/html; charset=utf-8"));
    EXPECT_THAT(page.body, HasSubstr("No verified scores yet."));
    EXPECT_EQ(page.body.find("Plain Player"), std::string::npos);
}

TEST_F(ReplayProtocolTest, RefusalsOfReplaySubmissionsHaveTheirStatusAndStoreNothing) {
    // The replay body limit is raised to 8192, which keeps the oversized cases below unambiguous.
    start({"--require-replay", "--max-replay-body", "8192"});
    const std::string plain = submission_form("Ann", 50, test_key);
    // The statuses fall into groups: 422 for a missing, empty or unusable replay; 400 for a
    // malformed field or form; 413 for size; 403 for a wrong signature.
    const Refusal cases[] = {
        {"no replay", plain, 422, "a replay is required"},
        {"replay not base64", plain + "&replay=no+t%20base64", 400, "malformed replay"},
        {"plain base64 alphabet", plain + "&replay=ab/+", 400, "malformed replay"},
        {"replay field twice", plain + "&replay=AAAA&replay=AAAA", 400, "repeated field replay"},
        {"empty replay", plain + "&replay=", 422, "empty replay"},
        {"body over the replay limit", plain + "&replay=" + std::string(8200, 'A'), 413,
         "too large"},
        // Only a replay makes a body larger than the plain form's limit.
        {"plain body over its limit", plain + "&x=" + std::string(4100, 'x'), 413, "too large"},
        {"replay with a forged signature",
         "name=Ann&score=50&sign=" + std::string(40, '0') + "&replay=AAAA", 403, "wrong signature"},
        {"replay with a bad score", "name=Ann&score=-1&sign=x&replay=AAAA", 400, "negative score"},
        // Not a replay at all: refused by the check with its reason.
        {"bytes that are no replay",
         submission_form_with_replay("Ann", 50, test_key, "not a replay"), 422, ""},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        HttpReply reply = post_submission(port(), c.body);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        EXPECT_THAT(reply.body, HasSubstr(c.reason));
        // One line of reason.
        EXPECT_EQ(reply.body.find('\n'), reply.body.size() - 1) << reply.body;
    }
    EXPECT_TRUE(stored_rows(database).empty());
    EXPECT_EQ(get_list(port()).body, "");
}

TEST_F(ReplayProtocolTest, RateLimitCountsRefusedReplaysToo) {
    start({"--require-replay", "--rate-limit", "2"});
    // This first submission is refused 422, yet it still counts toward the limit of two, as does
    // the second, so the third gets 429.
    EXPECT_EQ(post_submission(port(), submission_form("a", 1, test_key)).status, 422);
    EXPECT_EQ(post_submission(port(), submission_form_with_replay("a", 1, test_key, "junk")).status,
              422);
    HttpReply third =
        post_submission(port(), submission_form_with_replay("a", 1, test_key, "junk"));
    EXPECT_EQ(third.status, 429);
    EXPECT_THAT(third.body, HasSubstr("too many submissions"));
}

TEST_F(ReplayProtocolTest, ListWithRequiredReplaysHoldsOnlyProvenScores) {
    seed_mixed(database);
    // Without the option the list is every score, byte for byte as always.
    start();
    // Scores are listed highest first, and the unproven 9999 leads while replays are optional.
    EXPECT_EQ(get_list(port()).body, "9999 unproven\n700 Bo\n500 Ann\n500 Cy\n");
    // The server is stopped cleanly, exiting with 0, before a second one opens the same database.
    EXPECT_EQ(server->stop(), 0);
    start({"--require-replay"});
    HttpReply list = get_list(port());
    // With replays required, the same rows minus the unproven one; the order is unchanged.
    EXPECT_EQ(list.body, "700 Bo\n500 Ann\n500 Cy\n");
    EXPECT_THAT(list.headers, HasSubstr("Content-Type: text/plain; charset=iso-8859-1"));
}

TEST_F(ReplayProtocolTest, PageListsProvenScoresAndServesTheirReplays) {
    seed_mixed(database);
    start();
    HttpReply page = http_get(port(), "/Karvelon/");
    ASSERT_EQ(page.status, 200);
    // Page rows are found by their name cells so their order can be compared.
    size_t bo = page.body.find("<td class=\"name\">Bo</td>");
    size_t ann = page.body.find("<td class=\"name\">Ann</td>");
    size_t cy = page.body.find("<td class=\"name\">Cy</td>");
    ASSERT_NE(bo, std::string::npos);
    EXPECT_LT(bo, ann);
    EXPECT_LT(ann, cy);
    EXPECT_EQ(page.body.find("unproven"), std::string::npos);
    // Ann and Cy both scored 500 and share rank 2; Cy's cell shows 2, not 3.
    EXPECT_THAT(page.body, HasSubstr("<td class=\"rank\">2</td><td class=\"name\">Cy</td>"));

    // Each replay link gives the very file, as a download; the plain score has none.
    struct Case {
        std::string path;
        int status;
        std::string body;
    };
    // Replay ids are row numbers from the seeding order. Row 2 exists but has no replay, so it
    // gets "no such replay", as does an id with no row. An id that is not a plain number, is empty
    // or exceeds any 64-bit integer gets the generic "not found".
    const Case cases[] = {
        {"/Karvelon/replays/1", 200, std::string("replay\0one", 10)},
        {"/Karvelon/replays/3", 200, "replay two"},
        {"/Karvelon/replays/2", 404, "no such replay\n"},
        {"/Karvelon/replays/99", 404, "no such replay\n"},
        {"/Karvelon/replays/x1", 404, "not found\n"},
        {"/Karvelon/replays/", 404, "not found\n"},
        {"/Karvelon/replays/99999999999999999999", 404, "not found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpReply reply = http_get(port(), c.path);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        if (c.status == 200) {
            EXPECT_THAT(reply.headers, HasSubstr("Content-Type: application/octet-stream"));
            // Named like the game's own replay files.
            EXPECT_THAT(reply.headers,
                        HasSubstr("Content-Disposition: attachment; filename=\"karvelon-" +
                                  c.path.substr(c.path.rfind('/') + 1) + ".kvr\""));
        }
    }
    // The link is relative, so it works from "/Karvelon/"; the redirect checked next sends the
    // bare path there.
    EXPECT_THAT(page.body, HasSubstr("href=\"replays/1\""));
    // The page's address without its slash leads to it.
    HttpReply bare = http_get(port(), "/Karvelon");
    EXPECT_EQ(bare.status, 301);
    EXPECT_THAT(bare.headers, HasSubstr("Location: /Karvelon/"));
}

TEST_F(ReplayProtocolTest, HelpNamesEveryReplayLimitAndBadValuesStopTheStart) {
    // --help exits with 0, and its text must name each replay option and the Retry-After header.
    FailedStart help = run_server(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--require-replay", "--max-replay-body", "--max-replay-size",
                               "--replay-cpu", "--verifications", "--max-body", "Retry-After"})
        EXPECT_THAT(help.output, HasSubstr(option));
    // Each bad value must stop the start with status 1 and an "ERROR:" line naming the option.
    const std::vector<std::string> bad[] = {{"--replay-cpu", "0"},
                                            {"--replay-cpu", "fast"},
                                            {"--verifications", "0"},
                                            {"--max-replay-body", "100"},
                                            {"--max-replay-size", "-1"}};
    for (const auto& args : bad) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        std::vector<std::string> all = args;
        // A valid database is given, so the bad option is the only cause of failure.
        all.insert(all.end(), {"--database", database});
        FailedStart failed = run_server(dir, all);
        EXPECT_EQ(failed.status, 1);
        EXPECT_THAT(failed.errors, HasSubstr("ERROR: " + args[0]));
    }
}

// With a real replay: the automated player's whole game.
namespace {
// recorded_game returns nullopt when the build cannot record; the reason is handed back so the
// test can skip with it.
std::optional<RecordedGame> real_game_or_skip_reason(std::string& why) {
    std::optional<RecordedGame> game = recorded_game();
    if (!game)
        why = "this build cannot record a game's replay yet";
    return game;
}
} // namespace

TEST_F(ReplayProtocolTest, RealReplayIsAcceptedAndEveryForgeryRefused) {
    std::string why;
    std::optional<RecordedGame> game = real_game_or_skip_reason(why);
    if (!game)
        GTEST_SKIP() << why;
    const std::string& replay = game->replay;
    const int32_t money = game->money;
    std::string one_byte_changed = replay;
    // One bit of the middle byte is flipped: a change too small to alter the length.
    one_byte_changed[replay.size() / 2] ^= 0x20;
    // The same game rewritten by the replay writer: as if from a build with other tables,
    // and with its first level's frames swapped for 80 MiB of zeros that pack small.
    auto bytes_of = [](const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); };
    // The parsed file is copied and changed, then written back with write_replay, giving forgeries
    // that are well-formed files.
    ReplayFile parsed = read_replay(reinterpret_cast<const uint8_t*>(replay.data()), replay.size());
    ReplayFile other_version = parsed;
    // A different tables_hash makes the replay look as if it came from a build with other tables,
    // which is refused as another version.
    other_version.tables_hash ^= 1;
    ReplayFile bomb = parsed;
    bomb.levels[0].data.assign(size_t(80) << 20, 0);
    const std::string bomb_file = bytes_of(write_replay(bomb));
    // 80 MiB of zeros must pack below 1 MiB, so the bomb is refused by the unpacked size cap and
    // not by the body limit.
    ASSERT_LT(bomb_file.size(), size_t(1) << 20);
    // The same game as if played with KARVELON_FIXED_DT pacing its time; and the same
    // player's game recorded before steps were fixed (frames of a chosen length).
    ReplayFile paced = parsed;
    paced.paced = true;
    const std::string paced_file = bytes_of(write_replay(paced));
    // An older replay recorded in frames; its claimed score, 36148, is used below, and the refusal
    // must name format version 1.
    const std::string frames_file = read_file(KARVELON_FRAMES_REPLAY);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string body;
        int status;
        std::string reason;
    };
    const Case cases[] = {
        {"score raised by one",
         {},
         submission_form_with_replay("Eve", money + 1, test_key, replay),
         422,
         "not the " + std::to_string(money + 1) + " claimed"},
        {"one byte changed",
         {},
         submission_form_with_replay("Eve", money, test_key, one_byte_changed),
         422,
         "replay"},
        {"truncated",
         {},
         submission_form_with_replay("Eve", money, test_key,
                                     replay.substr(0, replay.size() * 2 / 3)),
         422,
         "replay"},
        {"over the unpacked size cap",
         {"--max-replay-size", "1024"},
         submission_form_with_replay("Eve", money, test_key, replay),
         413,
         "unpack"},
        {"over the CPU time cap",
         {"--replay-cpu", "0.01"},
         submission_form_with_replay("Eve", money, test_key, replay),
         422,
         "CPU time"},
        {"another version",
         {},
         submission_form_with_replay("Eve", money, test_key, bytes_of(write_replay(other_version))),
         422,
         "replay from another version"},
        {"compression bomb",
         {},
         submission_form_with_replay("Eve", money, test_key, bomb_file),
         413,
         "unpack"},
        {"the cheat used",
         {},
         submission_form_with_replay("Eve", money + 5000, test_key, replay_with_cheat(replay)),
         422,
         "the cheat was used"},
        {"paced by the test seam",
         {},
         submission_form_with_replay("Eve", money, test_key, paced_file),
         422,
         "paced by KARVELON_FIXED_DT"},
        {"recorded in frames before steps were fixed",
         {},
         submission_form_with_replay("Eve", 36148, test_key, frames_file),
         422,
         "replay from another version: replay format version 1"},
    };
    // Each case gets a fresh server and database, so nothing stored by one case could hide a
    // refusal in the next; the list and the table must stay empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir case_dir;
        std::string case_database = test_database(case_dir);
        std::vector<std::string> args = {"--require-replay", "--rate-limit", "0", "--database",
                                         case_database};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ServerProcess case_server(case_dir, args);
        HttpReply reply = post_submission(case_server.port(), c.body);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        EXPECT_THAT(reply.body, HasSubstr(c.reason));
        EXPECT_EQ(get_list(case_server.port()).body, "");
        EXPECT_TRUE(stored_rows(case_database).empty());
    }

    // The true game goes on the list, the page and its replay link.
    start({"--require-replay"});
    HttpReply stored =
        post_submission(port(), submission_form_with_replay("Ann", money, test_key, replay));
    ASSERT_EQ(stored.status, 200) << stored.body;
    EXPECT_EQ(get_list(port()).body, std::to_string(money) + " Ann\n");
    // The accepted game is stored as verified, unlike the plain score in the first test.
    EXPECT_EQ(stored_verified(database), std::vector<bool>{true});
    HttpReply page = http_get(port(), "/Karvelon/");
    EXPECT_THAT(page.body, HasSubstr("<td class=\"name\">Ann</td>"));
    // A proven row carries a title attribute beginning "pieces: ".
    EXPECT_THAT(page.body, HasSubstr("title=\"pieces: "));
    // Id 1 is the only row, and its download is the submitted file byte for byte.
    EXPECT_EQ(http_get(port(), "/Karvelon/replays/1").body, replay);

    // A server for tests takes a paced game.
    TempDir test_dir;
    // --accept-paced-replays lets through the paced file that the cases above refuse with 422.
    ServerProcess for_tests(test_dir, {"--require-replay", "--accept-paced-replays", "--database",
                                       test_database(test_dir)});
    HttpReply paced_stored = post_submission(
        for_tests.port(), submission_form_with_replay("Pat", money, test_key, paced_file));
    EXPECT_EQ(paced_stored.status, 200) << paced_stored.body;
}

TEST_F(ReplayProtocolTest, ChecksBeyondTheirNumberAreTurnedAway) {
    std::string why;
    std::optional<RecordedGame> game = real_game_or_skip_reason(why);
    if (!game)
        GTEST_SKIP() << why;
    // One check at a time while six identical games arrive together.
    start({"--require-replay", "--verifications", "1"});
    std::atomic<int> stored{0}, busy{0}, other{0};
    std::vector<std::thread> players;
    for (int i = 0; i < 6; ++i)
        players.emplace_back([&, i] {
            HttpReply reply = post_submission(
                port(), submission_form_with_replay("p" + std::to_string(i), game->money, test_key,
                                                    game->replay));
            // A 503 counts as busy only with a Retry-After header; any other answer counts as
            // other and fails the test.
            if (reply.status == 200)
                ++stored;
            else if (reply.status == 503 &&
                     reply.headers.find("Retry-After: ") != std::string::npos)
                ++busy;
            else
                ++other;
        });
    for (std::thread& t : players)
        t.join();
    EXPECT_GE(stored, 1);
    EXPECT_GE(busy, 1);
    EXPECT_EQ(other, 0);
    // The rows must match the 200 answers exactly: no 503 stored a row and no 200 went unstored.
    EXPECT_EQ(int(stored_rows(database).size()), stored.load());
}

// Every submission answered 200 is in the database with its replay after a SIGKILL.
TEST_F(ReplayProtocolTest, EveryAcknowledgedReplaySurvivesAKill) {
    std::string why;
    std::optional<RecordedGame> game = real_game_or_skip_reason(why);
    if (!game)
        GTEST_SKIP() << why;
    // Two checks at a time; each of 24 players retries, up to 20 times, until it gets 200.
    start({"--require-replay", "--verifications", "2"});
    std::vector<int> answers(24, -1);
    std::vector<std::thread> players;
    for (int i = 0; i < 24; ++i)
        players.emplace_back([&, i] {
            for (int attempt = 0; attempt < 20 && answers[size_t(i)] != 200; ++attempt) {
                answers[size_t(i)] =
                    post_submission(port(), submission_form_with_replay("p" + std::to_string(i),
                                                                        game->money, test_key,
                                                                        game->replay))
                        .status;
                // A status of -1 ends that player's tries; the vector starts at -1, so a player
                // never answered is never taken as stored.
                if (answers[size_t(i)] == -1)
                    return;
            }
        });
    // Polls every 50 ms for up to 15 s until at least four players got 200, so the kill comes
    // while others are still being checked.
    wait_until([&] { return std::count(answers.begin(), answers.end(), 200) >= 4; },
               std::chrono::seconds(15), std::chrono::milliseconds(50));
    // The server gets no chance to finish its work; rows answered 200 must already be in the
    // database.
    server->kill_hard();
    for (std::thread& t : players)
        t.join();
    // A fresh server over the same database serves the replays for the check below.
    start({"--require-replay"});
    std::vector<StoredRow> rows = stored_rows(database);
    // Only players answered 200 are looked for; the others may or may not have a row.
    for (int i = 0; i < 24; ++i) {
        if (answers[size_t(i)] != 200)
            continue;
        std::string name = "p" + std::to_string(i);
        auto found = std::find_if(rows.begin(), rows.end(),
                                  [&](const StoredRow& row) { return row.name == name; });
        ASSERT_NE(found, rows.end()) << name << " was answered 200 but is lost";
        // A replay's id is its row position plus one, so the download must be the same game's
        // file.
        EXPECT_EQ(
            http_get(port(), "/Karvelon/replays/" + std::to_string(found - rows.begin() + 1)).body,
            game->replay);
    }
}

TEST_F(ReplayProtocolTest, AFloodFromTwoPrefixesLeavesAnHonestScoreStored) {
    std::string why;
    std::optional<RecordedGame> game = real_game_or_skip_reason(why);
    if (!game)
        GTEST_SKIP() << why;
    // One check at a time: every flooding replay costs a whole re-run before its claim is
    // found false.
    start({"--require-replay", "--verifications", "1", "--threads", "8"});
    std::atomic<bool> done{false};
    std::atomic<int> flood_sent{0};
    auto flood = [&](const std::string& prefix, int thread) {
        for (int i = 0; i < 8 && !done; ++i) {
            // Each from another address of its /24, as under a per-address limit.
            std::string source = prefix + std::to_string(1 + thread * 10 + i);
            std::string name = "F" + std::to_string(thread) + "-" + std::to_string(i);
            post_submission(
                port(), submission_form_with_replay(name, game->money + 1, test_key, game->replay),
                source);
            ++flood_sent;
        }
    };
    std::vector<std::thread> floods;
    for (int thread = 0; thread < 3; ++thread) {
        floods.emplace_back(flood, "127.0.2.", thread);
        floods.emplace_back(flood, "127.0.3.", thread);
    }
    // flood_sent grows only after a reply, so the honest game goes out once two floods are done
    // and the rest are queued or running.
    while (flood_sent < 2 && !done)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // The player's game gets the next slot to free: stored at its first try.
    const auto sent = std::chrono::steady_clock::now();
    HttpReply honest = post_submission(
        port(), submission_form_with_replay("Honest", game->money, test_key, game->replay));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - sent;
    // The flood threads stop after their current post.
    done = true;
    for (std::thread& t : floods)
        t.join();
    // The time is printed for reading only; nothing is asserted on it.
    std::printf("the honest game was answered after %.2f s, %d flooding replays sent\n",
                took.count(), flood_sent.load());
    EXPECT_EQ(honest.status, 200) << honest.body;
    // Only the honest game is listed; every flood claim was refused.
    EXPECT_EQ(get_list(port()).body, std::to_string(game->money) + " Honest\n");
}

TEST_F(ReplayProtocolTest, ListPageAndReplaysAreSentAgainOnlyWhenTheyChanged) {
    seed_mixed(database);
    start();
    // The header value starts after the CRLF, name, colon and space, hence name.size() + 4; a
    // missing header gives "".
    auto header = [](const HttpReply& reply, const std::string& name) {
        size_t at = reply.headers.find("\r\n" + name + ": ");
        if (at == std::string::npos)
            return std::string();
        at += name.size() + 4;
        return reply.headers.substr(at, reply.headers.find("\r\n", at) - at);
    };
    // A raw request is needed to send If-None-Match, which http_get does not.
    auto get_if_none_match = [&](const std::string& path, const std::string& tags) {
        return http_exchange(port(), "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                         "If-None-Match: " + tags +
                                         "\r\nConnection: close\r\n\r\n");
    };
    for (const char* path : {"/Karvelon/highscores.txt", "/Karvelon/", "/Karvelon/replays/1"}) {
        SCOPED_TRACE(path);
        HttpReply first = http_get(port(), path);
        ASSERT_EQ(first.status, 200);
        const std::string tag = header(first, "ETag");
        // The tag must be exactly 42 characters, the length the server gives its tags.
        ASSERT_EQ(tag.size(), 42u) << first.headers;
        EXPECT_NE(header(first, "Cache-Control"), "");
        // The same tag, alone, weak or in a list: 304 without the body.
        for (const std::string& tags : {tag, "W/" + tag, "\"other\", " + tag}) {
            HttpReply again = get_if_none_match(path, tags);
            EXPECT_EQ(again.status, 304) << tags;
            EXPECT_EQ(again.body, "");
            EXPECT_EQ(header(again, "ETag"), tag);
        }
        // A tag that does not match gets the full body, the same as the first reply.
        EXPECT_EQ(get_if_none_match(path, "\"other\"").body, first.body);
    }

    // A new score changes the list and its tag.
    const std::string old_tag = header(get_list(port()), "ETag");
    ASSERT_EQ(post_submission(port(), submission_form("New", 5, test_key)).status, 200);
    // The tag from before the new score no longer matches, so the changed list comes back in full
    // with 200.
    HttpReply changed = get_if_none_match("/Karvelon/highscores.txt", old_tag);
    EXPECT_EQ(changed.status, 200);
    EXPECT_THAT(changed.body, HasSubstr("5 New"));
}
