#include "base/text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
using Words = std::vector<std::string>;

// The game's text files split their lines alike: runs of blanks (space, tab, carriage
// return, vertical tab, form feed) separate words, and none is ever empty.
TEST(LineWords, BlanksOfEveryKindSeparateWordsAndNoneIsEmpty) {
    struct Case {
        std::string line;
        Words words;
    } cases[] = {
        {"", {}},
        {" \t\r\v\f", {}},
        {"v 1 2 3", {"v", "1", "2", "3"}},
        {"  music\t\tyes \r", {"music", "yes"}},
        {"a\vb\fc", {"a", "b", "c"}},
        {"trelk.obj 0000000042 0000000007", {"trelk.obj", "0000000042", "0000000007"}},
        {"caf\xe9 \xff", {"caf\xe9", "\xff"}}, // bytes above 127 are letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(split_words(c.line), c.words);
    }
}

// After the words read, the rest of the line is free text: everything after the one blank
// that follows the last word, or trimmed at both ends.
TEST(LineWords, TheRestAfterTheWordsIsFreeText) {
    LineWords typed("12 text  two  spaces ");
    std::string word;
    ASSERT_TRUE(typed.next(word));
    EXPECT_EQ(word, "12");
    ASSERT_TRUE(typed.next(word));
    EXPECT_EQ(word, "text");
    EXPECT_EQ(typed.rest(), " two  spaces ");
    EXPECT_EQ(typed.rest_trimmed(), "two  spaces");

    LineWords key("3 key  Left Shift\r");
    ASSERT_TRUE(key.next(word) && key.next(word));
    EXPECT_EQ(key.rest_trimmed(), "Left Shift");

    LineWords ended("close");
    ASSERT_TRUE(ended.next(word));
    EXPECT_FALSE(ended.next(word));
    EXPECT_EQ(ended.rest(), "");
    EXPECT_EQ(ended.rest_trimmed(), "");
}
} // namespace
