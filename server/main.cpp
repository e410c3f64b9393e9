// karvelon-scores: the high-score server the game's list and submissions talk to.

#include "database_checks.h"
#include "highscore_cache.h"
#include "http_front.h"
#include "options.h"
#include "replay_worker.h"
#include "request_log.h"
#include "routed_server.h"
#include "score_service.h"
#include "score_store.h"
#include "signing_key.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <pthread.h>
#include <thread>

namespace {
int run(const ServerOptions& options) {
    std::string key = read_signing_key(options.key_file);
    // The port first: a server that cannot have it stops before it opens any database.
    int port = 0;
    int listener = listen_on(options.address, options.port, port);

    // One server to a SQLite file: a second would store scores the first never lists.
    std::optional<DatabaseLock> lock;
    if (!is_postgres_url(options.database)) {
        // A folder that cannot be made or does not exist is the store's to report.
        std::filesystem::path folder = std::filesystem::path(options.database).parent_path();
        std::error_code ignored;
        if (options.create_database_folder && !folder.empty())
            std::filesystem::create_directories(folder, ignored);
        if (folder.empty() || std::filesystem::is_directory(folder, ignored))
            lock.emplace(options.database);
    }
    std::unique_ptr<ScoreStore> store =
        open_score_store(options.database, options.threads, options.create_database_folder);
    // A database that is damaged or cannot be written stops the server here, with the
    // reason, rather than turning every game away later.
    check_database(options.database);

    std::optional<HighscoreCache::Clock::duration> max_age;
    if (options.list_max_age > 0)
        max_age = std::chrono::duration_cast<HighscoreCache::Clock::duration>(
            std::chrono::duration<double>(options.list_max_age));
    else if (options.list_max_age < 0 && store->shared())
        max_age = std::chrono::seconds(1);
    else if (options.list_max_age == 0)
        max_age = HighscoreCache::Clock::duration::zero();
    HighscoreCache cache(*store, max_age, list_producer(options.require_replay));
    cache.refresh();

    ServiceSettings settings;
    settings.key = std::move(key);
    settings.rate_limit = options.rate_limit;
    settings.max_body = options.max_body;
    settings.threads = options.threads;
    settings.forwarded_for = options.forwarded_for;
    settings.require_replay = options.require_replay;
    settings.max_replay_body = options.max_replay_body;
    settings.replay_limits.max_unpacked = options.max_replay_size;
    settings.replay_limits.cpu_seconds = options.replay_cpu;
    settings.replay_limits.accept_paced = options.accept_paced_replays;
    settings.verifications = options.verifications > 0
                                 ? options.verifications
                                 : int(std::max(1u, std::thread::hardware_concurrency()));
    settings.page_max_age = max_age;
    RoutedServer server;
    ScoreService service(*store, cache, std::move(settings));
    service.install(server);

    FrontLimits limits;
    limits.request_time = std::chrono::milliseconds(int64_t(options.request_timeout * 1000));
    limits.max_body = std::max(options.max_body, options.max_replay_body);
    limits.max_connections = options.max_connections;
    limits.connections_per_address = options.connections_per_address;
    // Behind a proxy on this machine every client comes from loopback; the proxy caps them.
    limits.loopback_unlimited = options.forwarded_for;
    limits.workers = options.threads;
    HttpFront front(
        listener, limits,
        [&server](const FrontRequest& request, bool& close) {
            return server.answer(request, close);
        },
        [](int status, const std::string& peer, std::chrono::steady_clock::duration took) {
            write_log_line(
                request_log_line(std::chrono::system_clock::now(), peer, "-", "-", status, took));
        });

    // SIGINT and SIGTERM are blocked in every thread and taken by this one, which stops
    // the server: requests still coming in are dropped, replays being checked are given
    // up (503, sent again later), the other requests in progress finish, then the store
    // is closed.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGUSR1);
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stop_signals, &signal);
        if (signal == SIGUSR1) // the server ended by itself
            return;
        service.stop();
        front.stop();
    });

    std::printf("karvelon-scores listening on %s:%d, scores in the %s\n", options.address.c_str(),
                port, store->description().c_str());
    std::fflush(stdout);
    try {
        front.run();
    } catch (...) {
        pthread_kill(stopper.native_handle(), SIGUSR1);
        stopper.join();
        throw;
    }
    stopper.join();
    std::printf("karvelon-scores stopped\n");
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    // The server runs each replay's check in a copy of itself.
    if (argc > 1 && std::string(argv[1]) == replay_worker_argument)
        return run_replay_worker(argc - 2, argv + 2);
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // Each request's log line leaves at once, also into a pipe or a journal.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    try {
        ServerOptions options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(usage_text().c_str(), stdout);
            return 0;
        }
        return run(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ERROR: %s\n", error.what());
        return 1;
    }
}
