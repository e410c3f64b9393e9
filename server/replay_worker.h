#pragma once

#include "replay_check.h"

#include <cstddef>
#include <optional>
#include <string>

// How far the server goes for one replay.
struct ReplayLimits {
    size_t max_unpacked = size_t(64) << 20; // bytes the replay may unpack to
    double cpu_seconds = 5;                 // CPU time of one check
    bool accept_paced = false;              // games whose time the test seam paced (tests)
};

// Checks a replay in a worker process of its own: this server's executable started again
// with replay_worker_argument. The simulation keeps its state in globals, so checks that run
// at once need processes of their own; the kernel ends a worker whose CPU time is spent,
// and a replay that crashes the reader takes only its worker down. Blocks until the check
// is done. A worker that cannot start, crashes or gives no answer is Verdict::failed.
ReplayCheck check_in_worker(const std::string& file, const ReplayLimits& limits);

// Makes every check under way, and every later one, give up at once (Verdict::failed):
// the server is stopping. Safe to call from any thread.
void cancel_replay_checks();

// The first argument that makes karvelon-scores a replay worker: it reads the replay from
// standard input and writes what it found to standard output.
constexpr const char* replay_worker_argument = "--replay-worker";

// The worker's entry: `args` are what follows replay_worker_argument (the unpacked cap,
// the CPU seconds, and "paced" or "clocked" for whether paced games are accepted).
// Returns the exit status.
int run_replay_worker(int argc, char** args);

// The worker's answer as text, and back (nullopt: not a whole answer).
std::string replay_check_text(const ReplayCheck& check);
std::optional<ReplayCheck> replay_check_from_text(const std::string& text);
