/*
 * Tests how the karvelon-scores server starts, refuses to start and logs, each time as a separate
 * process through ServerProcess or run_server, judging it by exit status, standard error, standard
 * output and the files or rows it leaves. A refused start is expected to exit with status 1, write
 * "ERROR: " with a reason and never print "listening". Some tests need an order of steps: a first
 * server must still run while a second is tried, and stop or kill_hard must end it before a new
 * server reuses its port or SQLite file.
 */
#include "online/highscore_protocol.h"
#include "server_harness.h"
#include "support/files.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <unistd.h>

using ::testing::HasSubstr;
using ::testing::Not;

TEST(ServerStart, RefusesToStartWithoutAUsableKeyOrWithABadOption) {
    TempDir dir;
    // Nine digits and a line feed: the case below expects "9 characters long", so the line feed is
    // not counted as part of the key.
    write_file(dir.file("short.key"), "123456789\n");
    write_file(dir.file("empty.key"), "");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> environment;
        const char* error;
    };
    // Each case must fail on its own error; "bad port" uses 80000, above the highest TCP port
    // 65535, and a ten-character key is still refused when given with --key.
    const Case cases[] = {
        {"no key at all", {}, {}, "no signing key"},
        {"missing key file",
         {"--key-file", dir.file("absent.key")},
         {},
         "cannot read the key file"},
        {"nine characters", {"--key-file", dir.file("short.key")}, {}, "9 characters long"},
        {"empty file", {"--key-file", dir.file("empty.key")}, {}, "0 characters long"},
        {"short environment key", {}, {{"KARVELON_SUBMIT_KEY", "short"}}, "5 characters long"},
        {"key on the command line", {"--key", "0123456789"}, {}, "never given on the command"},
        {"unknown option", {"--colour", "red"}, {}, "unknown option \"--colour\""},
        {"bad port", {"--port", "80000"}, {}, "--port takes a whole number"},
        {"bad rate limit", {"--rate-limit", "-1"}, {}, "--rate-limit takes"},
        {"option without value", {"--database"}, {}, "--database needs a value"},
        {"unknown option without value", {"--colour"}, {}, "unknown option \"--colour\""},
        {"stray word", {"colour"}, {}, "unknown argument \"colour\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The database first, so that an option missing its value is the last argument.
        std::vector<std::string> args{"--database", dir.file("scores.sqlite")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // run_server waits for the exit itself, at most 10 seconds times the time factor, so a
        // server that wrongly starts listening fails the test instead of hanging it.
        FailedStart run = run_server(dir, args, c.environment);
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.errors, HasSubstr("ERROR: "));
        EXPECT_THAT(run.errors, HasSubstr(c.error));
        EXPECT_THAT(run.output, Not(HasSubstr("listening")));
    }
}

TEST(ServerStart, HelpNamesEveryOption) {
    TempDir dir;
    FailedStart run = run_server(dir, {"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* option :
         {"--address", "--port", "--database", "--key-file", "--rate-limit", "--max-body",
          "--threads", "--list-max-age", "--forwarded-for", "KARVELON_SUBMIT_KEY", "postgresql://"})
        EXPECT_THAT(run.output, HasSubstr(option));
}

// No --database here: the database must appear under XDG_DATA_HOME/karvelon and be named in the
// start-up output.
TEST(ServerStart, KeyFromTheEnvironmentAndDatabaseInTheDataFolder) {
    TempDir dir;
    const std::string key = "environment-key";
    ServerProcess server(dir, {}, {{"KARVELON_SUBMIT_KEY", key}, {"XDG_DATA_HOME", dir.path()}});
    EXPECT_EQ(post_submission(server.port(), submission_form("Env", 9, key)).status, 200);
    // 200 for the environment key and 403 for test_key show that only the environment key signs
    // submissions in this server.
    EXPECT_EQ(post_submission(server.port(), submission_form("Env", 9, test_key)).status, 403);
    std::string database = dir.file("karvelon/highscores.sqlite");
    EXPECT_THAT(server.output(), HasSubstr(database));
    ASSERT_EQ(stored_rows(database).size(), 1u);
    // Write-ahead logging: the log file stands beside the database while the server runs.
    EXPECT_TRUE(std::filesystem::exists(database + "-wal"));

    // Without XDG_DATA_HOME the data folder is under HOME.
    TempDir home;
    // An empty value removes XDG_DATA_HOME in the child, so the data folder must fall back to
    // HOME/.local/share and be made there.
    ServerProcess second(home, {}, {{"XDG_DATA_HOME", ""}, {"HOME", home.path()}});
    EXPECT_EQ(get_list(second.port()).status, 200);
    EXPECT_TRUE(std::filesystem::exists(home.file(".local/share/karvelon/highscores.sqlite")));
}

TEST(ServerStart, AnUnusableDatabaseStopsTheStart) {
    TempDir dir;
    // 4096 bytes of 'x' are no SQLite file; the ServerProcess constructor throws
    // std::runtime_error when the server does not start, and its message must carry the error and
    // the path.
    write_file(dir.file("not-a-database"), std::string(4096, 'x'));
    try {
        ServerProcess server(dir, {"--database", dir.file("not-a-database")});
        ADD_FAILURE() << "the server started on a file that is no database";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("ERROR: "));
        EXPECT_THAT(error.what(), HasSubstr("not-a-database"));
    }
}

