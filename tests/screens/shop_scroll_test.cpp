#include "platform/window.h"
#include "screens/shop_screen.h"
#include "screens/widgets.h"
#include "screens_fixture.h"
#include "turning/play_frame.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/shop.h"
#include "turning/tools.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

struct Size {
    int w, h;
};
const Size sizes[] = {{640, 480}, {1024, 768}, {1920, 1080}};

bool overlap(const RectF& a, const RectF& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}
RectF as_float(const Rect& r) {
    return {float(r.x), float(r.y), float(r.width), float(r.height)};
}
std::string name(const Size& s) {
    return std::to_string(s.w) + " x " + std::to_string(s.h);
}

// The shop of the last level, with every tool on sale and the money for all of them.
class ShopScrollTest : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        progress.level_index = 5;
        progress.money = 1000000;
        ASSERT_TRUE(take_action(PlayAction{ActionKind::shop_open, 0, 0, 0}));
        enter_shop();
        shop.shop_slide = Spring{};
        ASSERT_GE(shop.offer.count, 8);
    }
    void TearDown() override {
        take_action(PlayAction{ActionKind::shop_close, 0, 0, 0});
        ScreensTest::TearDown();
    }
    static void send(const SDL_Event& event) { shop_loop.event(event); }
    static SDL_Event wheel(int y, bool flipped = false) {
        SDL_Event e{};
        e.wheel.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        return e;
    }
    // Lets the row coast to a stop.
    static void settle() {
        for (int frame = 0; frame < 60; ++frame)
            shop_loop.update(0.05f);
    }
    static float end_scroll() { return 0.5f * float(shop.offer.count - 1); }
    // Where each tool on sale stands: its buy button's left edge, by tool-table row.
    static std::map<int32_t, float> places() {
        std::map<int32_t, float> at;
        for (int32_t j = 0; j < shop.offer.count; ++j)
            at[shop.offer.rows[j]] = buy_button_area(j).x;
        return at;
    }
    static void buy_column(int32_t j) {
        const RectF b = buy_button_area(j);
        send(left_press(int(b.x + b.width / 2), int(b.y + b.height / 2)));
    }
};

