/*
 * Shares a fixed number of replay-check slots between address prefixes, all under one mutex. take
 * hands out a free slot at once, or puts the caller in waiters_ and sleeps on changed_ until grant
 * marks it granted, the wait runs out, or close runs. Each Slot gives its place back through
 * give_back when it is destroyed, and give_back calls grant again. prefixes_ counts slots held and
 * waiters for each prefix, with the clock value of its last service, and grant picks the waiter
 * with the smallest (held, last_served, arrival) tuple.
 */
#include "verification_slots.h"

#include <arpa/inet.h>
#include <cstring>
#include <tuple>

std::string address_prefix(const std::string& address) {
    in_addr v4{};
    in6_addr v6{};
    char text[INET6_ADDRSTRLEN] = "";
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        v4.s_addr &= htonl(0xFFFFFF00u);
        inet_ntop(AF_INET, &v4, text, sizeof text);
        return std::string(text) + "/24";
    }
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            std::memcpy(&v4, v6.s6_addr + 12, 4);
            v4.s_addr &= htonl(0xFFFFFF00u);
            inet_ntop(AF_INET, &v4, text, sizeof text);
            return std::string(text) + "/24";
        }
        // Zeroes the low 64 bits, leaving the /64 network.
        std::memset(v6.s6_addr + 8, 0, 8);
        inet_ntop(AF_INET6, &v6, text, sizeof text);
        return std::string(text) + "/64";
    }
    // Text that parses as neither kind of address is its own prefix.
    return address;
}

VerificationSlots::VerificationSlots(int count, int most_waiting)
    : free_(count), most_waiting_(most_waiting) {}

std::optional<VerificationSlots::Slot> VerificationSlots::take(const std::string& prefix,
                                                               std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // Free slots are handed to waiters as they free: one still free means nobody waits.
    if (free_ > 0) {
        --free_;
        serve(prefixes_[prefix]);
        return std::optional<Slot>(std::in_place, *this, prefix);
    }
    Prefix& own = prefixes_[prefix];
    // own.waiting > 0 keeps each prefix to one waiter; the room's size counts granted waiters that
    // have not yet left as well.
    if (closed_ || wait.count() <= 0 || int(waiters_.size()) >= most_waiting_ || own.waiting > 0) {
        forget_if_idle(prefix);
        return std::nullopt;
    }
    ++own.waiting;
    auto me = waiters_.insert(waiters_.end(), Waiter{prefix, ++clock_});
    grant();
    // The predicate also covers spurious wakeups; grant sets granted under the mutex, after it has
    // already counted the slot as taken.
    changed_.wait_for(lock, wait, [&] { return me->granted || closed_; });
    const bool granted = me->granted;
    // A waiter granted just as its time ran out still gets the slot, because grant has already
    // taken it from free_.
    waiters_.erase(me);
    --prefixes_[prefix].waiting;
    if (!granted) {
        forget_if_idle(prefix);
        return std::nullopt;
    }
    return std::optional<Slot>(std::in_place, *this, prefix);
}

void VerificationSlots::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

int VerificationSlots::waiting() {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const Waiter& w : waiters_)
        count += w.granted ? 0 : 1;
    return count;
}

void VerificationSlots::give_back(const std::string& prefix) {
    std::lock_guard lock(mutex_);
    ++free_;
    --prefixes_[prefix].held;
    forget_if_idle(prefix);
    grant();
}

void VerificationSlots::grant() {
    bool any = false;
    while (free_ > 0) {
        Waiter* next = nullptr;
        std::tuple<int, uint64_t, uint64_t> best{};
        for (Waiter& w : waiters_) {
            if (w.granted)
                continue;
            const Prefix& p = prefixes_[w.prefix];
            // With prefix A holding 2 and B holding 0, B's waiter comes first whatever the
            // arrivals; for equal held counts, the smaller last_served wins, and 0 belongs to a
            // prefix newly in the table.
            std::tuple<int, uint64_t, uint64_t> order{p.held, p.last_served, w.arrival};
            if (!next || order < best) {
                next = &w;
                best = order;
            }
        }
        if (!next)
            break;
        next->granted = true;
        --free_;
        serve(prefixes_[next->prefix]);
        any = true;
    }
    if (any)
        changed_.notify_all();
}

void VerificationSlots::serve(Prefix& prefix) {
    ++prefix.held;
    prefix.last_served = ++clock_;
}

// A prefix with nothing held and nobody waiting is forgotten, so the table holds only the
// prefixes at work; one that comes back starts as never served, after those that wait.
void VerificationSlots::forget_if_idle(const std::string& prefix) {
    auto it = prefixes_.find(prefix);
    if (it != prefixes_.end() && it->second.held <= 0 && it->second.waiting <= 0)
        prefixes_.erase(it);
}
