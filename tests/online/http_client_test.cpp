/*
 * Tests http_request, which sends one GET or POST and either returns the reply body or throws
 * std::runtime_error with a fixed message. Each table case starts a FakeHttpServer on loopback
 * that plays a ServerScript: bytes to send, then whether to close, hold, reset or keep sending a
 * pattern. It then makes the request through the request helper and joins the server before
 * reading what it saw. Besides the body or error, the tests check timing against the short
 * deadline, whether the client closed its socket, and that the count of open descriptors is
 * unchanged after each case. Other tests check the exact request bytes, refused and stalled
 * connections, a name lookup that hangs, host text refused before lookup, and a peer that is gone
 * while the client is sending.
 */
#include "online/highscore_protocol.h"
#include "online/http_client.h"
#include "support/captured_output.h"
#include "support/fake_http_server.h"
#include "support/test_time.h"

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Then = ServerScript::Then;

// Long enough for any healthy exchange on a busy machine (after the time factor); the
// cases that must time out use a short one, and wait for it and not much longer (3 s, after
// the factor).
const std::chrono::milliseconds healthy_deadline = scaled(5s);
// Not scaled, because the client must give up after this exact time; only the upper bound,
// not_much_longer, is scaled.
constexpr std::chrono::milliseconds short_deadline = 300ms;
const std::chrono::milliseconds not_much_longer = scaled(3s);

const std::string ok = "HTTP/1.1 200 OK\r\n";

// The outcome of one request: its body, or the message it failed with.
struct Outcome {
    std::optional<std::string> body;
    std::string error;
};

// Turns a thrown runtime_error into an Outcome, so table cases can compare a body and a message
// alike. Any other exception type still escapes.
Outcome request(const HostPort& host, const std::string& path, const std::string& body,
                std::chrono::milliseconds deadline) {
    try {
        return {http_request(host, path, body, deadline), ""};
    } catch (const std::runtime_error& e) {
        return {std::nullopt, e.what()};
    }
}

HostPort loopback(uint16_t port) {
    return {"127.0.0.1", port};
}

std::string repeated(size_t size, char c) {
    return std::string(size, c);
}

// A reply of status 200 whose header block is exactly `size` bytes long, then "hi".
std::string reply_with_header_block_of(size_t size) {
    const std::string tail = "Content-Length: 2\r\n\r\n";
    const std::string pad_name = "X-Pad: ";
    // Subtracts the status line (17 bytes), 'X-Pad: ' (7), the pad line's CR LF (2) and the tail
    // with its blank line (21). For a size of 16384 this gives 16337 bytes of padding. The 'hi'
    // body is not part of the count.
    size_t pad = size - ok.size() - pad_name.size() - 2 - tail.size();
    return ok + pad_name + repeated(pad, 'p') + "\r\n" + tail + "hi";
}
} // namespace

