/*
 * Tests the page-building functions directly, without a server. html_text turns a stored name into
 * page text. shared_ranks gives ranks to scores already in order. public_page_html renders
 * PageData with a given time of making, and shows an empty note when there are no scores.
 */
#include "public_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;

TEST(PublicPage, NamesAreEscapedAndLatin1BecomesUtf8) {
    // The five markup characters become entities, and each byte from 0x80 up becomes a two-byte
    // UTF-8 sequence.
    const std::pair<std::string, std::string> cases[] = {
        {"Ann", "Ann"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"a&b \"q\" 'r'", "a&amp;b &quot;q&quot; &#39;r&#39;"},
        {"J\xf6rg \xc5s \xff", "J\xc3\xb6rg \xc3\x85s \xc3\xbf"},
        {"\xa0\xbf", "\xc2\xa0\xc2\xbf"},
        // A control that an older database may hold never reaches the page as itself.
        {std::string("a\0b\n\x85", 5), "a\xef\xbf\xbd"
                                       "b\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& [name, html] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(html_text(name), html);
    }
}

TEST(PublicPage, EqualScoresShareARank) {
    struct Case {
        std::vector<int32_t> scores;
        std::vector<int> ranks;
    };
    // Tied scores share a rank and the next rank skips past them: 9, 8, 8, 8, 1, 1 gives 1, 2, 2,
    // 2, 5, 5.
    const Case cases[] = {
        {{}, {}},
        {{5}, {1}},
        {{100, 90, 90, 80}, {1, 2, 2, 4}},
        {{7, 7, 7}, {1, 1, 1}},
        {{9, 8, 8, 8, 1, 1}, {1, 2, 2, 2, 5, 5}},
    };
    for (const Case& c : cases) {
        std::vector<RankedScore> scores;
        for (int32_t s : c.scores)
            scores.push_back({0, s, "", 0, {}});
        EXPECT_EQ(shared_ranks(scores), c.ranks);
    }
}

TEST(PublicPage, ShowsScoresLevelsBestsAndWhenItWasMade) {
    PageData page;
    // The first field of each score is the one the replay links use (replays/7, replays/3); each
    // level holds its number, its money and the pieces shown in the title.
    page.scores = {{7, 900, "Ann", 1700000000, {{1, 300, {100, 200}}, {2, 900, {400, 200}}}},
                   {3, 900, "<b>Bo</b>", 1700086400, {{1, 900, {900}}}}};
    page.level_bests = {{1, 900, "<b>Bo</b>", 3}, {2, 600, "Ann", 7}};
    std::string html = public_page_html(page, 1781654400); // 2026-06-17 00:00:00 UTC
    EXPECT_THAT(html, HasSubstr("<meta charset=\"utf-8\">"));
    EXPECT_THAT(html, HasSubstr("<td class=\"rank\">1</td><td class=\"name\">Ann</td>"
                                "<td class=\"money\">900</td><td class=\"date\">2023-11-14</td>"));
    // Both 900s share rank 1; Bo's name is shown escaped, never as markup.
    EXPECT_THAT(html, HasSubstr("<td class=\"rank\">1</td><td class=\"name\">&lt;b&gt;Bo"));
    EXPECT_THAT(html, HasSubstr("<th class=\"number\">Level 2</th>"));
    EXPECT_THAT(html, HasSubstr("title=\"pieces: 400 + 200\">900</td>"));
    // The second game has no second level: its cell is empty rather than missing.
    EXPECT_THAT(html, HasSubstr(">900</td><td class=\"level\"></td><td><a href=\"replays/3\""));
    EXPECT_THAT(html, HasSubstr("<a href=\"replays/7\" download=\"karvelon-7.kvr\">"));
    EXPECT_THAT(html, HasSubstr("2026-06-17 at 00:00:00 UTC"));
    EXPECT_THAT(html, Not(HasSubstr("<b>")));
    EXPECT_THAT(html, Not(HasSubstr("<script")));
    EXPECT_THAT(html, Not(HasSubstr("id=\"empty\"")));

    // With no scores and time 0, the page shows the empty note and no table at all.
    std::string empty = public_page_html(PageData{}, 0);
    EXPECT_THAT(empty, HasSubstr("<p class=\"empty\" id=\"empty\">No verified scores yet.</p>"));
    EXPECT_THAT(empty, Not(HasSubstr("<table")));
}
