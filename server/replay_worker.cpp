/*
 * Runs each replay check in a child process that is this same executable. The server side spawns
 * it with two pipes, feeds it the replay on standard input, and watches its CPU time and the
 * cancel descriptor while it reads a short line-based answer back. The worker side caps its own
 * CPU time, runs check_replay and writes the answer with replay_check_text, which
 * replay_check_from_text parses, so those two must stay in step.
 */
#include "replay_worker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
// The answer of a worker is small; anything longer is no answer.
constexpr size_t max_answer = size_t(1) << 20;
// The most a worker reads from its standard input.
constexpr size_t max_worker_input = size_t(256) << 20;

// Owns one descriptor and closes it on reset or when it goes out of scope, so every early return
// closes the pipe ends already opened; -1 means none.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
};

// Readable once the server is stopping: every check polls it beside its worker's pipes.
int cancel_descriptor() {
    // Created once and never read, so after one cancel_replay_checks it stays readable for every
    // later poll; non-blocking, so the write that signals it does not wait.
    static const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}

ReplayCheck failed(const std::string& reason) {
    ReplayCheck check;
    check.verdict = ReplayCheck::Verdict::failed;
    check.reason = reason;
    return check;
}

// The answer holds one key per line, so a newline inside the reason would start a line that
// replay_check_from_text rejects.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

