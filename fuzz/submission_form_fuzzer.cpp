// What the high-score server reads from anyone: the posted submission form, its
// percent-decoding and the server's checks of the name, the score and the signature, in the
// order the server makes them; and the request's path as the server writes it to its log.
#include "fuzz_support.h"
#include "online/highscore_protocol.h"
#include "request_log.h"
#include "submission_check.h"

#include <limits>

namespace {
constexpr const char* key = "fuzzkey123";

// The status the server answers a submission with (200: stored).
int verdict(std::string_view body) {
    std::string reason;
    std::optional<SubmissionForm> form = parse_submission_form(body, reason);
    if (!form) {
        FUZZ_EXPECT(!reason.empty());
        return 400;
    }
    if (!score_fault(form->score).empty() || !name_fault(form->name).empty())
        return 400;
    auto score = static_cast<int32_t>(form->score);
    return same_text(form->sign, submission_sign(key, score, form->name)) ? 200 : 403;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body = as_text(data, size);

    std::optional<std::string> decoded = url_decode(body);
    if (decoded) {
        FUZZ_EXPECT(decoded->size() <= body.size());
        FUZZ_EXPECT(url_decode(url_encode(*decoded)) == decoded);
    }

    // The game's own form of any submission the server takes (or refuses for its name or
    // score alone) reads back the same, and a good one is stored.
    std::string reason;
    std::optional<SubmissionForm> form = parse_submission_form(body, reason);
    int status = verdict(body);
    if (form && form->score >= std::numeric_limits<int32_t>::min() &&
        form->score <= std::numeric_limits<int32_t>::max()) {
        auto score = static_cast<int32_t>(form->score);
        std::string game_form = submission_form(form->name, score, key);
        std::optional<SubmissionForm> again = parse_submission_form(game_form, reason);
        FUZZ_EXPECT(again && again->name == form->name && again->score == form->score);
        FUZZ_EXPECT(again->sign == submission_sign(key, score, form->name));
        bool acceptable = score_fault(score).empty() && name_fault(form->name).empty();
        FUZZ_EXPECT(verdict(game_form) == (acceptable ? 200 : 400));
        if (status == 200)
            FUZZ_EXPECT(acceptable);
    }

    // Anything in a request's method and path stays on its own log line: six fields.
    size_t cut = size / 4;
    std::string line =
        request_log_line(std::chrono::system_clock::time_point{}, "127.0.0.1", body.substr(0, cut),
                         body.substr(cut), status, std::chrono::milliseconds(3));
    size_t blanks = 0;
    for (char c : line) {
        FUZZ_EXPECT(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
        blanks += c == ' ';
    }
    FUZZ_EXPECT(blanks == 5);
    return 0;
}
