#include "online/highscore_protocol.h"
#include "server_harness.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

namespace {
enum class Outcome { stored, refused, unknown };

struct Attempt {
    std::string name;
    int32_t score;
    bool forged;
    Outcome outcome;
};
} // namespace

// Many players submit at once and the server dies mid-way without any warning. Every
// submission that was answered 200 must be in the database after a restart, and none that
// was refused. One whose connection broke when the server died may or may not be: its
// reply was lost, whether or not its commit had finished.
TEST(Durability, EveryAcknowledgedScoreSurvivesAKill) {
    TempDir dir;
    std::string database = test_database(dir);
    // The players all come from 127.0.0.1 here: no cap on their connections.
    auto server = std::make_unique<ServerProcess>(
        dir, std::vector<std::string>{"--rate-limit", "0", "--connections-per-address", "1000",
                                      "--database", database});
    int port = server->port();

    constexpr int clients = 200;
    constexpr int attempts_each = 25;
    std::vector<std::vector<Attempt>> attempts(clients);
    std::atomic<int> acknowledged{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            for (int i = 0; i < attempts_each; ++i) {
                // One in five is forged: those must never be stored, killed or not.
                Attempt a{"p" + std::to_string(c) + "-" + std::to_string(i), c * 100 + i,
                          i % 5 == 4, Outcome::unknown};
                std::string form = a.forged
                                       ? "name=" + a.name + "&score=" + std::to_string(a.score) +
                                             "&sign=" + std::string(40, 'a')
                                       : submission_form(a.name, a.score, test_key);
                HttpReply reply = post_submission(port, form);
                a.outcome = reply.status == 200  ? Outcome::stored
                            : reply.status == -1 ? Outcome::unknown
                                                 : Outcome::refused;
                if (a.outcome == Outcome::stored)
                    ++acknowledged;
                attempts[c].push_back(a);
                if (reply.status == -1)
                    break; // the server is gone
            }
        });
    }
    // Kill it once a good part of the work is acknowledged, or after five seconds.
    wait_until([&] { return acknowledged >= clients * attempts_each / 4; },
               std::chrono::seconds(5));
    server->kill_hard();
    for (std::thread& t : threads)
        t.join();

    // A fresh server opens the database after the crash, recovering what was committed.
    server = std::make_unique<ServerProcess>(dir, std::vector<std::string>{"--database", database});
    ASSERT_EQ(get_list(server->port()).status, 200);
    std::vector<StoredRow> rows = stored_rows(database);

    std::map<std::string, int32_t> stored;
    for (const StoredRow& row : rows)
        EXPECT_TRUE(stored.emplace(row.name, row.score).second) << "stored twice: " << row.name;
    int answered = 0, lost = 0, not_acknowledged_but_stored = 0;
    for (const auto& list : attempts) {
        for (const Attempt& a : list) {
            auto found = stored.find(a.name);
            switch (a.outcome) {
            case Outcome::stored:
                ++answered;
                ASSERT_NE(found, stored.end()) << a.name << " was answered 200 but is lost";
                EXPECT_EQ(found->second, a.score);
                break;
            case Outcome::refused:
                EXPECT_EQ(found, stored.end()) << a.name << " was refused but stored";
                break;
            case Outcome::unknown:
                ++lost;
                EXPECT_FALSE(a.forged && found != stored.end()) << a.name;
                not_acknowledged_but_stored += found != stored.end();
                break;
            }
            if (found != stored.end())
                stored.erase(found);
        }
    }
    EXPECT_TRUE(stored.empty()) << stored.size() << " stored rows nobody sent, e.g. "
                                << stored.begin()->first;
    // The kill came in the middle: work was done before it and cut short by it.
    EXPECT_GT(answered, 0);
    EXPECT_GT(lost, 0);
    EXPECT_LE(not_acknowledged_but_stored, clients);
    std::printf("%d acknowledged, %d cut off by the kill (%d of them stored)\n", answered, lost,
                not_acknowledged_but_stored);
}
