#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

// Counts the submissions of each client address over a sliding window (a minute) and
// refuses those beyond the limit. Safe to call from several threads.
class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    // `limit` submissions per address within `window`; a limit of 0 lets everything pass.
    explicit RateLimiter(int limit, Clock::duration window = std::chrono::minutes(1));

    // Counts one submission from `address` made at `now`. False when that address has
    // already made `limit` submissions within the window before `now`; a refused
    // submission does not count.
    bool allow(const std::string& address, Clock::time_point now);

    // How many addresses are being tracked (those seen within the last window or two).
    size_t tracked_addresses();

  private:
    void forget_quiet_addresses(Clock::time_point now);

    int limit_;
    Clock::duration window_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<Clock::time_point>> recent_;
    Clock::time_point last_sweep_{};
};
