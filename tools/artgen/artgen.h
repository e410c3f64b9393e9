#pragma once

#include <string>

// Each writes its files into dir.
void make_textures(const std::string& dir);
void make_pictures(const std::string& dir);
void make_icons(const std::string& dir);
void make_room(const std::string& dir);
void make_lathe(const std::string& dir);
void make_tools(const std::string& dir);