double cpu_seconds_of(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

void cancel_replay_checks() {
    uint64_t one = 1;
    ssize_t ignored = write(cancel_descriptor(), &one, sizeof one);
    (void)ignored;
}

std::string replay_check_text(const ReplayCheck& check) {
    // The verdict goes as the enum's number (verified 0 up to failed 4), and the text always ends
    // with an end line so that a cut-off answer does not read.
    std::string text = "verdict " + std::to_string(int(check.verdict)) + "\n";
    text += "reason " + one_line(check.reason) + "\n";
    text += "money " + std::to_string(check.money) + "\n";
    text += "cheat " + std::to_string(int(check.cheat_used)) + "\n";
    text += "shop " + std::to_string(int(check.shop_used)) + "\n";
    for (const LevelRecord& level : check.levels)
        text += "level " + std::to_string(level.level) + " " + std::to_string(level.money_after) +
                " " + piece_scores_text(level.piece_scores) + "\n";
    return text + "end\n";
}

std::optional<ReplayCheck> replay_check_from_text(const std::string& text) {
    ReplayCheck check;
    std::istringstream lines(text);
    std::string line;
    bool ended = false, has_verdict = false;
    // Keys may come in any order and a repeated key overrides its earlier value, except level
    // lines, which append; any line after end makes the answer unreadable.
    while (std::getline(lines, line)) {
        if (ended)
            return std::nullopt;
        std::string key = line.substr(0, line.find(' '));
        std::string value = line.size() > key.size() ? line.substr(key.size() + 1) : "";
        std::istringstream in(value);
        if (key == "verdict") {
            int verdict = -1;
            if (!(in >> verdict) || verdict < 0 || verdict > int(ReplayCheck::Verdict::failed))
                return std::nullopt;
            check.verdict = ReplayCheck::Verdict(verdict);
            has_verdict = true;
        } else if (key == "reason") {
            check.reason = value;
        } else if (key == "money") {
            if (!(in >> check.money))
                return std::nullopt;
        } else if (key == "cheat" || key == "shop") {
            int flag = 0;
            if (!(in >> flag))
                return std::nullopt;
            (key == "cheat" ? check.cheat_used : check.shop_used) = flag != 0;
        } else if (key == "level") {
            LevelRecord level;
            std::string pieces;
            if (!(in >> level.level >> level.money_after))
                return std::nullopt;
            in >> pieces;
            level.piece_scores = piece_scores_from_text(pieces);
            // Writing the scores back must give the same text, so "007" or "1," is refused even
            // though it parses.
            if (piece_scores_text(level.piece_scores) != pieces)
                return std::nullopt;
            check.levels.push_back(level);
        } else if (key == "end") {
            ended = true;
        } else {
            return std::nullopt;
        }
    }
    if (!ended || !has_verdict)
        return std::nullopt;
    return check;
}

ReplayCheck check_in_worker(const std::string& file, const ReplayLimits& limits) {
    const int cancel = cancel_descriptor();
    int to_worker[2], from_worker[2];
    // Both pipes are close-on-exec, so the worker gets them only through the dup2 actions below;
    // an Fd closes the first pipe if the second cannot be made.
    if (pipe2(to_worker, O_CLOEXEC) != 0)
        return failed(std::string("no pipe for a replay worker: ") + std::strerror(errno));
    Fd in_read(to_worker[0]), in_write(to_worker[1]);
    if (pipe2(from_worker, O_CLOEXEC) != 0)
        return failed(std::string("no pipe for a replay worker: ") + std::strerror(errno));
    Fd out_read(from_worker[0]), out_write(from_worker[1]);

    // The worker gets the two pipes and nothing else of the server's: no client connection
    // stays open in it. Signals are as a fresh process has them.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's end of each pipe becomes its standard input and output, and the closefrom action
    // then closes every descriptor from 3 up in the child.
    posix_spawn_file_actions_adddup2(&actions, in_read.fd, 0);
    posix_spawn_file_actions_adddup2(&actions, out_write.fd, 1);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string unpacked = std::to_string(limits.max_unpacked);
    std::string cpu = seconds_text(limits.cpu_seconds);
    // On Linux this path names the running executable, so the worker is this same program; it also
    // serves as argv[0].
    char self[] = "/proc/self/exe";
    std::string worker_text = replay_worker_argument;
    std::string paced = limits.accept_paced ? "paced" : "clocked";
    char* argv[] = {self, worker_text.data(), unpacked.data(), cpu.data(), paced.data(), nullptr};
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, self, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return failed(std::string("cannot start a replay worker: ") + std::strerror(spawned));
    // The parent closes the child's ends, so out_read reaches end of file when the worker exits,
    // and the worker sees end of input once in_write is closed.
    in_read.reset();
    out_write.reset();
    fcntl(in_write.fd, F_SETFL, O_NONBLOCK);
    fcntl(out_read.fd, F_SETFL, O_NONBLOCK);

    // Hand over the replay and read the answer at once, so that neither side waits on a
    // full pipe. The worker's budget is CPU time, read from its CPU clock: on a busy
    // machine a check takes longer but is not cut short. Only a worker that uses no CPU
    // for a long while (stuck, not slow) is ended by the wall clock.
    clockid_t cpu_clock{};
    const bool has_cpu_clock = clock_getcpuclockid(pid, &cpu_clock) == 0;
    auto cpu_used = [&] {
        timespec t{};
        // -1 never exceeds last_cpu, so without a CPU clock only the wall clock and the writes
        // count as progress.
        if (!has_cpu_clock || clock_gettime(cpu_clock, &t) != 0)
            return -1.0;
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    constexpr auto stuck_after = std::chrono::seconds(30);
    auto last_progress = std::chrono::steady_clock::now();
    double last_cpu = 0;
    size_t sent = 0;
    std::string answer;
    bool timed_out = false, too_long = false, cancelled = false, over_budget = false;
    while (out_read.fd >= 0) {
        const auto now = std::chrono::steady_clock::now();
        if (double cpu = cpu_used(); cpu > last_cpu) {
            last_cpu = cpu;
            last_progress = now;
            // Checked against the exact budget, ahead of the kernel's whole-second limit: a 2.5 s
            // budget ends at about 2.5 s, not at 3.
            if (cpu > limits.cpu_seconds) {
                over_budget = true;
                break;
            }
        }
        if (now - last_progress > stuck_after) {
            timed_out = true;
            break;
        }
        pollfd fds[3] = {{cancel, POLLIN, 0}, {out_read.fd, POLLIN, 0}, {in_write.fd, POLLOUT, 0}};
        int count = in_write.fd >= 0 ? 3 : 2;
        // The 50 ms timeout makes the loop sample the CPU clock and the stuck timer even when
        // neither pipe moves.
        int ready = poll(fds, nfds_t(count), 50);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (fds[0].revents) {
            cancelled = true;
            break;
        }
        if (count == 3 && fds[2].revents) {
            ssize_t n = write(in_write.fd, file.data() + sent, file.size() - sent);
            if (n > 0) {
                sent += size_t(n);
                last_progress = std::chrono::steady_clock::now();
            }
            // Closing in_write after the last byte gives the worker end of input; an empty file is
            // closed after a zero-byte write.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == file.size())
                in_write.reset(); // done, or the worker stopped reading
        }
        if (fds[1].revents) {
            char buffer[4096];
            ssize_t n = read(out_read.fd, buffer, sizeof buffer);
            if (n > 0)
                answer.append(buffer, size_t(n));
            if (answer.size() > max_answer) {
                too_long = true;
                break;
            }
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                out_read.reset();
        }
    }
    // An open out_read also covers a loop left by a poll error, so wait4 below does not wait on a
    // live worker.
    if (timed_out || too_long || cancelled || over_budget || out_read.fd >= 0)
        kill(pid, SIGKILL);
    in_write.reset();
    out_read.reset();
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }

    // The kernel stops a worker at the whole second after its budget (SIGXCPU, then
    // SIGKILL); one that finished over its budget is too slow all the same.
    if (cancelled)
        return failed("the server is stopping");
    // A SIGKILL that no timeout, overlong answer or budget break explains is taken as the kernel's
    // hard CPU limit; SIGXCPU comes from its soft limit.
    bool cpu_signal = WIFSIGNALED(status) &&
                      (WTERMSIG(status) == SIGXCPU ||
                       (WTERMSIG(status) == SIGKILL && !timed_out && !too_long && !over_budget));
    // Too slow is decided before the other failures, so a worker ended at its CPU limit is
    // reported as the replay's fault, not the server's.
    if (over_budget || cpu_signal || cpu_seconds_of(usage) > limits.cpu_seconds) {
        ReplayCheck slow;
        slow.verdict = ReplayCheck::Verdict::too_slow;
        slow.reason = "replay takes more than " + seconds_text(limits.cpu_seconds) +
                      " s of CPU time to check";
        return slow;
    }
    if (timed_out)
        return failed("a replay worker gave no answer in time");
    if (too_long)
        return failed("a replay worker's answer was too long");
    // Exit status 2 (bad arguments, no CPU limit or too much input) and 3 (answer not written)
    // from run_replay_worker land here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return failed(WIFSIGNALED(status)
                          ? "a replay worker died of signal " + std::to_string(WTERMSIG(status))
                          : "a replay worker ended with status " +
                                std::to_string(WEXITSTATUS(status)));
    std::optional<ReplayCheck> check = replay_check_from_text(answer);
    if (!check)
        return failed("a replay worker's answer did not read");
    return *check;
}

