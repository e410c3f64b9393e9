#include "online/highscore_protocol.h"
#include "server_harness.h"

#include <gtest/gtest.h>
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
