#include "game_run.h"

#include "support/files.h"

#include <png.h>
#include <sstream>
#include <stdexcept>

ChildResult GameRun::run(const std::string& script) {
    write_file(home.file("script.txt"), script);
    std::vector<std::pair<std::string, std::string>> env = {
        {"HOME", home.path()},
        {"SDL_VIDEODRIVER", "offscreen"},
        {"SDL_AUDIODRIVER", audio_file.empty() ? "dummy" : "disk"},
        {"KARVELON_DATA", data},
        {"KARVELON_FIXED_DT", frame_step},
        {"KARVELON_SEED", "1"},
        {"KARVELON_HIGHSCORE_SERVER", highscore_server},
        {"KARVELON_SCRIPT", home.file("script.txt")}};
    if (!audio_file.empty())
        env.emplace_back("SDL_DISKAUDIOFILE", audio_file);
    env.insert(env.end(), more_env.begin(), more_env.end());
    return run_child(KARVELON_GAME, args, env, home.path(), 120);
}

std::string GameRun::saved_setting(const std::string& key) const {
    std::istringstream in(read_file(settings_file()));
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size() + 1, key + " ") == 0)
            return line.substr(key.size() + 1);
    return std::string();
}

void GameRun::write_settings(const std::string& text) const {
    write_file(settings_file(), text);
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    return lines;
}

std::vector<std::string> music_played(const std::string& out) {
    std::vector<std::string> names;
    for (const std::string& line : lines_starting(out, "playing: "))
        names.push_back(line.substr(9));
    return names;
}

Picture read_picture(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read " + path);
    image.format = PNG_FORMAT_RGB;
    Picture picture;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot decode " + path);
    return picture;
}

namespace {
template <class Test>
int count_pixels(const Picture& picture, int x, int y, int width, int height, Test test) {
    int n = 0;
    for (int j = y; j < y + height && j < picture.height; ++j)
        for (int i = x; i < x + width && i < picture.width; ++i)
            n += test(picture.at(i, j)) ? 1 : 0;
    return n;
}
} // namespace

int differing_pixels(const Picture& a, const Picture& b, int x, int y, int width, int height) {
    if (a.width != b.width || a.height != b.height)
        throw std::runtime_error("pictures of different sizes");
    int n = 0;
    for (int j = y; j < y + height && j < a.height; ++j)
        for (int i = x; i < x + width && i < a.width; ++i) {
            const uint8_t *p = a.at(i, j), *q = b.at(i, j);
            n += (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ? 1 : 0;
        }
    return n;
}

int wood_pixels(const Picture& picture, int x, int y, int width, int height) {
    return count_pixels(picture, x, y, width, height, [](const uint8_t* p) {
        return p[0] > 150 && p[0] > p[1] + 30 && p[1] > p[2] + 20;
    });
}

int white_pixels(const Picture& picture, int x, int y, int width, int height) {
    return count_pixels(picture, x, y, width, height,
                        [](const uint8_t* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; });
}
