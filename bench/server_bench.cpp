// The high-score server under load on loopback, one connection per request as the game
// makes them: list requests and accepted submissions per second, and the latency of each
// request (connect to last byte) at 50 concurrent clients. Yardsticks: 5,000 list
// requests and 500 stored submissions a second with SQLite, p99 under 20 ms.
//
// The PostgreSQL runs need a server: scripts/bench-server.sh starts one and names its
// state file in KARVELON_BENCH_POSTGRES_STATE.
#include "online/highscore_protocol.h"
#include "server/server_harness.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <thread>

namespace {
enum Store { sqlite_store = 0, postgres_store = 1 };
enum Work { list_requests = 0, submissions = 1 };

// Each client makes this many requests per batch, so a batch at 50 clients is 2,000 requests and
// the five iterations make 10,000.
constexpr int requests_per_client = 40;

// Members are destroyed in reverse order, so the server is destroyed before the directory that
// holds its files.
struct Load {
    TempDir dir;
    std::unique_ptr<ServerProcess> server;
};

// One server per benchmark, on a fresh database.
std::unique_ptr<Load> start_load(Store store, std::string& error) {
    auto load = std::make_unique<Load>();
    // The SQLite file in the fresh directory is the default; the PostgreSQL run replaces it with a
    // fresh database named from the state file.
    std::string database = load->dir.file("scores.sqlite");
    if (store == postgres_store) {
        const char* state = std::getenv("KARVELON_BENCH_POSTGRES_STATE");
        if (!state) {
            error = "no PostgreSQL server: run scripts/bench-server.sh";
            return nullptr;
        }
        database = fresh_postgres_database(state);
    }
    // All clients connect from loopback, one address, so the per-address connection limit is set
    // far above the 2,000 connections of a batch.
    load->server = std::make_unique<ServerProcess>(
        load->dir, std::vector<std::string>{"--rate-limit", "0", "--connections-per-address",
                                            "100000", "--database", database});
    // A list worth serving: five entries.
    for (int i = 0; i < 5; ++i)
        post_submission(load->server->port(),
                        submission_form("Player " + std::to_string(i), 1000 * i, test_key));
    return load;
}

// Expects a sorted vector and takes the element at p times its size, clamped to the last; with
// 2,000 latencies, p = 0.99 picks index 1980 and p = 0.50 picks index 1000.
double percentile(std::vector<double>& sorted, double p) {
    return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
}
} // namespace

static void BM_Server(benchmark::State& state) {
    auto store = Store(state.range(0));
    auto work = Work(state.range(1));
    int clients = int(state.range(2));
    std::string error;
    std::unique_ptr<Load> load = start_load(store, error);
    if (!load) {
        state.SkipWithError(error.c_str());
        return;
    }
    int port = load->server->port();
    std::atomic<int> batch{0};
    std::vector<double> latencies; // milliseconds, over every batch
    size_t failures = 0, requests = 0;

    for (auto _ : state) {
        // The batch number goes into every submitted name, so names never repeat across
        // iterations.
        int b = ++batch;
        // Each thread writes only its own slot, so the threads share no vector; the slots are
        // merged after the join.
        std::vector<std::vector<double>> times(static_cast<size_t>(clients));
        std::vector<size_t> failed(static_cast<size_t>(clients), 0);
        // Taken before the threads are created, so the batch time includes starting and joining
        // them.
        auto started = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                for (int i = 0; i < requests_per_client; ++i) {
                    std::string form;
                    if (work == submissions)
                        form = submission_form("b" + std::to_string(b) + "c" + std::to_string(c) +
                                                   "-" + std::to_string(i),
                                               c * 1000 + i, test_key);
                    // The form is built before t0, so a latency covers only the request itself.
                    auto t0 = std::chrono::steady_clock::now();
                    HttpReply reply =
                        work == submissions ? post_submission(port, form) : get_list(port);
                    auto t1 = std::chrono::steady_clock::now();
                    times[size_t(c)].push_back(
                        std::chrono::duration<double, std::milli>(t1 - t0).count());
                    failed[size_t(c)] += reply.status != 200;
                }
            });
        for (std::thread& t : threads)
            t.join();
        // Manual time makes the reported rate the batch's requests over its wall time.
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        for (int c = 0; c < clients; ++c) {
            latencies.insert(latencies.end(), times[size_t(c)].begin(), times[size_t(c)].end());
            failures += failed[size_t(c)];
        }
        // Every request is counted, answered or not; a run with any failure is discarded below.
        requests += size_t(clients) * requests_per_client;
    }
    load->server->stop();
    // Any non-200 answer skips the whole run, so no counters are reported from a run that had
    // failures.
    if (failures > 0) {
        state.SkipWithError((std::to_string(failures) + " requests were not answered 200").c_str());
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    state.SetItemsProcessed(int64_t(requests));
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    // After the sort the last element is the slowest request.
    state.counters["max_ms"] = latencies.back();
    state.SetLabel(std::string(store == sqlite_store ? "SQLite" : "PostgreSQL") +
                   (work == submissions ? " submissions" : " list"));
}

// Eight combinations of store, work and clients, each run for exactly five batches.
BENCHMARK(BM_Server)
    ->ArgNames({"store", "work", "clients"})
    ->ArgsProduct({{sqlite_store, postgres_store}, {list_requests, submissions}, {1, 50}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
