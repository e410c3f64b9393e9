#include "graphics/label.h"
#include "screens/highscore_screen.h"
#include "screens/name_entry.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// A reply line near the size limit of a reply: the name is cut to the longest name the
// game sends before anything is measured, and the fitting length is found in a handful of
// measurements, never one per byte.
TEST(HighscoreNames, ALongNameIsCutBeforeItIsMeasured) {
    const std::string huge(1 << 20, 'W');
    struct Case {
        int room; // pixels
        size_t length;
    };
    const Case cases[] = {{100000, highscore_name_max_bytes}, {10 * 7 + 3, 7}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        int measured = 0;
        size_t longest = 0;
        const std::string name = fitting_name(huge, c.room, [&](const std::string& text) {
            ++measured;
            longest = std::max(longest, text.size());
            return 10 * static_cast<int>(text.size()); // 10 pixels a letter
        });
        EXPECT_EQ(name.size(), c.length);
        EXPECT_LE(longest, highscore_name_max_bytes);
        EXPECT_LE(measured, 8);
    }
}

// With the game's font, the name kept is the longest start that fits; a name that fits is
// kept whole, its leading blank too; a font that cannot measure keeps nothing.
TEST(HighscoreNames, TheKeptStartIsTheLongestThatFitsTheRealFont) {
    ASSERT_EQ(TTF_WasInit() || TTF_Init() == 0, true);
    TTF_Font* font = TTF_OpenFont(KARVELON_TEST_FONT, 12);
    ASSERT_NE(font, nullptr);
    const auto width_of = [&](const std::string& text) {
        int w = 0;
        return TTF_SizeText(font, text.c_str(), &w, nullptr) == 0 ? w : -1;
    };
    const std::string long_name = " Maximilian Wolfgang Oberhausen-Schwarzenegger";
    for (const int room : {40, 97, 150}) {
        SCOPED_TRACE(room);
        const std::string kept = fitting_name(long_name, room, width_of);
        EXPECT_LE(width_of(kept), room);
        EXPECT_GT(width_of(long_name.substr(0, kept.size() + 1)), room);
        EXPECT_EQ(long_name.compare(0, kept.size(), kept), 0);
    }
    EXPECT_EQ(fitting_name(" Ann", 150, width_of), " Ann");
    EXPECT_EQ(fitting_name(" Ann", 150, [](const std::string&) { return -1; }), "");
    TTF_CloseFont(font);
}

} // namespace
