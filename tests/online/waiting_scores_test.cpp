// What becomes of a submission, through the game's own client, against servers on loopback
// that answer (or fail to answer) in every way that matters.
#include "online/http_client.h"
#include "online/waiting_scores.h"
#include "support/fake_http_server.h"
#include "support/test_time.h"

#include <gtest/gtest.h>
#include <memory>

namespace {
using namespace std::chrono_literals;
using Then = ServerScript::Then;

const std::string key = "key-of-ten";

// Posts through the real client to 127.0.0.1:port with a deadline (after the time factor);
// `lookup` stands in for the resolver.
PostForm post_to(uint16_t port, std::chrono::milliseconds deadline = 5s,
                 NameLookup lookup = lookup_ipv4) {
    return [=, deadline = scaled(deadline)](const std::string& form) {
        http_request({"127.0.0.1", port}, "Karvelon/submit.php", form, deadline, lookup);
    };
}

std::string reply(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

const Submission ann{"Ann", 4200, std::string("KVREPLAY\0\1", 10)};

const char* fate_name(SubmissionFate fate) {
    switch (fate) {
    case SubmissionFate::sent:
        return "sent";
    case SubmissionFate::refused:
        return "refused";
    case SubmissionFate::waiting:
        return "waiting";
    }
    return "?";
}
} // namespace

// Only a server that says no refuses a score; everything that leaves the answer unknown,
// or says "not now", keeps it waiting.
TEST(WaitingScores, EachWayASubmissionEndsHasItsFate) {
    struct Case {
        const char* what;
        std::vector<ServerScript> server; // none: nothing listens
        SubmissionFate fate;
        std::string reason;
    };
    const Case cases[] = {
        {"stored", {ServerScript(reply("200 OK", "stored\n"))}, SubmissionFate::sent, ""},
        {"stored before, its first answer lost",
         {ServerScript(reply("200 OK", "already stored\n"))},
         SubmissionFate::sent,
         ""},
        {"refused with the server's reason",
         {ServerScript(reply("422 Unprocessable Content", "replay ends with 10 money, not the "
                                                          "4200 claimed\n"))},
         SubmissionFate::refused,
         "replay ends with 10 money, not the 4200 claimed"},
        {"refused without a reason",
         {ServerScript("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")},
         SubmissionFate::refused,
         "HTTP error (403):  Forbidden"},
        {"a server that cannot store now",
         {ServerScript(reply("503 Service Unavailable", "the score cannot be stored now\n"))},
         SubmissionFate::waiting,
         "HTTP error (503):  Service Unavailable"},
        {"too many submissions from here",
         {ServerScript(reply("429 Too Many Requests", "too many submissions\n"))},
         SubmissionFate::waiting,
         "HTTP error (429):  Too Many Requests"},
        {"the connection dropped before the answer",
         {ServerScript("", Then::close)},
         SubmissionFate::waiting,
         "HTTP connection terminated early"},
        {"the answer cut short",
         {ServerScript("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nsto")},
         SubmissionFate::waiting,
         "HTTP connection terminated early"},
        {"no answer in time",
         {ServerScript("", Then::hold)},
         SubmissionFate::waiting,
         "Can not to read HTTP reply"},
        {"something that is no web server",
         {ServerScript("SSH-2.0-OpenSSH\r\n\r\n")},
         SubmissionFate::waiting,
         "Invalid HTTP reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHttpServer server(c.server);
        const SubmissionOutcome outcome = send_submission(ann, key, post_to(server.port(), 500ms));
        EXPECT_STREQ(fate_name(outcome.fate), fate_name(c.fate));
        EXPECT_EQ(outcome.reason, c.reason);
        // The game's own form, with the replay: the same bytes every time it is sent.
        const std::vector<std::string> requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        const std::string& request = requests[0];
        EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), submission_body(ann, key));
    }

    // No server at all: nothing listens, or the name leads nowhere.
    RefusingPort refusing;
    SubmissionOutcome outcome = send_submission(ann, key, post_to(refusing.port()));
    EXPECT_EQ(outcome.fate, SubmissionFate::waiting);
    EXPECT_EQ(outcome.reason, "Can not to connect to 127.0.0.1");
    outcome = send_submission(
        ann, key, post_to(refusing.port(), 5s, [](const std::string&) { return std::nullopt; }));
    EXPECT_EQ(outcome.fate, SubmissionFate::waiting);
    EXPECT_EQ(outcome.reason, "Can not to resolve host 127.0.0.1");
}

TEST(WaitingScores, TheFormIsTheGamesOwnWithOrWithoutAReplay) {
    EXPECT_EQ(submission_body(ann, key), submission_form_with_replay("Ann", 4200, key, ann.replay));
    EXPECT_EQ(submission_body({"Bo b", 7, ""}, key), submission_form("Bo b", 7, key));
}

// The waiting scores go out oldest first; once one finds no server, the others are not
// tried and wait with the same reason; refused and sent ones do not stop the round.
TEST(WaitingScores, SendingStopsAtTheFirstThatMustWait) {
    FakeHttpServer server(std::vector<ServerScript>{
        ServerScript(reply("200 OK", "stored\n")),
        ServerScript(reply("403 Forbidden", "wrong signature\n")),
        ServerScript("", Then::close),
    });
    const std::vector<Submission> waiting = {{"first", 1, "r1"},
                                             {"second", 2, "r2"},
                                             {"third", 3, "r3"},
                                             {"fourth", 4, "r4"},
                                             {"fifth", 5, "r5"}};
    const std::vector<SubmissionOutcome> outcomes =
        send_waiting(waiting, key, post_to(server.port()));
    ASSERT_EQ(outcomes.size(), waiting.size());
    EXPECT_EQ(outcomes[0].fate, SubmissionFate::sent);
    EXPECT_EQ(outcomes[1].fate, SubmissionFate::refused);
    EXPECT_EQ(outcomes[1].reason, "wrong signature");
    for (size_t i = 2; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].fate, SubmissionFate::waiting) << i;
        EXPECT_EQ(outcomes[i].reason, "HTTP connection terminated early") << i;
    }
    EXPECT_EQ(server.requests().size(), 3u);
}
