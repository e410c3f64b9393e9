#include "graphics/png_image.h"
#include "graphics_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdexcept>

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

struct DecodeCase {
    const char* name;
    std::string file;
    int width, height, channels;
    std::vector<uint8_t> pixels;
};

// A picture with large, varied data, so that its compressed stream spans many bytes.
std::string noisy_rgb(int side) {
    return make_png(side, side, 3,
                    [](int x, int y, int c) { return (x * 7 + y * 13 + c * 31) ^ (x * y); });
}

} // namespace

// Every accepted kind of picture arrives as rows of one byte per sample, top row first.
TEST(LoadImage, DecodesEveryAcceptedKindToEightBitSamples) {
    // clang-format off
    std::vector<DecodeCase> cases = {
        {"grey.png", make_png(3, 2, 1, [](int x, int y, int) { return 10 * x + 100 * y; }),
         3, 2, 1, {0, 10, 20, 100, 110, 120}},
        {"rgb.png", make_png(3, 1, 3, [](int x, int, int c) { return 50 * x + c; }),
         3, 1, 3, {0, 1, 2, 50, 51, 52, 100, 101, 102}},
        {"rgba.png", make_png(1, 2, 4, [](int, int y, int c) { return 200 * y + c; }),
         1, 2, 4, {0, 1, 2, 3, 200, 201, 202, 203}},
        // 16-bit samples keep their high byte.
        {"grey16.png", encode_png(2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xAB, 0xCD}),
         2, 1, 1, {0x12, 0xAB}},
        {"rgb16.png", encode_png(1, 1, PNG_COLOR_TYPE_RGB, 16, {1, 2, 3, 4, 5, 6}),
         1, 1, 3, {1, 3, 5}},
        {"rgba16.png", encode_png(1, 1, PNG_COLOR_TYPE_RGBA, 16, {1, 2, 3, 4, 5, 6, 7, 8}),
         1, 1, 4, {1, 3, 5, 7}},
        // Fewer bits per sample are spread over the whole byte: 1 bit gives 0 or 255.
        {"grey1.png", encode_png(10, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10110000, 0b01000000}),
         10, 1, 1, {255, 0, 255, 255, 0, 0, 0, 0, 0, 255}},
        {"grey2.png", encode_png(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0b00011011}),
         4, 1, 1, {0, 85, 170, 255}},
        {"grey4.png", encode_png(3, 1, PNG_COLOR_TYPE_GRAY, 4, {0x0F, 0x50}),
         3, 1, 1, {0, 255, 85}},
        {"interlaced.png", encode_png(3, 3, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, true),
         3, 3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"one.png", make_png(1, 1, 4, [](int, int, int c) { return 9 + c; }),
         1, 1, 4, {9, 10, 11, 12}},
    };
    // clang-format on
    std::vector<std::pair<std::string, std::string>> assets;
    for (const auto& c : cases)
        assets.emplace_back(c.name, c.file);
    install_pack(assets);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        load_image(image, c.name);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.channels, c.channels);
        EXPECT_THAT(image.pixels, ElementsAreArray(c.pixels));
    }
}

TEST(LoadImage, PrintsALoadingLineAndTheSizeForEveryLoad) {
    install_pack({{"a.png", make_png(3, 2, 3, [](int, int, int) { return 1; })},
                  {"b.png", make_png(1, 1, 1, [](int, int, int) { return 1; })}});
    Image image;
    ::testing::internal::CaptureStdout();
    load_image(image, "a.png");
    load_image(image, "b.png");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "loading a.png\n  3 x 2 x 3\nloading b.png\n  1 x 1 x 1\n");
}

