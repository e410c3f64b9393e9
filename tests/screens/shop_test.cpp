#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "platform/window.h"
#include "screens/decoration_random.h"
#include "screens/shop_screen.h"
#include "screens/widgets.h"
#include "screens_fixture.h"
#include "turning/particles.h"
#include "turning/play_frame.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/random.h"
#include "turning/shop.h"
#include "turning/tools.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

class ShopTest : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        progress.money = 5000;
        // Play opens a visit before the shop screen runs; purchases belong to it.
        ASSERT_TRUE(take_action(PlayAction{ActionKind::shop_open, 0, 0, 0}));
    }
    void TearDown() override {
        take_action(PlayAction{ActionKind::shop_close, 0, 0, 0});
        ScreensTest::TearDown();
    }

    static void send(const SDL_Event& event) { shop_loop.event(event); }

    // The centre of the buy button of column j.
    static void button_centre(int32_t j, int& x, int& y) {
        const RectF area = buy_button_area(j);
        x = static_cast<int>(std::lround(area.x + area.width / 2));
        y = static_cast<int>(std::lround(area.y + area.height / 2));
    }

    static int played(const LazySound& lazy) {
        int n = 0;
        for (const PlayingSound& p : mixer.playing_sounds)
            n += p.sound == &lazy.sound;
        return n;
    }
};

// A click on a buy button pays exactly the price and puts the tool in its slot, cold; a
// tool the money does not pay for has a place but no sale.
TEST_F(ShopTest, ABuyButtonSellsItsToolForItsPrice) {
    enter_shop();
    ASSERT_EQ(shop.offer.count, 4);
    const int32_t curve = shop.offer.rows[0];
    ASSERT_STREQ(tool_table[curve].name, "Basic curve");
    tools.tool_heat[tool_table[curve].slot] = 3;
    int x = 0, y = 0;
    button_centre(0, x, y);
    send(left_press(x, y));
    EXPECT_EQ(progress.money, 5000 - tool_table[curve].price);
    EXPECT_EQ(progress.tool_slots[tool_table[curve].slot], &tool_table[curve]);
    EXPECT_EQ(tools.tool_heat[tool_table[curve].slot], 0);
    EXPECT_EQ(played(buy_sound), 1);
    EXPECT_EQ(shop.offer.count, 3);

    // With 1000 money "Strong flat" (2000) is on sale, but its button buys nothing.
    progress.money = 1000;
    int32_t strong = -1;
    for (int32_t j = 0; j < shop.offer.count; ++j)
        if (tool_table[shop.offer.rows[j]].price == 2000)
            strong = j;
    ASSERT_GE(strong, 0);
    button_centre(strong, x, y);
    send(motion(x, y));
    send(left_press(x, y));
    EXPECT_EQ(progress.money, 1000);
    EXPECT_EQ(progress.tool_slots[0], &tool_table[0]);
}

// At either end of the row a purchase closes the row up so that the neighbour's button
// lands under the pointer. A second press there without the pointer leaving the button
// (a double click) buys nothing; once the pointer has left and come back, it is aimed.
TEST_F(ShopTest, ADoubleClickBuysOneTool) {
    for (const bool left_end : {true, false}) {
        SCOPED_TRACE(left_end ? "left end" : "right end");
        sim = SimulationState{};
        start_new_game(progress);
        progress.current_level = &level_table[0];
        progress.money = 5000;
        take_action(PlayAction{ActionKind::shop_open, 0, 0, 0});
        enter_shop();
        const int32_t n = shop.offer.count;
        ASSERT_EQ(n, 4);
        shop.shop_scroll =
            left_end ? 0.5f * static_cast<float>(1 - n) : 0.5f * static_cast<float>(n - 1);
        const int32_t j = left_end ? 0 : n - 1;
        int x = 0, y = 0;
        button_centre(j, x, y);
        send(motion(x, y));
        send(left_press(x, y));
        const int32_t after_one = progress.money;
        ASSERT_LT(after_one, 5000);
        ASSERT_EQ(shop.offer.count, n - 1);

        // The neighbour's button is under the pointer now.
        int32_t under = -1;
        for (int32_t k = 0; k < shop.offer.count; ++k)
            if (buy_button_area(k).contains(static_cast<float>(x), static_cast<float>(y)))
                under = k;
        ASSERT_GE(under, 0) << "the row did not close up under the pointer";
        ASSERT_TRUE(can_afford(tool_table[shop.offer.rows[under]], progress.money));

        send(left_press(x, y));
        send(motion(x + 1, y)); // a hand's tremble stays on the button
        send(left_press(x + 1, y));
        EXPECT_EQ(progress.money, after_one);
        EXPECT_EQ(shop.offer.count, n - 1);

        send(motion(x, y - 100));
        send(motion(x, y));
        send(left_press(x, y));
        EXPECT_LT(progress.money, after_one);
        EXPECT_EQ(shop.offer.count, n - 2);
    }
}

