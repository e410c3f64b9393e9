// The server holds against clients that send slowly, send endless headers or open many
// connections: the list keeps answering, memory stays flat and a stop stays quick.

#include "server_harness.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using ::testing::HasSubstr;

namespace {
// A connection to the server from `source` (an address of the loopback range), or -1.
int connect_from(int port, const std::string& source) {
    // Close-on-exec keeps this socket out of any child process the test starts later.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The 10-second limits bound every send and recv, so a server that stops reading or answering
    // makes the call fail instead of hanging the test.
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in from{}, to{};
    from.sin_family = to.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    to.sin_port = htons(uint16_t(port));
    // If either bind or connect fails, the socket is closed and -1 returned; callers check for fd
    // >= 0.
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Clients that have begun a request and send one byte of it now and then.
class SlowClients {
  public:
    // `count` connections, eight from each address 127.0.1.1, 127.0.1.2...
    SlowClients(int port, int count) {
        for (int i = 0; i < count; ++i) {
            int fd = connect_from(port, "127.0.1." + std::to_string(1 + i / 8));
            if (fd >= 0)
                fds_.push_back(fd);
            // The headers end without the blank line, so the server keeps waiting for more.
            // send_all skips fd -1, so a failed connection just leaves size() short of count.
            send_all(fd, "GET /Karvelon/highscores.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        }
    }
    // Closing the sockets ends the connections, which is how a test frees an address's room again.
    ~SlowClients() {
        for (int fd : fds_)
            close(fd);
    }
    size_t size() const { return fds_.size(); }
    // One more header byte from each; false once the server has closed one of them.
    bool drip() {
        bool all_open = true;
        // The send comes before && all_open, so each socket still gets its byte after one has
        // failed. MSG_NOSIGNAL turns a write to a closed peer into an error return rather than
        // SIGPIPE.
        for (int fd : fds_)
            all_open = send(fd, "X", 1, MSG_NOSIGNAL) == 1 && all_open;
        return all_open;
    }
    static void send_all(int fd, const std::string& text) {
        // A partial send resumes from the offset reached; a failed send ends the loop quietly.
        for (size_t sent = 0; fd >= 0 && sent < text.size();) {
            ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += size_t(n);
        }
    }

  private:
    std::vector<int> fds_;
};

// Reads a reply until the server closes the connection (at most 10 seconds).
HttpReply read_reply(int fd) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        // Reads until the server closes (0) or an error such as the receive timeout (-1); only
        // EINTR is retried.
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, size_t(n));
    }
    HttpReply reply;
    size_t end = bytes.find("\r\n\r\n");
    // Without a status line or a blank line ending the headers, the reply is returned as
    // constructed, unparsed.
    if (bytes.rfind("HTTP/1.1 ", 0) == 0 && end != std::string::npos) {
        // Offset 9 is just past "HTTP/1.1 "; atoi stops at the blank after the three digits.
        reply.status = std::atoi(bytes.c_str() + 9);
        // The headers keep the line end of the last header; the body starts after the blank line.
        reply.headers = bytes.substr(0, end + 2);
        reply.body = bytes.substr(end + 4);
    }
    return reply;
}

// VmRSS is the resident size in kB; -1 means the process status gave no such line.
long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

class HoldTest : public ::testing::Test {
  protected:
    void start(std::vector<std::string> args = {}) {
        // Every server starts with no rate limit and a fresh database in dir, followed by the
        // test's options.
        args.insert(args.begin(), {"--rate-limit", "0", "--database", test_database(dir)});
        server = std::make_unique<ServerProcess>(dir, args);
    }
    TempDir dir;
    std::unique_ptr<ServerProcess> server;
};
} // namespace

