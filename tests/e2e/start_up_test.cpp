#include "game_run.h"
#include "support/files.h"
#include "support/pack_file.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

const std::string banner = "Karvelon (version 2011-12-16)\n";
const std::string shader_warning = "WARNING: OpenGL 2.0 not found - shaders not available!\n";

// Every asset of a pack file, in index order.
std::vector<std::pair<std::string, std::string>> pack_assets(const std::string& path) {
    const std::string bytes = read_file(path);
    std::istringstream index(bytes);
    std::vector<std::pair<std::string, std::string>> assets;
    std::string name;
    size_t offset = 0, size = 0;
    while (index >> name && name != "END" && index >> offset >> size)
        assets.emplace_back(name, bytes.substr(offset, size));
    return assets;
}

std::string last_line(const std::string& text) {
    std::string body = text.substr(0, text.empty() ? 0 : text.size() - 1);
    return text.substr(body.rfind('\n') == std::string::npos ? 0 : body.rfind('\n') + 1);
}

// Escape and q on the menu, its Quit button and the window's close button all end the
// game with status 0 and save the settings; the menu drawn before looks the same in every
// run, whatever the real time.
TEST(StartUp, AnnouncesItselfAndEveryWayOutOfTheMenuSavesTheSettings) {
    struct Way {
        const char* what;
        const char* script;
    };
    const Way ways[] = {
        {"Escape", "2 key Escape\n"},
        {"q", "2 key Q\n"},
        {"Quit button", "2 down left 866 748\n"},
        {"close", "2 close\n"},
    };
    std::vector<Picture> menus;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        GameRun game;
        ChildResult run = game.run(std::string("1 screenshot ") + game.file("menu.png") + "\n" +
                                   way.script + "4 screenshot " + game.file("late.png") + "\n");
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.out.substr(0, banner.size()), banner);
        EXPECT_NE(run.out.find("\ninit_gl()\n"), std::string::npos);
        EXPECT_NE(run.err.find(shader_warning), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;
        EXPECT_EQ(game.saved_setting("music"), "yes");
        EXPECT_FALSE(std::filesystem::exists(game.file("late.png"))) << "the game ran on";
        menus.push_back(read_picture(game.file("menu.png")));
    }
    for (size_t i = 1; i < menus.size(); ++i)
        EXPECT_EQ(differing_pixels(menus[0], menus[i], 0, 0, 1024, 768), 0) << ways[i].what;
}

// What the game cannot start without ends it with one "ERROR: " line and status 1,
// without touching the settings.
TEST(StartUp, MissingDataEndsWithTheErrorAndStatusOne) {
    GameRun game;
    const std::string built = game.data;
    const std::string no_font = game.file("no_font"), no_pack = game.file("no_pack"),
                      no_lathe = game.file("no_lathe");
    for (const std::string& dir : {no_font, no_pack, no_lathe})
        std::filesystem::create_directory(dir);
    std::filesystem::create_symlink(built + "/Karvelon.dat", no_font + "/Karvelon.dat");
    std::filesystem::create_symlink(built + "/Vera.ttf", no_pack + "/Vera.ttf");
    std::filesystem::create_symlink(built + "/Vera.ttf", no_lathe + "/Vera.ttf");
    auto assets = pack_assets(built + "/Karvelon.dat");
    const size_t before = assets.size();
    std::erase_if(assets, [](const auto& asset) { return asset.first == "trelk.obj"; });
    ASSERT_EQ(assets.size(), before - 1);
    write_file(no_lathe + "/Karvelon.dat", pack_file_bytes(assets));

    struct Case {
        std::string data, error;
    };
    const Case cases[] = {
        {no_font, "ERROR: Unable to load " + no_font + "/Vera.ttf\n"},
        {no_pack, "ERROR: Unable to open: " + no_pack + "/Karvelon.dat\n"},
        {no_lathe, "ERROR: Unable to find trelk.obj\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        game.data = c.data;
        ChildResult run = game.run("30 close\n");
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.out.substr(0, banner.size()), banner);
        EXPECT_EQ(last_line(run.err), c.error) << run.err;
        EXPECT_EQ(lines_starting(run.err, "ERROR").size(), 1u) << run.err;
        EXPECT_FALSE(std::filesystem::exists(game.settings_file()));
    }
}

} // namespace
