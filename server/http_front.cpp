/*
 * An HTTP/1.1 front end in which one thread runs an epoll loop: it accepts connections, reads each
 * request until its head and Content-Length body are whole, and queues it for a pool of worker
 * threads that call the answer callback. Workers push replies onto a done queue under the mutex
 * and bump an eventfd, and the loop then writes them out and either keeps the connection alive or
 * drains and closes it. Epoll data carries a connection id, with 0 for the listener and all ones
 * for the eventfd. Deadlines are checked every tick. stop() only sets a flag and wakes the loop,
 * which closes the listener, drops incoming connections, gives replies a short grace time, then
 * joins the workers.
 */
#include "http_front.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <string_view>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Size of the stack buffer for recv in read_from, which reads at most four such chunks (256 KiB)
// from one connection per wakeup.
constexpr size_t read_chunk = 65536;
// After a refusal the front reads and drops what the client still sends for a moment, so
// that closing does not reset the connection before the client has read the answer.
constexpr size_t most_drained = size_t(1) << 20;
// How long a draining connection stays open after its answer, unless more than most_drained (1
// MiB) arrives first.
constexpr auto drain_time = std::chrono::milliseconds(1000);
// The epoll_wait timeout. It also spaces the deadline checks and the pause after running out of
// descriptors, so deadlines take effect within about this much.
constexpr auto tick = std::chrono::milliseconds(100);

// The reason phrase for each status the front refuses with. Any other code, 503 among them, reads
// Service Unavailable.
const char* status_text(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Service Unavailable";
    }
}

// A refusal of the front's own, in the form the server's other refusals take.
std::string refusal(int status, const std::string& reason) {
    // Content-Length counts the body with its newline. For example, "too many connections from
    // your address" (38 characters) gives 39.
    std::string body = reason + "\n";
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + status_text(status) +
                        "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nContent-Type: text/plain; charset=utf-8\r\n";
    // Only a 503 carries Retry-After, matching its "try again in a few seconds" reasons.
    if (status == 503)
        reply += "Retry-After: 2\r\n";
    return reply + "\r\n" + body;
}

// A textual test on inet_ntop output: IPv4 127.x, IPv6 ::1, and 127.x as an IPv6 socket reports an
// IPv4-mapped peer.
bool is_loopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" ||
           address.rfind("::ffff:127.", 0) == 0;
}

