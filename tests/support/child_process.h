#pragma once

#include "support/test_time.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Changes to the environment a child starts with: each name set to its value, or removed
// when the value is empty. Everything else is inherited from the test.
using ChildEnvironment = std::vector<std::pair<std::string, std::string>>;

// The status of a child that ended: its exit status, or 1000 + the signal that ended it.
int child_status(int wait_status);

// A program running in the background with posix_spawn, its standard input /dev/null and
// its standard output and error going to two files. A child still running when the object
// goes is killed and reaped, so a failing test never leaves one behind.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const ChildEnvironment& env, std::string out_path, std::string err_path);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // True until the child has ended (it is reaped on the first call that sees it).
    bool running();
    // The status once the child has ended (see child_status).
    std::optional<int> status() const { return status_; }
    // Sends a signal to a running child.
    void signal(int number);
    // Waits for the child to end, at most `limit` after the time factor; the status, or
    // nothing when it is still running then.
    std::optional<int> wait_for(std::chrono::milliseconds limit);
    // Waits as long as it takes.
    int wait();
    // SIGKILL, then the status.
    int kill_hard();

    // What the child wrote so far.
    std::string out() const;
    std::string err() const;

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string out_path_, err_path_;
};

// What a program run to its end left behind.
struct ChildResult {
    int exit_status = -1; // the exit status, or 1000 + the signal that ended it
    bool timed_out = false;
    std::string out, err;
};

// Runs a program with these arguments and environment changes, its output captured through
// files in `dir`, and waits for it. With a time limit (seconds, scaled by time_factor), a
// program still running after it is killed (status 1009, timed_out set), so a stuck child
// fails the test instead of hanging it.
ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      const ChildEnvironment& env, const std::filesystem::path& dir,
                      unsigned time_limit = 0);
