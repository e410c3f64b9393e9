#include "online/http_client.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The version the game names in its User-Agent header.
constexpr const char* client_version = "2011-12-16";

using Clock = std::chrono::steady_clock;

// Owns one socket descriptor and closes it on every way out.
class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Socket& operator=(Socket&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { reset(); }

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

  private:
    void reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int fd_;
};

struct AddrInfoFree {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

void print(const char* prefix, std::string_view text) {
    std::fputs(prefix, stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

// Waits until the socket is ready for `events` or the deadline passes. False on timeout
// or when the wait itself fails; the caller reports its own step.
bool wait_for(int fd, short events, Clock::time_point deadline) {
    while (true) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{fd, events, 0};
        int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// The first IPv4 address of the host, with the port filled in.
sockaddr_in resolve(const HostPort& host) {
    // Only a host name can reach the lookup and the Host line: a name with other
    // characters is refused here, without asking a name server.
    if (!is_host_name(host.host))
        fail("Can not to resolve host " + host.host);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.host.c_str(), nullptr, &hints, &found) != 0 || !found)
        fail("Can not to resolve host " + host.host);
    std::unique_ptr<addrinfo, AddrInfoFree> addresses(found);
    sockaddr_in address{};
    std::memcpy(&address, addresses->ai_addr, sizeof address);
    address.sin_port = htons(host.port);
    return address;
}

Socket connect_to(const sockaddr_in& address, const std::string& host, Clock::time_point deadline) {
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.valid())
        fail("Can not to create socket");

    // The socket stays non-blocking: every step below waits with the one deadline.
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS && errno != EINTR)
            fail("Can not to connect to " + host);
        if (!wait_for(socket.fd(), POLLOUT, deadline))
            fail("Can not to connect to " + host);
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            fail("Can not to connect to " + host);
    }
    return socket;
}

void send_all(const Socket& socket, std::string_view data, Clock::time_point deadline) {
    while (!data.empty()) {
        // MSG_NOSIGNAL: a server that has gone away fails the send instead of raising
        // SIGPIPE, which would end the game.
        ssize_t sent = ::send(socket.fd(), data.data(), data.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            data.remove_prefix(static_cast<size_t>(sent));
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait_for(socket.fd(), POLLOUT, deadline))
                fail("Can not to write HTTP request");
        } else if (errno != EINTR) {
            fail("Can not to write HTTP request");
        }
    }
}

// Receives up to `capacity` bytes; 0 when the server has closed the connection.
size_t receive(const Socket& socket, char* buffer, size_t capacity, Clock::time_point deadline) {
    while (true) {
        ssize_t got = ::recv(socket.fd(), buffer, capacity, 0);
        if (got >= 0)
            return static_cast<size_t>(got);
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait_for(socket.fd(), POLLIN, deadline))
                fail("Can not to read HTTP reply");
        } else if (errno != EINTR) {
            fail("Can not to read HTTP reply");
        }
    }
}

// The white-space separated words of a header line, read one at a time.
class Words {
  public:
    explicit Words(std::string_view line) : rest_(line) {}

    std::string_view next() {
        skip_space();
        size_t end = 0;
        while (end < rest_.size() && !is_space(rest_[end]))
            ++end;
        std::string_view word = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return word;
    }

    // Reads a leading integer (after white space, with an optional sign) as a stream
    // would. False, with nothing consumed, when there is none or it does not fit.
    bool next_int(int& value) {
        std::string_view saved = rest_;
        skip_space();
        bool plus = !rest_.empty() && rest_[0] == '+';
        size_t at = !rest_.empty() && (plus || rest_[0] == '-') ? 1 : 0;
        size_t digits = at;
        while (digits < rest_.size() && rest_[digits] >= '0' && rest_[digits] <= '9')
            ++digits;
        // from_chars takes a minus sign but no plus.
        std::string_view number = rest_.substr(plus ? 1 : 0, digits - (plus ? 1 : 0));
        auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (digits == at || error != std::errc() || end != number.data() + number.size()) {
            rest_ = saved;
            return false;
        }
        rest_.remove_prefix(digits);
        return true;
    }

    std::string_view rest() const { return rest_; }

