/*
 * Decides what becomes of a waiting score after a post: fate_of_failure maps a failed request to
 * waiting or refused, send_submission runs one post through it, and send_waiting walks a list in
 * order, making no more tries once a score must wait.
 */
#include "online/waiting_scores.h"

#include "online/highscore_protocol.h"

SubmissionFate fate_of_failure(const HttpError& error) {
    if (error.kind != HttpFailure::status)
        return SubmissionFate::waiting;
    // For example 403 or 404 is a refusal, while 503 waits just as a lost connection does.
    if (error.status == 408 || error.status == 429 || error.status >= 500)
        return SubmissionFate::waiting;
    return SubmissionFate::refused;
}

std::string submission_body(const Submission& submission, std::string_view key) {
    return submission.replay.empty()
               ? submission_form(submission.name, submission.score, key)
               : submission_form_with_replay(submission.name, submission.score, key,
                                             submission.replay);
}

SubmissionOutcome send_submission(const Submission& submission, std::string_view key,
                                  const PostForm& post) {
    try {
        post(submission_body(submission, key));
    } catch (const HttpError& error) {
        const SubmissionFate fate = fate_of_failure(error);
        if (fate == SubmissionFate::refused && !error.server_reason.empty())
            return {fate, error.server_reason};
        return {fate, error.what()};
    } catch (const std::runtime_error& error) {
        // Whatever else went wrong on the way, the score itself was not refused.
        return {SubmissionFate::waiting, error.what()};
    }
    return {SubmissionFate::sent, ""};
}

std::vector<SubmissionOutcome> send_waiting(const std::vector<Submission>& waiting,
                                            std::string_view key, const PostForm& post) {
    std::vector<SubmissionOutcome> outcomes;
    outcomes.reserve(waiting.size());
    bool out_of_reach = false;
    for (const Submission& submission : waiting) {
        if (out_of_reach) {
            // Repeats the outcome that stopped the run, reason included; back() exists because the
            // flag is only set after a push.
            outcomes.push_back(outcomes.back());
            continue;
        }
        outcomes.push_back(send_submission(submission, key, post));
        out_of_reach = outcomes.back().fate == SubmissionFate::waiting;
    }
    return outcomes;
}