int run_replay_worker(int argc, char** args) {
    if (argc != 3) {
        std::fprintf(stderr, "ERROR: a replay worker takes the unpacked cap, CPU seconds and "
                             "whether paced games are accepted\n");
        return 2;
    }
    const bool accept_paced = std::strcmp(args[2], "paced") == 0;
    size_t max_unpacked = size_t(std::strtoull(args[0], nullptr, 10));
    double cpu = std::strtod(args[1], nullptr);
    // The kernel ends this process once its CPU time is spent: SIGXCPU at the soft limit,
    // SIGKILL a second later should that be caught somewhere.
    rlim_t seconds = rlim_t(std::max(1.0, std::ceil(cpu)));
    rlimit limit{seconds, seconds + 1};
    if (setrlimit(RLIMIT_CPU, &limit) != 0) {
        std::fprintf(stderr, "ERROR: a replay worker cannot limit its CPU time: %s\n",
                     std::strerror(errno));
        return 2;
    }
    // A check gives way to the requests the server answers meanwhile (the list above all):
    // a lower priority costs it only time when the machine is busy.
    errno = 0;
    if (nice(10) == -1 && errno != 0)
        std::fprintf(stderr, "WARNING: a replay worker cannot lower its priority: %s\n",
                     std::strerror(errno));
    std::string file;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        file.append(buffer, size_t(n));
        // Over max_worker_input the worker exits with 2 without answering, which the server
        // reports as failed.
        if (file.size() > max_worker_input)
            return 2;
    }
    std::string text;
    // A thrown exception still becomes a full answer with verdict failed, so the server gets its
    // reason instead of a bad exit.
    try {
        text = replay_check_text(check_replay(file, max_unpacked, accept_paced));
    } catch (const std::exception& error) {
        text = replay_check_text(failed(std::string("the replay check failed: ") + error.what()));
    }
    // Writes in a loop, since a pipe may take fewer bytes than asked; exit status 3 tells the
    // server the answer could not be written.
    for (size_t written = 0; written < text.size();) {
        ssize_t n = write(1, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 3;
        written += size_t(n);
    }
    return 0;
}
