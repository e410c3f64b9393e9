// The game's icon for the desktop: one square RGBA picture for each size of the icon theme
// and an SVG of the same drawing, a turned piece of light wood on a dark tile with a clear
// edge around it, so that it reads at 16 pixels on any panel.
#include "asset_reader.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const std::string icon_dir = KARVELON_TEST_ICON_DIR;

const uint8_t* pixel(const DecodedPng& p, int x, int y) {
    return &p.pixels[(static_cast<size_t>(y) * p.width + x) * p.channels];
}

bool light_wood(const uint8_t* p) {
    return p[3] == 255 && p[0] > 170 && p[0] > p[1] + 20 && p[1] > p[2] + 30;
}

TEST(DesktopIcon, EverySizeIsASquareTileWithTheWoodInTheMiddle) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        DecodedPng icon =
            decode_png(read_file(icon_dir + "/karvelon-" + std::to_string(size) + ".png"));
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        ASSERT_EQ(icon.channels, 4);
        ASSERT_EQ(icon.bit_depth, 8);
        // Rounded corners are see-through; the tile inside them is solid.
        for (int corner : {0, size - 1}) {
            EXPECT_EQ(pixel(icon, corner, corner)[3], 0);
            EXPECT_EQ(pixel(icon, corner, size - 1 - corner)[3], 0);
        }
        EXPECT_EQ(pixel(icon, size / 2, size / 8)[3], 255);
        // Across the middle row, the turned piece is light wood over a good part of the
        // width, and the tile around it is dark.
        int wood = 0;
        for (int x = 0; x < size; ++x)
            wood += light_wood(pixel(icon, x, size * 124 / 256)) ? 1 : 0;
        EXPECT_GE(wood, size * 3 / 8) << "light wood pixels across the middle";
        EXPECT_FALSE(light_wood(pixel(icon, size / 2, size * 5 / 256 + 1)));
    }
}

TEST(DesktopIcon, ScalableOneIsTheSameDrawingAsSvg) {
    const std::string svg = read_file(icon_dir + "/karvelon.svg");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    // The tile, the bed, the headstock, the tailstock and the spindle, each with its fill.
    size_t shapes = 0, fills = 0;
    for (size_t at = svg.find("<rect"); at != std::string::npos; at = svg.find("<rect", at + 1))
        ++shapes;
    for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1))
        ++shapes;
    for (size_t at = svg.find("<linearGradient"); at != std::string::npos;
         at = svg.find("<linearGradient", at + 1))
        ++fills;
    EXPECT_EQ(shapes, 5u);
    EXPECT_EQ(fills, 5u);
}

} // namespace
