// What the high-score server reads from anyone: the posted submission form and its
// percent-decoding, with the game's own encoding of a decoded form read back the same.
#include "fuzz_support.h"
#include "online/highscore_protocol.h"

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body = as_text(data, size);

    std::optional<std::string> decoded = url_decode(body);
    if (decoded) {
        FUZZ_EXPECT(decoded->size() <= body.size());
        FUZZ_EXPECT(url_decode(url_encode(*decoded)) == decoded);
    }

    std::string reason;
    std::optional<SubmissionForm> form = parse_submission_form(body, reason);
    if (!form) {
        FUZZ_EXPECT(!reason.empty());
        return 0;
    }
    if (form->score < std::numeric_limits<int32_t>::min() ||
        form->score > std::numeric_limits<int32_t>::max())
        return 0;
    // The game's form of the same submission reads back to the same name, score and sign.
    auto score = static_cast<int32_t>(form->score);
    std::optional<SubmissionForm> again =
        parse_submission_form(submission_form(form->name, score, "fuzzkey123"), reason);
    FUZZ_EXPECT(again && again->name == form->name && again->score == form->score);
    FUZZ_EXPECT(again->sign == submission_sign("fuzzkey123", score, form->name));
    return 0;
}
