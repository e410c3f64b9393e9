#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

// Counts the submissions of each client address over a sliding window (a minute) and
// refuses those beyond the limit. Safe to call from several threads.
class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    // `limit` submissions per address within `window`; a limit of 0 lets everything pass.
    // At most `most_addresses` addresses are tracked: beyond them, the one whose last
    // submission is the oldest is forgotten, so that a client who makes up addresses (a
    // forwarded one) cannot grow the table without bound; a forgotten address only starts
    // afresh.
    explicit RateLimiter(int limit, Clock::duration window = std::chrono::minutes(1),
                         size_t most_addresses = 100000);

    // Counts one submission from `address` made at `now`. False when that address has
    // already made `limit` submissions within the window before `now`; a refused
    // submission does not count.
    bool allow(const std::string& address, Clock::time_point now);

    // How many addresses are being tracked (those seen within the last window or two).
    size_t tracked_addresses();

  private:
    struct Entry {
        std::deque<Clock::time_point> times;
        std::list<std::string>::iterator in_order; // place in `by_last_use_`
    };
    void forget_quiet_addresses(Clock::time_point now);

    int limit_;
    Clock::duration window_;
    size_t most_addresses_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> recent_;
    std::list<std::string> by_last_use_; // least recently counted first
    Clock::time_point last_sweep_{};
};
