/*
 * Tests for turning pack pictures into GL textures: sprites padded with zeros to power-of-two
 * sides, plain textures that refuse other sides, grey pictures as alpha textures, mipmap levels,
 * reloads that keep the texture name, and moves that hand the texture over. Each test first
 * installs its pictures with install_pack, then loads them and reads the texels back through the
 * GlTest context with bound_texels. Loaders leave the new texture bound, and some checks read it
 * without binding it again.
 */
#include "graphics/texture.h"
#include "graphics_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

using ::testing::Each;

namespace {

// Byte c of texel (x, y) of a picture: distinct, never 0, so padding stands out.
int sample(int x, int y, int c) {
    // Values run from 1 to 250, so each fits a byte and none is 0; for example sample(1, 2, 3) = 1
    // + (3 + 10 + 21) % 250 = 35.
    return 1 + (x * 3 + y * 5 + c * 7) % 250;
}

// Adds nothing to GlTest; it only gives these tests the shared context and the cleared state.
class TextureTest : public GlTest {};

} // namespace

TEST_F(TextureTest, SpritePadsThePictureWithZerosToPowersOfTwo) {
    // 100 x 50 is not a power of two on either side; the next powers up are 128 and 64.
    install_pack({{"pic.png", make_png(100, 50, 4, sample)}});
    Sprite sprite;
    load_sprite(sprite, "pic.png");
    EXPECT_NE(sprite.texture, no_texture);
    EXPECT_EQ(sprite.channels, 4);
    EXPECT_EQ(sprite.width, 128);
    EXPECT_EQ(sprite.height, 64);

    glBindTexture(GL_TEXTURE_2D, sprite.texture);
    std::vector<uint8_t> texels = bound_texels(GL_RGBA, 4);
    // Tightly packed RGBA: 128 * 64 * 4 = 32768 bytes.
    ASSERT_EQ(texels.size(), 128u * 64 * 4);
    // Mismatches are counted, not checked one by one, so a wrong padding gives two failures
    // instead of thousands.
    int wrong_picture = 0, wrong_padding = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            for (int c = 0; c < 4; ++c) {
                int got = texels[(y * 128 + x) * 4 + c];
                // Only the top-left 100 x 50 block holds the picture; the padding lies right of it
                // and below it.
                if (x < 100 && y < 50)
                    wrong_picture += got != sample(x, y, c);
                else
                    wrong_padding += got != 0;
            }
    EXPECT_EQ(wrong_picture, 0);
    EXPECT_EQ(wrong_padding, 0);
}

// Rows of 2 grey or 2 RGB texels are 2 and 6 bytes long: they arrive intact only when
// the upload does not expect rows aligned to 4 bytes.
TEST_F(TextureTest, RowsOfAnyLengthUploadIntact) {
    // The 1 x 3 sprite keeps its width of 1 (2 to the 0) and is padded to a height of 4.
    install_pack({{"grey.png", make_png(2, 2, 1, sample)},
                  {"rgb.png", make_png(2, 2, 3, sample)},
                  {"rgb_sprite.png", make_png(1, 3, 3, sample)}});
    struct Case {
        const char* name;
        int channels;
        GLenum format;
    };
    for (Case c : {Case{"grey.png", 1, GL_ALPHA}, Case{"rgb.png", 3, GL_RGB}}) {
        SCOPED_TRACE(c.name);
        // Alignment 4 is set before each load, so a loader that trusts it would read a 2-byte grey
        // row as 4 bytes and a 6-byte RGB row as 8.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        GLuint texture = load_texture(c.name);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), texture) << "the new texture is left bound";
        // No glBindTexture here: this read depends on the check above that load_texture leaves its
        // texture bound.
        std::vector<uint8_t> texels = bound_texels(c.format, c.channels);
        std::vector<uint8_t> expected;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                for (int ch = 0; ch < c.channels; ++ch)
                    expected.push_back(static_cast<uint8_t>(sample(x, y, ch)));
        EXPECT_EQ(texels, expected);
    }

    Sprite sprite;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    load_sprite(sprite, "rgb_sprite.png");
    EXPECT_EQ(sprite.width, 1);
    EXPECT_EQ(sprite.height, 4);
    // Reads the bound texture directly, so it depends on load_sprite leaving the sprite's texture
    // bound.
    std::vector<uint8_t> texels = bound_texels(GL_RGB, 3);
    std::vector<uint8_t> expected;
    for (int y = 0; y < 4; ++y)
        for (int ch = 0; ch < 3; ++ch)
            expected.push_back(y < 3 ? static_cast<uint8_t>(sample(0, y, ch)) : 0);
    EXPECT_EQ(texels, expected);
}

TEST_F(TextureTest, GreyPicturesBecomeAlphaTexturesAndTexturesGetMipmaps) {
    install_pack({{"grey.png", make_png(8, 4, 1, sample)}});
    GLuint texture = load_texture("grey.png");
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint format = 0, min_filter = 0, level1_width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1_width);
    EXPECT_EQ(format, GL_ALPHA);
    EXPECT_EQ(min_filter, GL_LINEAR_MIPMAP_LINEAR);
    // A level 1 of width 4, half of 8, shows that mipmaps were built.
    EXPECT_EQ(level1_width, 4);
}