// For a family other than IPv4 or IPv6, ip becomes empty and port is left as it was.
void address_of(const sockaddr_storage& where, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (where.ss_family == AF_INET) {
        auto in = reinterpret_cast<const sockaddr_in*>(&where);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (where.ss_family == AF_INET6) {
        auto in6 = reinterpret_cast<const sockaddr_in6*>(&where);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    }
    ip = text;
}

// Header names and the Expect value match in any letter case. Bytes are cast to unsigned char
// before tolower.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Strips spaces and tabs at both ends, plus a trailing CR.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// What the front needs of a request's head. `fault` is a status when the head is refused.
struct Head {
    // 0 means the head is accepted; otherwise 400 or 411, with reason as the refusal text.
    int fault = 0;
    std::string reason;
    // Stays 0 when the head has no Content-Length, so such a request is taken to have no body.
    size_t body_length = 0;
    bool expects_continue = false;
    // Byte offsets of the Expect line in the head, its CRLF included, so that hand_on can cut it
    // out.
    size_t expect_line_start = 0, expect_line_end = 0;
};

// Walks the header lines after the request line up to the blank line. It stops at the first bad
// length or Transfer-Encoding. A line without a colon is taken whole as a name with an empty
// value.
Head read_head(std::string_view head) {
    Head result;
    bool has_length = false;
    size_t at = head.find("\r\n") + 2; // past the request line
    while (at < head.size()) {
        size_t end = head.find("\r\n", at);
        if (end == std::string_view::npos || end == at)
            break;
        std::string_view line = head.substr(at, end - at);
        size_t colon = line.find(':');
        std::string_view name = colon == std::string_view::npos ? line : line.substr(0, colon);
        std::string_view value =
            colon == std::string_view::npos ? "" : trimmed(line.substr(colon + 1));
        if (equals_ignoring_case(name, "Content-Length")) {
            size_t length = 0;
            // At most 18 digits keeps length below 10^18, well inside a 64-bit size_t, so the
            // accumulation cannot wrap. Leading zeros pass: "007" is 7.
            bool digits = !value.empty() && value.size() <= 18 &&
                          std::all_of(value.begin(), value.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
            for (char c : value)
                length = length * 10 + size_t(c - '0');
            // Two lengths that differ leave the body's end in doubt.
            if (!digits || (has_length && length != result.body_length)) {
                // A repeated Content-Length is accepted only when it matches: "5" twice passes,
                // "5" then "6" is refused.
                result.fault = 400;
                result.reason = "bad Content-Length";
                return result;
            }
            has_length = true;
            result.body_length = length;
        } else if (equals_ignoring_case(name, "Transfer-Encoding")) {
            // Any Transfer-Encoding is refused, so a body is only ever delimited by
            // Content-Length.
            result.fault = 411;
            result.reason = "a body needs a Content-Length";
            return result;
        } else if (equals_ignoring_case(name, "Expect") &&
                   equals_ignoring_case(value, "100-continue")) {
            result.expects_continue = true;
            result.expect_line_start = at;
            result.expect_line_end = end + 2;
        }
        // Steps past the CRLF to the next line.
        at = end + 2;
    }
    return result;
}
} // namespace

// Tries each address getaddrinfo returns until one binds and listens. The socket comes back
// nonblocking and close-on-exec. bound_port is read back with getsockname, so asking for port 0
// reports the port the kernel chose. Throws runtime_error with the last errno, worded specially
// for EADDRINUSE.
int listen_on(const std::string& address, int port, int& bound_port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    std::string where = "cannot listen on " + address + " port " + service;
    if (int error = getaddrinfo(address.c_str(), service.c_str(), &hints, &found); error != 0)
        throw std::runtime_error(where + ": " + gai_strerror(error));
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(found, freeaddrinfo);
    int cause = 0;
    for (addrinfo* at = found; at; at = at->ai_next) {
        int fd =
            socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol);
        if (fd < 0) {
            cause = errno;
            continue;
        }
        // SO_REUSEADDR lets a restarted server listen while old connections linger; no
        // SO_REUSEPORT, with which a second server would start and take half the traffic.
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // The queue of connections not yet accepted: a burst of players waits in it
        // rather than for a retransmit.
        if (bind(fd, at->ai_addr, at->ai_addrlen) == 0 && listen(fd, 1024) == 0) {
            sockaddr_storage bound{};
            socklen_t size = sizeof bound;
            getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
            std::string ip;
            address_of(bound, ip, bound_port);
            return fd;
        }
        cause = errno;
        close(fd);
    }
    // cause stays 0 only if no socket was even attempted, and then no reason is appended.
    throw std::runtime_error(where + (cause == EADDRINUSE ? ": the port is in use"
                                      : cause != 0        ? std::string(": ") + std::strerror(cause)
                                                          : ""));
}

