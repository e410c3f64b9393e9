/*
 * Runs a program in the background with fork and execv, its standard input read from /dev/null and
 * its output and error written to files that are truncated first, then follows it by its pid.
 * ended polls without blocking, wait blocks, and signal and resident_kib act only while a child is
 * held; pid_ is -1 whenever none is, which each method checks first. The destructor kills and
 * reaps a child still held. describe_status turns a waitpid status into text for reports.
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

ChildProcess::~ChildProcess() {
    // A child left running (the monkey stopped by an error of its own) does not outlive it.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void ChildProcess::start(const Spec& spec) {
    std::vector<std::string> argv_text{spec.program};
    argv_text.insert(argv_text.end(), spec.args.begin(), spec.args.end());
    // argv points into the strings of argv_text, so argv_text must stay alive until execv, which
    // it does in this scope.
    std::vector<char*> argv;
    for (std::string& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    if (pid == 0) {
        const int out = ::open(spec.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(spec.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int none = ::open("/dev/null", O_RDONLY);
        // A child that cannot set up its files exits with 120 and one whose execv fails exits with
        // 121, so the parent sees both as exit statuses.
        if (out < 0 || err < 0 || none < 0 || ::dup2(none, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0)
            _exit(120);
        for (const auto& [name, value] : spec.environment) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::execv(spec.program.c_str(), argv.data());
        std::fprintf(stderr, "cannot run %s: %s\n", spec.program.c_str(), std::strerror(errno));
        _exit(121);
    }
    pid_ = pid;
}

bool ChildProcess::ended(int& status) {
    // With no child held this reports an end without touching `status`, so the caller's own value
    // stays.
    if (pid_ <= 0)
        return true;
    const pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
        pid_ = -1;
        return true;
    }
    return false;
}

int ChildProcess::wait() {
    int status = 0;
    // Retries only when interrupted by a signal; any other waitpid failure gives up with status 0.
    while (pid_ > 0 && ::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

void ChildProcess::signal(int number) {
    if (pid_ > 0)
        ::kill(pid_, number);
}

long ChildProcess::resident_kib() const {
    if (pid_ <= 0)
        return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", int(pid_));
    FILE* file = std::fopen(path, "r");
    if (!file)
        return 0;
    long size = 0, resident = 0;
    const bool read = std::fscanf(file, "%ld %ld", &size, &resident) == 2;
    std::fclose(file);
    // The second field of statm counts resident pages; with 4096-byte pages each one is 4 KiB.
    return read ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

std::string describe_status(int status) {
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        // The abbreviation comes without its SIG prefix, which is added here; an unknown number is
        // printed as a number.
        const char* name = sigabbrev_np(WTERMSIG(status));
        return std::string("killed by signal ") +
               (name ? "SIG" + std::string(name) : std::to_string(WTERMSIG(status)));
    }
    return "ended oddly (" + std::to_string(status) + ")";
}