TEST_F(HoldTest, SlowClientsLeaveTheListAnsweringAndTheStopQuick) {
    for (int count : {8, 80}) {
        SCOPED_TRACE(std::to_string(count) + " slow clients");
        // Long enough that none of them is cut off while the list is fetched.
        start({"--request-timeout", "60"});
        SlowClients slow(server->port(), count);
        ASSERT_EQ(slow.size(), size_t(count));
        for (int fetch = 0; fetch < 5; ++fetch) {
            // Dripping before each fetch keeps the slow clients busy and checks that none has been
            // closed.
            ASSERT_TRUE(slow.drip());
            HttpReply list = get_list(server->port());
            EXPECT_EQ(list.status, 200);
            // Nothing was submitted, so the list is empty.
            EXPECT_EQ(list.body, "");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(slow.drip()) << "a slow client was cut off before its deadline";

        // The slow clients are still connected: the stop drops their requests.
        const auto asked = std::chrono::steady_clock::now();
        // The stop must return exit status 0 quickly, even with slow requests still open.
        EXPECT_EQ(server->stop(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, scaled(std::chrono::seconds(5)));
        EXPECT_THAT(server->output(), HasSubstr("karvelon-scores stopped"));
    }
}

TEST_F(HoldTest, ARequestNotWholeInTimeIsRefused) {
    // Half a second is far below the 10-second socket limit, so a 408 shows the server's own
    // deadline at work.
    start({"--request-timeout", "0.5"});
    struct Case {
        const char* what;
        std::string sent;
    };
    // The second case sends 7 of the 100 body bytes it promises.
    const Case cases[] = {
        {"headers never finished", "GET /Karvelon/highscores.txt HTTP/1.1\r\nHost: x\r\n"},
        {"body short of its length",
         "POST /Karvelon/submit.php HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nscore=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = connect_from(server->port(), "127.0.0.1");
        ASSERT_GE(fd, 0);
        SlowClients::send_all(fd, c.sent);
        const auto sent = std::chrono::steady_clock::now();
        HttpReply reply = read_reply(fd);
        close(fd);
        // The server answers with a 408 and closes, rather than waiting out the socket timeout.
        EXPECT_EQ(reply.status, 408);
        EXPECT_THAT(reply.body, HasSubstr("request timeout"));
        EXPECT_LT(std::chrono::steady_clock::now() - sent, scaled(std::chrono::seconds(5)));
    }
    // The refusals leave the server answering.
    EXPECT_EQ(get_list(server->port()).status, 200);
}

TEST_F(HoldTest, HeadersBeyondTheCapsAreRefusedWithMemoryFlat) {
    start();
    const long before = resident_kib(server->process_id());
    // Each line is 10 + 4086 + 2 = 4098 bytes, so 25,000 of them come to about 102 MB.
    const std::string line_4k = "X-Filler: " + std::string(4086, 'a') + "\r\n";
    struct Case {
        const char* what;
        std::string header_line;
        size_t lines;
        int status;
    };
    const Case cases[] = {
        // 25,000 lines of 4 KiB: 100 MB of headers.
        {"100 MB of 4 KiB lines", line_4k, 25000, 431},
        {"one line of 64 KiB", "X-Long: " + std::string(65536, 'b') + "\r\n", 1, 431},
        {"200 short lines", "X-A: b\r\n", 200, 431},
        {"90 short lines, within the caps", "X-A: b\r\n", 90, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = connect_from(server->port(), "127.0.0.1");
        ASSERT_GE(fd, 0);
        size_t sent = 0;
        std::string start_line = "GET /Karvelon/highscores.txt HTTP/1.1\r\nHost: x\r\n";
        // The connection counts as refused early once any send fails or falls short.
        bool refused_early = send(fd, start_line.data(), start_line.size(), MSG_NOSIGNAL) <= 0;
        for (size_t i = 0; i < c.lines && !refused_early; ++i) {
            ssize_t n = send(fd, c.header_line.data(), c.header_line.size(), MSG_NOSIGNAL);
            // A short count means the server stopped reading: its buffers filled until the send
            // timeout, or it closed the connection.
            refused_early = n != ssize_t(c.header_line.size());
            sent += c.header_line.size();
        }
        // The request is finished only when every line went out, as in the case within the caps.
        if (!refused_early)
            SlowClients::send_all(fd, "Connection: close\r\n\r\n");
        HttpReply reply = read_reply(fd);
        close(fd);
        EXPECT_EQ(reply.status, c.status);
        // The limit is 16 << 20 = 16,777,216 bytes, about 4,094 of the 4 KiB lines.
        if (c.status == 431) {
            EXPECT_THAT(reply.body, HasSubstr("too large"));
            // The server stopped reading long before the end.
            EXPECT_LT(sent, size_t(16) << 20);
        }
    }
    const long after = resident_kib(server->process_id());
    // Resident memory may grow by at most 16 * 1024 KiB = 16 MiB over all the cases.
    EXPECT_LT(after - before, 16 * 1024) << before << " KiB before, " << after << " after";
    EXPECT_EQ(get_list(server->port()).status, 200);
}

TEST_F(HoldTest, ConnectionsAreCappedPerAddressAndInAll) {
    // Four connections per address; the timeout keeps the hogging clients open throughout.
    start({"--connections-per-address", "4", "--request-timeout", "60"});
    // Held in an optional so the four connections can be closed partway through the test.
    std::optional<SlowClients> hog(std::in_place, server->port(), 4); // four from 127.0.1.1
    ASSERT_EQ(hog->size(), 4u);
    // A fifth from that address is turned away; other addresses are served.
    HttpReply fifth = http_get(server->port(), "/Karvelon/highscores.txt", "127.0.1.1");
    EXPECT_EQ(fifth.status, 429);
    EXPECT_THAT(fifth.body, HasSubstr("too many connections"));
    EXPECT_EQ(http_get(server->port(), "/Karvelon/highscores.txt", "127.0.1.2").status, 200);
    // Once one of them goes, the address has room again.
    hog.reset();
    bool served = false;
    // Up to 50 tries 50 ms apart, about 2.5 s, give the server time to notice the closed
    // connections.
    for (int attempt = 0; attempt < 50 && !served; ++attempt) {
        served = http_get(server->port(), "/Karvelon/highscores.txt", "127.0.1.1").status == 200;
        if (!served)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(served);

    // In all: beyond --max-connections everyone waits a moment.
    ASSERT_EQ(server->stop(), 0);
    // A second server capped at eight connections in all.
    start({"--max-connections", "8", "--request-timeout", "60"});
    SlowClients many(server->port(), 8); // eight from 127.0.1.1
    ASSERT_EQ(many.size(), 8u);
    // A new address has room of its own, so the 503 can only come from the total cap.
    HttpReply over = http_get(server->port(), "/Karvelon/highscores.txt", "127.0.1.9");
    EXPECT_EQ(over.status, 503);
    EXPECT_THAT(over.headers, HasSubstr("Retry-After: "));
}

TEST_F(HoldTest, KeptAliveAndPipelinedRequestsAreAnsweredInOrder) {
    start();
    int fd = connect_from(server->port(), "127.0.0.1");
    ASSERT_GE(fd, 0);
    // Three requests go out in one send; only the last asks to close, so the recv loop ends on the
    // server's close.
    SlowClients::send_all(fd, "GET /Karvelon/highscores.txt HTTP/1.1\r\nHost: x\r\n\r\n"
                              "GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n"
                              "GET /Karvelon/highscores.txt HTTP/1.1\r\nHost: x\r\n"
                              "Connection: close\r\n\r\n");
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
        bytes.append(buffer, size_t(n));
    close(fd);
    size_t first = bytes.find("HTTP/1.1 200");
    size_t second = bytes.find("HTTP/1.1 404");
    // Searching from first + 1 finds the second 200, not the first one again.
    size_t third = bytes.find("HTTP/1.1 200", first + 1);
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}
