/*
 * Checks the drawing routines against a real GL context from the GlTest fixture. Each test builds
 * small PNGs in memory, installs them as a pack, draws into the top-left-origin test screen and
 * reads single pixels back to check colours, blending, culling and scaling. Several tests also
 * check the GL state a routine leaves behind: blending and texturing off, no client array enabled,
 * culling still on and the modelview stack back at depth 1, even when an exception unwinds the
 * scopes. DrawTest resets the global draw_state before each test, so each test starts from a fresh
 * DrawState.
 */
#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "graphics/label.h"
#include "graphics_fixture.h"

#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// An absolute system path: the tests that open the UI font need this font file installed here.
constexpr const char* font_path = "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";

// Glyph d of the test digit strip is a solid cell of its own colour.
Rgba digit_colour(int d) {
    // Every digit gets its own red and green values, so one pixel tells which glyph a cell shows:
    // d = 0 gives (10, 200, 60), d = 9 gives (190, 65, 60).
    return {20 * d + 10, 200 - 15 * d, 60, 255};
}

std::string test_digit_strip() {
    // Columns 0 to 199 form ten cells of 20 pixels, with x / 20 picking the digit (x = 45 is digit
    // 2). Columns 200 to 255 are 0 in every channel, which is transparent black.
    return make_png(256, 32, 4, [](int x, int, int c) {
        if (x >= 200)
            return 0;
        Rgba colour = digit_colour(x / 20);
        const int channel[4] = {colour.r, colour.g, colour.b, colour.a};
        return channel[c];
    });
}

// Only red, green and blue are compared; alpha is ignored. The default tolerance of 2 absorbs
// rounding from blending or filtering.
bool near(const Rgba& a, const Rgba& b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

constexpr Rgba black{0, 0, 0, 255};
constexpr Rgba green{0, 255, 0, 255};
constexpr Rgba white{255, 255, 255, 255};

class DrawTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        // Resetting here, after GlTest::SetUp, means nothing loaded through draw_state in one test
        // is seen by the next.
        draw_state = DrawState{};
    }
    // Gives blending tests an opaque, known background to check against.
    static void clear_to(float r, float g, float b) {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

} // namespace