// All of this is used by the run() thread alone, except jobs, done and workers_quit, which the
// workers share under mutex, and stopping, which stop() may set from another thread.
struct HttpFront::State {
    // reading leads to answering (queued for a worker, socket unwatched), then writing, then back
    // to reading when kept alive, or to draining before close.
    enum class Phase { reading, answering, writing, draining };
    struct Connection {
        int fd = -1;
        // Key in connections and in epoll data. Ids start at 1, so one never equals listener_key.
        uint64_t id = 0;
        std::string peer, local;
        int peer_port = 0, local_port = 0;
        Phase phase = Phase::reading;
        std::string in;
        size_t head_end = 0; // past the blank line, 0 while the head is incomplete
        Head head;
        // Set when Content-Length exceeds max_body: the body is not read, and the connection
        // closes after the reply.
        bool body_skipped = false;
        std::string out;
        size_t sent = 0;
        bool close_after = false;
        bool idle = false; // kept alive, waiting for the next request
        // Bytes thrown away while draining; past most_drained the connection is dropped.
        size_t drained = 0;
        // started times the current request for the log and the answer. deadline is acted on by
        // check_deadlines, and its meaning depends on the phase.
        Clock::time_point started, deadline;
        // The epoll mask now registered, 0 when out of the set. watch compares against it to skip
        // needless epoll_ctl calls.
        uint32_t events = 0;
    };
    struct Job {
        uint64_t id;
        FrontRequest request;
    };
    // A worker's reply for connection id; an empty reply means close without answering.
    struct Done {
        uint64_t id;
        std::string reply;
        bool close;
    };

    int listener;
    FrontLimits limits;
    FrontAnswer answer;
    FrontRefusalLog log;
    int epoll = -1;
    int wake = -1; // an eventfd: a reply is ready, or stop() was called
    // Atomic because stop() may come from another thread than run().
    std::atomic<bool> stopping{false};
    bool accepting = true;
    Clock::time_point accept_again{};

    std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections;
    // Open connections per peer address text. An entry is erased when its count reaches zero.
    std::unordered_map<std::string, int> per_address;
    uint64_t next_id = 1;
    // The sum of every connection's in size, checked against buffered_budget. Each append to or
    // erase from in adjusts it.
    size_t buffered = 0;

    std::mutex mutex;
    std::condition_variable work_ready;
    std::deque<Job> jobs;
    std::deque<Done> done;
    bool workers_quit = false;
    std::vector<std::thread> workers;

    static constexpr uint64_t listener_key = 0;
    static constexpr uint64_t wake_key = ~uint64_t(0);

    // A previous mask of 0 means the fd is not in the set, so it is added rather than modified.
    void watch(Connection& c, uint32_t events) {
        if (c.events == events)
            return;
        epoll_event e{};
        e.events = events;
        e.data.u64 = c.id;
        if (events == 0) // out of the set: a hang-up would otherwise be reported over and over
            epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
        else
            epoll_ctl(epoll, c.events == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c.fd, &e);
        c.events = events;
    }

    void drop(uint64_t id) {
        auto it = connections.find(id);
        if (it == connections.end())
            return;
        Connection& c = *it->second;
        // Taken off the shared budget before in is destroyed with the connection.
        buffered -= c.in.size();
        close(c.fd); // also leaves the epoll set
        if (--per_address[c.peer] <= 0)
            per_address.erase(c.peer);
        connections.erase(it);
    }

    // Sends what can go now; the rest waits for the socket.
    void write_some(Connection& c) {
        while (c.sent < c.out.size()) {
            // MSG_NOSIGNAL turns a closed peer into an EPIPE error and a drop, instead of SIGPIPE.
            ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (n > 0) {
                c.sent += size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                watch(c, EPOLLOUT);
                return;
            }
            // Zero or any other error drops the connection and destroys c. Callers look the id up
            // again before touching it, as read_from does.
            drop(c.id);
            return;
        }
        // Reached once every byte of out is sent.
        reply_sent(c);
    }

