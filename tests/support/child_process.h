#pragma once

#include "support/files.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// What a program run as a child process left behind.
struct ChildResult {
    int exit_status = -1; // the exit status, or 1000 + the signal that ended it
    std::string out, err;
};

// Runs a program with these arguments and extra environment variables (name, value;
// an empty value unsets the variable), its standard output and error captured through
// files in `dir`, and waits for it. With a time limit, a program still running after that
// many seconds is ended by SIGALRM (status 1014), so a stuck child fails the test instead
// of hanging it.
inline ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::pair<std::string, std::string>>& env,
                             const std::filesystem::path& dir, unsigned time_limit = 0) {
    const std::string out_path = (dir / "child_out.txt").string();
    const std::string err_path = (dir / "child_err.txt").string();
    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_strings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    ChildResult result;
    pid_t pid = fork();
    if (pid == 0) {
        FILE* out = std::freopen(out_path.c_str(), "w", stdout);
        FILE* err = std::freopen(err_path.c_str(), "w", stderr);
        if (!out || !err)
            _exit(120);
        for (const auto& [name, value] : env) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        if (time_limit)
            alarm(time_limit); // outlives the exec
        execv(program.c_str(), argv.data());
        _exit(121);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}