TEST(HttpClient, RepliesGiveTheBodyOrTheExactError) {
    struct Case {
        std::string what;
        ServerScript script;
        std::optional<std::string> body; // the body expected, or
        std::string error;               // the error expected
        std::chrono::milliseconds deadline = healthy_deadline;
    };
    // A body of exactly the limit, used once with a Content-Length and once read to the close.
    const std::string mib_body = repeated(http_max_body_bytes, 'b');
    // Cases with Then::hold keep the connection open, so they pass only if the client stops
    // reading once Content-Length bytes have arrived. Error texts are compared exactly, including
    // the doubled blank that shows the reason is taken with its leading blank; a status that is
    // not a number reads as 0. 'Content-Length:' and 'Content-length:' are both honoured, but an
    // all lower-case name is ignored.
    std::vector<Case> cases = {
        {"a length and a body", {ok + "Content-Length: 5\r\n\r\nhello"}, "hello", ""},
        {"version 1.0 is accepted", {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi"}, "hi", ""},
        {"404 keeps the blank before its reason",
         {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"},
         std::nullopt,
         "HTTP error (404):  Not Found"},
        {"a status without a reason", {"HTTP/1.1 500\r\n\r\n"}, std::nullopt, "HTTP error (500): "},
        {"a status that is no number",
         {"HTTP/1.1 OK\r\n\r\n"},
         std::nullopt,
         "HTTP error (0):  OK"},
        {"a length of 0 returns without waiting for the close",
         {ok + "Content-Length: 0\r\n\r\n", Then::hold},
         "",
         ""},
        {"no length reads to the close", {ok + "Server: x\r\n\r\nall of it\n"}, "all of it\n", ""},
        {"bytes beyond the length are dropped, without waiting for the close",
         {ok + "Content-Length: 3\r\n\r\nabcdef", Then::hold},
         "abc",
         ""},
        {"\"Content-length:\" counts too",
         {ok + "Content-length: 3\r\n\r\nabcdef", Then::hold},
         "abc",
         ""},
        {"a length header all in lower case is ignored",
         {ok + "content-length: 3\r\n\r\nabcdef"},
         "abcdef",
         ""},
        {"chunked coding fails even with a length",
         {ok + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"},
         std::nullopt,
         "chunked encoding not supported"},
        {"chunked coding written \"Transfer-encoding:\"",
         {ok + "Transfer-encoding: chunked\r\n\r\n0\r\n\r\n"},
         std::nullopt,
         "chunked encoding not supported"},
        {"other codings are ignored",
         {ok + "Transfer-Encoding: identity\r\n\r\nplain"},
         "plain",
         ""},
        {"a web page instead of HTTP",
         {"<html><body>gone</body></html>\r\n\r\n"},
         std::nullopt,
         "Invalid HTTP reply"},
        {"an empty header block", {"\r\n\r\n"}, std::nullopt, "Invalid HTTP reply"},
        {"the server closes without a word",
         {""},
         std::nullopt,
         "HTTP connection terminated early"},
        {"the server closes inside the headers",
         {ok + "Content-Le"},
         std::nullopt,
         "HTTP connection terminated early"},
        {"the server closes before the length is reached",
         {ok + "Content-Length: 10\r\n\r\nabc"},
         std::nullopt,
         "HTTP connection terminated early"},
        {"a reply arriving one byte at a time",
         {ok + "Content-Length: 4\r\nServer: slow\r\n\r\nslow", Then::close, "", 1},
         "slow",
         ""},
        {"a header block of exactly 16 KiB",
         {reply_with_header_block_of(http_max_header_bytes)},
         "hi",
         ""},
        {"a header block one byte too long",
         {reply_with_header_block_of(http_max_header_bytes + 1)},
         std::nullopt,
         "Invalid HTTP reply"},
        {"an endless header block",
         {ok, Then::endless, "X-Filler: more\r\n"},
         std::nullopt,
         "Invalid HTTP reply"},
        {"a body of exactly 1 MiB with its length",
         {ok + "Content-Length: 1048576\r\n\r\n" + mib_body},
         mib_body,
         ""},
        {"a body of exactly 1 MiB to the close", {ok + "\r\n" + mib_body}, mib_body, ""},
        {"a length beyond 1 MiB fails before any body is read",
         {ok + "Content-Length: 1048577\r\n\r\n", Then::hold},
         std::nullopt,
         "Invalid HTTP reply"},
        {"an endless body without a length",
         {ok + "\r\n", Then::endless, repeated(1000, 'e')},
         std::nullopt,
         "Invalid HTTP reply"},
        {"a silent server times out",
         {"", Then::hold},
         std::nullopt,
         "Can not to read HTTP reply",
         short_deadline},
        {"a server that stops inside the body times out",
         {ok + "Content-Length: 10\r\n\r\nabc", Then::hold},
         std::nullopt,
         "Can not to read HTTP reply",
         short_deadline},
        {"a trickle of bytes still ends at the deadline",
         {ok + "Server: " + repeated(200, 't') + "\r\n\r\n", Then::hold, "", 1, 20ms},
         std::nullopt,
         "Can not to read HTTP reply",
         short_deadline},
    };
    // Length headers that are no plain decimal number in range.
    for (const char* length : {"", "abc", "-1", "+5", "5x", "0x10", "1.5", "18446744073709551617",
                               "99999999999999999999999"})
        cases.push_back({std::string("a length of \"") + length + "\"",
                         {ok + "Content-Length: " + length + "\r\n\r\nabc"},
                         std::nullopt,
                         "Invalid HTTP reply"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted before the server starts, so the server's sockets and the client's must all be
        // closed again after server.reset().
        const int descriptors = open_descriptor_count();
        Clock::time_point start = Clock::now();
        // Kept in an optional so that reset() can destroy it before the descriptors are counted
        // again.
        std::optional<FakeHttpServer> server(std::in_place, c.script);
        Outcome outcome =
            request(loopback(server->port()), "Karvelon/highscores.txt", "", c.deadline);
        auto took = Clock::now() - start;
        // The server is joined before its observations are read.
        server->join();

        if (c.body) {
            EXPECT_EQ(outcome.error, "");
            // Compared as optionals. Only the first 80 bytes are printed, so a 1 MiB body does not
            // flood the failure message.
            EXPECT_TRUE(outcome.body == c.body)
                << (outcome.body ? outcome.body->substr(0, 80) : "(no body)");
        } else {
            EXPECT_EQ(outcome.error, c.error);
        }
        if (c.deadline == short_deadline) {
            // It waits its whole deadline, and not much longer.
            EXPECT_GE(took, short_deadline - 10ms);
            EXPECT_LT(took, not_much_longer);
        }
        // The client closed its socket, which a server that waits for it saw.
        if (c.script.then == Then::hold || c.script.then == Then::endless) {
            // A held or endless script leaves closing to the client, so seeing the close shows the
            // client released its socket, whether it succeeded or failed.
            EXPECT_TRUE(server->saw_client_close());
        }
        server.reset();
        EXPECT_EQ(open_descriptor_count(), descriptors);
    }
}

TEST(HttpClient, SendsExactlyTheRequestOfGetAndPost) {
    const std::string reply = ok + "Content-Length: 2\r\n\r\nok";
    {
        FakeHttpServer server{ServerScript(reply)};
        EXPECT_EQ(
            request(loopback(server.port()), "Karvelon/highscores.txt", "", healthy_deadline).body,
            "ok");
        server.join();
        // The path is given without a leading slash and the request adds one. Host carries the
        // port, and Connection: close asks the server to end the reply by closing.
        EXPECT_EQ(server.request(), "GET /Karvelon/highscores.txt HTTP/1.1\r\n"
                                    "Host: 127.0.0.1:" +
                                        std::to_string(server.port()) +
                                        "\r\n"
                                        "User-Agent: Linux (2011-12-16)\r\n"
                                        "Connection: close\r\n"
                                        "\r\n");
    }
    {
        // A form far longer than a formatted line could hold goes whole, its length in bytes.
        const std::string form = submission_form(std::string(1500, 'n') + " \xe4", 4321, "key");
        FakeHttpServer server{ServerScript(reply)};
        EXPECT_EQ(
            request(loopback(server.port()), "Karvelon/submit.php", form, healthy_deadline).body,
            "ok");
        server.join();
        // A POST adds a Content-type and a Content-Length equal to form.size(), and the form
        // follows the blank line with nothing after it.
        EXPECT_EQ(server.request(), "POST /Karvelon/submit.php HTTP/1.1\r\n"
                                    "Host: 127.0.0.1:" +
                                        std::to_string(server.port()) +
                                        "\r\n"
                                        "User-Agent: Linux (2011-12-16)\r\n"
                                        "Connection: close\r\n"
                                        "Content-type: application/x-www-form-urlencoded\r\n"
                                        "Content-Length: " +
                                        std::to_string(form.size()) + "\r\n\r\n" + form);
    }
}

TEST(HttpClient, ConnectionFailuresNameTheHost) {
    {
        RefusingPort refusing;
        // A refused connection and one that times out give the same message, which names the host
        // but not the port.
        EXPECT_EQ(request(loopback(refusing.port()), "x", "", healthy_deadline).error,
                  "Can not to connect to 127.0.0.1");
    }
    {
        // A server whose queue is full never answers: the connection times out.
        FullListener full;
        Clock::time_point start = Clock::now();
        EXPECT_EQ(request(loopback(full.port()), "x", "", short_deadline).error,
                  "Can not to connect to 127.0.0.1");
        EXPECT_GE(Clock::now() - start, short_deadline - 10ms);
        EXPECT_LT(Clock::now() - start, not_much_longer);
    }
}

TEST(HttpClient, TheConnectionGetsFiveSecondsOfTheDeadline) {
    // A server whose queue is full never answers. With the whole default deadline of ten
    // seconds, the connection still gives up after five.
    FullListener full;
    Clock::time_point start = Clock::now();
    EXPECT_EQ(request(loopback(full.port()), "x", "", http_default_deadline).error,
              "Can not to connect to 127.0.0.1");
    auto took = Clock::now() - start;
    // The bounds hold only if the connect limit is at least a second below the default deadline,
    // so the connection alone cannot have used up the whole deadline.
    EXPECT_GE(took, http_connect_timeout - 10ms);
    EXPECT_LT(took, http_default_deadline - 1s);
}

namespace {
// A name server that does not answer until the test lets it.
struct HangingLookup {
    // The mutex and condition variable guard and signal the three flags, which the test and the
    // lookup thread share.
    std::mutex mutex;
    std::condition_variable changed;
    // Set by the lookup when it is called, so the test knows it has started.
    bool asked = false;
    // Set by the test to let the lookup return.
    bool released = false;
    bool gave_up = false; // released by its own time limit, not by the test
};
} // namespace

TEST(HttpClient, ANameLookupThatHangsEndsAtTheDeadline) {
    // Shared, and captured by value in the lambda, because the lookup may still be waiting on its
    // own thread after http_request has returned.
    auto lookup = std::make_shared<HangingLookup>();
    NameLookup hang = [lookup](const std::string&) -> std::optional<uint32_t> {
        std::unique_lock lock(lookup->mutex);
        lookup->asked = true;
        lookup->changed.notify_all();
        // Waits up to a scaled 30 s for release. A timeout sets gave_up, which the test expects to
        // still be false when it releases the lookup.
        if (!lookup->changed.wait_for(lock, scaled(30s), [&] { return lookup->released; }))
            lookup->gave_up = true;
        // Gives no address in either case.
        return std::nullopt;
    };
    Clock::time_point start = Clock::now();
    std::string error;
    try {
        http_request({"scores.example", 80}, "x", "", short_deadline, hang);
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    auto took = Clock::now() - start;
    // The message names the host, and the request took at least the short deadline.
    EXPECT_EQ(error, "Can not to resolve host scores.example");
    EXPECT_GE(took, short_deadline - 10ms);
    {
        // The request returned while the lookup was still waiting for its name server
        // (on a busy machine its thread may only now be starting).
        std::unique_lock lock(lookup->mutex);
        // Waits for asked, because the request may have timed out before the lookup thread ran at
        // all.
        EXPECT_TRUE(lookup->changed.wait_for(lock, scaled(20s), [&] { return lookup->asked; }));
        EXPECT_FALSE(lookup->gave_up);
        // Releasing lets the lookup thread end now instead of waiting out its 30 s.
        lookup->released = true;
        lookup->changed.notify_all();
    }

    // A lookup that answers in time leads on to the connection as before.
    FakeHttpServer server{ServerScript(ok + "Content-Length: 2\r\n\r\nok")};
    NameLookup loopback_name = [](const std::string&) -> std::optional<uint32_t> {
        return htonl(INADDR_LOOPBACK);
    };
    EXPECT_EQ(
        http_request({"scores.example", server.port()}, "x", "", healthy_deadline, loopback_name),
        "ok");
    server.join();
}

TEST(HttpClient, HostsNoNameServerCouldKnowAreRefusedBeforeAnyLookup) {
    // Each host gets the resolve message, so an empty host gives a message ending in a blank.
    for (const char* host : {"no such host!", "evil\r\nX-Injected: 1", "", "a/b", "h\xe4st"})
        EXPECT_EQ(request({host, 80}, "x", "", healthy_deadline).error,
                  std::string("Can not to resolve host ") + host);
}

TEST(HttpClient, ServerGoneWhileSendingIsAWriteErrorNotASignal) {
    // With the default action of SIGPIPE, a send without protection would end this test.
    std::signal(SIGPIPE, SIG_DFL);
    const int descriptors = open_descriptor_count();
    {
        // The script sends nothing and resets the connection, so writing the form fails.
        FakeHttpServer server(ServerScript("", Then::reset));
        // 16 MiB, large enough that sending cannot finish before the reset arrives.
        const std::string form(16 * 1024 * 1024, 'f');
        CapturedOutput quiet; // the log line of so large a request would swamp the output
        Outcome outcome =
            request(loopback(server.port()), "Karvelon/submit.php", form, healthy_deadline);
        EXPECT_EQ(outcome.error, "Can not to write HTTP request");
    }
    // Counted after the server has gone out of scope, so both ends must be closed.
    EXPECT_EQ(open_descriptor_count(), descriptors);
}
