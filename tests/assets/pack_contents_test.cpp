// The built pack: its index is well formed, it holds every asset the game loads, and it
// stays small.
#include "asset_names.h"
#include "asset_reader.h"
#include "resources/pack.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

TEST(BuiltPack, IndexCoversTheFileExactlyWithoutOverlaps) {
    std::ifstream in(KARVELON_TEST_PACK, std::ios::binary);
    ASSERT_TRUE(in) << KARVELON_TEST_PACK;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream index(all);
    std::string line;
    uint64_t expected_offset = 0;
    size_t header = 0;
    int entries = 0;
    bool ended = false;
    while (std::getline(index, line)) {
        header += line.size() + 1;
        if (line == "END") {
            ended = true;
            break;
        }
        std::istringstream fields(line);
        std::string name;
        uint64_t offset = 0, size = 0;
        ASSERT_TRUE(fields >> name >> offset >> size) << line;
        if (entries == 0) {
            expected_offset = offset;
        }
        EXPECT_EQ(offset, expected_offset) << name << " does not follow the previous asset";
        expected_offset = offset + size;
        ++entries;
    }
    ASSERT_TRUE(ended) << "no END line";
    ASSERT_GT(entries, 0);
    // The data starts right after the index and the last asset ends the file.
    std::istringstream first(all.substr(0, all.find('\n')));
    std::string name;
    uint64_t offset = 0;
    first >> name >> offset;
    EXPECT_EQ(offset, header);
    EXPECT_EQ(expected_offset, all.size());
}

TEST(BuiltPack, HoldsEveryPictureAndModelTheGameLoads) {
    for (auto name : game_pictures) {
        EXPECT_TRUE(pack_has(std::string(name))) << name;
    }
    for (auto name : game_textures) {
        EXPECT_TRUE(pack_has(std::string(name))) << name;
    }
    for (auto name : game_models) {
        EXPECT_TRUE(pack_has(std::string(name))) << name;
    }
}

TEST(BuiltPack, HoldsEverySoundTheGameLoads) {
    // The sounds come from the sound generator; a tree without it has no sounds to pack.
    if (!std::filesystem::exists(std::string(KARVELON_TEST_SOURCE_DIR) +
                                 "/tools/soundgen/CMakeLists.txt")) {
        GTEST_SKIP() << "this tree has no sound generator";
    }
    for (auto name : game_sounds) {
        EXPECT_TRUE(pack_has(std::string(name))) << name;
    }
}

TEST(BuiltPack, IsUnderTwelveMebibytesWithTheFontBesideIt) {
    EXPECT_LT(std::filesystem::file_size(KARVELON_TEST_PACK), 12u * 1024 * 1024);
    ASSERT_TRUE(std::filesystem::exists(KARVELON_TEST_FONT));
    EXPECT_EQ(std::filesystem::file_size(KARVELON_TEST_FONT),
              std::filesystem::file_size(std::string(KARVELON_TEST_FONT_DIR) + "/Vera.ttf"));
}

} // namespace
