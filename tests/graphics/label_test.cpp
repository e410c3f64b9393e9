#include "graphics/label.h"
#include "graphics_fixture.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

using ::testing::Each;

namespace {

constexpr const char* font_path = "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";

class LabelTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        open_ui_font(font_path);
    }
    // The label's texels, one alpha byte each, rows from the top.
    static std::vector<uint8_t> texels(const Label& label) {
        glBindTexture(GL_TEXTURE_2D, label.texture);
        return bound_texels(GL_ALPHA, 1);
    }
    static int line_height(const char* line) {
        int w = 0, h = 0;
        TTF_SizeText(ui_font, line, &w, &h);
        return h;
    }
    // Whether any texel of rows [from, to) is set.
    static bool rows_lit(const Label& label, int from, int to) {
        std::vector<uint8_t> t = texels(label);
        return std::any_of(t.begin() + from * label.width, t.begin() + to * label.width,
                           [](uint8_t a) { return a != 0; });
    }
};

} // namespace

TEST_F(LabelTest, SidesArePowersOfTwoAroundTheRenderedLines) {
    int w = 0, h = 0;
    ASSERT_EQ(TTF_SizeText(ui_font, "Money: 100", &w, &h), 0);
    ASSERT_EQ(w, 70);
    ASSERT_EQ(h, 15);

    Label label;
    render_label(label, ui_font, "Money: 100");
    EXPECT_EQ(label.width, 128);
    EXPECT_EQ(label.height, 16);
    GLint format = 0;
    glBindTexture(GL_TEXTURE_2D, label.texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_ALPHA);
    // The text sits at the top left; right of it and below it everything is clear.
    std::vector<uint8_t> t = texels(label);
    EXPECT_TRUE(rows_lit(label, 0, 15));
    for (int y = 0; y < 16; ++y)
        for (int x = 70; x < 128; ++x)
            EXPECT_EQ(t[y * 128 + x], 0) << x << "," << y;
}

TEST_F(LabelTest, AnEmptyTextIsOneBlankTexel) {
    Label label;
    render_label(label, ui_font, "");
    EXPECT_NE(label.texture, no_texture);
    EXPECT_EQ(label.width, 1);
    EXPECT_EQ(label.height, 1);
    EXPECT_EQ(texels(label), std::vector<uint8_t>{0});
}

// A final line feed adds nothing; an empty line in the middle, or a text that is one
// line feed, is a line of a space: one line high and blank.
TEST_F(LabelTest, LineFeedsMakeLinesOfTheFontsHeight) {
    const int a = line_height("Ab");
    const int space = line_height(" ");
    Label one, trailing, gap, only_feed;
    render_label(one, ui_font, "Ab");
    render_label(trailing, ui_font, "Ab\n");
    EXPECT_EQ(trailing.height, one.height);
    EXPECT_EQ(texels(trailing), texels(one));

    render_label(gap, ui_font, "Ab\n\nAb");
    EXPECT_EQ(gap.height, 64); // 3 lines of 14 or 15 pixels
    EXPECT_TRUE(rows_lit(gap, 0, a));
    EXPECT_FALSE(rows_lit(gap, a, a + space)) << "the empty line is blank";
    EXPECT_TRUE(rows_lit(gap, a + space, a + space + a)) << "the third line starts below it";
    EXPECT_FALSE(rows_lit(gap, a + space + a, gap.height));

    // The size a panel is made for takes the lines as they are stacked: its last line,
    // descenders and all, is wholly inside it.
    const char* lines = "Agy\n\nAgy\nAgy\n\nAgy\nAgy\nAgy";
    Label many;
    render_label(many, ui_font, lines);
    int width = 0, height = 0;
    text_size(ui_font, lines, width, height);
    EXPECT_TRUE(rows_lit(many, height - a, height));
    EXPECT_FALSE(rows_lit(many, height, many.height));

    render_label(only_feed, ui_font, "\n");
    EXPECT_EQ(only_feed.height, 16);
    EXPECT_EQ(only_feed.width, 4);
    EXPECT_THAT(texels(only_feed), Each(0));
}

// Latin-1 bytes reach the font as the letters they stand for: one glyph each.
TEST_F(LabelTest, LatinOneBytesRenderAsTheirLetters) {
    Label umlaut, plain, utf8;
    render_label(umlaut, ui_font, "\xE4");
    render_label(plain, ui_font, "a");
    render_label(utf8, ui_font, "\xC3\xA4");
    std::vector<uint8_t> u = texels(umlaut);
    EXPECT_TRUE(std::any_of(u.begin(), u.end(), [](uint8_t t) { return t != 0; }));
    EXPECT_NE(u, texels(plain)) << "the dots show";
    EXPECT_EQ(umlaut.width, plain.width);
    EXPECT_GT(utf8.width, umlaut.width) << "two bytes are two letters";

    int w = 0, h = 0;
    TTF_SizeText(ui_font, "K\xE4se", &w, &h);
    Label word;
    render_label(word, ui_font, "K\xE4se");
    EXPECT_EQ(word.width, 32);
    EXPECT_LE(w, 32);
    EXPECT_GT(w, 16);
}

// A soft hyphen alone on a line has no width, and the font refuses to render it.
TEST_F(LabelTest, ALineTheFontCannotRenderEndsTheLabel) {
    Label one, cut, none, no_font;
    render_label(one, ui_font, "Ab");
    render_label(cut, ui_font, "Ab\n\xAD\nAb");
    EXPECT_EQ(cut.height, one.height);
    EXPECT_EQ(texels(cut), texels(one));

    render_label(none, ui_font, "\xAD\nAb");
    EXPECT_EQ(none.width, 1);
    EXPECT_EQ(none.height, 1);
    EXPECT_EQ(texels(none), std::vector<uint8_t>{0});

    render_label(no_font, nullptr, "Ab");
    EXPECT_EQ(no_font.width, 1);
    EXPECT_EQ(no_font.height, 1);
}

TEST_F(LabelTest, RenderingAgainKeepsTheTextureName) {
    Label label;
    render_label(label, ui_font, "Money: 100");
    GLuint name = label.texture;
    render_label(label, ui_font, "A much longer text than before\nwith two lines");
    EXPECT_EQ(label.texture, name);
    EXPECT_EQ(label.width, 256);
    EXPECT_EQ(label.height, 32);
}

TEST_F(LabelTest, AMissingFontIsReportedByItsPath) {
    try {
        open_ui_font("/nonexistent/Vera.ttf");
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to load /nonexistent/Vera.ttf");
    }
    EXPECT_NE(ui_font, nullptr) << "the font installed before stays";
}
