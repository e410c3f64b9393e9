#include "platform/window.h"
#include "scene/hud_layout.h"
#include "scene/overlay_panel.h"
#include "screens/main_menu.h"
#include "screens/settings_screen.h"
#include "screens/shop_screen.h"
#include "screens/widgets.h"
#include "screens_fixture.h"
#include "turning/progress.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The window sizes a player may give the game: the smallest, a wide one, a tall narrow one.
struct Size {
    int w, h;
};
const Size sizes[] = {{640, 480}, {1024, 768}, {1920, 1080}, {640, 900}};

bool on_screen(const Rect& r) {
    return r.x >= 0 && r.y >= 0 && r.right() <= screen_width && r.bottom() <= screen_height;
}
bool on_screen(const RectF& r) {
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= float(screen_width) &&
           r.y + r.height <= float(screen_height);
}
bool overlap(const RectF& a, const RectF& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}
RectF as_float(const Rect& r) {
    return {float(r.x), float(r.y), float(r.width), float(r.height)};
}

class LayoutTest : public ScreensTest {
  protected:
    static std::string name(const Size& s) {
        return std::to_string(s.w) + " x " + std::to_string(s.h);
    }
};

// Every fixed control lies wholly on the screen, and the menu's buttons clear its title.
TEST_F(LayoutTest, EveryControlIsOnTheScreenAtEverySize) {
    for (const Size& size : sizes) {
        SCOPED_TRACE(name(size));
        resize_screen(size.w, size.h);
        main_menu_loop.draw(); // loads the menu's pictures
        const Rect title{10, 10, main_menu_state.logo.width, main_menu_state.logo.height};
        EXPECT_TRUE(on_screen(title));
        for (const Rect& r : {back_button_area(), continue_button_area(), motor_button_area(),
                              shop_button_area(), money_counter_area(), setting_row_area(0)})
            EXPECT_TRUE(on_screen(r)) << r.x << ", " << r.y;
        for (int i = 0; i < menu_button_count; ++i) {
            const Rect button = menu_button_area(i);
            EXPECT_TRUE(on_screen(button)) << "menu button " << i;
            EXPECT_FALSE(overlap(as_float(button), as_float(title))) << "menu button " << i;
        }
        EXPECT_FALSE(overlap(as_float(setting_row_area(0)), as_float(back_button_area())));

        // The help view's picture, under the text and wholly on the screen; where there is
        // room it keeps its size and its place.
        const Sprite& help = main_menu_state.help_picture;
        const RectF picture = help_picture_area(help.width, help.height);
        EXPECT_TRUE(on_screen(picture)) << picture.y << " + " << picture.height;
        EXPECT_GT(picture.width, 0.25f * float(help.width));
        if (size.h >= 768) {
            EXPECT_EQ(picture.x, float(size.w / 2 - help.width / 2));
            EXPECT_EQ(picture.y, float(size.h / 2 + 120));
            EXPECT_EQ(picture.width, float(help.width));
        }
    }
}

// The settings' rows and sliders lie on the screen, one under the other without touching,
// between the title and the back button; the slider's ends give 0 and 100 %, its middle 50.
TEST_F(LayoutTest, SettingsRowsAndSlidersKeepBetweenTheTitleAndTheBackButton) {
    for (const Size& size : sizes) {
        SCOPED_TRACE(name(size));
        resize_screen(size.w, size.h);
        enter_settings_screen();
        settings_loop.draw(); // loads the title
        const RectF title{10, 10, float(settings_state.logo.width),
                          float(settings_state.logo.height)};
        for (int32_t i = 0; i < settings_row_count; ++i) {
            const Rect row = setting_row_area(i);
            EXPECT_TRUE(on_screen(row)) << "row " << i;
            EXPECT_FALSE(overlap(as_float(row), title)) << "row " << i;
            EXPECT_FALSE(overlap(as_float(row), as_float(back_button_area()))) << "row " << i;
            if (i > 0) {
                EXPECT_GE(row.y, setting_row_area(i - 1).bottom()) << "row " << i;
            }
        }
        for (int32_t i = 0; i < volume_slider_count; ++i) {
            const Rect track = volume_slider_area(i);
            const Rect row = setting_row_area(setting_count + i);
            EXPECT_TRUE(on_screen(track));
            EXPECT_GE(track.y, row.y);
            EXPECT_LE(track.bottom(), row.bottom());
            EXPECT_EQ(volume_at(i, track.x), 0);
            EXPECT_EQ(volume_at(i, track.right()), 100);
            EXPECT_EQ(volume_at(i, track.x + track.width / 2), 50);
        }
        // The pause overlay's panel lies in the middle of the screen.
        const Rect panel = pause_panel_area();
        EXPECT_TRUE(on_screen(panel));
        EXPECT_NEAR(panel.x + panel.width / 2, size.w / 2, 1);
        // A hint and the screenshot note stay on the screen however long their text; a
        // hint keeps above the tool icons (100 pixels from the bottom) and the buttons.
        for (int text : {100, 500, 5000}) {
            const Rect hint = hint_area(text);
            EXPECT_TRUE(on_screen(hint)) << text;
            EXPECT_LE(hint.bottom(), size.h - 100);
            EXPECT_FALSE(overlap(as_float(hint), as_float(motor_button_area())));
            EXPECT_FALSE(overlap(as_float(hint), as_float(shop_button_area())));
            EXPECT_TRUE(on_screen(screenshot_note_area(text))) << text;
        }
    }
}

