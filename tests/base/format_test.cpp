/*
 * Checks format_string against printf formatting and its 1023-character cap: results that fit come
 * back whole, and longer ones are cut, keeping their start.
 */
#include "base/format.h"

#include <gtest/gtest.h>
#include <string>

TEST(FormatString, FormatsLikePrintf) {
    EXPECT_EQ(format_string("%s/.trelk.cfg", "/home/ann"), "/home/ann/.trelk.cfg");
    // %05.1f pads 3.14159 to a width of five with zeros, giving 003.1.
    EXPECT_EQ(format_string("%d %05.1f %x", -7, 3.14159, 255), "-7 003.1 ff");
    EXPECT_EQ(format_string("%s", ""), "");
}

TEST(FormatString, KeepsResultsUpTo1023CharactersWhole) {
    std::string exact(1023, 'a');
    EXPECT_EQ(format_string("%s", exact.c_str()), exact);
}

TEST(FormatString, CutsLongerResultsAt1023Characters) {
    std::string longer(5000, 'b');
    std::string result = format_string("x%sy", longer.c_str());
    ASSERT_EQ(result.size(), 1023u);
    EXPECT_EQ(result[0], 'x');
    EXPECT_EQ(result.substr(1), std::string(1022, 'b'));
}
