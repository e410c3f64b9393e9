/*
 * Tests the game's highscore HTTP protocol against a real server process on a database of its own.
 * ProtocolTest must have start called before port or submit, since server stays empty until then.
 * start always puts --rate-limit 0 and the database first, so a test's own options come after
 * them. The tests compare three views of each exchange: the reply, the rows left in the database
 * (stored_rows) and the served list of "score name" lines.
 */
#include "online/highscore_protocol.h"
#include "server_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {
// database is initialised from dir, so dir has to stay declared above it for the folder to exist
// first.
class ProtocolTest : public ::testing::Test {
  protected:
    // Every test server takes any number of submissions unless the test sets a limit.
    std::string start(std::vector<std::string> args = {}) {
        // The defaults come before the test's own options, which are appended as given.
        args.insert(args.begin(), {"--rate-limit", "0", "--database", database});
        server = std::make_unique<ServerProcess>(dir, args);
        // The path is returned so a caller can read the rows back with stored_rows.
        return database;
    }
    int port() const { return server->port(); }

    // Sends a form signed with test_key, so a refusal here points at the name or score rather than
    // the signature.
    HttpReply submit(const std::string& name, int32_t score) {
        return post_submission(port(), submission_form(name, score, test_key));
    }

    TempDir dir;
    std::string database = test_database(dir);
    std::unique_ptr<ServerProcess> server;
};

// Builds the expected list body: {{500, "Bo"}, {30, "Ann"}} gives "500 Bo\n30 Ann\n", and no
// entries give "".
std::string list_of(const std::vector<std::pair<int32_t, std::string>>& entries) {
    std::string text;
    for (const auto& [score, name] : entries)
        text += std::to_string(score) + " " + name + "\n";
    return text;
}
} // namespace

TEST_F(ProtocolTest, ListHoldsTheFiveBestTiesByEarlierSubmission) {
    struct Case {
        std::vector<std::pair<int32_t, std::string>> submitted;
        std::string list;
    };
    // In the last case the three scores of 10 arrive in order first, second, third; only two
    // places are left after max, top and mid, so "third ten" and "zero" fall off.
    const Case cases[] = {
        {{}, ""},
        {{{30, "Ann"}, {500, "Bo"}, {7, "Cy"}}, list_of({{500, "Bo"}, {30, "Ann"}, {7, "Cy"}})},
        {{{5, "a"}, {4, "b"}, {3, "c"}, {2, "d"}, {1, "e"}},
         list_of({{5, "a"}, {4, "b"}, {3, "c"}, {2, "d"}, {1, "e"}})},
        // Seven entries, two of them tied with an earlier one: the earlier stays ahead.
        {{{10, "first ten"},
          {0, "zero"},
          {90, "top"},
          {10, "second ten"},
          {50, "mid"},
          {10, "third ten"},
          {2147483647, "max"}},
         list_of({{2147483647, "max"},
                  {90, "top"},
                  {50, "mid"},
                  {10, "first ten"},
                  {10, "second ten"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.submitted.size()) + " entries");
        // Each case gets its own folder and server, so the submissions of one case never show up
        // in the next.
        TempDir case_dir;
        ServerProcess case_server(case_dir,
                                  {"--rate-limit", "0", "--database", test_database(case_dir)});
        for (const auto& [score, name] : c.submitted)
            ASSERT_EQ(
                post_submission(case_server.port(), submission_form(name, score, test_key)).status,
                200);
        HttpReply list = get_list(case_server.port());
        EXPECT_EQ(list.status, 200);
        EXPECT_EQ(list.body, c.list);
        // An empty list must still say "Content-Length: 0".
        EXPECT_THAT(list.headers, HasSubstr("Content-Length: " + std::to_string(c.list.size())));
        // The game reads back what was sent, each name with its separating blank.
        HighscoreList read = parse_highscores(list.body);
        EXPECT_EQ(read.error, "");
        // The list is capped at five: seven submissions give five entries, three give three.
        EXPECT_EQ(read.entries.size(), std::min<size_t>(c.submitted.size(), 5));
    }
}

TEST_F(ProtocolTest, AcceptedSubmissionIsStoredAndListedAtOnce) {
    start();
    HttpReply reply = submit("Wood Turner", 1234);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "stored\n");
    EXPECT_EQ(get_list(port()).body, "1234 Wood Turner\n");
    std::vector<StoredRow> rows = stored_rows(database);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].score, 1234);
    EXPECT_EQ(rows[0].name, "Wood Turner");

    // The list survives the server: a new one on the same database serves it too.
    EXPECT_EQ(server->stop(), 0);
    // A new server process on the same database file must serve the list from what is stored, not
    // from anything held by the stopped one.
    start();
    EXPECT_EQ(get_list(port()).body, "1234 Wood Turner\n");
}