// Bad assets raise an error naming the problem; none of them ends the process, and the
// loader works normally afterwards.
TEST(LoadImage, RefusesBadAssetsWithAnErrorNamingThem) {
    std::string cut = noisy_rgb(64);
    auto [idat, idat_length] = find_chunk(cut, "IDAT");
    cut.resize(idat + idat_length / 2);

    // Intact data behind a wrong checksum.
    std::string bad_crc = noisy_rgb(16);
    auto [crc_data, crc_length] = find_chunk(bad_crc, "IDAT");
    bad_crc[crc_data + crc_length + 2] ^= 0x55;

    // A damaged compressed stream behind a correct checksum.
    std::string bad_stream = noisy_rgb(16);
    auto [data, length] = find_chunk(bad_stream, "IDAT");
    for (size_t i = 0; i < length; ++i)
        bad_stream[data + i] = static_cast<char>(0xFF);
    fix_chunk_crc(bad_stream, "IDAT");

    std::string header_only = noisy_rgb(8);
    header_only.resize(8 + 10);

    // A few bytes whose header claims 16384 x 16384 pixels: no deflate stream that short
    // holds a gigabyte, so the asset ends before its picture; said before a gigabyte is
    // set aside for it.
    std::string claims_huge = make_png(1, 1, 4, [](int, int, int) { return 1; });
    auto [ihdr, ihdr_length] = find_chunk(claims_huge, "IHDR");
    for (size_t side : {ihdr, ihdr + 4})
        claims_huge.replace(side, 4, std::string("\x00\x00\x40\x00", 4));
    fix_chunk_crc(claims_huge, "IHDR");

    struct Bad {
        const char* name;
        std::string file;
        ::testing::Matcher<std::string> message;
    };
    std::vector<Bad> cases = {
        {"text.png", "Hello, I am not a picture.\n", "not a PNG: text.png"},
        {"tiny.png", "\x89PNG", "not a PNG: tiny.png"},
        {"palette.png", encode_png(2, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 1, 0}, 2),
         "invalid color type: palette.png"},
        {"grey_alpha.png", encode_png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {7, 255}),
         "invalid color type: grey_alpha.png"},
        {"cut.png", cut, "Partial PNG"},
        {"header_only.png", header_only, "Partial PNG"},
        {"bad_crc.png", bad_crc, "Damaged PNG bad_crc.png: IDAT: CRC error"},
        {"bad_stream.png", bad_stream, StartsWith("Damaged PNG bad_stream.png: IDAT: ")},
        {"claims_huge.png", claims_huge, "Partial PNG"},
    };
    std::vector<std::pair<std::string, std::string>> assets;
    for (const auto& c : cases)
        assets.emplace_back(c.name, c.file);
    assets.emplace_back("good.png", make_png(2, 2, 4, [](int, int, int) { return 77; }));
    // One colour all over packs as tightly as deflate can: still a picture.
    assets.emplace_back("flat.png", make_png(1024, 1024, 1, [](int, int, int) { return 0; }));
    install_pack(assets);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        try {
            load_image(image, c.name);
            ADD_FAILURE() << "loaded without an error";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(std::string(e.what()), c.message);
        }
    }
    Image good;
    load_image(good, "good.png");
    EXPECT_EQ(good.pixels, std::vector<uint8_t>(16, 77));
    Image flat;
    load_image(flat, "flat.png");
    EXPECT_EQ(flat.pixels, std::vector<uint8_t>(1024 * 1024, 0));
}

// The pack's own errors pass through the decoder unchanged.
TEST(LoadImage, PackErrorsPassThrough) {
    // The index promises the whole picture, the file ends halfway through it.
    std::string png = noisy_rgb(32);
    std::string index = "short.png 0000000032 " + std::to_string(png.size()) + "\n";
    index.resize(28, ' ');
    index += "END\n";
    ASSERT_EQ(index.size(), 32u);
    install_pack_file(index + png.substr(0, png.size() / 2));
    Image image;
    try {
        load_image(image, "short.png");
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(": short.png needs bytes 32 to " +
                                                   std::to_string(32 + png.size()) +
                                                   ", but the file ends at byte " +
                                                   std::to_string(32 + png.size() / 2)));
    }
}

TEST(LoadImage, AMissingAssetRaisesThePacksError) {
    install_pack({{"other.png", "x"}});
    Image image;
    EXPECT_THROW(
        {
            try {
                load_image(image, "missing.png");
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Unable to find missing.png");
                throw;
            }
        },
        std::runtime_error);
}
