/*
 * Tests the two text formats the replay path depends on. split_replay_field takes the "replay"
 * field out of a URL-encoded submission body, leaving a plain form for parse_submission_form, and
 * replay_from_field turns that field back into the file's bytes. replay_check_text and
 * replay_check_from_text carry a ReplayCheck from the worker as line-based text, which must read
 * back exactly and must refuse anything damaged.
 */
#include "online/highscore_protocol.h"
#include "replay_form.h"
#include "replay_worker.h"

#include <gtest/gtest.h>

// An empty "replay=" gives an empty string rather than nullopt, so an absent replay and an empty
// one stay two different cases.
TEST(ReplayForm, ReplayFieldIsTakenOffAndThePlainFormKept) {
    struct Case {
        std::string body, plain;
        std::optional<std::string> replay;
    };
    const Case cases[] = {
        {"name=a&score=1&sign=s", "name=a&score=1&sign=s", std::nullopt},
        {"name=a&score=1&sign=s&replay=Zm9v", "name=a&score=1&sign=s", "Zm9v"},
        {"replay=Zm9v&name=a&score=1&sign=s", "name=a&score=1&sign=s", "Zm9v"},
        {"name=a&replay=&score=1&sign=s", "name=a&score=1&sign=s", ""},
        // Only a field named exactly "replay" is the replay.
        {"name=a&replays=1", "name=a&replays=1", std::nullopt},
        {"replay", "replay", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::string reason;
        std::optional<SplitSubmission> split = split_replay_field(c.body, reason);
        // A split that succeeds leaves reason untouched; nullopt comes only with a reason set.
        ASSERT_TRUE(split) << reason;
        EXPECT_EQ(split->plain_form, c.plain);
        EXPECT_EQ(split->replay_text, c.replay);
    }
    std::string reason;
    // Two replay fields refuse the whole body, even when both carry the same value.
    EXPECT_FALSE(split_replay_field("replay=Zg&name=a&replay=Zg", reason));
    EXPECT_EQ(reason, "repeated field replay");

    // The whole form, as the game will post it, reads back field by field.
    std::string file("R\0\x01\xff-replay", 10);
    // The name has a byte above ASCII, so it must survive form encoding and come back unchanged.
    std::string body = submission_form_with_replay("J\xf6rg", 120, "key-of-ten", file);
    std::optional<SplitSubmission> split = split_replay_field(body, reason);
    ASSERT_TRUE(split && split->replay_text);
    EXPECT_EQ(replay_from_field(*split->replay_text), file);
    std::optional<SubmissionForm> form = parse_submission_form(split->plain_form, reason);
    ASSERT_TRUE(form) << reason;
    EXPECT_EQ(form->name, "J\xf6rg");
    // The signature is recomputed from key, score and name, so the plain form left after the split
    // still signs correctly.
    EXPECT_EQ(form->sign, submission_sign("key-of-ten", 120, "J\xf6rg"));
    // A percent-encoded field is as good: a form encoder may escape '-', '_' and '='; and
    // the padding is optional. A field that is no URL-safe base64 is nothing.
    EXPECT_EQ(replay_from_field(url_encode(base64url_encode(file, true))), file);
    EXPECT_EQ(replay_from_field(base64url_encode(file, true)), file);
    // "%2" is a cut-off escape; "%2B" decodes to '+', which is outside the URL-safe alphabet, so
    // both give nullopt.
    EXPECT_EQ(replay_from_field("Zm9v%2"), std::nullopt);
    EXPECT_EQ(replay_from_field("Zm9v%2Bg"), std::nullopt);
}

TEST(ReplayWorker, AnswerReadsBackAndDamagedAnswersDoNot) {
    ReplayCheck check;
    check.verdict = ReplayCheck::Verdict::verified;
    // The newline becomes a space when the text is written, because each line of the text is one
    // field.
    check.reason = "two\nlines";
    check.money = 4321;
    check.cheat_used = true;
    // Extremes are covered: a level with no piece scores, a negative second value (read back as
    // money_after) and INT32_MAX.
    check.levels = {{1, 300, {100, 200}}, {2, 250, {}}, {3, -5, {0, 7, 2147483647}}};
    std::optional<ReplayCheck> back = replay_check_from_text(replay_check_text(check));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->verdict, check.verdict);
    EXPECT_EQ(back->reason, "two lines"); // one line, always
    EXPECT_EQ(back->money, 4321);
    EXPECT_TRUE(back->cheat_used);
    // shop_used was never set and must read back as false, not be lost.
    EXPECT_FALSE(back->shop_used);
    ASSERT_EQ(back->levels.size(), 3u);
    EXPECT_EQ(back->levels[0].piece_scores, (std::vector<int32_t>{100, 200}));
    EXPECT_TRUE(back->levels[1].piece_scores.empty());
    EXPECT_EQ(back->levels[2].money_after, -5);
    EXPECT_EQ(back->levels[2].piece_scores[2], 2147483647);

    std::string whole = replay_check_text(check);
    // Empty text, text cut short by four bytes, an unknown verdict, no verdict line, a line after
    // "end", a non-number, an empty list entry and an unknown keyword are each refused.
    const std::string damaged_answers[] = {std::string(),
                                           whole.substr(0, whole.size() - 4),
                                           "verdict 9\nend\n",
                                           "reason x\nend\n",
                                           whole + "money 1\n",
                                           "verdict 0\nlevel 1 x 1\nend\n",
                                           "verdict 0\nlevel 1 2 1,,2\nend\n",
                                           "verdict 0\nsurprise\nend\n"};
    for (const std::string& damaged : damaged_answers) {
        SCOPED_TRACE(damaged);
        EXPECT_FALSE(replay_check_from_text(damaged));
    }
}
