// Every picture in the pack meets its loader's rules: 8-bit grey, RGB or RGBA; textures
// with power-of-two sides; the sizes the screens lay out.
#include "asset_names.h"
#include "asset_reader.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// One picture's rule: inclusive pixel ranges for width and height, where a fixed size has equal
// minimum and maximum.
struct PictureRule {
    const char* name;
    int min_width, max_width;
    int min_height, max_height;
    bool texture; // loaded with mipmaps: both sides powers of two
};

// Each row pairs a pack name with its rule; only rows marked as textures get the power-of-two
// check.
constexpr PictureRule rules[] = {
    {"start_button.png", 128, 128, 64, 64, false},
    {"stop_button.png", 128, 128, 64, 64, false},
    {"shop_button.png", 128, 128, 64, 64, false},
    {"back_button.png", 128, 128, 64, 64, false},
    {"buy_button.png", 128, 128, 64, 64, false},
    {"continue_button.png", 160, 160, 64, 64, false},
    {"menu_start.png", 512, 512, 80, 80, false},
    {"menu_help.png", 512, 512, 80, 80, false},
    {"menu_high.png", 512, 512, 80, 80, false},
    {"menu_records.png", 512, 512, 80, 80, false},
    {"menu_settings.png", 512, 512, 80, 80, false},
    {"menu_credits.png", 512, 512, 80, 80, false},
    {"menu_quit.png", 512, 512, 80, 80, false},
    // Titles are drawn at half size in the top-left corner of a 1024 x 768 screen or more.
    {"logo.png", 64, 600, 32, 300, false},
    {"mission.png", 64, 600, 32, 300, false},
    {"finished.png", 64, 600, 32, 300, false},
    {"highscores.png", 64, 600, 32, 300, false},
    {"records.png", 64, 600, 32, 300, false},
    {"shop.png", 64, 600, 32, 300, false},
    {"failed.png", 300, 300, 128, 128, false},
    {"endgame.png", 256, 256, 32, 200, false},
    {"help.png", 430, 470, 60, 240, false},
    {"rivud.png", 130, 160, 40, 100, false},
    {"entername.png", 64, 600, 20, 70, false},
    {"checked.png", 32, 32, 32, 32, false},
    {"refused.png", 32, 32, 32, 32, false},
    {"basic_icon.png", 64, 64, 64, 64, false},
    {"pro_icon.png", 64, 64, 64, 64, false},
    {"ultimate_icon.png", 64, 64, 64, 64, false},
    {"scifi_icon.png", 64, 64, 64, 64, false},
    {"lightsaber_icon.png", 64, 64, 64, 64, false},
    {"hand_icon.png", 64, 64, 64, 64, false},
    {"digits.png", 256, 256, 32, 32, true},
    {"wood.png", 16, 1024, 16, 1024, true},
    {"smoke.png", 16, 256, 16, 256, true},
};
// The table must have as many rows as the picture and texture name lists hold together, so adding
// a name to either list without a row here stops the build.
static_assert(std::size(rules) == game_pictures.size() + game_textures.size());

// Returns the last channel of pixel (x, y), which is alpha only for RGBA (four channels); for
// example, at (2, 1) in a 128-wide RGBA picture it reads byte (1 * 128 + 2) * 4 + 3 = 523. Callers
// check colour type 6 first.
uint8_t alpha_at(const DecodedPng& p, int x, int y) {
    return p.pixels[(static_cast<size_t>(y) * p.width + x) * p.channels + p.channels - 1];
}

TEST(Pictures, MeetTheLoadersRulesAndTheirLayoutSizes) {
    for (const PictureRule& rule : rules) {
        SCOPED_TRACE(rule.name);
        DecodedPng p = decode_png(pack_bytes(rule.name));
        EXPECT_EQ(p.bit_depth, 8);
        // Colour types 0, 2 and 6 are grey, RGB and RGBA; palette and grey-with-alpha pictures
        // fail here.
        EXPECT_TRUE(p.colour_type == 0 || p.colour_type == 2 || p.colour_type == 6)
            << "colour type " << p.colour_type;
        EXPECT_GE(p.width, rule.min_width);
        EXPECT_LE(p.width, rule.max_width);
        EXPECT_GE(p.height, rule.min_height);
        EXPECT_LE(p.height, rule.max_height);
        if (rule.texture) {
            EXPECT_TRUE(power_of_two(p.width) && power_of_two(p.height))
                << p.width << " x " << p.height;
        }
    }
}

