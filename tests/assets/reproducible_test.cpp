// Two builds give the same pack: the art generator paints the same bytes again, and the
// pack builder gives the same pack from the same files.
#include "asset_reader.h"
#include "resources/pack.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(Reproducible, ArtGeneratorPaintsTheSameBytesAgain) {
    TempDir dir;
    // Each path is quoted so that spaces in the build or temp directory keep every argument whole.
    // The generator writes its art into the temp directory and takes its fonts from the font
    // directory.
    std::string command = std::string("\"") + KARVELON_TEST_ARTGEN + "\" \"" + dir.path() +
                          "\" \"" + KARVELON_TEST_FONT_DIR + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int compared = 0;
    for (const auto& file : fs::directory_iterator(dir.path())) {
        std::string name = file.path().filename().string();
        SCOPED_TRACE(name);
        if (file.is_directory()) { // the desktop icons, installed rather than packed
            ASSERT_EQ(name, "desktop");
            for (const auto& icon : fs::directory_iterator(file.path())) {
                const std::string built =
                    std::string(KARVELON_TEST_ICON_DIR) + "/" + icon.path().filename().string();
                // Desktop icons are checked against the installed copies from the build, because
                // they never enter the pack.
                EXPECT_TRUE(read_file(icon.path()) == read_file(built)) << built;
                ++compared;
            }
            continue;
        }
        // Every top-level file the generator writes must also be an entry of the built pack, byte
        // for byte equal to it.
        ASSERT_TRUE(pack_has(name)) << "generated but not packed";
        EXPECT_TRUE(read_file(file.path()) == pack_bytes(name)) << "differs from the built pack";
        ++compared;
    }
    // An empty or nearly empty output directory would pass every comparison above, so at least 50
    // files must have been compared.
    EXPECT_GT(compared, 49);
}

TEST(Reproducible, PackBuilderGivesTheSamePackFromTheSameFiles) {
    TempDir dir;
    open_built_pack();
    std::string command =
        std::string("\"") + KARVELON_TEST_PACKER + "\" \"" + dir.file("again.dat") + "\"";
    // Each entry of the built pack is extracted to its own file and named on the packer's command
    // line, so the rebuilt pack comes from exactly the bytes the built pack holds.
    for (const auto& [name, location] : pack.pack_index) {
        write_file(dir.file(name), pack_bytes(name));
        command += " \"" + dir.file(name) + "\"";
    }
    // Only the packer's exit status matters here, so its standard output is discarded.
    command += " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(read_file(dir.file("again.dat")) == read_file(KARVELON_TEST_PACK));
}

} // namespace
