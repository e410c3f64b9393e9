#pragma once

#include "online/http_reply.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Scores that wait for the network: a submission that finds no server (or one that cannot
// take it now) is kept on the player's machine and sent again later, byte for byte the
// same, until the server takes it or refuses it. The server lists a submission it receives
// again only once, so a score whose answer was lost on the way can safely be sent again.

// One submission: everything needed to send it again as it was first sent.
struct Submission {
    std::string name; // as typed
    int32_t score = 0;
    std::string replay; // the game's replay file; empty sends the plain form
};

// What became of a submission.
enum class SubmissionFate {
    sent,    // the server took it (or had taken it before)
    refused, // the server will not take it: sending it again cannot help
    waiting, // no server could be reached, or it could not take the score now
};

struct SubmissionOutcome {
    SubmissionFate fate = SubmissionFate::waiting;
    std::string reason; // why it was refused or still waits ("" when sent)
};

// What a failed request means for the score it carried. No answer, or an answer that is no
// reply of the server's, waits; so do the statuses that say "not now" (408 request
// timeout, 429 too many submissions, every 5xx). Any other status is a refusal.
SubmissionFate fate_of_failure(const HttpError& error);

// The form that posts a submission: the plain signed form, with the replay field when the
// submission has a replay.
std::string submission_body(const Submission& submission, std::string_view key);

// Posts `form`; raises HttpError when the request fails.
using PostForm = std::function<void(const std::string& form)>;

// Sends one submission and says what became of it. A refusal's reason is the server's own
// where it gave one, else the client's message.
SubmissionOutcome send_submission(const Submission& submission, std::string_view key,
                                  const PostForm& post);

// Sends waiting submissions in order and gives each its outcome. Once one finds that it
// must wait, the rest wait too without being tried: the server is out of reach (or busy),
// and each try could cost the whole connection time.
std::vector<SubmissionOutcome> send_waiting(const std::vector<Submission>& waiting,
                                            std::string_view key, const PostForm& post);