// Placed at (10, 20), cell i spans x from 10 + 20i to 30 + 20i and y from 20 to 52. The cases
// expect the lowest digits padded with zeros: 42 in 5 digits shows 00042, 12345 in 3 digits shows
// 345, and -7 in 2 digits shows 00.
TEST_F(DrawTest, DrawNumberShowsTheLowestDigitsWithLeadingZerosInTwentyPixelCells) {
    install_pack({{"digits.png", test_digit_strip()}});
    struct Case {
        int value, digits;
        std::vector<int> shown;
    };
    for (const Case& c : {Case{42, 5, {0, 0, 0, 4, 2}}, Case{12345, 3, {3, 4, 5}}, Case{0, 1, {0}},
                          Case{9876543, 7, {9, 8, 7, 6, 5, 4, 3}}, Case{-7, 2, {0, 0}}}) {
        SCOPED_TRACE(::testing::Message() << "draw_number(" << c.value << ", " << c.digits << ")");
        // Each case is cleared first so cells left from a wider earlier case cannot pass a later
        // check.
        glClear(GL_COLOR_BUFFER_BIT);
        {
            // The scope undoes the translate, so offsets do not pile up from case to case.
            MatrixScope place;
            glTranslatef(10, 20, 0);
            draw_number(c.value, c.digits);
        }
        for (size_t i = 0; i < c.shown.size(); ++i) {
            // The sample points are the centre (y 36 = 20 + 16) and points just inside the top and
            // bottom edges of the 32-pixel-high cell.
            int left = 10 + 20 * static_cast<int>(i);
            // The cell's centre and points near its corners show the digit's glyph.
            for (auto [x, y] : {std::pair{left + 10, 36}, {left + 2, 22}, {left + 17, 49}})
                EXPECT_TRUE(near(pixel(x, y), digit_colour(c.shown[i])))
                    << "cell " << i << " at " << x << "," << y;
        }
        // For 5 digits, right is 110, so the pixel at x 113 must still be background.
        int right = 10 + 20 * c.digits;
        EXPECT_EQ(pixel(right + 3, 36), black) << "nothing right of the last cell";
        // y 55 lies below the cell's bottom edge at 20 + 32 = 52.
        EXPECT_EQ(pixel(20, 55), black) << "cells are 32 pixels high";
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
}

TEST_F(DrawTest, DrawNumberLoadsTheDigitStripOnce) {
    install_pack({{"digits.png", test_digit_strip()}});
    ::testing::internal::CaptureStdout();
    // The loader's output is captured, and the second call adds no second "loading" line, so the
    // strip is loaded only once.
    draw_number(1, 1);
    draw_number(2, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "loading digits.png\n  256 x 32 x 4\n");
}

// RGB sprites cover what is below them, padding included; RGBA and grey ones blend.
TEST_F(DrawTest, SpritesBlendByTheirChannels) {
    // Three 50 x 30 pictures: RGB pure red, RGBA red at alpha 128, and grey at full value.
    install_pack(
        {{"rgb.png", make_png(50, 30, 3, [](int, int, int c) { return c == 0 ? 255 : 0; })},
         {"rgba.png",
          make_png(50, 30, 4, [](int, int, int c) { return c == 0   ? 255
                                                           : c == 3 ? 128
                                                                    : 0; })},
         {"grey.png", make_png(50, 30, 1, [](int, int, int) { return 255; })}});
    Sprite rgb, rgba, grey;
    load_sprite(rgb, "rgb.png");
    load_sprite(rgba, "rgba.png");
    load_sprite(grey, "grey.png");
    clear_to(0, 1, 0);
    // The sprites are stacked at y 0, 80 and 160, so each sits on untouched green.
    for (auto [sprite, y] : {std::pair{&rgb, 0}, {&rgba, 80}, {&grey, 160}}) {
        MatrixScope place;
        glTranslatef(0, static_cast<float>(y), 0);
        draw_sprite(*sprite);
    }
    // x 58 lies past the 50-pixel picture but inside its 64 x 32 texture, which makes it a padding
    // pixel.
    EXPECT_EQ(pixel(20, 15), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(58, 15), black) << "the padding of an RGB sprite is opaque black";
    EXPECT_EQ(pixel(20, 40), green) << "below the 64 x 32 texture";
    // Half-alpha red over green gives about 255 × 128 / 255 ≈ 128 red and 255 × 127 / 255 ≈ 127
    // green.
    EXPECT_TRUE(near(pixel(20, 95), Rgba{128, 127, 0, 255}));
    EXPECT_EQ(pixel(58, 95), green) << "the padding of an RGBA sprite is transparent";
    EXPECT_EQ(pixel(20, 175), white) << "grey is coverage of the current colour";
    EXPECT_EQ(pixel(58, 175), green);
}

TEST_F(DrawTest, DrawSpriteSwitchesOffWhatItSwitchedOn) {
    install_pack({{"rgba.png", make_png(4, 4, 4, [](int, int, int) { return 200; })}});
    Sprite sprite;
    load_sprite(sprite, "rgba.png");
    // Both capabilities are on before the call, so the test shows draw_sprite switches them off
    // rather than restoring what it found.
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    draw_sprite(sprite);
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending is off even though it was on before";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(DrawTest, AScaledSpriteShowsTheWholePictureSmaller) {
    // Left half red, right half blue, 64 x 64.
    install_pack({{"halves.png", make_png(64, 64, 3, [](int x, int, int c) {
                       return (x < 32 && c == 0) || (x >= 32 && c == 2) ? 255 : 0;
                   })}});
    Sprite sprite;
    load_sprite(sprite, "halves.png");
    // Halving the 64 x 64 picture gives 32 x 32, with red at x 0 to 15 and blue at x 16 to 31. x
    // 40 and y 40 therefore fall outside it.
    scale_sprite(sprite, 0.5f);
    draw_sprite(sprite);
    EXPECT_EQ(pixel(5, 16), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(27, 16), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixel(40, 16), black);
    EXPECT_EQ(pixel(5, 40), black);
}

// The rectangles are counter-clockwise on screen: culling keeps them, and the same
// vertices in reverse order vanish.
TEST_F(DrawTest, ReversedRectanglesAreCulled) {
    install_pack({{"white.png", make_png(16, 16, 3, [](int, int, int) { return 255; })}});
    Sprite sprite;
    load_sprite(sprite, "white.png");
    draw_sprite(sprite);
    EXPECT_EQ(pixel(8, 8), white);

    // Each vertex has eight floats: screen x, y, z, three more, then u and v. The two triangles
    // cover x 40 to 56 and y 0 to 16.
    const float forward[6][8] = {{40, 0, 0, 0, 0, 1, 0, 0},  {40, 16, 0, 0, 0, 1, 0, 1},
                                 {56, 0, 0, 0, 0, 1, 1, 0},  {40, 16, 0, 0, 0, 1, 0, 1},
                                 {56, 16, 0, 0, 0, 1, 1, 1}, {56, 0, 0, 0, 0, 1, 1, 0}};
    float reversed[6][8];
    // Copying the vertices in reverse order flips the winding of both triangles.
    for (int i = 0; i < 6; ++i)
        std::copy(std::begin(forward[5 - i]), std::end(forward[5 - i]), reversed[i]);
    draw_textured_quad(&reversed[0][0]);
    EXPECT_EQ(pixel(48, 8), black);
    draw_textured_quad(&forward[0][0]);
    EXPECT_EQ(pixel(48, 8), white);
}

TEST_F(DrawTest, ArrayRoutinesReadTheirLayouts) {
    // Position + colour: a red triangle and a blue one.
    const float coloured[6][7] = {{0, 0, 0, 1, 0, 0, 1},   {0, 40, 0, 1, 0, 0, 1},
                                  {40, 0, 0, 1, 0, 0, 1},  {60, 0, 0, 0, 0, 1, 1},
                                  {60, 40, 0, 0, 0, 1, 1}, {100, 0, 0, 0, 0, 1, 1}};
    draw_coloured_array(GL_TRIANGLES, &coloured[0][0], 6);
    EXPECT_EQ(pixel(5, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(65, 5), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixel(50, 5), black);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));

    // Position + texture coordinate: a strip showing the right half of a red | blue picture.
    install_pack({{"halves.png", make_png(4, 1, 3, [](int x, int, int c) {
                       return (x < 2 && c == 0) || (x >= 2 && c == 2) ? 255 : 0;
                   })}});
    Sprite sprite;
    load_sprite(sprite, "halves.png");
    // Five floats per vertex: x, y, z, u, v. On the 4-texel picture, u 0.25 falls between the two
    // red texels and 0.75 between the two blue ones, so the edges stay red and blue whether the
    // texture is sampled nearest or linearly. The tolerance of 40 allows some mixing.
    const float textured[4][5] = {{0, 100, 0, 0.25f, 0},
                                  {0, 140, 0, 0.25f, 1},
                                  {40, 100, 0, 0.75f, 0},
                                  {40, 140, 0, 0.75f, 1}};
    {
        // Texturing is on only while caps lives; it is turned off before the pixels are read.
        EnabledCaps caps;
        caps.enable(GL_TEXTURE_2D);
        draw_textured_array(GL_TRIANGLE_STRIP, &textured[0][0], 4);
    }
    EXPECT_TRUE(near(pixel(2, 120), Rgba{255, 0, 0, 255}, 40));
    EXPECT_TRUE(near(pixel(37, 120), Rgba{0, 0, 255, 255}, 40));
}

