#include "online/highscore_protocol.h"
#include "server_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#include <thread>

// Two servers share one PostgreSQL database, as behind a load balancer: a score stored
// through one shows in the other's list once its cached list has aged out.
TEST(SharedDatabase, ScoreStoredThroughOneServerIsListedByTheOther) {
    TempDir dir;
    std::string database = test_database(dir);
    ServerProcess first(dir, {"--database", database, "--list-max-age", "0.2"});
    ServerProcess second(dir, {"--database", database, "--list-max-age", "0.2"});
    ASSERT_EQ(get_list(second.port()).body, "");
    ASSERT_EQ(post_submission(first.port(), submission_form("Shared", 42, test_key)).status, 200);
    EXPECT_EQ(get_list(first.port()).body, "42 Shared\n");
    std::string seen;
    wait_until(
        [&] {
            seen = get_list(second.port()).body;
            return !seen.empty();
        },
        std::chrono::seconds(2), std::chrono::milliseconds(20));
    EXPECT_EQ(seen, "42 Shared\n");
}

// A database where scores cannot be written (here: read-only by default, as a standby
// would be) stops the server at start with the reason, instead of "try again later" for
// every game.
TEST(SharedDatabase, ADatabaseThatCannotBeWrittenStopsTheStart) {
    TempDir dir;
    std::string database = test_database(dir);
    {
        ServerProcess server(dir, {"--database", database});
        ASSERT_EQ(server.stop(), 0);
    }
    std::string name = database.substr(database.rfind('/') + 1);
    std::unique_ptr<PGconn, void (*)(PGconn*)> admin(
        PQconnectdb((database.substr(0, database.rfind('/') + 1) + "postgres").c_str()), PQfinish);
    ASSERT_EQ(PQstatus(admin.get()), CONNECTION_OK) << PQerrorMessage(admin.get());
    PQclear(PQexec(admin.get(),
                   ("ALTER DATABASE " + name + " SET default_transaction_read_only = on").c_str()));

    FailedStart run = run_server(dir, {"--port", "0", "--database", database},
                                 {{"KARVELON_SUBMIT_KEY", test_key}});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.errors, ::testing::HasSubstr("ERROR: "));
    EXPECT_THAT(run.errors, ::testing::HasSubstr("read-only transaction"));
    EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("listening")));
}