TEST(ServerStart, ADatabaseFolderThatDoesNotExistStopsTheStart) {
    // Only the default data folder is made: a mistyped path must not start an empty list.
    TempDir dir;
    // Both cases give the key through the environment, since run_server writes no key file.
    const std::map<std::string, std::string> key{{"KARVELON_SUBMIT_KEY", test_key}};
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> environment;
    };
    const Case cases[] = {
        {"--database", {"--database", dir.file("scroes/highscores.sqlite")}, key},
        {"KARVELON_DATABASE",
         {},
         {{"KARVELON_SUBMIT_KEY", test_key},
          {"KARVELON_DATABASE", dir.file("scroes/highscores.sqlite")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FailedStart run = run_server(dir, c.args, c.environment);
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.errors, HasSubstr("ERROR: the folder " + dir.file("scroes")));
        EXPECT_THAT(run.errors, HasSubstr("does not exist"));
        // The misspelled folder must not have been made by the refused server.
        EXPECT_FALSE(std::filesystem::exists(dir.file("scroes")));
    }
}

TEST(ServerStart, APortInUseStopsASecondServer) {
    // A second server on the same port would take half of the submissions into a database
    // of its own.
    TempDir dir;
    ServerProcess first(dir, {"--database", dir.file("first.sqlite")});
    const std::string port = std::to_string(first.port());
    // The same port as the running server, asked for explicitly instead of --port 0.
    FailedStart second = run_server(dir, {"--port", port, "--database", dir.file("second.sqlite")},
                                    {{"KARVELON_SUBMIT_KEY", test_key}});
    EXPECT_EQ(second.status, 1);
    EXPECT_THAT(second.errors, HasSubstr("ERROR: cannot listen on 127.0.0.1 port " + port +
                                         ": the port is in use"));
    EXPECT_THAT(second.output, Not(HasSubstr("listening")));
    // The first one still serves, and alone.
    EXPECT_EQ(post_submission(first.port(), submission_form("First", 3, test_key)).status, 200);
    EXPECT_EQ(stored_rows(dir.file("first.sqlite")).size(), 1u);
    // The port check comes before the database file is made: second.sqlite must not exist.
    EXPECT_FALSE(std::filesystem::exists(dir.file("second.sqlite")));

    // Once the first has stopped, its port is free for a new server at once.
    EXPECT_EQ(first.stop(), 0);
    // Same port and same database right after stop(), so neither the port nor the SQLite file may
    // still be held.
    ServerProcess again(dir, {"--port", port, "--database", dir.file("first.sqlite")});
    EXPECT_EQ(again.port(), first.port());
}

TEST(ServerLog, OneLinePerRequestAndNoSecrets) {
    TempDir dir;
    ServerProcess server(dir, {"--database", dir.file("scores.sqlite")});
    std::string form = submission_form("Logged", 77, test_key);
    std::string sign = submission_sign(test_key, 77, "Logged");
    ASSERT_EQ(post_submission(server.port(), form).status, 200);
    ASSERT_EQ(get_list(server.port()).status, 200);
    // A signature of forty 'f' characters is refused with 403, and its line must still be logged.
    ASSERT_EQ(post_submission(server.port(), "name=x&score=1&sign=" + std::string(40, 'f')).status,
              403);
    // %0A and %20 in the path decode to a line feed and a space; the log must escape them.
    ASSERT_EQ(http_get(server.port(), "/a%0Afake%20line").status, 404);
    EXPECT_EQ(server.stop(), 0);

    // Every output line except the listening line and "karvelon-scores stopped" is a request line,
    // one per request: four here.
    std::istringstream lines(server.output());
    std::vector<std::string> requests;
    for (std::string line; std::getline(lines, line);)
        if (line.find("listening") == std::string::npos && line != "karvelon-scores stopped")
            requests.push_back(line);
    ASSERT_EQ(requests.size(), 4u) << server.output();
    // A UTC time with milliseconds, the source address, method, path, status and the duration in
    // milliseconds with three decimals, and nothing else on the line.
    const std::regex shape(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z 127\.0\.0\.1 )"
                           R"((GET|POST) \S+ \d{3} \d+\.\d{3}ms)");
    for (const std::string& line : requests)
        EXPECT_TRUE(std::regex_match(line, shape)) << line;
    EXPECT_THAT(requests[0], HasSubstr(" POST /Karvelon/submit.php 200 "));
    EXPECT_THAT(requests[1], HasSubstr(" GET /Karvelon/highscores.txt 200 "));
    EXPECT_THAT(requests[2], HasSubstr(" POST /Karvelon/submit.php 403 "));
    // A line feed in a path cannot start a line of its own.
    EXPECT_THAT(requests[3], HasSubstr(" GET /a\\x0afake\\x20line 404 "));

    // Neither the key, the signature nor the player's name may show in either stream.
    std::string everything = server.output() + server.errors();
    EXPECT_THAT(everything, Not(HasSubstr(test_key)));
    EXPECT_THAT(everything, Not(HasSubstr(sign)));
    EXPECT_THAT(everything, Not(HasSubstr("Logged")));
}

