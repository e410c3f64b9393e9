/*
 * Starts the score server as a child process for tests and talks to it over raw HTTP/1.1 on
 * loopback. ServerProcess adds a key file, a replay CPU limit and port 0, then polls the server's
 * output until it names its port; run_server instead waits for a server that is expected to exit.
 * Each launch gets numbered output files from one shared counter. Requests carry Connection:
 * close, and the reply is read until the server closes the socket. stored_rows reads back score
 * and name in id order from either a SQLite file or a PostgreSQL database.
 */
#include "server_harness.h"

#include "support/files.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <libpq-fe.h>
#include <memory>
#include <netinet/in.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// Shared by ServerProcess and run_server, and atomic so that no number is handed out twice; for
// example, a ServerProcess followed by a run_server write server-1.* and then run-2.*.
std::atomic<int> process_count{0};

// A file's text, empty when there is none.
std::string file_text(const std::string& path) {
    // A missing or unreadable file leaves the stream failed, and the iterator range is then empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts the server executable with its output in the two files. Nothing of the
// developer's own set-up reaches it.
std::unique_ptr<ChildProcess> spawn_server(const std::vector<std::string>& args,
                                           const std::map<std::string, std::string>& environment,
                                           const std::string& out_path,
                                           const std::string& err_path) {
    // Both variables start out empty; the caller's entries are appended after them.
    ChildEnvironment env = {{"KARVELON_SUBMIT_KEY", ""}, {"KARVELON_DATABASE", ""}};
    env.insert(env.end(), environment.begin(), environment.end());
    return std::make_unique<ChildProcess>(KARVELON_SCORES, args, env, out_path, err_path);
}

bool names_option(const std::vector<std::string>& args, const std::string& option) {
    return std::find(args.begin(), args.end(), option) != args.end();
}

bool names_key(const std::vector<std::string>& args,
               const std::map<std::string, std::string>& environment) {
    // The key counts as given if --key-file appears anywhere in args, or if the environment map
    // names KARVELON_SUBMIT_KEY, even with an empty value.
    for (const std::string& a : args)
        if (a == "--key-file")
            return true;
    return environment.count("KARVELON_SUBMIT_KEY") > 0;
}

struct CloseSocket {
    int fd;
    ~CloseSocket() { close(fd); }
};

sockaddr_in loopback_address(const std::string& address, int port) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1)
        throw std::runtime_error("not an address: " + address);
    return where;
}

HttpReply parse_reply(const std::string& bytes) {
    HttpReply reply;
    size_t end = bytes.find("\r\n\r\n");
    // Text that does not start with "HTTP/1." or has no blank line gives a default HttpReply, the
    // same result http_exchange returns on a network failure.
    if (bytes.rfind("HTTP/1.", 0) != 0 || end == std::string::npos)
        return reply;
    // headers keep the CRLF of the last header line but not the blank line; body is every byte
    // after it, with no chunk or length decoding.
    reply.headers = bytes.substr(0, end + 2);
    reply.body = bytes.substr(end + 4);
    // The status is the number after the first space: "HTTP/1.1 404 Not Found" gives 404.
    reply.status = std::atoi(bytes.c_str() + bytes.find(' ') + 1);
    return reply;
}

std::string postgres_prefix(const std::string& state_file) {
    std::string state = file_text(state_file);
    if (state.empty())
        throw std::runtime_error("no PostgreSQL server for the tests: " + state_file +
                                 " is missing (scripts/postgres-test-server.sh start writes it)");
    // Only the first line of the state file is used; callers append a database name directly to
    // it.
    return state.substr(0, state.find('\n'));
}

struct PgConnection {
    PGconn* connection;
    explicit PgConnection(const std::string& url) : connection(PQconnectdb(url.c_str())) {
        if (PQstatus(connection) != CONNECTION_OK)
            throw std::runtime_error("cannot connect to " + url + ": " +
                                     PQerrorMessage(connection));
    }
    ~PgConnection() { PQfinish(connection); }
};

std::vector<StoredRow> postgres_rows(const std::string& url) {
    PgConnection db(url);
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(
        PQexecParams(db.connection, "SELECT score, name FROM scores ORDER BY id", 0, nullptr,
                     nullptr, nullptr, nullptr, 1),
        PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string("cannot read the scores: ") +
                                 PQerrorMessage(db.connection));
    std::vector<StoredRow> rows;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        auto b = reinterpret_cast<const unsigned char*>(PQgetvalue(result.get(), row, 0));
        // For example, the bytes 00 00 03 84 give 0x384 = 900.
        rows.push_back({int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 |
                                uint32_t(b[3])),
                        std::string(PQgetvalue(result.get(), row, 1),
                                    size_t(PQgetlength(result.get(), row, 1)))});
    }
    return rows;
}