TEST_F(ProtocolTest, NamesRoundTripByteForByte) {
    start();
    const std::string names[] = {
        "two words",
        "100% sure",
        "a&b=c+d",
        "\"double\" 'single'",
        "'); DROP TABLE scores; --",
        "Ren\xe9 \xc5str\xf6m \xff",       // Latin-1 bytes as the game sends them
        "",                                // the game lets a player enter no name
        "exactly thirty-two bytes long..", // 31
        "exactly thirty-two bytes long...",
        "  leading and trailing blanks  ",
        "%41%25 already escaped",
    };
    // The scores count down from 999, so names[0] has the best score and the first five names make
    // up the list.
    int32_t score = 1000;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        HttpReply reply = submit(name, --score);
        EXPECT_EQ(reply.status, 200) << reply.body;
    }
    std::vector<StoredRow> rows = stored_rows(database);
    // Every name is accepted, including the empty one and the one of exactly 32 bytes, and each is
    // stored in submission order.
    ASSERT_EQ(rows.size(), std::size(names));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].name, names[i]);
    // The list serves the five best exactly as sent, each after one blank.
    std::string expected;
    // Expected list: "999 two words\n" through "995 \"double\" 'single'\n", each name exactly as
    // sent.
    for (int i = 0; i < 5; ++i)
        expected += std::to_string(999 - i) + " " + names[i] + "\n";
    EXPECT_EQ(get_list(port()).body, expected);
}

