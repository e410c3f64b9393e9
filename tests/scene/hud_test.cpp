#include "graphics/label.h"
#include "graphics/texture.h"
#include "platform/frame_clock.h"
#include "platform/input_script.h"
#include "platform/window.h"
#include "scene/hud.h"
#include "scene_fixture.h"
#include "support/picture.h"
#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/tools.h"

#include <algorithm>
#include <string>

namespace {

// Every HUD picture in a colour of its own, and a digit strip whose glyph d is the colour
// (200, 20 d, 100), so that numbers can be read back from the screen.
constexpr Rgb start_colour{255, 0, 0}, stop_colour{0, 255, 0}, shop_colour{0, 0, 255},
    quit_colour{255, 0, 255};
constexpr Rgb icon_colours[7] = {{0, 255, 255}, {128, 0, 0},   {0, 128, 0},  {0, 0, 128},
                                 {128, 128, 0}, {0, 128, 128}, {128, 0, 128}};

std::string digit_strip() {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 256; ++x) {
            const int d = std::min(x / 20, 9);
            pixels.insert(pixels.end(), {200, uint8_t(20 * d), 100});
        }
    return png_file_bytes(256, 32, 3, pixels);
}

bool is_digit_colour(const Rgb& c) {
    return c.r == 200 && c.b == 100 && c.g % 20 == 0 && c.g <= 180;
}

struct Item {
    const char* name;
    Rgb colour;
    int x, y, width, height; // on screen, with the slide in
};

class HudTest : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        use_test_pack({
            {"start_button.png", solid_png(64, 64, start_colour)},
            {"stop_button.png", solid_png(64, 64, stop_colour)},
            {"shop_button.png", solid_png(128, 64, shop_colour)},
            {"endgame.png", solid_png(256, 128, quit_colour)},
            {"basic_icon.png", solid_png(64, 64, icon_colours[0])},
            {"pro_icon.png", solid_png(64, 64, icon_colours[1])},
            {"ultimate_icon.png", solid_png(64, 64, icon_colours[2])},
            {"scifi_icon.png", solid_png(64, 64, icon_colours[3])},
            {"lightsaber_icon.png", solid_png(64, 64, icon_colours[4])},
            {"hand_icon.png", solid_png(64, 64, icon_colours[5])},
            {"digits.png", digit_strip()},
        });
        hold_tool(0); // "Basic flat" in slot 0
        render_tool_name(sim);
    }

    void draw(float slide, bool asking_to_leave = false) {
        play.hud_slide.value = slide;
        glClear(GL_COLOR_BUFFER_BIT);
        begin_2d();
        draw_hud(sim, asking_to_leave);
    }

    // The digits of a number drawn with its top-left corner at (x, y).
    std::string number_at(int x, int y, int digits) {
        std::string out;
        for (int i = 0; i < digits; ++i) {
            const Rgb c = pixel(x + 20 * i + 10, y + 16);
            out += is_digit_colour(c) ? char('0' + c.g / 20) : '?';
        }
        return out;
    }

    // An item's edges where they are on the screen: inside its colour, one pixel outside
    // something else (unless another of `items` lies there: while sliding, the money and
    // the piece score overlap). Returns whether any part of it is on the screen.
    bool check_edges(const Item& item, const std::vector<Item>& items = {}) {
        auto covered = [&](int x, int y) {
            return std::any_of(items.begin(), items.end(), [&](const Item& o) {
                return &o != &item && x >= o.x && y >= o.y && x < o.x + o.width &&
                       y < o.y + o.height;
            });
        };
        const int w = screen_width, h = screen_height;
        auto on_screen = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h; };
        auto colour_at = [&](int x, int y) {
            const Rgb c = pixel(x, y);
            return is_digit_colour(item.colour) ? is_digit_colour(c) : c == item.colour;
        };
        // Probe well inside, clear of the slot number drawn at the icons' top-left corner.
        const int cx = item.x + item.width * 3 / 4, cy = item.y + item.height * 3 / 4;
        const int x0 = item.x, y0 = item.y, x1 = item.x + item.width - 1,
                  y1 = item.y + item.height - 1;
        const struct {
            int in_x, in_y, out_x, out_y;
        } edges[] = {
            {cx, y0, cx, y0 - 1}, {cx, y1, cx, y1 + 1}, {x0, cy, x0 - 1, cy}, {x1, cy, x1 + 1, cy}};
        bool seen = false;
        for (const auto& e : edges) {
            if (!on_screen(e.in_x, e.in_y))
                continue;
            seen = true;
            EXPECT_TRUE(colour_at(e.in_x, e.in_y))
                << item.name << " missing at " << e.in_x << ", " << e.in_y;
            if (on_screen(e.out_x, e.out_y) && !covered(e.out_x, e.out_y)) {
                EXPECT_FALSE(colour_at(e.out_x, e.out_y))
                    << item.name << " spills to " << e.out_x << ", " << e.out_y;
            }
        }
        return seen;
    }
};

} // namespace

