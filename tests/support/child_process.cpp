/*
 * Starts test programs with posix_spawn, with standard input from /dev/null and output and error
 * truncated into two files, and tracks each one until it is reaped. The child's environment is the
 * test's own with the requested changes merged in. running() is the one place that reaps without
 * blocking and records the status. wait_for polls it with growing sleeps, wait blocks, and
 * kill_hard sends SIGKILL and then waits. run_child ties these together with numbered output files
 * and an optional time limit.
 */
#include "support/child_process.h"

#include "support/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>

extern char** environ;

// Examples: a normal exit with code 3 gives 3, a child ended by SIGKILL (9) gives 1009, and a
// status that is neither an exit nor a signal gives 1000.
int child_status(int wait_status) {
    if (WIFEXITED(wait_status))
        return WEXITSTATUS(wait_status);
    return 1000 + (WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0);
}

namespace {
// The test's environment with the changes applied, as "NAME=value" strings.
std::vector<std::string> child_environment(const ChildEnvironment& changes) {
    // The map keeps one value per name, so a change replaces an inherited entry, and the result
    // comes out sorted by name.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals)
            variables[std::string(*entry, size_t(equals - *entry))] = equals + 1;
    }
    for (const auto& [name, value] : changes) {
        // An empty value removes the name, so a variable cannot be passed as set but empty.
        if (value.empty())
            variables.erase(name);
        else
            variables[name] = value;
    }
    std::vector<std::string> strings;
    for (const auto& [name, value] : variables)
        strings.push_back(name + "=" + value);
    return strings;
}

// The pointers point into `strings`, which must outlive the list and must not be resized; the
// final null ends argv and envp as exec requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> list;
    for (std::string& s : strings)
        list.push_back(s.data());
    list.push_back(nullptr);
    return list;
}

// posix_spawn's two records, destroyed on every path.
struct SpawnSetUp {
    posix_spawn_file_actions_t actions;
    SpawnSetUp() { posix_spawn_file_actions_init(&actions); }
    ~SpawnSetUp() { posix_spawn_file_actions_destroy(&actions); }
    SpawnSetUp(const SpawnSetUp&) = delete;
    SpawnSetUp& operator=(const SpawnSetUp&) = delete;
};
} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ChildEnvironment& env, std::string out_path, std::string err_path)
    : out_path_(std::move(out_path)), err_path_(std::move(err_path)) {
    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<std::string> env_strings = child_environment(env);
    std::vector<char*> argv = pointers(argv_strings), envp = pointers(env_strings);

    SpawnSetUp set_up;
    // With standard input on /dev/null, a child that reads input gets end of file at once instead
    // of blocking.
    posix_spawn_file_actions_addopen(&set_up.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&set_up.actions, 1, out_path_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&set_up.actions, 2, err_path_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A bare name is looked up on the PATH, as a shell would.
    const bool bare = program.find('/') == std::string::npos;
    int failed = bare ? posix_spawnp(&pid_, program.c_str(), &set_up.actions, nullptr, argv.data(),
                                     envp.data())
                      : posix_spawn(&pid_, program.c_str(), &set_up.actions, nullptr, argv.data(),
                                    envp.data());
    // posix_spawn returns an error number instead of setting errno, hence strerror(failed);
    // resetting pid_ leaves running() and the destructor with no child to act on.
    if (failed != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(failed));
    }
}

ChildProcess::~ChildProcess() {
    if (running())
        kill_hard();
}

bool ChildProcess::running() {
    // Once a status is recorded the child has been reaped, so it is never waited on twice.
    if (pid_ <= 0 || status_)
        return false;
    int wait_status = 0;
    pid_t got = waitpid(pid_, &wait_status, WNOHANG);
    // ECHILD means there is no such child to wait for; the status is then recorded as -1.
    if (got == pid_ || (got < 0 && errno == ECHILD)) {
        status_ = got == pid_ ? child_status(wait_status) : -1;
        return false;
    }
    return true;
}

void ChildProcess::signal(int number) {
    if (running())
        ::kill(pid_, number);
}

std::optional<int> ChildProcess::wait_for(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + scaled(limit);
    auto pause = std::chrono::milliseconds(1);
    while (running()) {
        if (std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        std::this_thread::sleep_for(pause);
        // The sleeps double from 1 ms up to a cap of 20 ms (1, 2, 4, 8, 16, 20, 20...), so a fast
        // child is noticed quickly without a busy loop.
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    return status_;
}

int ChildProcess::wait() {
    if (running()) {
        int wait_status = 0;
        // EINTR only interrupts the wait, so it is retried until the child is reaped.
        while (waitpid(pid_, &wait_status, 0) < 0 && errno == EINTR) {
        }
        status_ = child_status(wait_status);
    }
    // Gives -1 when no child was started or it could not be reaped.
    return status_.value_or(-1);
}

int ChildProcess::kill_hard() {
    if (running())
        ::kill(pid_, SIGKILL);
    return wait();
}

std::string ChildProcess::out() const {
    return read_file(out_path_);
}

std::string ChildProcess::err() const {
    return read_file(err_path_);
}

ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      const ChildEnvironment& env, const std::filesystem::path& dir,
                      unsigned time_limit) {
    // Each run's files have names of their own, so runs side by side never mix their output.
    static std::atomic<int> runs{0};
    const std::string n = std::to_string(++runs);
    ChildProcess child(program, args, env, (dir / ("child-" + n + ".out")).string(),
                       (dir / ("child-" + n + ".err")).string());
    ChildResult result;
    // A limit of 0 means waiting without any limit.
    if (time_limit == 0) {
        result.exit_status = child.wait();
    } else if (auto status = child.wait_for(std::chrono::seconds(time_limit))) {
        result.exit_status = *status;
    } else {
        result.timed_out = true;
        result.exit_status = child.kill_hard();
    }
    result.out = child.out();
    result.err = child.err();
    // The note gives the scaled limit in whole seconds: a scaled limit of 10000 ms shows as 10 s.
    if (result.timed_out)
        result.err += "\n(killed: still running after " +
                      std::to_string(scaled(std::chrono::seconds(time_limit)).count() / 1000) +
                      " s)\n";
    return result;
}
