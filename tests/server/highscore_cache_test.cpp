#include "highscore_cache.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {
ScoreRecord unverified(int32_t score, std::string name) {
    ScoreRecord record;
    record.score = score;
    record.name = std::move(name);
    return record;
}

// A store in memory that counts its reads and can be told to fail them.
class MemoryStore final : public ScoreStore {
  public:
    std::vector<HighscoreEntry> best_scores(int count) override {
        std::lock_guard lock(mutex_);
        ++reads;
        if (failing)
            throw StoreError("the store is down");
        std::vector<HighscoreEntry> best = entries_;
        std::stable_sort(best.begin(), best.end(),
                         [](const auto& a, const auto& b) { return a.score > b.score; });
        if (best.size() > size_t(count))
            best.resize(size_t(count));
        return best;
    }
    // Nothing here is verified: the cache of the list is all these tests look at.
    bool add_record(const ScoreRecord& record) override {
        std::lock_guard lock(mutex_);
        entries_.push_back({record.score, record.name});
        return true;
    }
    bool holds_submission(const std::string&, int32_t, const std::string&) override {
        return false;
    }
    std::vector<HighscoreEntry> best_verified_scores(int) override { return {}; }
    PageData page_data(int) override { return {}; }
    std::optional<std::string> replay(int64_t) override { return std::nullopt; }
    bool shared() const override { return false; }
    std::string description() const override { return "memory"; }

    int reads = 0;
    bool failing = false;

  private:
    std::mutex mutex_;
    std::vector<HighscoreEntry> entries_;
};
} // namespace

TEST(HighscoreCache, ServesOneReadUntilAScoreIsStored) {
    MemoryStore store;
    store.add_record(unverified(10, "Ann"));
    HighscoreCache cache(store, std::nullopt);
    EXPECT_EQ(*cache.reply(), "10 Ann\n");
    EXPECT_EQ(*cache.reply(), "10 Ann\n");
    EXPECT_EQ(store.reads, 1);

    // A score written behind the cache's back is not seen without a maximum age...
    store.add_record(unverified(30, "Bo"));
    EXPECT_EQ(*cache.reply(), "10 Ann\n");
    // ...but one this server stored is, at once and from one read.
    store.add_record(unverified(20, "Cy"));
    cache.after_store();
    EXPECT_EQ(store.reads, 2);
    EXPECT_EQ(*cache.reply(), "30 Bo\n20 Cy\n10 Ann\n");
    EXPECT_EQ(store.reads, 2);
}

TEST(HighscoreCache, AMaximumAgeOfZeroReadsForEveryRequest) {
    MemoryStore store;
    HighscoreCache cache(store, HighscoreCache::Clock::duration::zero());
    EXPECT_EQ(*cache.reply(), "");
    store.add_record(unverified(5, "Di"));
    EXPECT_EQ(*cache.reply(), "5 Di\n");
    EXPECT_EQ(store.reads, 2);

    // A long maximum age serves the cached reply.
    MemoryStore other;
    HighscoreCache patient(other, 1h);
    patient.refresh();
    other.add_record(unverified(5, "Di"));
    EXPECT_EQ(*patient.reply(), "");
    EXPECT_EQ(other.reads, 1);
}

TEST(HighscoreCache, AFailingStoreServesTheLastListOrFails) {
    MemoryStore store;
    HighscoreCache cache(store, HighscoreCache::Clock::duration::zero());
    store.failing = true;
    EXPECT_THROW(cache.reply(), StoreError); // never had a list
    EXPECT_THROW(cache.refresh(), StoreError);

    store.failing = false;
    store.add_record(unverified(7, "Ed"));
    EXPECT_EQ(*cache.reply(), "7 Ed\n");
    store.failing = true;
    EXPECT_EQ(*cache.reply(), "7 Ed\n"); // an older list rather than none
}

TEST(HighscoreCache, AStoreWhoseListCannotBeReadDropsTheReply) {
    MemoryStore store;
    store.add_record(unverified(1, "Fay"));
    HighscoreCache cache(store, std::nullopt);
    EXPECT_EQ(*cache.reply(), "1 Fay\n");

    // The refresh after a stored score fails: the next request reads again instead of
    // serving a list without the score, and never throws out of after_store.
    store.add_record(unverified(2, "Gus"));
    store.failing = true;
    cache.after_store();
    store.failing = false;
    EXPECT_EQ(*cache.reply(), "2 Gus\n1 Fay\n");
    const int reads = store.reads;
    EXPECT_EQ(*cache.reply(), "2 Gus\n1 Fay\n");
    EXPECT_EQ(store.reads, reads);
}