std::vector<StoredRow> sqlite_rows(const std::string& path) {
    sqlite3* db = nullptr;
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> owner(nullptr, sqlite3_close_v2);
    int opened = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The handle is owned right after the open, before the result is checked, so it is also closed
    // when the failure throws.
    owner.reset(db);
    sqlite3_stmt* statement = nullptr;
    if (opened != SQLITE_OK || sqlite3_prepare_v2(db, "SELECT score, name FROM scores ORDER BY id",
                                                  -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot read " + path + ": " + sqlite3_errmsg(db));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(statement, sqlite3_finalize);
    std::vector<StoredRow> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // sqlite3_column_blob returns null for an empty blob, which becomes an empty name.
        auto bytes = static_cast<const char*>(sqlite3_column_blob(statement, 1));
        rows.push_back({sqlite3_column_int(statement, 0),
                        bytes ? std::string(bytes, size_t(sqlite3_column_bytes(statement, 1)))
                              : std::string()});
    }
    return rows;
}
} // namespace

ServerProcess::ServerProcess(const TempDir& dir, std::vector<std::string> args,
                             std::map<std::string, std::string> environment) {
    int n = ++process_count;
    const std::string out_path = dir.file("server-" + std::to_string(n) + ".out");
    const std::string err_path = dir.file("server-" + std::to_string(n) + ".err");
    // When the caller gives no key of its own, the server gets test_key through a file in the
    // test's directory.
    if (!names_key(args, environment)) {
        write_file(dir.file("test.key"), test_key + "\n");
        args.insert(args.end(), {"--key-file", dir.file("test.key")});
    }
    // A replay's check may take the server's 5 s of CPU time times the time factor (and the
    // wall-clock time the server gives it grows with that): a sanitizer build checks
    // several times slower, and a busy machine gives the check's worker less of a core.
    if (!names_option(args, "--replay-cpu")) {
        // With a time factor of 2 the limit is 10 s; the cap keeps it at one hour however large
        // the factor grows.
        const double cpu = std::min(3600.0, 5 * time_factor());
        args.insert(args.end(), {"--replay-cpu", std::to_string(cpu)});
    }
    // Port 0 goes first so the operating system picks a free port, which the server then prints.
    args.insert(args.begin(), {"--port", "0"});
    process_ = spawn_server(args, environment, out_path, err_path);

    // Wait for the line that names the port; a server built with sanitizers starts slowly.
    const std::string marker = "listening on 127.0.0.1:";
    const auto until = std::chrono::steady_clock::now() + scaled(std::chrono::seconds(30));
    while (std::chrono::steady_clock::now() < until) {
        std::string out = output();
        size_t at = out.find(marker);
        if (at != std::string::npos && out.find('\n', at) != std::string::npos) {
            port_ = std::atoi(out.c_str() + at + marker.size());
            return;
        }
        // An early exit ends the wait at once with the server's status and error output, instead
        // of waiting out the whole limit.
        if (!process_->running())
            throw std::runtime_error("the server did not start (status " +
                                     std::to_string(*process_->status()) + "): " + errors());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // On timeout the child is killed before the throw, so it does not outlive the failed
    // construction.
    process_->kill_hard();
    throw std::runtime_error("the server did not say where it listens in time");
}

ServerProcess::~ServerProcess() = default;

std::string ServerProcess::output() const {
    return process_->out();
}
std::string ServerProcess::errors() const {
    return process_->err();
}

int ServerProcess::stop() {
    // A server that has already ended gives -1 without waiting; otherwise SIGTERM asks it to shut
    // down, and the status from wait is returned.
    if (!process_->running())
        return -1;
    process_->signal(SIGTERM);
    return process_->wait();
}

void ServerProcess::kill_hard() {
    process_->kill_hard();
}

FailedStart run_server(const TempDir& dir, std::vector<std::string> args,
                       std::map<std::string, std::string> environment) {
    int n = ++process_count;
    std::string out = dir.file("run-" + std::to_string(n) + ".out");
    std::string err = dir.file("run-" + std::to_string(n) + ".err");
    // The arguments go out unchanged, with no key, port or CPU limit added, and the 10 s wait is
    // not scaled by the time factor.
    std::unique_ptr<ChildProcess> server = spawn_server(args, environment, out, err);
    if (std::optional<int> status = server->wait_for(std::chrono::seconds(10)))
        return {*status, server->out(), server->err()};
    server->kill_hard();
    // A server still running after 10 s is killed and reported with status -1 and a note in front
    // of its error output.
    return {-1, server->out(), "still running after its time; " + server->err()};
}

HttpReply http_exchange(int port, const std::string& request, const std::string& source) {
    // CloseSocket closes the descriptor on every return path below.
    CloseSocket s{socket(AF_INET, SOCK_STREAM, 0)};
    if (s.fd < 0)
        return {};
    // Every send and every read may wait 30 s, times the time factor: longer than the
    // server gives a replay's check (four times its CPU time, 5 s times the factor, and
    // 10 s more), so the test hears the server's own answer about a check that is slow.
    const timeval limit = scaled_timeval(std::chrono::seconds(30));
    setsockopt(s.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(s.fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (source != "127.0.0.1") {
        sockaddr_in from = loopback_address(source, 0);
        if (bind(s.fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
            return {};
    }
    sockaddr_in to = loopback_address("127.0.0.1", port);
    if (connect(s.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        return {};
    for (size_t sent = 0; sent < request.size();) {
        // MSG_NOSIGNAL keeps a server that has already closed the connection from raising SIGPIPE
        // in the test process.
        ssize_t n = send(s.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the server may refuse before reading everything: read its reply
        sent += size_t(n);
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        ssize_t n = recv(s.fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // A read timeout or error throws away anything read so far and returns an empty reply.
        if (n < 0)
            return {};
        // The reply ends only when the server closes the connection, which the Connection: close
        // header asks for.
        if (n == 0)
            break;
        bytes.append(buffer, size_t(n));
    }
    return parse_reply(bytes);
}

HttpReply http_get(int port, const std::string& path, const std::string& source) {
    return http_exchange(
        port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", source);
}

HttpReply http_post(int port, const std::string& path, const std::string& body,
                    const std::string& source) {
    // Content-Length is the body's byte count, and the body is sent as given, so the caller
    // supplies it already form-encoded.
    return http_exchange(port,
                         "POST " + path +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                             "Content-type: application/x-www-form-urlencoded\r\n"
                             "Content-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body,
                         source);
}

HttpReply get_list(int port) {
    return http_get(port, "/Karvelon/highscores.txt");
}

HttpReply post_submission(int port, const std::string& body, const std::string& source) {
    return http_post(port, "/Karvelon/submit.php", body, source);
}

// The build decides: defining KARVELON_TEST_POSTGRES selects PostgreSQL.
bool testing_postgres() {
#ifdef KARVELON_TEST_POSTGRES
    return true;
#else
    return false;
#endif
}

std::string test_database(const TempDir& dir) {
#ifdef KARVELON_TEST_POSTGRES_STATE
    // PostgreSQL is used only when both macros are defined; otherwise each test gets scores.sqlite
    // in its own directory.
    if (testing_postgres())
        return fresh_postgres_database(KARVELON_TEST_POSTGRES_STATE);
#endif
    return dir.file("scores.sqlite");
}

std::string fresh_postgres_database(const std::string& state_file) {
    // A database of its own for every test; the name is made of numbers only.
    static std::atomic<int> count{0};
    std::string prefix = postgres_prefix(state_file);
    // For example, process 4242 making its second database gets scores_4242_2; made of letters,
    // digits and underscores only, the name needs no quoting in CREATE DATABASE.
    std::string name = "scores_" + std::to_string(getpid()) + "_" + std::to_string(++count);
    // CREATE DATABASE is issued over a connection to the postgres database, since the new database
    // does not exist yet.
    PgConnection db(prefix + "postgres");
    PGresult* result = PQexec(db.connection, ("CREATE DATABASE " + name).c_str());
    bool made = PQresultStatus(result) == PGRES_COMMAND_OK;
    // The result is cleared before the check, so it is freed on the throw path too.
    PQclear(result);
    if (!made)
        throw std::runtime_error("cannot create the test database " + name + ": " +
                                 PQerrorMessage(db.connection));
    return prefix + name;
}

std::vector<StoredRow> stored_rows(const std::string& database) {
    if (database.rfind("postgresql://", 0) == 0)
        return postgres_rows(database);
    return sqlite_rows(database);
}
