#pragma once

#include "score_store.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The list reply held in memory, so that serving the list costs no database work. It is
// read again after every score this server stores and, for a store other servers write
// to, whenever it is older than its maximum age. Safe to use from several threads.
class HighscoreCache {
  public:
    using Clock = std::chrono::steady_clock;

    // Makes a reply from the store; throws StoreError when it cannot.
    using Producer = std::function<std::string(ScoreStore&)>;

    // Without a maximum age the reply is only read again after a store.
    HighscoreCache(ScoreStore& store, std::optional<Clock::duration> max_age);
    // A cache of another reply made from the store (the verified list, the public page).
    HighscoreCache(ScoreStore& store, std::optional<Clock::duration> max_age, Producer produce);

    // The list reply. Reads the store when the cached reply is too old or was dropped;
    // when that fails, serves the last reply it had, or throws StoreError if it never
    // had one.
    std::shared_ptr<const std::string> reply();

    // Reads the list from the store and publishes it. Of two refreshes running at once,
    // the one that started reading last wins, so the published list never goes back to
    // one without a score whose store had finished. Throws StoreError.
    void refresh();

    // Called after a score was stored: refreshes, or when the store cannot be read now,
    // drops the reply so that the next request reads it. Never throws.
    void after_store() noexcept;

    // Called after a score was stored, for a reply that is dear to make: the next request
    // makes it again, while others meanwhile get the one before. Never throws.
    void invalidate() noexcept;

  private:
    void read_and_publish(uint64_t ticket);

    ScoreStore& store_;
    Producer produce_;
    std::optional<Clock::duration> max_age_;
    std::atomic<uint64_t> tickets_{0};
    std::atomic<bool> refreshing_{false};

    std::mutex mutex_; // guards what follows
    std::shared_ptr<const std::string> reply_;
    uint64_t reply_ticket_ = 0;
    Clock::time_point read_at_{};
    bool dropped_ = true;
};

// What the list cache makes: the five best scores, or the five best verified ones.
HighscoreCache::Producer list_producer(bool verified_only);