// Every smaller level down to 1 x 1 holds the mean of the 2 x 2 texels above it, so the
// texture is complete for the mipmapping filter.
TEST_F(TextureTest, MipmapLevelsAreTheMeansOfTheLevelAbove) {
    install_pack({{"rgb.png", make_png(4, 2, 3, sample)}});
    glBindTexture(GL_TEXTURE_2D, load_texture("rgb.png"));
    // Each level halves both sides but stops at 1: 4 x 2, then 2 x 1, then 1 x 1.
    const int sizes[][2] = {{4, 2}, {2, 1}, {1, 1}};
    for (int level = 0; level < 3; ++level) {
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        EXPECT_EQ(w, sizes[level][0]) << level;
        EXPECT_EQ(h, sizes[level][1]) << level;
    }
    std::vector<uint8_t> level1(2 * 1 * 3), level2(3);
    // Pack alignment 1 lets the 6-byte level-1 row fill exactly the 6 bytes set aside.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGB, GL_UNSIGNED_BYTE, level1.data());
    glGetTexImage(GL_TEXTURE_2D, 2, GL_RGB, GL_UNSIGNED_BYTE, level2.data());
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c) {
            const int sum = sample(2 * x, 0, c) + sample(2 * x + 1, 0, c) + sample(2 * x, 1, c) +
                            sample(2 * x + 1, 1, c);
            // A rounded mean: for x = 0, c = 0 the samples are 1, 4, 6 and 9, so the sum is 20 and
            // (20 + 2) / 4 = 5.
            EXPECT_EQ(level1[size_t(x * 3 + c)], (sum + 2) / 4) << x << " " << c;
        }
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(level2[size_t(c)], (level1[size_t(c)] + level1[size_t(3 + c)] + 1) / 2) << c;
}

TEST_F(TextureTest, LoadTextureRefusesSidesThatAreNotPowersOfTwo) {
    // Both refused pictures fail on their height, 100 and 3; the 1 x 1 dot passes.
    install_pack({{"wide.png", make_png(256, 100, 3, sample)},
                  {"tall.png", make_png(4, 3, 3, sample)},
                  {"dot.png", make_png(1, 1, 3, sample)}});
    for (const char* name : {"wide.png", "tall.png"}) {
        try {
            load_texture(name);
            ADD_FAILURE() << name << " loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Non power-of-two texture: ") + name);
        }
    }
    EXPECT_NE(load_texture("dot.png"), no_texture);

    // As sprites the same pictures are padded instead.
    Sprite wide, dot;
    load_sprite(wide, "wide.png");
    load_sprite(dot, "dot.png");
    // A side that is already a power of two stays as it is; only the 100 rows grow to 128.
    EXPECT_EQ(wide.width, 256);
    EXPECT_EQ(wide.height, 128);
    EXPECT_EQ(dot.width, 1);
    EXPECT_EQ(dot.height, 1);
}

TEST_F(TextureTest, ReloadingASpriteKeepsItsTextureAndReplacesEverythingElse) {
    install_pack({{"first.png", make_png(100, 50, 4, sample)},
                  {"second.png", make_png(16, 8, 3, [](int, int, int) { return 200; })}});
    Sprite sprite;
    load_sprite(sprite, "first.png");
    GLuint name = sprite.texture;
    load_sprite(sprite, "second.png");
    EXPECT_EQ(sprite.texture, name);
    EXPECT_EQ(sprite.channels, 3);
    EXPECT_EQ(sprite.width, 16);
    EXPECT_EQ(sprite.height, 8);
    glBindTexture(GL_TEXTURE_2D, sprite.texture);
    // Each texel is 200, so none of the first picture's RGBA data is left behind.
    EXPECT_THAT(bound_texels(GL_RGB, 3), Each(200));
}

TEST_F(TextureTest, ScaleSpriteChangesTheDrawingSizeTruncatingTowardsZero) {
    Sprite sprite;
    sprite.width = 256;
    sprite.height = 128;
    scale_sprite(sprite, 0.5f);
    EXPECT_EQ(sprite.width, 128);
    EXPECT_EQ(sprite.height, 64);
    sprite.width = 255;
    sprite.height = 3;
    // The sizes are multiplied and truncated: 255 * 0.5 = 127.5 gives 127, and 3 * 0.5 = 1.5 gives
    // 1.
    scale_sprite(sprite, 0.5f);
    EXPECT_EQ(sprite.width, 127);
    EXPECT_EQ(sprite.height, 1);
    // Scaling needs no GL texture, and it leaves the texture field as it was.
    EXPECT_EQ(sprite.texture, no_texture);
}

TEST_F(TextureTest, ASpriteDeletesItsTextureAndAMovedSpriteHandsItOver) {
    install_pack({{"pic.png", make_png(4, 4, 4, sample)}});
    GLuint name = no_texture;
    {
        Sprite first;
        load_sprite(first, "pic.png");
        name = first.texture;
        Sprite second(std::move(first));
        // The moved-from sprite holds no_texture, so when the scope ends only the second sprite
        // deletes the name.
        EXPECT_EQ(first.texture, no_texture);
        EXPECT_EQ(second.texture, name);
        EXPECT_TRUE(glIsTexture(name));
    }
    // Once both sprites are gone, the name no longer refers to a texture.
    EXPECT_FALSE(glIsTexture(name));
}