TEST_F(ProtocolTest, EveryRefusalHasItsStatusAndReasonAndStoresNothing) {
    // The body limit is set low, so the last case (a valid form plus 1100 bytes) is over it while
    // every other case fits.
    start({"--max-body", "1024"});
    const std::string good = submission_form("Ann", 50, test_key);
    // good_sign covers score 50 and name "Ann"; reusing it with another score or name must fail,
    // which shows that both are signed.
    const std::string good_sign = submission_sign(test_key, 50, "Ann");
    const Refusal cases[] = {
        {"empty body", "", 400, "malformed field"},
        {"no equals sign", "name&score=1&sign=" + good_sign, 400, "malformed field"},
        {"missing sign", "name=Ann&score=50", 400, "missing field sign"},
        {"unknown field", good + "&extra=1", 400, "unknown field"},
        {"repeated field", good + "&name=Bo", 400, "repeated field name"},
        {"bad escape", "name=An%G1&score=50&sign=" + good_sign, 400, "malformed escape"},
        {"cut escape", "name=Ann%4&score=50&sign=" + good_sign, 400, "malformed escape"},
        {"score not a number", "name=Ann&score=5O&sign=" + good_sign, 400, "malformed score"},
        {"score beyond 64 bits", "name=Ann&score=99999999999999999999&sign=" + good_sign, 400,
         "malformed score"},
        {"negative score", submission_form("Ann", -1, test_key), 400, "negative score"},
        {"score beyond 32 bits", "name=Ann&score=2147483648&sign=" + good_sign, 400, "32 bits"},
        {"name of 33 bytes", submission_form(std::string(33, 'x'), 50, test_key), 400,
         "longer than 32"},
        {"encoded line feed", "name=Ann%0A99999%20Mallory&score=50&sign=" + good_sign, 400,
         "control character"},
        {"encoded line feed, signed", submission_form("Ann\n9 Eve", 50, test_key), 400,
         "control character"},
        {"carriage return", submission_form("Ann\r", 50, test_key), 400, "control character"},
        {"tab", submission_form("A\tB", 50, test_key), 400, "control character"},
        {"NUL byte", submission_form(std::string("A\0B", 3), 50, test_key), 400,
         "control character"},
        {"DEL", submission_form("A\x7f", 50, test_key), 400, "control character"},
        {"Latin-1 C1 control", submission_form("A\x85", 50, test_key), 400, "control character"},
        {"forged signature", "name=Ann&score=50&sign=" + std::string(40, '0'), 403,
         "wrong signature"},
        {"signed with another key", submission_form("Ann", 50, "another-key"), 403,
         "wrong signature"},
        {"replayed with a higher score", "name=Ann&score=5000&sign=" + good_sign, 403,
         "wrong signature"},
        {"replayed with another name", "name=Eve&score=50&sign=" + good_sign, 403,
         "wrong signature"},
        {"upper-case signature",
         "name=Ann&score=50&sign=" +
             [&] {
                 // The hex letters are turned to upper case; the server refuses the signature in
                 // this form.
                 std::string upper = good_sign;
                 for (char& ch : upper)
                     ch = char(std::toupper(static_cast<unsigned char>(ch)));
                 return upper;
             }(),
         403, "wrong signature"},
        {"body over the limit", good + std::string(1100, 'x'), 413, "too large"},
    };
    // Each refusal carries its status, a reason the body names, and a plain-text type.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        HttpReply reply = post_submission(port(), c.body);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        EXPECT_THAT(reply.body, HasSubstr(c.reason));
        EXPECT_THAT(reply.headers, HasSubstr("Content-Type: text/plain"));
    }
    // No case stored a row or reached the list.
    EXPECT_TRUE(stored_rows(database).empty());
    EXPECT_EQ(get_list(port()).body, "");
    // The untouched form still goes through: nothing above was held against it.
    EXPECT_EQ(post_submission(port(), good).status, 200);
}

TEST_F(ProtocolTest, TooManySubmissionsFromOneAddressAreRefusedForAMinute) {
    // Allows three submissions per address; the fourth is refused.
    start({"--rate-limit", "3"});
    // Refused submissions count as well: guessing signatures is as limited as scoring.
    EXPECT_EQ(submit("a", 1).status, 200);
    // A forged signature is refused with 403 but still counts as one of the three.
    EXPECT_EQ(post_submission(port(), "name=a&score=2&sign=" + std::string(40, '0')).status, 403);
    EXPECT_EQ(submit("c", 3).status, 200);
    HttpReply refused = submit("d", 4);
    EXPECT_EQ(refused.status, 429);
    EXPECT_THAT(refused.body, HasSubstr("too many submissions"));
    // Another address is counted on its own, and reading the list is never limited.
    EXPECT_EQ(post_submission(port(), submission_form("e", 5, test_key), "127.0.0.2").status, 200);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(get_list(port()).status, 200);
    // Three rows: "a", "c" and "e"; the forged, refused and rate-limited ones left nothing.
    EXPECT_EQ(stored_rows(database).size(), 3u);
}

TEST_F(ProtocolTest, OtherPathsAndMethodsAreNotFound) {
    start();
    EXPECT_EQ(http_get(port(), "/Karvelon/submit.php").status, 404);
    EXPECT_EQ(http_post(port(), "/Karvelon/highscores.txt", "x=1").status, 404);
    // A path that climbs out of /Karvelon is just not found, with the same short body as any other
    // unknown path.
    HttpReply missing = http_get(port(), "/Karvelon/../etc/passwd");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "not found\n");
    // A request line with no method, path or version is refused with 400 rather than 404.
    EXPECT_EQ(http_exchange(port(), "NONSENSE\r\nConnection: close\r\n\r\n").status, 400);
}