    void reply_sent(Connection& c) {
        c.out.clear();
        c.sent = 0;
        if (c.close_after || stopping) {
            // Closed for writing at once; what the client still sends is read and dropped
            // for a moment, so that it reads the whole answer.
            shutdown(c.fd, SHUT_WR);
            c.phase = Phase::draining;
            // Unread input is discarded and taken off the budget, since nothing more is answered.
            buffered -= c.in.size();
            c.in.clear();
            c.deadline = Clock::now() + drain_time;
            watch(c, EPOLLIN);
            return;
        }
        // A kept-alive connection: the next request may already be in.
        c.phase = Phase::reading;
        c.head_end = 0;
        c.head = Head{};
        c.body_skipped = false;
        c.started = Clock::now();
        // With nothing left over, the connection idles under keep_alive; a pipelined request
        // already in gets request_time.
        c.idle = c.in.empty();
        c.deadline = c.started + (c.idle ? limits.keep_alive : limits.request_time);
        watch(c, EPOLLIN);
        // Bytes already buffered raise no new epoll event, so a pipelined request is examined at
        // once.
        if (!c.in.empty())
            examine(c);
    }

    // Every refusal closes after writing. The log gets the time since the request started.
    void refuse(Connection& c, int status, const std::string& reason) {
        if (log)
            log(status, c.peer, Clock::now() - c.started);
        c.out = refusal(status, reason);
        c.sent = 0;
        c.close_after = true;
        c.phase = Phase::writing;
        c.deadline = Clock::now() + limits.reply_time;
        // May drop and destroy c.
        write_some(c);
    }

    // Reads what the client sent; refuses it, hands it on once whole, or waits for more.
    void read_from(Connection& c) {
        char buffer[read_chunk];
        const uint64_t id = c.id;
        // A few chunks per turn, so that one fast sender does not starve the others.
        for (int turn = 0; turn < 4; ++turn) {
            // A full 64 KiB chunk may leave more waiting; the level-triggered epoll reports it
            // again next turn.
            ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            // 0 means the peer closed; any other error also drops.
            if (n <= 0) {
                drop(c.id);
                return;
            }
            // While draining, bytes are only counted, never kept.
            if (c.phase == Phase::draining) {
                c.drained += size_t(n);
                if (c.drained > most_drained) {
                    drop(c.id);
                    return;
                }
                continue;
            }
            if (c.idle) {
                // The first byte of a request on a kept-alive connection starts its clock.
                c.idle = false;
                c.started = Clock::now();
                c.deadline = c.started + limits.request_time;
            }
            // Checked before appending: a chunk that would push the total over the budget gets
            // 503, and the connection closes.
            if (buffered + size_t(n) > limits.buffered_budget) {
                refuse(c, 503, "the server is busy; try again in a few seconds");
                return;
            }
            c.in.append(buffer, size_t(n));
            buffered += size_t(n);
            examine(c);
            // examine may have queued the request (answering), refused it (writing) or dropped it;
            // only a reading connection reads on.
            if (connections.count(id) == 0 || c.phase != Phase::reading)
                return;
        }
    }

