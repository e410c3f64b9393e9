// The high-score server checking replays, on loopback, one connection per request as the
// game makes them. Yardsticks: at least 2 verified submissions of the automated player's
// whole game a second per core; while checks run flat out, at least 5,000 list requests a
// second at 50 clients with the p99 under 20 ms.
#include "online/highscore_protocol.h"
#include "server/seeded_store.h"
#include "server/server_harness.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <thread>

namespace {
constexpr int list_requests_per_client = 40;

unsigned cores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

struct Load {
    TempDir dir;
    std::unique_ptr<ServerProcess> server;
};

std::unique_ptr<Load> start_server() {
    auto load = std::make_unique<Load>();
    load->server = std::make_unique<ServerProcess>(
        load->dir, std::vector<std::string>{"--rate-limit", "0", "--connections-per-address",
                                            "100000", "--require-replay", "--database",
                                            load->dir.file("scores.sqlite")});
    return load;
}

double percentile(std::vector<double>& sorted, double p) {
    return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
}

// One player after another from each client, each sending the whole recorded game. A
// submission turned away because every check slot is taken (503) is sent again.
struct Submitters {
    std::atomic<bool> stop{false};
    std::atomic<int> stored{0}, busy{0}, failed{0};
    std::vector<std::thread> threads;

    Submitters(int port, int clients, const RecordedGame& game) {
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([this, port, c, &game] {
                for (int i = 0; !stop; ++i) {
                    HttpReply reply =
                        post_submission(port, submission_form_with_replay(
                                                  "c" + std::to_string(c) + "-" + std::to_string(i),
                                                  game.money, test_key, game.replay));
                    if (reply.status == 200)
                        ++stored;
                    else if (reply.status == 503)
                        ++busy;
                    else
                        ++failed;
                }
            });
    }
    void join() {
        stop = true;
        for (std::thread& t : threads)
            t.join();
    }
};
} // namespace

// Verified submissions a second with as many clients as there are check slots (one per
// core) and with twice as many.
static void BM_VerifiedSubmissions(benchmark::State& state) {
    std::optional<RecordedGame> game = recorded_game();
    if (!game) {
        state.SkipWithError("no recorded game");
        return;
    }
    int clients = int(state.range(0)) * int(cores());
    std::unique_ptr<Load> load = start_server();
    int stored_total = 0, busy_total = 0, failed_total = 0;
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        Submitters submitters(load->server->port(), clients, *game);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        submitters.join();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        stored_total += submitters.stored;
        busy_total += submitters.busy;
        failed_total += submitters.failed;
    }
    load->server->stop();
    if (failed_total > 0) {
        state.SkipWithError((std::to_string(failed_total) + " submissions were refused").c_str());
        return;
    }
    state.SetItemsProcessed(stored_total);
    state.counters["per_core_per_s"] =
        benchmark::Counter(double(stored_total) / double(cores()), benchmark::Counter::kIsRate);
    state.counters["turned_away"] = busy_total;
    state.counters["replay_bytes"] = double(game->replay.size());
    state.SetLabel(std::to_string(clients) + " submitting clients, " + std::to_string(cores()) +
                   " cores");
}
BENCHMARK(BM_VerifiedSubmissions)
    ->ArgName("clients_per_core")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The list at 50 clients while as many submitters as cores keep every check slot busy, and
// the same list with no checks running as the yardstick.
static void BM_ListWhileVerifying(benchmark::State& state) {
    std::optional<RecordedGame> game = recorded_game();
    if (!game) {
        state.SkipWithError("no recorded game");
        return;
    }
    const int clients = int(state.range(0));
    const bool checking = state.range(1) != 0;
    std::unique_ptr<Load> load = start_server();
    int port = load->server->port();
    // The list holds something once the first checks are done; without checks running
    // during the measurement, the same list is the yardstick.
    Submitters submitters(port, int(cores()), *game);
    while (submitters.stored < 5 && submitters.failed == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!checking)
        submitters.join();

    std::vector<double> latencies;
    size_t failures = 0, requests = 0;
    for (auto _ : state) {
        std::vector<std::vector<double>> times(static_cast<size_t>(clients));
        std::vector<size_t> failed(static_cast<size_t>(clients), 0);
        auto started = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                for (int i = 0; i < list_requests_per_client; ++i) {
                    auto t0 = std::chrono::steady_clock::now();
                    HttpReply reply = get_list(port);
                    auto t1 = std::chrono::steady_clock::now();
                    times[size_t(c)].push_back(
                        std::chrono::duration<double, std::milli>(t1 - t0).count());
                    failed[size_t(c)] += reply.status != 200;
                }
            });
        for (std::thread& t : threads)
            t.join();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        for (int c = 0; c < clients; ++c) {
            latencies.insert(latencies.end(), times[size_t(c)].begin(), times[size_t(c)].end());
            failures += failed[size_t(c)];
        }
        requests += size_t(clients) * list_requests_per_client;
    }
    int stored = submitters.stored;
    if (checking)
        submitters.join();
    load->server->stop();
    if (failures > 0) {
        state.SkipWithError((std::to_string(failures) + " list requests failed").c_str());
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    state.SetItemsProcessed(int64_t(requests));
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.counters["verified_meanwhile"] = stored;
    state.SetLabel(checking ? "list, checks running on every core" : "list alone (yardstick)");
}
BENCHMARK(BM_ListWhileVerifying)
    ->ArgNames({"clients", "checking"})
    ->Args({50, 0})
    ->Args({50, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