// Whatever a routine draws, it leaves no GL error, no client array, no capability and
// no matrix behind.
TEST_F(DrawTest, NoRoutineLeavesAnErrorOrStateBehind) {
    install_pack({{"digits.png", test_digit_strip()},
                  {"rgba.png", make_png(8, 8, 4, [](int, int, int) { return 100; })}});
    Sprite sprite;
    load_sprite(sprite, "rgba.png");
    open_ui_font(font_path);
    Label label;
    render_label(label, ui_font, "Hi");
    // The zero-filled arrays put every vertex at the origin, so nothing shows and only the state
    // is checked. Their sizes match the layouts of 8, 7 and 5 floats per vertex, 6 vertices each.
    const float v8[6 * 8] = {};
    const float v7[6 * 7] = {};
    const float v5[6 * 5] = {};
    struct Routine {
        const char* name;
        std::function<void()> draw;
    };
    const Routine routines[] = {
        {"draw_textured_quad", [&] { draw_textured_quad(v8); }},
        {"draw_textured_array", [&] { draw_textured_array(GL_TRIANGLE_FAN, v5, 6); }},
        {"draw_coloured_array", [&] { draw_coloured_array(GL_LINES, v7, 6); }},
        {"draw_lit_array", [&] { draw_lit_array(GL_TRIANGLE_STRIP, v8, 6); }},
        {"draw_lit_triangles", [&] { draw_lit_triangles(v8, 2); }},
        {"draw_sprite", [&] { draw_sprite(sprite); }},
        {"draw_label", [&] { draw_label(label); }},
        {"draw_number", [&] { draw_number(123, 10); }},
    };
    for (const Routine& r : routines) {
        SCOPED_TRACE(r.name);
        r.draw();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        for (GLenum state : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY,
                             GL_TEXTURE_COORD_ARRAY, GL_BLEND, GL_TEXTURE_2D})
            EXPECT_FALSE(glIsEnabled(state)) << std::hex << state;
        // Culling was switched on by GlTest::SetUp and must survive every routine.
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        // Depth 1 means every matrix a routine pushed was popped.
        EXPECT_EQ(depth, 1);
    }
}

