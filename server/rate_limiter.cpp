#include "rate_limiter.h"

RateLimiter::RateLimiter(int limit, Clock::duration window) : limit_(limit), window_(window) {}

bool RateLimiter::allow(const std::string& address, Clock::time_point now) {
    if (limit_ <= 0)
        return true;
    std::lock_guard lock(mutex_);
    forget_quiet_addresses(now);
    std::deque<Clock::time_point>& times = recent_[address];
    while (!times.empty() && now - times.front() >= window_)
        times.pop_front();
    if (times.size() >= size_t(limit_))
        return false;
    times.push_back(now);
    return true;
}

size_t RateLimiter::tracked_addresses() {
    std::lock_guard lock(mutex_);
    return recent_.size();
}

// Once per window, drop the addresses whose last submission is older than the window, so
// the table holds only the recent ones however many addresses come by.
void RateLimiter::forget_quiet_addresses(Clock::time_point now) {
    if (now - last_sweep_ < window_)
        return;
    last_sweep_ = now;
    for (auto it = recent_.begin(); it != recent_.end();) {
        if (it->second.empty() || now - it->second.back() >= window_)
            it = recent_.erase(it);
        else
            ++it;
    }
}
