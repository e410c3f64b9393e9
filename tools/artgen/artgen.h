#pragma once

#include <string>

// Each writes its files into dir.
void make_textures(const std::string& dir);
void make_pictures(const std::string& dir);
void make_icons(const std::string& dir);
void make_room(const std::string& dir);
void make_lathe(const std::string& dir);
void make_tools(const std::string& dir);

// The game's icon for the desktop's menus: karvelon-SIZE.png at every size of the hicolor
// icon theme below, and karvelon.svg, written into dir (made if missing).
inline constexpr int app_icon_sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
void make_app_icons(const std::string& dir);
