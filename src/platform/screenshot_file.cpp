/*
 * Picks the screenshot folder from the environment, creates it, and saves the frame being drawn
 * under a time-stamped name that no existing file has. save_screenshot_to_pictures ties
 * screenshot_folder, make_folders and screenshot_file_name together and passes the chosen path to
 * save_screenshot.
 */
#include "platform/screenshot_file.h"

#include "platform/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

std::string screenshot_folder(const char* xdg_pictures_dir, const char* home) {
    // A relative XDG_PICTURES_DIR is ignored and HOME is used instead.
    if (xdg_pictures_dir && xdg_pictures_dir[0] == '/')
        return std::string(xdg_pictures_dir) + "/Karvelon";
    if (home && home[0])
        return std::string(home) + "/Pictures/Karvelon";
    return std::string();
}

std::string screenshot_file_name(const std::tm& time, int taken_before) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &time);
    std::string name = std::string("karvelon-") + stamp;
    // The second shot of a second (taken_before 1) gets "-2".
    if (taken_before > 0)
        name += "-" + std::to_string(taken_before + 1);
    return name + ".png";
}

void make_folders(const std::string& path) {
    // Creates every prefix ending before a slash, then the whole path: for "/a/b", mkdir gets "/a"
    // and then "/a/b"; starting at 1 skips the empty prefix before the leading slash.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/')
            continue;
        const std::string part = path.substr(0, at);
        // EEXIST is accepted for existing parts, but a plain file also gives it, so the final stat
        // checks for a folder.
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            throw std::runtime_error(part + ": " + std::strerror(errno));
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw std::runtime_error(path + " is not a folder");
}

std::string save_screenshot_to_pictures() {
    const std::string folder =
        screenshot_folder(std::getenv("XDG_PICTURES_DIR"), std::getenv("HOME"));
    if (folder.empty())
        throw std::runtime_error("no pictures folder (HOME is not set)");
    make_folders(folder);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A shot never replaces an earlier one.
    for (int taken = 0; taken < 100; ++taken) {
        const std::string path = folder + "/" + screenshot_file_name(local, taken);
        struct stat info {};
        // lstat counts a dangling symbolic link as taken too.
        if (::lstat(path.c_str(), &info) == 0)
            continue;
        save_screenshot(path);
        return path;
    }
    throw std::runtime_error("too many screenshots in one second");
}
