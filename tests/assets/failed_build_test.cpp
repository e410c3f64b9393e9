// A generator that runs out of room part way through a file (the disk fills up) stops the
// build with an error, and leaves no cut-short file behind under a name that a later build
// or the pack builder would take for a finished one.
#include "asset_reader.h"
#include "support/files.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(FailedBuild, ArtGeneratorLeavesOnlyWholeFiles) {
    TempDir dir;
    const std::string command = std::string("\"") + KARVELON_TEST_ARTGEN + "\" \"" + dir.path() +
                                "\" \"" + KARVELON_TEST_FONT_DIR + "\"";
    EXPECT_NE(run_on_a_nearly_full_disk(command), 0) << "the build would go on";
    for (const auto& file : fs::directory_iterator(dir.path())) {
        const std::string name = file.path().filename().string();
        if (file.is_directory()) { // the desktop icons, installed rather than packed
            ASSERT_EQ(name, "desktop");
            for (const auto& icon : fs::directory_iterator(file.path())) {
                const std::string built =
                    std::string(KARVELON_TEST_ICON_DIR) + "/" + icon.path().filename().string();
                EXPECT_TRUE(read_file(icon.path()) == read_file(built)) << built << " is cut short";
            }
            continue;
        }
        ASSERT_TRUE(pack_has(name)) << name << " left behind";
        EXPECT_TRUE(read_file(file.path()) == pack_bytes(name)) << name << " is cut short";
    }
}

TEST(FailedBuild, PackBuilderLeavesNoPack) {
    TempDir dir;
    write_file(dir.file("big.png"), std::string(100000, 'x'));
    const std::string command = std::string("\"") + KARVELON_TEST_PACKER + "\" \"" +
                                dir.file("Karvelon.dat") + "\" \"" + dir.file("big.png") + "\"";
    EXPECT_NE(run_on_a_nearly_full_disk(command), 0) << "the build would go on";
    EXPECT_FALSE(fs::exists(dir.file("Karvelon.dat")));
    EXPECT_FALSE(fs::exists(dir.file("Karvelon.dat.part")));
}

} // namespace
