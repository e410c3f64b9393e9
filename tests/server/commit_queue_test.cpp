/*
 * Tests a CommitQueue built around a writer callback that receives batches of PendingScore.
 * commit_async runs queue.commit on a thread of its own and yields "" or the StoreError's message.
 * The first test makes the writer fail only its first batch, and checks that this commit reports
 * the error while a later commit is still written on its own. The second test holds the first
 * batch inside the writer, so commits arriving meanwhile block until it ends and are stored once,
 * in later batches.
 */
#include "commit_queue.h"
#include "score_store.h"
#include "support/test_time.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {
// Commits a score on a thread of its own: "" once stored, else the error it failed with.
std::future<std::string> commit_async(CommitQueue& queue, int32_t score, std::string name) {
    // The name is moved into the lambda so the thread owns it; the queue is captured by reference,
    // so each test calls get on the future before its queue goes out of scope.
    return std::async(std::launch::async, [&queue, score, name = std::move(name)] {
        try {
            ScoreRecord record;
            record.score = score;
            record.name = name;
            queue.commit(record);
            return std::string();
        } catch (const StoreError& error) {
            // Any other exception leaves the lambda and is rethrown by the future's get.
            return std::string(error.what());
        }
    });
}
} // namespace

TEST(CommitQueue, AFailedBatchFailsItsScoresAndTheQueueGoesOn) {
    struct Case {
        const char* what;
        std::function<std::string()> fault; // what the writer does with the first batch
        std::string error;
    };
    // A returned reason passes through unchanged, while a thrown exception reaches the committer
    // with the prefix shown.
    const Case cases[] = {
        {"the writer says why", [] { return std::string("disk full"); }, "disk full"},
        {"the writer throws", []() -> std::string { throw std::runtime_error("out of memory"); },
         "cannot store a score: out of memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<int32_t>> written;
        int batches = 0;
        CommitQueue queue([&](const std::vector<PendingScore>& batch) {
            // Only the first call faults, so score 1 is never written and written ends as {{2}}.
            if (batches++ == 0)
                return c.fault();
            std::vector<int32_t> scores;
            for (const PendingScore& pending : batch)
                scores.push_back(pending.score);
            written.push_back(scores);
            return std::string();
        });
        EXPECT_EQ(commit_async(queue, 1, "first").get(), c.error);
        // A writer that failed, either way, must not leave later scores waiting for ever.
        std::future<std::string> later = commit_async(queue, 2, "later");
        // The bound turns a queue stuck after a failure into a test failure instead of a hang.
        ASSERT_EQ(later.wait_for(scaled(20s)), std::future_status::ready);
        EXPECT_EQ(later.get(), "");
        EXPECT_EQ(written, (std::vector<std::vector<int32_t>>{{2}}));
    }
}

TEST(CommitQueue, ScoresArrivingDuringACommitWaitForItAndAreStoredOnce) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> first_started;
    std::vector<std::vector<std::string>> written;
    CommitQueue queue([&](const std::vector<PendingScore>& batch) {
        std::vector<std::string> names;
        for (const PendingScore& pending : batch)
            names.push_back(*pending.name);
        // written stays empty until the first batch is released, so only that batch signals and
        // blocks.
        if (written.empty()) {
            first_started.set_value();
            released.wait();
        }
        written.push_back(names);
        return std::string();
    });
    std::future<std::string> first = commit_async(queue, 1, "a");
    // This makes b and c arrive while batch a is held, not before it.
    first_started.get_future().wait();
    std::future<std::string> second = commit_async(queue, 2, "b");
    std::future<std::string> third = commit_async(queue, 3, "c");
    // Neither returns while the first commit is under way.
    EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout);
    release.set_value();
    EXPECT_EQ(first.get(), "");
    EXPECT_EQ(second.get(), "");
    EXPECT_EQ(third.get(), "");
    // b and c may come as one batch or two, so they are gathered and sorted rather than checked
    // batch by batch.
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written[0], std::vector<std::string>{"a"});
    std::vector<std::string> later;
    for (size_t k = 1; k < written.size(); ++k)
        later.insert(later.end(), written[k].begin(), written[k].end());
    std::sort(later.begin(), later.end());
    EXPECT_EQ(later, (std::vector<std::string>{"b", "c"}));
}