    // Whether what has come in makes a whole request yet.
    void examine(Connection& c) {
        // Runs after every read and after a kept-alive reply, so it must cope with a partial head,
        // a whole head and a partial body.
        if (c.head_end == 0) {
            // Empty lines before a request line are allowed and skipped.
            size_t blank = 0;
            // Leading CRLF pairs are removed and taken off the budget.
            while (blank + 1 < c.in.size() && c.in[blank] == '\r' && c.in[blank + 1] == '\n')
                blank += 2;
            if (blank > 0) {
                c.in.erase(0, blank);
                buffered -= blank;
            }
            size_t end = c.in.find("\r\n\r\n");
            size_t head_size = end == std::string::npos ? c.in.size() : end + 4;
            size_t lines = size_t(std::count(c.in.begin(), c.in.begin() + long(head_size), '\n'));
            // Checked on an incomplete head too, so a head that never ends is cut off at the limit
            // rather than buffered.
            if (head_size > limits.max_header_bytes || lines > limits.max_header_lines + 1)
                return refuse(c, 431, "request header fields too large");
            if (end == std::string::npos)
                return;
            c.head_end = end + 4;
            c.head = read_head(std::string_view(c.in).substr(0, c.head_end));
            if (c.head.fault)
                return refuse(c, c.head.fault, c.head.reason);
            // The request is handed on with its head only, and answered at once.
            if (c.head.body_length > limits.max_body) {
                // Too large to be read: handed on without it, and answered at once.
                c.body_skipped = true;
                c.close_after = true;
            } else if (c.head.expects_continue && c.in.size() < c.head_end + c.head.body_length) {
                // The client waits for a word before it sends its body.
                static const std::string go_on = "HTTP/1.1 100 Continue\r\n\r\n";
                // Sent only while the body is not all in yet, without waiting and outside out.
                send(c.fd, go_on.data(), go_on.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
        // For example, a head of 120 bytes with Content-Length 30 needs 150 bytes in. A skipped
        // body counts 0.
        size_t whole = c.head_end + (c.body_skipped ? 0 : c.head.body_length);
        if (c.in.size() < whole)
            return;
        hand_on(c, whole);
    }

    void hand_on(Connection& c, size_t whole) {
        Job job;
        job.id = c.id;
        job.request.bytes = c.in.substr(0, whole);
        // The front has answered an Expect itself.
        if (c.head.expects_continue)
            job.request.bytes.erase(c.head.expect_line_start,
                                    c.head.expect_line_end - c.head.expect_line_start);
        if (c.body_skipped) {
            // Whatever of a skipped body arrived is discarded; the connection closes anyway.
            buffered -= c.in.size();
            c.in.clear();
        } else {
            // Bytes past whole, a pipelined next request, stay in.
            c.in.erase(0, whole);
            buffered -= whole;
        }
        job.request.peer = c.peer;
        job.request.peer_port = c.peer_port;
        job.request.local = c.local;
        job.request.local_port = c.local_port;
        job.request.started = c.started;
        // Tells the answer the connection will close after this reply. The answer may ask for a
        // close as well.
        job.request.close = c.close_after || stopping;
        c.phase = Phase::answering;
        // Nothing is read meanwhile; a request that follows waits in the socket.
        watch(c, 0);
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        work_ready.notify_one();
    }

    void accept_all() {
        // At most 64 per wakeup, so the listener cannot starve the connections; the
        // level-triggered listener reports the rest next turn.
        for (int accepted = 0; accepted < 64; ++accepted) {
            sockaddr_storage from{};
            socklen_t size = sizeof from;
            int fd = accept4(listener, reinterpret_cast<sockaddr*>(&from), &size,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                // Running out of descriptors or memory pauses accepting. Any other failure, EAGAIN
                // among them, just ends this round.
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors: wait a moment rather than spin on the queue.
                    pause_accepting();
                }
                return;
            }
            auto c = std::make_unique<Connection>();
            c->fd = fd;
            c->id = next_id++;
            address_of(from, c->peer, c->peer_port);
            sockaddr_storage local{};
            size = sizeof local;
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
            address_of(local, c->local, c->local_port);
            int yes = 1;
            // Replies go out whole, so Nagle's delay would only hold them back.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            c->started = Clock::now();
            c->deadline = c->started + limits.request_time;
            Connection& connection = *c;
            int& from_address = per_address[c->peer];
            connections.emplace(c->id, std::move(c));
            // Counted before the limit checks. A refused connection stays counted until drop takes
            // it off.
            ++from_address;
            // The new connection is already in the map: with max_connections 1000, the 1001st is
            // refused.
            if (int(connections.size()) > limits.max_connections) {
                refuse(connection, 503, "too many connections; try again in a few seconds");
            } else if (from_address > limits.connections_per_address &&
                       !(limits.loopback_unlimited && is_loopback(connection.peer))) {
                refuse(connection, 429, "too many connections from your address");
            } else {
                watch(connection, EPOLLIN);
            }
        }
    }

    // Takes the listener out of epoll for one tick; check_deadlines puts it back.
    void pause_accepting() {
        if (!accepting)
            return;
        accepting = false;
        accept_again = Clock::now() + tick;
        epoll_ctl(epoll, EPOLL_CTL_DEL, listener, nullptr);
    }

    void resume_accepting() {
        // Not after begin_stop, which closed the listener.
        if (accepting || listener < 0 || stopping)
            return;
        accepting = true;
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = listener_key;
        epoll_ctl(epoll, EPOLL_CTL_ADD, listener, &e);
    }

    // The done queue is swapped out under the lock, so workers never wait while replies are
    // written.
    void take_replies() {
        std::deque<Done> ready;
        {
            std::lock_guard lock(mutex);
            ready.swap(done);
        }
        for (Done& d : ready) {
            auto it = connections.find(d.id);
            if (it == connections.end())
                continue;
            Connection& c = *it->second;
            // An empty reply closes the connection unanswered.
            if (d.reply.empty()) {
                drop(d.id);
                continue;
            }
            c.out = std::move(d.reply);
            c.sent = 0;
            c.close_after = c.close_after || d.close;
            c.phase = Phase::writing;
            c.deadline = Clock::now() + limits.reply_time;
            // Once stopping, a reply gets at most stop_grace to go out.
            if (stopping)
                c.deadline = std::min(c.deadline, Clock::now() + limits.stop_grace);
            write_some(c);
        }
    }

    // Answering connections have no deadline while their worker runs. Ids are gathered first,
    // because refuse and drop erase from the map.
    void check_deadlines() {
        Clock::time_point now = Clock::now();
        std::vector<uint64_t> late;
        for (auto& [id, c] : connections)
            if (c->phase != Phase::answering && now >= c->deadline)
                late.push_back(id);
        for (uint64_t id : late) {
            auto it = connections.find(id);
            if (it == connections.end())
                continue;
            Connection& c = *it->second;
            // A request begun and not finished in time is told so; a silent kept-alive
            // connection, a reply the client does not read or a drained one just close.
            if (c.phase == Phase::reading && !c.in.empty())
                refuse(c, 408, "request timeout: the request did not arrive in time");
            else
                drop(id);
        }
        if (!accepting && now >= accept_again)
            resume_accepting();
    }

    void begin_stop() {
        if (listener >= 0) {
            close(listener);
            listener = -1;
            accepting = false;
        }
        // Requests still coming in are dropped; those being answered finish, and their
        // replies and those going out have a short time left.
        std::vector<uint64_t> incoming;
        Clock::time_point last = Clock::now() + limits.stop_grace;
        for (auto& [id, c] : connections) {
            // Idle kept-alive connections are in the reading phase and are dropped too.
            if (c->phase == Phase::reading || c->phase == Phase::draining)
                incoming.push_back(id);
            else if (c->phase == Phase::writing)
                c->deadline = std::min(c->deadline, last);
        }
        for (uint64_t id : incoming)
            drop(id);
    }

    // The worker loop. It returns only when told to quit and no job is left, so every queued
    // request is still answered.
    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                work_ready.wait(lock, [&] { return workers_quit || !jobs.empty(); });
                if (jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            bool close = job.request.close;
            std::string reply;
            try {
                // The answer may set close to end the connection after its reply.
                reply = answer(job.request, close);
            } catch (const std::exception&) {
                // An exception becomes a 503, and the connection closes.
                reply = refusal(503, "server error");
                close = true;
            }
            {
                std::lock_guard lock(mutex);
                done.push_back({job.id, std::move(reply), close});
            }
            uint64_t one = 1;
            // The eventfd adds up the writes, so the loop's single read takes every reply ready by
            // then.
            ssize_t ignored = write(wake, &one, sizeof one);
            (void)ignored;
        }
    }
};

// The listener is closed by the destructor unless the loop has already closed it. Throws when
// epoll or the eventfd cannot be made.
HttpFront::HttpFront(int listener, FrontLimits limits, FrontAnswer answer, FrontRefusalLog log)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.listener = listener;
    s.limits = limits;
    s.answer = std::move(answer);
    s.log = std::move(log);
    s.epoll = epoll_create1(EPOLL_CLOEXEC);
    s.wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (s.epoll < 0 || s.wake < 0)
        throw std::runtime_error(std::string("cannot wait for connections: ") +
                                 std::strerror(errno));
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u64 = State::listener_key;
    // Both are level-triggered EPOLLIN. The eventfd is readable while its counter is nonzero.
    epoll_ctl(s.epoll, EPOLL_CTL_ADD, listener, &e);
    e.data.u64 = State::wake_key;
    epoll_ctl(s.epoll, EPOLL_CTL_ADD, s.wake, &e);
}

