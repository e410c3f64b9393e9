#pragma once

#include "support/child_process.h"
#include "support/temp_dir.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// The key every test server signs with.
inline const std::string test_key = "k3y-Of-Test";

// A karvelon-scores process of the test's own, listening on 127.0.0.1 on a port the
// system picked; its standard output and error go to files in `dir`.
class ServerProcess {
  public:
    // Starts the server with --port 0, a key file holding test_key (unless `args` names
    // one), --replay-cpu of 5 s times the time factor (unless `args` names it) and `args`,
    // and waits until it says where it listens. `environment` is set
    // (or, for an empty value, removed) in the child. Throws when it does not start.
    ServerProcess(const TempDir& dir, std::vector<std::string> args,
                  std::map<std::string, std::string> environment = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    pid_t process_id() const { return process_->pid(); }
    std::string output() const; // standard output so far
    std::string errors() const; // standard error so far

    // SIGTERM, then the exit status (or 1000 + signal).
    int stop();
    // SIGKILL, at once.
    void kill_hard();

  private:
    std::unique_ptr<ChildProcess> process_;
    int port_ = 0;
};

// How a server run that is meant to fail at start-up ended.
struct FailedStart {
    int status;
    std::string output, errors;
};

// Runs the server with `args` until it exits (at most 10 seconds, times the time factor).
FailedStart run_server(const TempDir& dir, std::vector<std::string> args,
                       std::map<std::string, std::string> environment = {});

// A submission the server must refuse: what it shows, its body, the status and a part of
// the one-line reason the server gives.
struct Refusal {
    const char* what;
    std::string body;
    int status;
    const char* reason;
};

// A reply read to the end of the connection. status is -1 when the exchange failed
// (refused, reset, or no reply in time: 30 s for each send and read, times the time factor).
struct HttpReply {
    int status = -1;
    std::string headers, body;
};

// Sends `request` as it is to 127.0.0.1:port from `source` (an address of the loopback
// range) and reads the reply until the server closes the connection.
HttpReply http_exchange(int port, const std::string& request,
                        const std::string& source = "127.0.0.1");
HttpReply http_get(int port, const std::string& path, const std::string& source = "127.0.0.1");
HttpReply http_post(int port, const std::string& path, const std::string& body,
                    const std::string& source = "127.0.0.1");

// The game's list and submission paths.
HttpReply get_list(int port);
HttpReply post_submission(int port, const std::string& body,
                          const std::string& source = "127.0.0.1");

// A row of the scores table, read straight from the database.
struct StoredRow {
    int32_t score;
    std::string name;
};

// Where a test's scores go: a SQLite file in `dir`, or a fresh PostgreSQL database on the
// tests' server when the test program is built for PostgreSQL.
std::string test_database(const TempDir& dir);
// A fresh database on the PostgreSQL server whose state file (written by
// scripts/postgres-test-server.sh) is `state_file`. Throws when there is none.
std::string fresh_postgres_database(const std::string& state_file);
// Every row of the scores table, in the order of submission.
std::vector<StoredRow> stored_rows(const std::string& database);
// True in the test program built for PostgreSQL.
bool testing_postgres();
