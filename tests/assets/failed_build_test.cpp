// A generator that cannot write its output stops the build with an error and leaves no
// part-written file behind that a later build could take for a finished one.
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

// The files in dir whose names end in a temporary suffix.
std::string part_files(const TempDir& dir) {
    std::string found;
    for (const auto& file : fs::directory_iterator(dir.path())) {
        const std::string ext = file.path().extension().string();
        if (ext == ".tmp" || ext == ".part")
            found += file.path().filename().string() + " ";
    }
    return found;
}

TEST(FailedBuild, ArtGeneratorThatCannotWriteAPictureFailsAndLeavesNoPartFiles) {
    // A folder stands where the smoke picture goes, so putting it in place fails.
    TempDir dir;
    fs::create_directories(dir.file("smoke.png/occupied"));
    std::string command = std::string("\"") + KARVELON_TEST_ARTGEN + "\" \"" + dir.path() +
                          "\" \"" + KARVELON_TEST_FONT_DIR + "\" 2> /dev/null";
    EXPECT_NE(std::system(command.c_str()), 0) << "the build would go on without the picture";
    EXPECT_EQ(part_files(dir), "");
    EXPECT_TRUE(fs::is_directory(dir.file("smoke.png")));
}

TEST(FailedBuild, PackBuilderThatCannotWriteThePackFailsAndLeavesNoPartFile) {
    TempDir dir;
    fs::create_directories(dir.file("Karvelon.dat/occupied"));
    std::ofstream(dir.file("a.png")) << "a";
    std::string command = std::string("\"") + KARVELON_TEST_PACKER + "\" \"" +
                          dir.file("Karvelon.dat") + "\" \"" + dir.file("a.png") +
                          "\" > /dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0) << "the build would go on without the pack";
    EXPECT_EQ(part_files(dir), "");
    EXPECT_TRUE(fs::is_directory(dir.file("Karvelon.dat")));
}

} // namespace