namespace {
// A SQLite database made by the server, holding a few scores, the server stopped again.
void make_database(const TempDir& dir, const std::string& path) {
    // With --rate-limit 0 the test expects each of twenty quick submissions from one address to
    // get 200.
    ServerProcess server(dir, {"--database", path, "--rate-limit", "0"});
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(post_submission(server.port(),
                                  submission_form("Player" + std::to_string(i), 100 + i, test_key))
                      .status,
                  200);
    ASSERT_EQ(server.stop(), 0);
}

// Runs the server until it exits, as an unprivileged user when the tests run as root (who
// may write any file).
FailedStart run_unprivileged(const TempDir& dir, std::vector<std::string> args) {
    // 0644 lets the unprivileged user read the key file that the test process writes.
    write_file(dir.file("test.key"), test_key + "\n");
    std::filesystem::permissions(dir.file("test.key"), std::filesystem::perms(0644));
    args.insert(args.end(), {"--key-file", dir.file("test.key"), "--port", "0"});
    std::string program = KARVELON_SCORES;
    // As root every file is writable, so the server is run through setpriv as user and group 65534
    // with no extra groups.
    if (geteuid() == 0) {
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
        program = "/usr/bin/setpriv";
    }
    // An empty value removes KARVELON_SUBMIT_KEY in the child, leaving the key file as the only
    // key; the child gets 10 seconds.
    ChildResult run = run_child(program, args, {{"KARVELON_SUBMIT_KEY", ""}}, dir.path(), 10);
    return {run.exit_status, run.out, run.err};
}
} // namespace

TEST(ServerStart, ADamagedOrReadOnlyDatabaseStopsTheStartWithTheReason) {
    // Damage in the middle of the file: the header and the schema still read.
    {
        TempDir dir;
        const std::string path = dir.file("scores.sqlite");
        make_database(dir, path);
        std::string bytes = read_file(path);
        // Twenty scores must fill at least three 4096-byte pages, so damage can start after the
        // first page.
        ASSERT_GE(bytes.size(), 3 * 4096u);
        // 0xA5 on every seventh byte from offset 4196 on, leaving the first page (header and
        // schema) readable, so only reading the rows finds the damage.
        for (size_t at = 4096 + 100; at < bytes.size(); at += 7)
            bytes[at] = char(0xA5);
        write_file(path, bytes);
        FailedStart run =
            run_server(dir, {"--database", path}, {{"KARVELON_SUBMIT_KEY", test_key}});
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.errors, HasSubstr("ERROR: "));
        EXPECT_THAT(run.errors, HasSubstr(path));
        EXPECT_THAT(run.errors, HasSubstr("damaged"));
        EXPECT_THAT(run.output, Not(HasSubstr("listening")));
    }
    // A file the server's user cannot write, in a folder it can.
    {
        TempDir dir;
        const std::string path = dir.file("scores.sqlite");
        make_database(dir, path);
        // The folder stays writable for everyone, so only the file's 0444 mode keeps the server
        // from writing.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
        std::filesystem::permissions(path, std::filesystem::perms(0444));
        FailedStart run = run_unprivileged(dir, {"--database", path});
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_THAT(run.errors, HasSubstr("cannot be written"));
        EXPECT_THAT(run.output, Not(HasSubstr("listening")));
        // The refused start must not have changed or dropped any of the twenty rows.
        EXPECT_EQ(stored_rows(path).size(), 20u);
    }
}

TEST(ServerStart, ASecondServerOnTheSameSqliteFileIsRefused) {
    TempDir dir;
    const std::string path = dir.file("scores.sqlite");
    ServerProcess first(dir, {"--database", path});
    FailedStart second =
        run_server(dir, {"--port", "0", "--database", path}, {{"KARVELON_SUBMIT_KEY", test_key}});
    EXPECT_EQ(second.status, 1);
    // The second start on the same file, while the first runs, must be refused with the path in
    // the reason.
    EXPECT_THAT(second.errors, HasSubstr("another karvelon-scores serves " + path));
    EXPECT_THAT(second.output, Not(HasSubstr("listening")));
    EXPECT_EQ(post_submission(first.port(), submission_form("First", 3, test_key)).status, 200);

    // The lock goes with the server, also when it is killed.
    first.kill_hard();
    ServerProcess again(dir, {"--database", path});
    // The score posted before the kill is still listed, so the file both survived the SIGKILL and
    // was freed for the new server.
    EXPECT_EQ(get_list(again.port()).body, "3 First\n");
}
