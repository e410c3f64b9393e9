/*
 * Lets httplib answer a request that is already whole in memory: a stream reads the request's
 * bytes and gathers the reply in a string, and the request's start time is kept per thread for the
 * logger.
 */
#include "routed_server.h"

namespace {
thread_local std::chrono::steady_clock::time_point request_started;

// A request held in memory, and its reply gathered there.
class MemoryStream final : public httplib::Stream {
  public:
    MemoryStream(const FrontRequest& request, std::string& reply)
        : request_(request), reply_(reply) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        // Returns 0 once every byte has been read, as a closed connection would.
        size_t n = std::min(size, request_.bytes.size() - read_);
        request_.bytes.copy(ptr, n, read_);
        read_ += n;
        return ssize_t(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        reply_.append(ptr, size);
        return ssize_t(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = request_.peer;
        port = request_.peer_port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = request_.local;
        port = request_.local_port;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

  private:
    const FrontRequest& request_;
    std::string& reply_;
    size_t read_ = 0;
};
} // namespace

std::string RoutedServer::answer(const FrontRequest& request, bool& close) {
    // Set before processing, because the logger runs inside process_request on this same thread
    // and reads it through current_request_started.
    request_started = request.started;
    std::string reply;
    MemoryStream stream(request, reply);
    bool closed = false;
    process_request(stream, request.close, closed, nullptr);
    // A close already set by the caller is kept; httplib's answer can only add one.
    close = close || closed;
    return reply;
}

std::chrono::steady_clock::time_point current_request_started() {
    return request_started;
}
