#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// A program run in the background with its standard output and error in files, watched
// while it runs.
class ChildProcess {
  public:
    struct Spec {
        std::string program;
        std::vector<std::string> args;
        // Variables set for the child (an empty value unsets the variable).
        std::vector<std::pair<std::string, std::string>> environment;
        std::string out_path, err_path;
    };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program; throws when it cannot be started at all.
    void start(const Spec& spec);
    // Whether it has ended (then `status` holds what waitpid gave); never blocks.
    bool ended(int& status);
    // Waits for the end.
    int wait();
    void signal(int number);
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Resident memory in KiB, from /proc; 0 when it cannot be read.
    long resident_kib() const;

  private:
    pid_t pid_ = -1;
};

// "exit status N" or "killed by signal NAME".
std::string describe_status(int status);
