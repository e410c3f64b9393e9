#include "highscore_cache.h"

#include <algorithm>
#include <cstdio>

HighscoreCache::HighscoreCache(ScoreStore& store, std::optional<Clock::duration> max_age)
    : HighscoreCache(store, max_age, list_producer(false)) {}

HighscoreCache::HighscoreCache(ScoreStore& store, std::optional<Clock::duration> max_age,
                               Producer produce)
    : store_(store), produce_(std::move(produce)), max_age_(max_age) {}

std::shared_ptr<const std::string> HighscoreCache::reply() {
    std::shared_ptr<const std::string> reply;
    {
        std::lock_guard lock(mutex_);
        bool fresh = !dropped_ && (!max_age_ || Clock::now() - read_at_ < *max_age_);
        if (reply_ && fresh)
            return reply_;
        reply = reply_;
    }
    // One request reads the store; the others meanwhile serve the reply they had.
    bool claimed = false;
    if (reply) {
        if (refreshing_.exchange(true))
            return reply;
        claimed = true;
    }
    try {
        refresh();
    } catch (const StoreError& error) {
        if (claimed)
            refreshing_ = false;
        if (!reply)
            throw;
        std::fprintf(stderr, "WARNING: serving an older list: %s\n", error.what());
        return reply;
    }
    if (claimed)
        refreshing_ = false;
    std::lock_guard lock(mutex_);
    return reply_;
}

void HighscoreCache::refresh() {
    read_and_publish(++tickets_);
}

// The ticket is taken before reading: a list read with a later ticket holds every score
// whose store finished before an earlier ticket was taken.
void HighscoreCache::read_and_publish(uint64_t ticket) {
    Clock::time_point started = Clock::now();
    auto reply = std::make_shared<const std::string>(produce_(store_));
    std::lock_guard lock(mutex_);
    if (ticket > reply_ticket_) {
        reply_ = std::move(reply);
        reply_ticket_ = ticket;
        read_at_ = started;
        dropped_ = false;
    }
}

void HighscoreCache::after_store() noexcept {
    uint64_t ticket = ++tickets_;
    try {
        read_and_publish(ticket);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "WARNING: the list will be read again later: %s\n", error.what());
        // No list read before this ticket may be published now: it could lack the score.
        std::lock_guard lock(mutex_);
        dropped_ = true;
        reply_ticket_ = std::max(reply_ticket_, ticket);
    }
}

void HighscoreCache::invalidate() noexcept {
    uint64_t ticket = ++tickets_;
    // A reply being made now may lack the score just stored: it may be served, but only
    // until the next request makes one again.
    std::lock_guard lock(mutex_);
    dropped_ = true;
    reply_ticket_ = std::max(reply_ticket_, ticket);
}

HighscoreCache::Producer list_producer(bool verified_only) {
    if (verified_only)
        return [](ScoreStore& from) {
            return format_highscores(from.best_verified_scores(highscore_list_size));
        };
    return
        [](ScoreStore& from) { return format_highscores(from.best_scores(highscore_list_size)); };
}
