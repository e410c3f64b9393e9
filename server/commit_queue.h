#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct ScoreRecord;

// One score waiting to be stored; the name and the record belong to the caller of
// CommitQueue::commit. A verified record is stored with its replay and level results.
struct PendingScore {
    int32_t score;
    const std::string* name;
    const ScoreRecord* record = nullptr;
    // Set by the writer for a record whose submission was stored before (its game key,
    // score and name): nothing of it was written.
    bool already_stored = false;
};

// Group commit: scores that arrive while a commit is under way wait for it and then go to
// disk together in the next transaction, one sync for many players. Each caller returns
// only once the transaction holding its score has committed. Safe from several threads.
class CommitQueue {
  public:
    // Writes one batch as one transaction: "" once it has committed, otherwise why not
    // (nothing of the batch is then stored). It may also throw. It marks the scores it
    // found already stored.
    using WriteBatch = std::function<std::string(std::vector<PendingScore>& batch)>;

    explicit CommitQueue(WriteBatch write) : write_(std::move(write)) {}

    // Stores one record through the queue: its score, name, and for a verified one its
    // proof. False when the writer found its submission already stored. Throws StoreError
    // with the reason when its batch failed, whether the writer said why or threw; the
    // queue goes on serving either way.
    bool commit(const ScoreRecord& record);

  private:
    bool commit(const PendingScore& score);

    struct Waiter {
        PendingScore score;
        bool done = false;
        std::string error;
    };

    WriteBatch write_;
    std::mutex mutex_; // guards what follows
    std::condition_variable written_;
    std::vector<Waiter*> queue_;
    bool writing_ = false;
};
