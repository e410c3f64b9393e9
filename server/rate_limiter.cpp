#include "rate_limiter.h"

#include <algorithm>

RateLimiter::RateLimiter(int limit, Clock::duration window, size_t most_addresses)
    : limit_(limit), window_(window), most_addresses_(std::max<size_t>(1, most_addresses)) {}

bool RateLimiter::allow(const std::string& address, Clock::time_point now) {
    if (limit_ <= 0)
        return true;
    std::lock_guard lock(mutex_);
    forget_quiet_addresses(now);
    auto found = recent_.find(address);
    if (found == recent_.end()) {
        if (recent_.size() >= most_addresses_) {
            recent_.erase(by_last_use_.front());
            by_last_use_.pop_front();
        }
        found =
            recent_.emplace(address, Entry{{}, by_last_use_.insert(by_last_use_.end(), address)})
                .first;
    }
    Entry& entry = found->second;
    std::deque<Clock::time_point>& times = entry.times;
    while (!times.empty() && now - times.front() >= window_)
        times.pop_front();
    if (times.size() >= size_t(limit_))
        return false;
    times.push_back(now);
    by_last_use_.splice(by_last_use_.end(), by_last_use_, entry.in_order);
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
        if (it->second.times.empty() || now - it->second.times.back() >= window_) {
            by_last_use_.erase(it->second.in_order);
            it = recent_.erase(it);
        } else {
            ++it;
        }
    }
}