// The lightsaber cries its own cry; Escape, q and the back button all start the flight
// out, and the shop closes only once the camera is back out in the room.
TEST_F(ShopTest, TheLightsaberCriesAndEveryWayOutFliesBackFirst) {
    progress.level_index = 3;
    progress.money = 100000;
    enter_shop();
    int32_t saber = -1;
    for (int32_t j = 0; j < shop.offer.count; ++j)
        if (tool_table[shop.offer.rows[j]].slot == lightsaber_slot)
            saber = j;
    ASSERT_GE(saber, 0);
    shop.shop_scroll = static_cast<float>(saber) - 0.5f * static_cast<float>(shop.offer.count - 1);
    int x = 0, y = 0;
    button_centre(saber, x, y);
    send(left_press(x, y));
    EXPECT_EQ(played(awwyeah_sound), 1);
    EXPECT_EQ(played(buy_sound), 0);

    const SDL_Event ways_out[] = {key_press(SDLK_ESCAPE), key_press(SDLK_q), left_press(60, 740)};
    for (const SDL_Event& way : ways_out) {
        enter_shop();
        for (int frame = 0; frame < 20; ++frame)
            shop_loop.update(0.05f);
        ASSERT_FALSE(shop_loop.done());
        send(way);
        EXPECT_TRUE(shop.shop_leaving);
        EXPECT_EQ(shop.shop_slide.target, 74);
        shop_loop.update(0.05f);
        EXPECT_FALSE(shop_loop.done()) << "closed before the camera flew out";
        int frames = 1;
        while (!shop_loop.done() && frames < 200) {
            shop_loop.update(0.05f);
            ++frames;
        }
        EXPECT_TRUE(shop_loop.done());
        EXPECT_GT(frames, 5);
    }
}

// Entering starts the flight in, slides the overlay in, clears what a visit did and counts
// the offers; the scroll and the pointer carry over from the last visit.
TEST_F(ShopTest, EnteringResetsTheVisitAndKeepsTheScroll) {
    enter_shop();
    shop.shop_scroll = -1.0f;
    shop.shop_mouse[0] = 300;
    shop.shop_hover[2] = Spring{1, 1, 1};
    shop.shop_leaving = shop.shop_done = shop.purchase_guard = true;
    shop.shop_slide = Spring{};
    shop.shop_eye.value = vec3{1, 2, 3};
    progress.tool_slots[2] = &tool_table[1]; // "Basic curve" owned: one offer fewer
    enter_shop();
    EXPECT_FALSE(shop.shop_leaving);
    EXPECT_FALSE(shop.shop_done);
    EXPECT_FALSE(shop.purchase_guard);
    EXPECT_EQ(shop.shop_slide.value, 74);
    EXPECT_EQ(shop.shop_slide.target, 0);
    EXPECT_EQ(shop.shop_hover[2].value, 0);
    EXPECT_EQ(shop.shop_eye.value.x, -315 + 200);
    EXPECT_EQ(shop.shop_eye.target.x, -315 + 30);
    EXPECT_EQ(shop.offer.count, 3);
    EXPECT_EQ(shop.shop_scroll, -1.0f);
    EXPECT_EQ(shop.shop_mouse[0], 300);
}

// The shop's smoke draws its random numbers from the screens' own generator: however long
// the shop runs, the simulation's next draws are the ones it would have had anyway.
TEST_F(ShopTest, TheShopsSmokeLeavesTheSimulationsRandomNumbersAlone) {
    ParticleRandom untouched = sim.random;
    std::vector<int> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back(random_draw(untouched));

    enter_shop();
    int most_puffs = 0;
    for (int frame = 0; frame < 200; ++frame) {
        shop_loop.update(0.05f);
        most_puffs = std::max(most_puffs, static_cast<int>(particles.smoke_particles.size()));
    }
    EXPECT_GT(most_puffs, 0) << "the room's outlet never puffed";
    std::vector<int> drawn;
    for (int i = 0; i < 8; ++i)
        drawn.push_back(random_draw(sim.random));
    EXPECT_EQ(drawn, expected);
    clear_particles(sim);
}

// One frame of the shop drawn for real: the room, the row and the overlay, with the buy
// buttons where the clicks look for them.
TEST_F(ShopTest, BuyButtonsAreDrawnWhereTheyAreClicked) {
    enter_shop();
    shop.shop_slide = Spring{};
    shop_loop.draw();
    const RectF first = buy_button_area(0);
    const Rgb inside = pixel(static_cast<int>(first.x + 64), static_cast<int>(first.y + 32));
    // The button picture is a warm wood colour, unlike the dark room around it.
    EXPECT_GT(inside.r, inside.b + 40) << testing::PrintToString(inside);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