// Each notch of the wheel moves the row one column: down to the tools on the right, up
// back to the left (the other way round on a wheel set to turn the other way), and never
// beyond either end.
TEST_F(ShopScrollTest, TheWheelScrollsTheRowAColumnANotch) {
    struct Case {
        const char* what;
        int notches; // wheel y of each event, one event a notch
        int events;
        bool flipped;
        float scroll; // the row at rest afterwards, from 0
    };
    const Case cases[] = {
        {"one notch down", -1, 1, false, 1},
        {"two notches up", 1, 2, false, -2},
        {"flipped wheel, one notch down", -1, 1, true, -1},
        {"far down", -1, 30, false, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shop.shop_scroll = 0;
        shop.shop_scroll_speed = Spring{};
        for (int i = 0; i < c.events; ++i)
            send(wheel(c.notches, c.flipped));
        settle();
        EXPECT_NEAR(shop.shop_scroll, std::min(c.scroll, end_scroll()), 0.05f);
    }
}

// The arrows show at an edge only while part of the row lies beyond it, lie on the screen
// clear of the other controls, are drawn, and a click on one scrolls a column that way.
TEST_F(ShopScrollTest, ArrowsShowWhereToolsLieOffTheScreen) {
    for (const Size& size : sizes) {
        SCOPED_TRACE(name(size));
        resize_screen(size.w, size.h);
        const float ends[] = {-end_scroll(), 0, end_scroll()};
        for (const float scroll : ends) {
            SCOPED_TRACE(scroll);
            shop.shop_scroll = scroll;
            shop.shop_scroll_speed = Spring{};
            EXPECT_EQ(shop_arrow_shown(ShopSide::left), scroll > -end_scroll());
            EXPECT_EQ(shop_arrow_shown(ShopSide::right), scroll < end_scroll());
            shop_loop.draw();
            for (const ShopSide side : {ShopSide::left, ShopSide::right}) {
                const Rect arrow = shop_arrow_area(side);
                EXPECT_GE(arrow.x, 0);
                EXPECT_LE(arrow.right(), size.w);
                EXPECT_FALSE(overlap(as_float(arrow), as_float(back_button_area())));
                for (int32_t j = 0; j < shop.offer.count; ++j)
                    EXPECT_FALSE(overlap(as_float(arrow), buy_button_area(j))) << j;
                // The arrow's middle in its warm colour where it shows (read where the test's
                // 1024 x 768 window has pixels).
                if (size.w > 1024)
                    continue;
                const Rgb c = pixel(arrow.x + arrow.width / 2, arrow.y + arrow.height / 2);
                const bool drawn = c.r > 200 && c.g > 150 && c.b < 140;
                EXPECT_EQ(drawn, shop_arrow_shown(side))
                    << (side == ShopSide::left ? "left " : "right ") << testing::PrintToString(c);
            }
        }
        // A click on the right arrow scrolls one column right, on the left one back.
        shop.shop_scroll = 0;
        const Rect right = shop_arrow_area(ShopSide::right);
        send(left_press(right.x + right.width / 2, right.y + right.height / 2));
        settle();
        EXPECT_NEAR(shop.shop_scroll, 1, 0.05f);
        const Rect left = shop_arrow_area(ShopSide::left);
        send(left_press(left.x + left.width / 2, left.y + left.height / 2));
        settle();
        EXPECT_NEAR(shop.shop_scroll, 0, 0.05f);
    }
}

// A row that fits on the screen shows no arrow.
TEST_F(ShopScrollTest, ARowThatFitsShowsNoArrows) {
    progress.level_index = 0;
    enter_shop();
    ASSERT_EQ(shop.offer.count, 4);
    for (const Size& size : {sizes[1], sizes[2]}) {
        resize_screen(size.w, size.h);
        EXPECT_FALSE(shop_arrow_shown(ShopSide::left)) << name(size);
        EXPECT_FALSE(shop_arrow_shown(ShopSide::right)) << name(size);
    }
}

// A purchase in the middle of the row keeps the tools before the bought one where they
// stood and closes the rest up by one column; at the right end the left neighbour moves
// into the bought one's place. The row never jumps back to its start.
TEST_F(ShopScrollTest, APurchaseClosesTheRowUpWithoutAJump) {
    for (const Size& size : sizes) {
        SCOPED_TRACE(name(size));
        resize_screen(size.w, size.h);
        for (const bool at_right_end : {false, true}) {
            SCOPED_TRACE(at_right_end ? "right end" : "middle");
            sim = SimulationState{};
            start_new_game(progress);
            progress.current_level = &level_table[5];
            progress.level_index = 5;
            progress.money = 1000000;
            take_action(PlayAction{ActionKind::shop_open, 0, 0, 0});
            enter_shop();
            const int32_t n = shop.offer.count;
            const int32_t j = at_right_end ? n - 1 : n / 2;
            shop.shop_scroll = at_right_end ? end_scroll() : float(j) - 0.5f * float(n - 1);
            const std::map<int32_t, float> before = places();
            const int32_t bought = shop.offer.rows[j];
            const float bought_at = before.at(bought);
            const float column = buy_button_area(1).x - buy_button_area(0).x;
            buy_column(j);
            ASSERT_EQ(progress.tool_slots[tool_table[bought].slot], &tool_table[bought]);
            const std::map<int32_t, float> after = places();
            ASSERT_FALSE(after.count(bought));
            for (const auto& [row, x] : after) {
                const float was = before.at(row);
                const float expected = at_right_end   ? was + column
                                       : row < bought ? was
                                                      : was - column;
                EXPECT_NEAR(x, expected, 0.5f) << tool_table[row].name;
            }
            // The tool that took the bought one's place.
            bool filled = false;
            for (const auto& [row, x] : after)
                filled = filled || std::fabs(x - bought_at) < 0.5f;
            EXPECT_TRUE(filled);
            settle();
            const std::map<int32_t, float> later = places();
            EXPECT_EQ(later, after) << "the row moved on by itself";
        }
    }
}

} // namespace