// Workers are joined first, so none touches the state while the connections and descriptors are
// closed.
HttpFront::~HttpFront() {
    State& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        s.workers_quit = true;
    }
    s.work_ready.notify_all();
    for (std::thread& worker : s.workers)
        worker.join();
    std::vector<uint64_t> all;
    for (auto& [id, c] : s.connections)
        all.push_back(id);
    for (uint64_t id : all)
        s.drop(id);
    if (s.listener >= 0)
        close(s.listener);
    close(s.wake);
    close(s.epoll);
}

// Bumping the eventfd wakes epoll_wait at once rather than after a tick.
void HttpFront::stop() {
    state_->stopping = true;
    uint64_t one = 1;
    ssize_t ignored = write(state_->wake, &one, sizeof one);
    (void)ignored;
}

// Starts at least one worker. Then it loops until stop() was seen and every connection is gone.
void HttpFront::run() {
    State& s = *state_;
    for (int i = 0; i < std::max(1, s.limits.workers); ++i)
        s.workers.emplace_back([&s] { s.work(); });
    bool stop_begun = false;
    Clock::time_point last_check = Clock::now();
    for (;;) {
        if (s.stopping && !stop_begun) {
            stop_begun = true;
            s.begin_stop();
        }
        // Leaves only after begin_stop and once replies being answered or written have finished or
        // timed out.
        if (stop_begun && s.connections.empty())
            break;
        epoll_event events[64];
        int ready = epoll_wait(s.epoll, events, 64, int(tick.count()));
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error(std::string("waiting for connections failed: ") +
                                     std::strerror(errno));
        // A failure with EINTR gives -1 and is treated as no events.
        for (int i = 0; i < std::max(ready, 0); ++i) {
            uint64_t key = events[i].data.u64;
            if (key == State::listener_key) {
                if (!s.stopping)
                    s.accept_all();
                continue;
            }
            if (key == State::wake_key) {
                uint64_t count = 0;
                // Reading resets the counter, so the eventfd stops being readable.
                ssize_t ignored = read(s.wake, &count, sizeof count);
                (void)ignored;
                s.take_replies();
                continue;
            }
            auto it = s.connections.find(key);
            // An event for a connection dropped earlier in this batch is skipped.
            if (it == s.connections.end())
                continue;
            State::Connection& c = *it->second;
            if (c.phase == State::Phase::writing)
                s.write_some(c);
            else if (c.phase == State::Phase::reading || c.phase == State::Phase::draining)
                s.read_from(c);
            // A client that hangs up while its request is answered keeps its connection
            // until the reply is ready: the answer is dropped then.
        }
        Clock::time_point now = Clock::now();
        // Timed apart from epoll, so deadlines still run when events keep arriving.
        if (now - last_check >= tick) {
            last_check = now;
            s.check_deadlines();
        }
    }
    {
        // Workers quit only after the loop is over, when no request can still be waiting for them.
        std::lock_guard lock(s.mutex);
        s.workers_quit = true;
    }
    s.work_ready.notify_all();
    for (std::thread& worker : s.workers)
        worker.join();
    s.workers.clear();
}