TEST_F(HudTest, ItemsSlideInFromTheEdges) {
    // Tools in slots 0, 3, 5 and 6; slots 1, 2, 4 and 7 stay empty.
    progress.tool_slots[3] = &tool_table[8];  // "Samurai's revenge", model 3
    progress.tool_slots[5] = &tool_table[9];  // "Jedi's hand", model 5
    progress.tool_slots[6] = &tool_table[10]; // "Lightsaber", model 4
    const int w = screen_width, h = screen_height;
    for (int slide : {0, 37, 74}) {
        SCOPED_TRACE("slide " + std::to_string(slide));
        draw(static_cast<float>(slide));
        const int s = slide;
        std::vector<Item> items = {
            {"motor button", start_colour, 10, h - 74 + s, 64, 64},
            {"shop button", shop_colour, w - 138, h - 74 + s, 128, 64},
            {"time", {200, 0, 100}, 10, 10 - s, 60, 32},
            {"piece score", {200, 0, 100}, w - 110, 52 - 2 * s, 100, 32},
            {"money", {200, 0, 100}, w - 130, 10 - s, 120, 32},
        };
        for (int slot : {0, 3, 5, 6}) {
            const int model = progress.tool_slots[slot]->model;
            items.push_back(
                {"tool icon", icon_colours[model], 200 + 80 * slot, h - 100 + 2 * s, 64, 64});
        }
        const std::vector<Rgb> before = frame();
        for (const Item& item : items) {
            const bool seen = check_edges(item, items);
            // At the start of a level every item waits just off the screen.
            EXPECT_EQ(seen, slide != 74) << item.name;
        }
        if (slide == 74) {
            for (const Rgb& c : before)
                ASSERT_EQ(c, (Rgb{0, 0, 0}));
        }
        // Empty slots leave gaps.
        if (slide == 0) {
            for (int slot : {1, 2, 4, 7})
                EXPECT_EQ(pixel(200 + 80 * slot + 40, h - 100 + 40), (Rgb{0, 0, 0})) << slot;
        }
    }
}

TEST_F(HudTest, TheMotorButtonShowsWhatAClickWouldDo) {
    draw(0);
    EXPECT_EQ(pixel(42, screen_height - 42), start_colour);
    play.motor_on = true;
    draw(0);
    EXPECT_EQ(pixel(42, screen_height - 42), stop_colour);
}

TEST_F(HudTest, TheQuitQuestionSitsAtTheCentreWhateverTheSlide) {
    for (float slide : {0.0f, 74.0f}) {
        draw(slide, true);
        check_edges(
            {"quit question", quit_colour, screen_width / 2 - 128, screen_height / 2, 256, 128});
    }
    draw(0, false);
    EXPECT_EQ(pixel(screen_width / 2, screen_height / 2 + 64), (Rgb{0, 0, 0}));
}

TEST_F(HudTest, NumbersShowTheirLowestDigitsWithLeadingZeros) {
    progress.time_left = 99.9f;
    progress.money = 1234567;
    progress.piece_scores[0] = 42;
    draw(0);
    EXPECT_EQ(number_at(10, 10, 3), "099");
    EXPECT_EQ(number_at(screen_width - 130, 10, 6), "234567");
    EXPECT_EQ(number_at(screen_width - 110, 52, 5), "00042");

    progress.time_left = 1005;
    play.piece_index = 1;
    progress.piece_scores[1] = 123456;
    draw(0);
    EXPECT_EQ(number_at(10, 10, 3), "005");
    EXPECT_EQ(number_at(screen_width - 110, 52, 5), "23456");
}

TEST_F(HudTest, AfterTheLastPieceTheLastPiecesScoreStaysOnShow) {
    // On the frame the level ends the piece index has run past the level's pieces.
    for (const LevelSpec* level = level_table; level->briefing != nullptr; ++level) {
        progress.current_level = level;
        const int32_t pieces = piece_count(*level);
        std::fill(std::begin(progress.piece_scores), std::end(progress.piece_scores), 99999);
        progress.piece_scores[pieces - 1] = 321;
        play.piece_index = pieces;
        draw(0);
        EXPECT_EQ(number_at(screen_width - 110, 52, 5), "00321") << level->briefing;
    }
}