TEST_F(DrawTest, ScopesUndoTheirStateWhenAnErrorPassesThrough) {
    // Blending is on before the scope, yet it is expected off afterwards: the scopes disable what
    // they enabled rather than restore the earlier state.
    glEnable(GL_BLEND);
    try {
        EnabledCaps caps;
        caps.enable(GL_BLEND);
        caps.enable(GL_DEPTH_TEST);
        ClientArrays arrays;
        arrays.enable(GL_VERTEX_ARRAY);
        arrays.enable(GL_COLOR_ARRAY);
        MatrixScope scope;
        glTranslatef(5, 6, 7);
        // The throw unwinds through the destructors of scope, arrays and caps.
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    for (GLenum state : {GL_BLEND, GL_DEPTH_TEST, GL_VERTEX_ARRAY, GL_COLOR_ARRAY})
        EXPECT_FALSE(glIsEnabled(state)) << std::hex << state;
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // m[12] is the x translation of the column-major matrix; 0 shows the translate by 5 was
    // undone.
    EXPECT_EQ(m[12], 0);
}

TEST_F(DrawTest, DrawLabelShowsWhiteTextInItsRectangle) {
    open_ui_font(font_path);
    Label label;
    render_label(label, ui_font, "Money: 100");
    {
        MatrixScope place;
        glTranslatef(10, 10, 0);
        draw_label(label);
    }
    int lit = 0, outside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            Rgba p = pixel(x, y);
            // The text is expected within x 10 to 80 and y 10 to 25. lit counts near-white grey
            // pixels there, and any red outside on the black background counts as drawing outside
            // the rectangle.
            bool inside = x >= 10 && x < 80 && y >= 10 && y < 25;
            if (inside)
                lit += p.r > 200 && p.r == p.g && p.g == p.b;
            else
                outside += p.r != 0;
        }
    EXPECT_GT(lit, 30);
    EXPECT_EQ(outside, 0);
}

// A frame with every kind of drawing, saved for a person to look at.
TEST_F(DrawTest, ComposedFrameScreenshot) {
    install_pack({{"digits.png", test_digit_strip()},
                  {"ball.png", make_png(60, 60, 4, [](int x, int y, int c) {
                       int dx = x - 30, dy = y - 30;
                       bool in = dx * dx + dy * dy < 28 * 28;
                       const int colour[4] = {255, 160, 40, in ? 255 : 0};
                       return colour[c];
                   })}});
    clear_to(0.1f, 0.2f, 0.4f);
    Sprite ball;
    load_sprite(ball, "ball.png");
    open_ui_font(font_path);
    Label label;
    // The text mixes line breaks, blank lines and bytes above 0x7F, for a person to inspect in the
    // saved frame.
    render_label(label, ui_font, "Karvelon\n\nM\xE4rz: \xC4pfel\nMoney: 100");
    {
        MatrixScope place;
        glTranslatef(20, 20, 0);
        draw_sprite(ball);
        glTranslatef(80, 0, 0);
        draw_label(label);
    }
    {
        MatrixScope place;
        glTranslatef(20, 120, 0);
        draw_number(42, 5);
    }
    // KARVELON_SCREENSHOT_DIR picks where the frame is saved; without it, the current directory is
    // used.
    const char* dir = std::getenv("KARVELON_SCREENSHOT_DIR");
    save_screenshot(std::string(dir != nullptr ? dir : ".") + "/graphics_composed_frame.png");
    // The ball is placed at (20, 20), so its centre lands on (50, 50), inside the opaque circle.
    EXPECT_EQ(pixel(50, 50), (Rgba{255, 160, 40, 255}));
}
