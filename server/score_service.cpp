#include "score_service.h"

#include "online/highscore_protocol.h"
#include "online/sha1.h"
#include "public_page.h"
#include "replay_form.h"
#include "request_log.h"
#include "routed_server.h"
#include "submission_check.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <httplib.h>

namespace {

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
    case 422:
        return "unprocessable";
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

// An address in its one written form, or empty for anything that is not one: a client
// cannot make many rate-limit keys of one address by writing it differently.
std::string canonical_address(const std::string& text) {
    in_addr v4{};
    in6_addr v6{};
    char canonical[INET6_ADDRSTRLEN] = "";
    if (text.size() <= 45 && inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return inet_ntop(AF_INET, &v4, canonical, sizeof canonical) ? canonical : "";
    if (text.size() <= 45 && inet_pton(AF_INET6, text.c_str(), &v6) == 1)
        return inet_ntop(AF_INET6, &v6, canonical, sizeof canonical) ? canonical : "";
    return "";
}

// A strong entity tag for a reply body.
std::string entity_tag(const std::string& body) {
    return "\"" + sha1_hex(body) + "\"";
}

// True when the request's If-None-Match names `tag` (or "*"): the client holds this very
// body already.
bool holds_already(const httplib::Request& req, const std::string& tag) {
    if (!req.has_header("If-None-Match"))
        return false;
    const std::string value = req.get_header_value("If-None-Match");
    size_t at = 0;
    while (at <= value.size()) {
        size_t comma = value.find(',', at);
        std::string one =
            value.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        size_t first = one.find_first_not_of(" \t");
        size_t last = one.find_last_not_of(" \t");
        one = first == std::string::npos ? "" : one.substr(first, last - first + 1);
        if (one.rfind("W/", 0) == 0) // a weak comparison is enough for a GET
            one.erase(0, 2);
        if (one == "*" || one == tag)
            return true;
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return false;
}

// A reply that a client may keep: validated by its tag, sent again only when it changed
// (304 otherwise). `cache_control` says how long it may be kept without asking.
void reply_tagged(const httplib::Request& req, httplib::Response& res, const std::string& tag,
                  const char* cache_control, const std::string& body, const char* type) {
    res.set_header("ETag", tag);
    res.set_header("Cache-Control", cache_control);
    if (holds_already(req, tag)) {
        res.status = 304;
        return;
    }
    res.status = 200;
    res.set_content(body, type);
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
    : store_(store), cache_(cache), settings_(std::move(settings)), limiter_(settings_.rate_limit),
      // Checks waiting for a slot hold a worker each: room for a few, and always some
      // workers left for the list and the page.
      slots_(settings_.verifications, std::max(1, settings_.threads - settings_.verifications - 1)),
      page_(store, settings_.page_max_age, [](ScoreStore& from) {
          return public_page_html(from.page_data(public_page_size), std::time(nullptr));
      }) {}

ScoreService::Proof ScoreService::prove(int32_t score, const std::string& name, std::string file,
                                        const std::string& address) {
    Proof proof;
    // A slot frees within one check's CPU time (on a machine with a core per slot): a
    // submission waits for it up to twice that.
    const auto wait =
        std::chrono::milliseconds(int64_t(settings_.replay_limits.cpu_seconds * 2000) + 2000);
    std::optional<VerificationSlots::Slot> slot = slots_.take(address_prefix(address), wait);
    if (!slot)
        return {503, "too many replays are being checked; try again in a few seconds", {}};

    ReplayCheck check = check_in_worker(file, settings_.replay_limits);
    slot.reset();
    switch (check.verdict) {
    case ReplayCheck::Verdict::verified:
        break;
    case ReplayCheck::Verdict::too_large:
        return {413, check.reason.empty() ? "replay too large when unpacked" : check.reason, {}};
    case ReplayCheck::Verdict::refused:
    case ReplayCheck::Verdict::too_slow:
        return {422, check.reason.empty() ? "replay refused" : check.reason, {}};
    case ReplayCheck::Verdict::failed:
        std::fprintf(stderr, "WARNING: a replay could not be checked: %s\n", check.reason.c_str());
        return {503, "the replay cannot be checked now; try again later", {}};
    }
    if (check.cheat_used)
        return {422, "the cheat was used", {}};
    if (check.money != score)
        return {422,
                "replay ends with " + std::to_string(check.money) + " money, not the " +
                    std::to_string(score) + " claimed",
                {}};
    proof.record.score = score;
    proof.record.name = name;
    proof.record.verified = true;
    proof.record.replay = std::move(file);
    proof.record.levels = std::move(check.levels);
    return proof;
}

void ScoreService::submit(const std::string& body, bool too_large, const std::string& address,
                          httplib::Response& res) {
    // Every submission counts against its address, whatever becomes of it.
    if (!limiter_.allow(address, RateLimiter::Clock::now()))
        return reply_text(res, 429, "too many submissions; try again in a minute");
    if (too_large)
        return reply_text(res, 413, "submission too large");

    std::string reason;
    std::optional<SplitSubmission> split = split_replay_field(body, reason);
    if (!split)
        return reply_text(res, 400, reason);
    // Only a replay makes a submission larger than the plain form may be.
    if (split->replay_text ? body.size() > settings_.max_replay_body
                           : body.size() > settings_.max_body)
        return reply_text(res, 413, "submission too large");
    std::optional<SubmissionForm> form = parse_submission_form(split->plain_form, reason);
    if (!form)
        return reply_text(res, 400, reason);
    if (std::string fault = score_fault(form->score); !fault.empty())
        return reply_text(res, 400, fault);
    if (std::string fault = name_fault(form->name); !fault.empty())
        return reply_text(res, 400, fault);
    auto score = static_cast<int32_t>(form->score);
    if (!same_text(form->sign, submission_sign(settings_.key, score, form->name)))
        return reply_text(res, 403, "wrong signature");

    ScoreRecord record;
    if (split->replay_text) {
        std::optional<std::string> file = replay_from_field(*split->replay_text);
        if (!file)
            return reply_text(res, 400, "malformed replay (URL-safe base64 expected)");
        if (file->empty())
            return reply_text(res, 422, "empty replay");
        // A game whose first answer was lost comes again, byte for byte: it is answered as
        // stored without being checked or listed again.
        const std::string game_key = sha1_hex(*file);
        try {
            if (store_.holds_submission(game_key, score, form->name))
                return reply_text(res, 200, "already stored");
        } catch (const StoreError& error) {
            std::fprintf(stderr, "WARNING: a score was not stored: %s\n", error.what());
            return reply_text(res, 503, "the score cannot be stored now; try again later");
        }
        Proof proof = prove(score, form->name, std::move(*file), address);
        if (proof.status != 0) {
            if (proof.status == 503)
                res.set_header("Retry-After", "2");
            return reply_text(res, proof.status, proof.reason);
        }
        record = std::move(proof.record);
        record.game_key = game_key;
    } else if (settings_.require_replay) {
        return reply_text(res, 422, "a replay is required with every score");
    } else {
        record.score = score;
        record.name = form->name;
    }

    try {
        // The same submission may have come in meanwhile, through another connection.
        if (!store_.add_record(record))
            return reply_text(res, 200, "already stored");
    } catch (const StoreError& error) {
        std::fprintf(stderr, "WARNING: a score was not stored: %s\n", error.what());
        return reply_text(res, 503, "the score cannot be stored now; try again later");
    }
    cache_.after_store();
    if (record.verified)
        page_.invalidate();
    reply_text(res, 200, "stored");
}

std::string ScoreService::TagMemo::of(const std::shared_ptr<const std::string>& reply) {
    std::lock_guard lock(mutex);
    if (reply != body) {
        body = reply;
        tag = entity_tag(*reply);
    }
    return tag;
}

void ScoreService::stop() {
    slots_.close();
    cancel_replay_checks();
}

void ScoreService::install(httplib::Server& server) {
    server.set_payload_max_length(std::max(settings_.max_body, settings_.max_replay_body));
    // What the Keep-Alive header announces: the front closes a connection silent this long.
    server.set_keep_alive_timeout(2);

    auto client_address = [this](const httplib::Request& req) {
        if (settings_.forwarded_for && is_loopback(req.remote_addr) &&
            req.has_header("X-Forwarded-For")) {
            std::string forwarded =
                canonical_address(last_forwarded_address(req.get_header_value("X-Forwarded-For")));
            if (!forwarded.empty())
                return forwarded;
        }
        return req.remote_addr;
    };

    server.Get("/" + std::string(highscore_list_path),
               [this](const httplib::Request& req, httplib::Response& res) {
                   try {
                       std::shared_ptr<const std::string> list = cache_.reply();
                       // Asked again before it is kept; names are the bytes the players
                       // typed: Latin-1.
                       reply_tagged(req, res, list_tag_.of(list), "no-cache", *list,
                                    "text/plain; charset=iso-8859-1");
                   } catch (const StoreError& error) {
                       std::fprintf(stderr, "WARNING: cannot serve the list: %s\n", error.what());
                       reply_text(res, 503, "the list cannot be read now; try again later");
                   }
               });

    // The body is read here rather than by httplib, whose own reading refuses a form over
    // 8 KiB: a replay makes it larger, and the limits above decide.
    server.Post("/" + std::string(highscore_submit_path),
                [this, client_address](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& read_body) {
                    const size_t most = std::max(settings_.max_body, settings_.max_replay_body);
                    std::string body;
                    bool too_large = false;
                    bool whole = read_body([&](const char* data, size_t size) {
                        if (body.size() + size > most) {
                            too_large = true;
                            return false;
                        }
                        body.append(data, size);
                        return true;
                    });
                    // httplib skips a body whose announced length is over the limit
                    // without handing over a byte of it.
                    if (!whole && std::strtoull(req.get_header_value("Content-Length").c_str(),
                                                nullptr, 10) > most)
                        too_large = true;
                    if (!whole && !too_large)
                        return reply_text(res, 400, "the submission could not be read");
                    submit(body, too_large, client_address(req), res);
                });

    // The public page, made from the store only when a verified score has come since it
    // was last made (or when it is too old, with a store other servers write to).
    server.Get(page_path, [this](const httplib::Request& req, httplib::Response& res) {
        try {
            std::shared_ptr<const std::string> page = page_.reply();
            reply_tagged(req, res, page_tag_.of(page), "no-cache", *page,
                         "text/html; charset=utf-8");
        } catch (const StoreError& error) {
            std::fprintf(stderr, "WARNING: cannot serve the page: %s\n", error.what());
            reply_text(res, 503, "the page cannot be read now; try again later");
        }
    });
    server.Get("/Karvelon", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(page_path, 301);
    });

    // A verified score's replay, the very file the game sent.
    server.Get(R"(/Karvelon/replays/([0-9]{1,18}))",
               [this](const httplib::Request& req, httplib::Response& res) {
                   int64_t id = std::stoll(req.matches[1].str());
                   try {
                       std::optional<std::string> file = store_.replay(id);
                       if (!file)
                           return reply_text(res, 404, "no such replay");
                       res.set_header("Content-Disposition",
                                      "attachment; filename=\"" + replay_download_name(id) + "\"");
                       // A stored replay never changes.
                       reply_tagged(req, res, entity_tag(*file), "public, max-age=86400", *file,
                                    "application/octet-stream");
                   } catch (const StoreError& error) {
                       std::fprintf(stderr, "WARNING: cannot serve a replay: %s\n", error.what());
                       reply_text(res, 503, "the replay cannot be read now; try again later");
                   }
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
        write_log_line(request_log_line(
            std::chrono::system_clock::now(), client_address(req), req.method, req.path, res.status,
            std::chrono::steady_clock::now() - current_request_started()));
    });
}