TEST_F(HudTest, TheToolNameFollowsTheToolInHand) {
    // Selecting a tool tells the game so by an event of the step; the game renders the
    // name on it.
    for (int row : {0, 8, 10}) {
        progress.tool_slots[tool_table[row].slot] = &tool_table[row];
        sim.report.events.clear();
        select_slot(sim, tool_table[row].slot);
        ASSERT_TRUE(std::any_of(sim.report.events.begin(), sim.report.events.end(),
                                [](const SimEvent& e) { return e.kind == SimEvent::tool_changed; }))
            << tool_table[row].name;
        render_tool_name(sim);
        int text_width = 0, text_height = 0;
        TTF_SizeText(ui_font, tool_table[row].name, &text_width, &text_height);
        EXPECT_EQ(tool_name_label.width, next_power_of_two(text_width)) << tool_table[row].name;

        draw(0);
        // White text in the label's box at (200, 10), nothing white above it.
        int white = 0;
        for (int y = 10; y < 10 + text_height; ++y)
            for (int x = 200; x < 200 + text_width; ++x)
                white += pixel(x, y) == Rgb{255, 255, 255};
        EXPECT_GT(white, 10) << tool_table[row].name;
    }
}

TEST_F(HudTest, TheHeatBarRunsFromYellowToRedInAFrameAsLongAsTheLimit) {
    struct Case {
        int row;    // tool in hand
        float heat; // of its slot
        int bar;    // length in pixels
        int frame;  // length in pixels
        Rgb end;    // colour at the bar's right end
    };
    const Case cases[] = {
        {0, 2.5f, 75, 150, {255, 128, 0}}, // "Basic flat", limit 5
        {3, 10, 300, 300, {255, 0, 0}},    // "Strong flat" at its limit of 10
        {0, 0, 0, 150, {}},                // cold: no bar at all
    };
    // The animation clock stands at a moment when a hot bar shows (it blinks from 80 %).
    frame_clock_state.environment_read = true;
    frame_clock_state.fixed_step = 0.2f;
    input_script.frame = 1; // 200 ms: the second half of a blink
    for (const Case& c : cases) {
        SCOPED_TRACE(tool_table[c.row].name);
        hold_tool(c.row);
        tools.tool_heat[tool_table[c.row].slot] = c.heat;
        draw(0);
        const int x = 200, y = 40, mid = y + 15;
        if (c.bar > 0) {
            EXPECT_TRUE(near(pixel(x + 1, mid), {255, 255, 0}, 4));
            // Three pixels short of the end (clear of the frame), the colour is nearly
            // the end colour.
            const float f = c.heat / tool_table[c.row].heat_limit;
            const float at = (static_cast<float>(c.bar) - 2.5f) / static_cast<float>(c.bar);
            const Rgb expected{255, static_cast<int>(255 * (1 - f * at) + 0.5f), 0};
            EXPECT_TRUE(near(pixel(x + c.bar - 3, mid), expected, 3))
                << ::testing::PrintToString(pixel(x + c.bar - 3, mid));
            EXPECT_TRUE(near(expected, c.end, 6));
        }
        // Past the bar's end the frame is empty inside.
        EXPECT_EQ(pixel(x + c.bar + 2, mid), (Rgb{0, 0, 0}));
        // The frame's right side: a white line at the end of the limit's length.
        const bool right_side = pixel(x + c.frame, mid) == Rgb{255, 255, 255} ||
                                pixel(x + c.frame - 1, mid) == Rgb{255, 255, 255};
        EXPECT_TRUE(right_side);
        EXPECT_EQ(pixel(x + c.frame + 3, mid), (Rgb{0, 0, 0}));
    }

    // From 80 % of the limit the bar blinks out four times a second; its frame stays.
    hold_tool(0);
    for (float heat : {3.9f, 4.0f, 5.0f}) {
        SCOPED_TRACE(heat);
        tools.tool_heat[0] = heat;
        input_script.frame = 0; // 0 ms: the first half of a blink
        draw(0);
        const bool out = pixel(201, 55) == Rgb{0, 0, 0};
        EXPECT_EQ(out, heat >= 4.0f);
        const Rgb white{255, 255, 255};
        EXPECT_TRUE(pixel(350, 55) == white || pixel(349, 55) == white);
    }
    frame_clock_state = FrameClockState{};
    input_script = InputScriptState{};
}
