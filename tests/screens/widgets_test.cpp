#include "platform/window.h"
#include "scene/hud_layout.h"
#include "screens/main_menu.h"
#include "screens/settings_screen.h"
#include "screens/widgets.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Probe {
    int x, y;
    bool inside;
};

struct Control {
    std::string name;
    std::function<Rect()> area;
    std::vector<Probe> probes; // on a 1024 x 768 screen
};

// Every control at the pixels where it starts and ends: just inside, on the edge (which is
// outside) and beyond it, each way.
TEST(Widgets, EveryControlStartsAndEndsAtItsEdgePixels) {
    resize_screen(1024, 768);
    const Control controls[] = {
        {"back button",
         back_button_area,
         {{1, 740, true},
          {0, 740, false},
          {137, 740, true},
          {138, 740, false},
          {60, 695, true},
          {60, 694, false},
          {60, 767, true},
          {60, 768, false}}},
        {"continue button",
         continue_button_area,
         {{855, 740, true},
          {854, 740, false},
          {1023, 740, true},
          {1024, 740, false},
          {900, 695, true},
          {900, 694, false},
          {900, 767, true},
          {900, 768, false}}},
        {"motor button",
         motor_button_area,
         {{1, 740, true},
          {0, 740, false},
          {137, 740, true},
          {138, 740, false},
          {60, 695, true},
          {60, 694, false},
          {60, 767, true},
          {60, 768, false}}},
        {"shop button",
         shop_button_area,
         {{887, 740, true},
          {886, 740, false},
          {1023, 740, true},
          {1024, 740, false},
          {900, 695, true},
          {900, 694, false},
          {900, 767, true},
          {900, 768, false}}},
        {"menu Start",
         [] { return menu_button_area(start_button); },
         {{739, 500, true},
          {738, 500, false},
          {993, 500, true},
          {994, 500, false},
          {800, 489, true},
          {800, 488, false},
          {800, 527, true},
          {800, 528, false}}},
        {"menu Quit",
         [] { return menu_button_area(quit_button); },
         {{739, 740, true},
          {800, 727, false},
          {800, 729, true},
          {800, 767, true},
          {800, 768, false}}},
        {"music setting row",
         [] { return setting_row_area(0); },
         {{363, 368, true},
          {362, 368, false},
          {661, 368, true},
          {662, 368, false},
          {500, 353, true},
          {500, 352, false},
          {500, 383, true},
          {500, 384, false}}},
    };
    for (const Control& control : controls) {
        for (const Probe& p : control.probes) {
            SCOPED_TRACE(control.name + " at " + std::to_string(p.x) + ", " + std::to_string(p.y));
            EXPECT_EQ(control.area().contains(p.x, p.y), p.inside);
        }
    }
}

// The menu's buttons are stacked without gaps: the bottom edge of one is the top edge of
// the next, so a press on that line hits neither.
TEST(Widgets, MenuButtonsStackWithoutGapsOrOverlaps) {
    resize_screen(1024, 768);
    for (int i = 0; i + 1 < menu_button_count; ++i) {
        const Rect upper = menu_button_area(i), lower = menu_button_area(i + 1);
        EXPECT_EQ(upper.bottom(), lower.y);
        EXPECT_FALSE(upper.contains(800, upper.bottom()));
        EXPECT_FALSE(lower.contains(800, lower.y));
    }
    EXPECT_EQ(menu_button_area(quit_button).bottom(), 768 - 0);
}

// The corner controls keep to their corners at any size; the money counter's six digits
// end 10 pixels short of the right edge.
TEST(Widgets, CornerControlsFollowTheScreenSize) {
    for (const auto& [w, h] : {std::pair{640, 480}, {1920, 1080}, {640, 900}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        resize_screen(w, h);
        EXPECT_TRUE(back_button_area().contains(1, h - 1));
        EXPECT_TRUE(continue_button_area().contains(w - 1, h - 1));
        EXPECT_TRUE(shop_button_area().contains(w - 1, h - 1));
        EXPECT_EQ(back_button_area().bottom(), h);
        EXPECT_EQ(continue_button_area().right(), w);
        const Rect money = money_counter_area();
        EXPECT_EQ(money.x, w - 130);
        EXPECT_EQ(money.y, 10);
        EXPECT_EQ(money.right(), w - 10);
    }
    resize_screen(1024, 768);
}

} // namespace
