// karvelon-scores: the high-score server the game's list and submissions talk to.

#include "highscore_cache.h"
#include "options.h"
#include "replay_worker.h"
#include "score_service.h"
#include "score_store.h"
#include "signing_key.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <httplib.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>

namespace {
// The listening socket's queue of connections not yet accepted: httplib asks for a short
// one, which under a burst of players makes new connections wait for a retransmit.
constexpr int listen_backlog = 1024;

class ScoreServer final : public httplib::Server {
  public:
    void widen_backlog() { ::listen(svr_sock_, listen_backlog); }
};

int run(const ServerOptions& options) {
    std::string key = read_signing_key(options.key_file);
    // The port first: a server that cannot have it stops before it opens any database.
    ScoreServer server;
    // httplib also sets SO_REUSEPORT, with which a second server on the same port starts
    // silently and takes half of the submissions into its own database. SO_REUSEADDR
    // alone still lets a restarted server listen while old connections linger.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    int port = options.port;
    errno = 0;
    if (port == 0)
        port = server.bind_to_any_port(options.address);
    else if (!server.bind_to_port(options.address, port))
        port = -1;
    if (port <= 0) {
        const int cause = errno;
        throw std::runtime_error("cannot listen on " + options.address + " port " +
                                 std::to_string(options.port) +
                                 (cause == EADDRINUSE ? ": the port is in use"
                                  : cause != 0        ? std::string(": ") + std::strerror(cause)
                                                      : ""));
    }
    server.widen_backlog();

    std::unique_ptr<ScoreStore> store =
        open_score_store(options.database, options.threads, options.create_database_folder);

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
    ScoreService service(*store, cache, std::move(settings));
    service.install(server);

    // SIGINT and SIGTERM are blocked in every thread and taken by this one, which stops
    // the server: the requests in progress finish, then the store is closed.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stop_signals, &signal);
        server.stop();
    });

    std::printf("karvelon-scores listening on %s:%d, scores in the %s\n", options.address.c_str(),
                port, store->description().c_str());
    std::fflush(stdout);
    bool served = server.listen_after_bind();
    pthread_kill(stopper.native_handle(), SIGTERM); // no-op for a thread that already ended
    stopper.join();
    if (!served)
        throw std::runtime_error("the server stopped unexpectedly");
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
