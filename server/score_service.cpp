#include "score_service.h"

#include "online/highscore_protocol.h"
#include "request_log.h"
#include "submission_check.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <httplib.h>

namespace {
using SteadyClock = std::chrono::steady_clock;

// When the request being served began: when its connection was accepted, or for a later
// request on a kept-alive connection, when the reply before it had gone.
thread_local SteadyClock::time_point request_started;

// The server's worker threads, each job stamped with the moment its connection was
// accepted, so that the logged duration includes the wait for a free worker.
class TimedWorkers final : public httplib::TaskQueue {
  public:
    explicit TimedWorkers(size_t threads) : pool_(threads) {}
    void enqueue(std::function<void()> job) override {
        pool_.enqueue([job = std::move(job), accepted = SteadyClock::now()] {
            request_started = accepted;
            job();
        });
    }
    void shutdown() override { pool_.shutdown(); }

  private:
    httplib::ThreadPool pool_;
};

const char* reason_for(int status) {
    switch (status) {
    case 400:
        return "bad request";
    case 403:
        return "forbidden";
    case 404:
        return "not found";
    case 405:
        return "method not allowed";
    case 408:
        return "request timeout";
    case 413:
        return "request body too large";
    case 414:
        return "request target too long";
    case 429:
        return "too many requests";
    case 503:
        return "service unavailable";
    default:
        return status >= 500 ? "server error" : "refused";
    }
}

void reply_text(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text + "\n", "text/plain; charset=utf-8");
}

bool is_loopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" ||
           address.rfind("::ffff:127.", 0) == 0;
}

bool looks_like_address(const std::string& text) {
    if (text.empty() || text.size() > 45)
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.' && c != ':')
            return false;
    return true;
}

// The last X-Forwarded-For entry is the one the proxy on this machine added itself.
std::string last_forwarded_address(const std::string& header) {
    size_t comma = header.rfind(',');
    std::string last = header.substr(comma == std::string::npos ? 0 : comma + 1);
    size_t first = last.find_first_not_of(" \t");
    size_t end = last.find_last_not_of(" \t");
    return first == std::string::npos ? "" : last.substr(first, end - first + 1);
}
} // namespace

ScoreService::ScoreService(ScoreStore& store, HighscoreCache& cache, ServiceSettings settings)
    : store_(store), cache_(cache), settings_(std::move(settings)), limiter_(settings_.rate_limit) {
}

void ScoreService::install(httplib::Server& server) {
    size_t threads = size_t(settings_.threads);
    server.new_task_queue = [threads] { return new TimedWorkers(threads); };
    server.set_payload_max_length(settings_.max_body);
    // The game opens one connection per request; a kept-alive connection holds a worker.
    server.set_keep_alive_timeout(2);
    // A reply goes out in several writes: without this, the last one may wait for the
    // client's delayed acknowledgement.
    server.set_tcp_nodelay(true);

    auto client_address = [this](const httplib::Request& req) {
        if (settings_.forwarded_for && is_loopback(req.remote_addr) &&
            req.has_header("X-Forwarded-For")) {
            std::string forwarded = last_forwarded_address(req.get_header_value("X-Forwarded-For"));
            if (looks_like_address(forwarded))
                return forwarded;
        }
        return req.remote_addr;
    };

    server.Get("/" + std::string(highscore_list_path),
               [this](const httplib::Request&, httplib::Response& res) {
                   try {
                       std::shared_ptr<const std::string> list = cache_.reply();
                       res.status = 200;
                       // Names are the bytes the players typed: Latin-1.
                       res.set_content(*list, "text/plain; charset=iso-8859-1");
                   } catch (const StoreError& error) {
                       std::fprintf(stderr, "WARNING: cannot serve the list: %s\n", error.what());
                       reply_text(res, 503, "the list cannot be read now; try again later");
                   }
               });

    server.Post("/" + std::string(highscore_submit_path),
                [this, client_address](const httplib::Request& req, httplib::Response& res) {
                    if (req.body.size() > settings_.max_body)
                        return reply_text(res, 413, "submission too large");
                    if (!limiter_.allow(client_address(req), RateLimiter::Clock::now()))
                        return reply_text(res, 429, "too many submissions; try again in a minute");

                    std::string reason;
                    std::optional<SubmissionForm> form = parse_submission_form(req.body, reason);
                    if (!form)
                        return reply_text(res, 400, reason);
                    if (std::string fault = score_fault(form->score); !fault.empty())
                        return reply_text(res, 400, fault);
                    if (std::string fault = name_fault(form->name); !fault.empty())
                        return reply_text(res, 400, fault);
                    auto score = static_cast<int32_t>(form->score);
                    if (!same_text(form->sign, submission_sign(settings_.key, score, form->name)))
                        return reply_text(res, 403, "wrong signature");

                    try {
                        store_.add_score(score, form->name);
                    } catch (const StoreError& error) {
                        std::fprintf(stderr, "WARNING: a score was not stored: %s\n", error.what());
                        return reply_text(res, 503,
                                          "the score cannot be stored now; try again later");
                    }
                    cache_.after_store();
                    reply_text(res, 200, "stored");
                });

    // A refusal that httplib itself gave (unknown path, body too large, unreadable
    // request) gets a short reason too.
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (res.body.empty())
                reply_text(res, res.status, reason_for(res.status));
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "WARNING: request failed: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "WARNING: request failed\n");
            }
            reply_text(res, 500, "server error");
        });

    server.set_logger([client_address](const httplib::Request& req, const httplib::Response& res) {
        SteadyClock::time_point now = SteadyClock::now();
        write_log_line(request_log_line(std::chrono::system_clock::now(), client_address(req),
                                        req.method, req.path, res.status, now - request_started));
        request_started = now;
    });
}