// The help text names the keys of play and of every screen, without the old typos, and
// its panel lies on the screen, round the text, above the help picture.
TEST_F(LayoutTest, TheHelpTextAndItsPanel) {
    const std::string help = help_text;
    for (const char* key : {"P pause", "G your best run", "Home", "F11", "F12"})
        EXPECT_NE(help.find(key), std::string::npos) << key;
    for (const char* typo : {"throught", "on Internet"})
        EXPECT_EQ(help.find(typo), std::string::npos) << typo;
    for (const Size& size : sizes) {
        SCOPED_TRACE(name(size));
        resize_screen(size.w, size.h);
        main_menu_loop.draw();
        int width = 0, height = 0;
        text_size(ui_font, help, width, height);
        const Rect panel = text_panel_area(width, height);
        EXPECT_LE(panel.x, size.w / 2 - 200);
        EXPECT_LE(panel.y, size.h / 2 - 100);
        EXPECT_GE(panel.right(), size.w / 2 - 200 + width);
        EXPECT_GE(panel.bottom(), size.h / 2 - 100 + height);
        const Sprite& picture = main_menu_state.help_picture;
        const RectF below = help_picture_area(picture.width, picture.height);
        EXPECT_LE(float(panel.bottom()), below.y + 0.5f);
    }
}

// With every tool of the table on sale, the shop's text cards never run into each other,
// each buy button lies inside its column and on the screen, clear of the back button, and
// a scroll brings every column wholly onto the screen.
TEST_F(LayoutTest, ShopCardsKeepApartAndItsButtonsOnTheScreen) {
    progress.level_index = 5;
    progress.money = 1000000;
    for (const Size& size : sizes) {
        SCOPED_TRACE(name(size));
        resize_screen(size.w, size.h);
        enter_shop();
        const int32_t n = shop.offer.count;
        ASSERT_GE(n, 8);
        shop.shop_scroll = 0;
        shop_loop.draw(); // renders the cards
        for (int32_t j = 0; j < n; ++j) {
            const int32_t row = shop.offer.rows[j];
            const RectF button = buy_button_area(j);
            const RectF card{button.x + button.width / 2 - float(shop_card_width) / 2,
                             float(screen_height / 4), float(shop.shop_labels[row].width),
                             float(shop.shop_labels[row].height)};
            EXPECT_LE(shop.shop_labels[row].width, shop_card_width) << tool_table[row].name;
            if (j + 1 < n) {
                const RectF next = buy_button_area(j + 1);
                EXPECT_GE(next.x - button.x, float(shop_card_width)) << "column " << j;
            }
            EXPECT_LE(card.y + card.height, button.y) << "card over its button";
            EXPECT_FALSE(overlap(button, as_float(back_button_area())));
            EXPECT_LE(button.y + button.height, float(screen_height));

            // Scrolled so that this column is in the middle, its button is on the screen.
            const float kept = shop.shop_scroll;
            shop.shop_scroll = float(j) - 0.5f * float(n - 1);
            EXPECT_TRUE(on_screen(buy_button_area(j))) << "column " << j;
            shop.shop_scroll = kept;
        }
    }
}

} // namespace
