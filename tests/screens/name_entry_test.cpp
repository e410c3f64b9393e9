#include "screens/name_entry.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(NameEntry, TypedTextBecomesLatin1BytesUpToTheLimit) {
    struct Case {
        std::string before, typed, after;
    };
    const Case cases[] = {
        {"", "Anna 7", "Anna 7"},
        {"", "q", "q"},                       // a letter like any other
        {"J", "\xC3\xA4rvi", "J\xE4rvi"},     // ä is one Latin-1 byte
        {"", "\xC3\xBF\xC2\xA0", "\xFF\xA0"}, // the top of Latin-1 and no-break space
        {"",
         "\xE2\x82\xAC"
         "5",
         "5"},                          // the euro sign has no Latin-1 byte
        {"", "\xF0\x9F\x98\x80!", "!"}, // nor has an emoji
        {"",
         "a\tb\x7F"
         "c\xC2\x85",
         "abc"}, // controls, C0 and C1 alike
        {"",
         "\xC3"
         "x\x80y\xC0\xA1z",
         "xyz"},              // broken and overlong sequences
        {"", "\xE2\x82", ""}, // a sequence cut short at the end
        {std::string(31, 'a'), "bc", std::string(31, 'a') + "b"},
        {std::string(31, 'a'), "\xC3\xA4\xC3\xA4", std::string(31, 'a') + "\xE4"},
        {std::string(32, 'a'), "z", std::string(32, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        std::string name = c.before;
        append_typed_text(name, c.typed);
        EXPECT_EQ(name, c.after);
    }
}

TEST(NameEntry, BackspaceDropsOneByteAndNothingFromAnEmptyName) {
    std::string name = "J\xE4";
    erase_last_byte(name);
    EXPECT_EQ(name, "J");
    erase_last_byte(name);
    erase_last_byte(name);
    EXPECT_EQ(name, "");
}

} // namespace

TEST(NameEntry, OnlyANameThatShowsSomethingCanBeSent) {
    struct Case {
        std::string name;
        bool visible;
    };
    const Case cases[] = {
        {"", false}, {" ", false},   {"   ", false}, {"\xA0 \xA0", false},
        {"a", true}, {"  a ", true}, {".", true},    {"\xE4", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(name_has_visible_character(c.name), c.visible) << "\"" << c.name << "\"";
}