  private:
    static bool is_space(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    void skip_space() {
        while (!rest_.empty() && is_space(rest_.front()))
            rest_.remove_prefix(1);
    }
    std::string_view rest_;
};

// A length header's value: a plain decimal number no larger than the body the game takes.
long read_content_length(std::string_view word) {
    size_t value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || word[0] < '0' || word[0] > '9' || error != std::errc() ||
        end != word.data() + word.size() || value > http_max_body_bytes)
        fail("Invalid HTTP reply");
    return static_cast<long>(value);
}

// Checks the status line and reads the header lines that matter. Returns the content
// length, or -1 when the reply has none.
long read_header_block(std::string_view block) {
    long content_length = -1;
    bool status_line = true;
    while (!block.empty()) {
        size_t end = block.find("\r\n");
        Words words(block.substr(0, end));
        block.remove_prefix(end == std::string_view::npos ? block.size() : end + 2);
        if (status_line) {
            status_line = false;
            if (words.next().substr(0, 5) != "HTTP/")
                fail("Invalid HTTP reply");
            int code = 0;
            words.next_int(code);
            if (code != 200)
                fail("HTTP error (" + std::to_string(code) + "): " + std::string(words.rest()));
            continue;
        }
        std::string_view name = words.next();
        if (name == "Content-length:" || name == "Content-Length:") {
            content_length = read_content_length(words.next());
        } else if (name == "Transfer-encoding:" || name == "Transfer-Encoding:") {
            if (words.next() == "chunked")
                fail("chunked encoding not supported");
        }
    }
    if (status_line)
        fail("Invalid HTTP reply");
    return content_length;
}

std::string build_request(const HostPort& host, std::string_view path, std::string_view body) {
    std::string request = body.empty() ? "GET /" : "POST /";
    request += path;
    request += " HTTP/1.1\r\nHost: ";
    request += host.host;
    // HTTP/1.1 names the port in the Host line when it is not the default one.
    if (host.port != 80)
        request += ":" + std::to_string(host.port);
    request += "\r\nUser-Agent: Linux (";
    request += client_version;
    request += ")\r\nConnection: close\r\n";
    if (!body.empty()) {
        request += "Content-type: application/x-www-form-urlencoded\r\nContent-Length: ";
        request += std::to_string(body.size());
        request += "\r\n";
    }
    request += "\r\n";
    request += body;
    return request;
}
} // namespace

std::string http_request(const HostPort& host, std::string_view path, std::string_view body,
                         std::chrono::milliseconds deadline) {
    const sockaddr_in address = resolve(host);
    const Clock::time_point until = Clock::now() + deadline;
    Socket socket = connect_to(address, host.host, until);

    std::string request = build_request(host, path, body);
    print("request: ", request);
    send_all(socket, request, until);

    // The header block, 64 bytes at a time, up to the blank line that ends it.
    std::string buffer;
    size_t header_end = std::string::npos;
    while (header_end == std::string::npos) {
        if (buffer.size() >= http_max_header_bytes)
            fail("Invalid HTTP reply");
        char piece[64];
        size_t got = receive(socket, piece, sizeof piece, until);
        if (got == 0)
            fail("HTTP connection terminated early");
        size_t search_from = buffer.size() < 3 ? 0 : buffer.size() - 3;
        buffer.append(piece, got);
        header_end = buffer.find("\r\n\r\n", search_from);
    }
    size_t h = header_end + 4;
    if (h > http_max_header_bytes)
        fail("Invalid HTTP reply");
    print("headers: ", std::string_view(buffer).substr(0, h));

    long content_length = read_header_block(std::string_view(buffer).substr(0, header_end));
    std::printf("HTTP reply length %ld\n", content_length);

    // The body: what came with the headers, then up to the length or to the close.
    std::string reply_body = buffer.substr(h);
    char piece[4096];
    if (content_length >= 0) {
        const size_t length = static_cast<size_t>(content_length);
        if (reply_body.size() > length)
            reply_body.resize(length);
        while (reply_body.size() < length) {
            size_t missing = length - reply_body.size();
            size_t got = receive(socket, piece, std::min(missing, sizeof piece), until);
            if (got == 0)
                fail("HTTP connection terminated early");
            reply_body.append(piece, got);
        }
    } else {
        while (size_t got = receive(socket, piece, sizeof piece, until)) {
            if (reply_body.size() + got > http_max_body_bytes)
                fail("Invalid HTTP reply");
            reply_body.append(piece, got);
        }
    }

    std::printf("received %zu bytes\n", reply_body.size());
    return reply_body;
}
