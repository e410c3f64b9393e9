#include "commit_queue.h"

#include "score_store.h"

#include <exception>

bool CommitQueue::commit(const ScoreRecord& record) {
    return commit(PendingScore{record.score, &record.name, &record});
}

bool CommitQueue::commit(const PendingScore& score) {
    Waiter mine{score, false, {}};
    std::unique_lock lock(mutex_);
    queue_.push_back(&mine);
    while (!mine.done) {
        if (writing_) {
            written_.wait(lock);
            continue;
        }
        // This caller writes everything queued so far, its own score among it.
        writing_ = true;
        std::vector<Waiter*> batch;
        batch.swap(queue_);
        lock.unlock();
        std::string error;
        try {
            std::vector<PendingScore> scores;
            scores.reserve(batch.size());
            for (const Waiter* waiter : batch)
                scores.push_back(waiter->score);
            error = write_(scores);
            for (size_t i = 0; i < batch.size(); ++i)
                batch[i]->score.already_stored = scores[i].already_stored;
        } catch (const std::exception& e) {
            error = std::string("cannot store a score: ") + e.what();
        } catch (...) {
            error = "cannot store a score";
        }
        // Whatever became of the batch, the next one may start: a writer that threw must
        // not leave every later score waiting for ever.
        lock.lock();
        for (Waiter* waiter : batch) {
            waiter->error = error;
            waiter->done = true;
        }
        writing_ = false;
        written_.notify_all();
    }
    if (!mine.error.empty())
        throw StoreError(mine.error);
    return !mine.score.already_stored;
}