// Only the overlay pictures are checked, not the textures, and only two opposite corners are
// sampled.
TEST(Pictures, OverlayPicturesHaveTransparentCorners) {
    // Drawn over the 3-D scene: anything but the picture itself must let it show through.
    for (auto name : game_pictures) {
        SCOPED_TRACE(std::string(name));
        DecodedPng p = decode_png(pack_bytes(std::string(name)));
        // An ASSERT inside the loop ends the whole test, so one picture without alpha hides any
        // later failures.
        ASSERT_EQ(p.colour_type, 6) << "needs an alpha channel";
        EXPECT_EQ(alpha_at(p, 0, 0), 0);
        EXPECT_EQ(alpha_at(p, p.width - 1, p.height - 1), 0);
    }
}

// Every pixel of the top and bottom rows must be fully clear, and the centre pixel must be fully
// opaque.
TEST(Pictures, MenuItemsKeepPaddingSoStackedItemsStaySeparate) {
    for (const char* name : {"menu_start.png", "menu_help.png", "menu_high.png", "menu_records.png",
                             "menu_settings.png", "menu_credits.png", "menu_quit.png"}) {
        SCOPED_TRACE(name);
        DecodedPng p = decode_png(pack_bytes(name));
        ASSERT_EQ(p.colour_type, 6);
        for (int x = 0; x < p.width; ++x) {
            EXPECT_EQ(alpha_at(p, x, 0), 0);
            EXPECT_EQ(alpha_at(p, x, p.height - 1), 0);
        }
        EXPECT_EQ(alpha_at(p, p.width / 2, p.height / 2), 255);
    }
}

// Cell d covers columns 20 d to 20 d + 19 over every row, so digit 9 ends at column 199 of the
// 256-wide texture.
TEST(Pictures, EachDigitCellHoldsItsGlyph) {
    // Glyph d fills texels 20 d to 20 d + 19; each cell must hold something visible and
    // no two cells may be the same picture.
    DecodedPng p = decode_png(pack_bytes("digits.png"));
    ASSERT_EQ(p.colour_type, 6);
    std::vector<std::vector<uint8_t>> cells;
    for (int d = 0; d < 10; ++d) {
        std::vector<uint8_t> cell;
        int opaque = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 20 * d; x < 20 * d + 20; ++x) {
                cell.push_back(alpha_at(p, x, y));
                // Counts texels with alpha above 128; a cell needs more than 40 of them to count
                // as visible.
                opaque += alpha_at(p, x, y) > 128;
            }
        }
        EXPECT_GT(opaque, 40) << "digit " << d;
        // Compares the cell's alpha bytes with each earlier cell, so any two identical glyphs are
        // reported.
        for (const auto& other : cells) {
            EXPECT_NE(other, cell) << "digit " << d;
        }
        cells.push_back(cell);
    }
}

TEST(Pictures, SmokePuffFadesOutBeforeItsEdges) {
    DecodedPng p = decode_png(pack_bytes("smoke.png"));
    ASSERT_EQ(p.colour_type, 6);
    // One index walks along both the rows and the columns, which takes the puff to be square.
    for (int i = 0; i < p.width; ++i) {
        EXPECT_EQ(alpha_at(p, i, 0), 0);
        EXPECT_EQ(alpha_at(p, i, p.height - 1), 0);
        EXPECT_EQ(alpha_at(p, 0, i), 0);
        EXPECT_EQ(alpha_at(p, p.width - 1, i), 0);
    }
    // The centre must be well above clear, so the fade leaves a visible middle.
    EXPECT_GT(alpha_at(p, p.width / 2, p.height / 2), 64);
}

} // namespace
