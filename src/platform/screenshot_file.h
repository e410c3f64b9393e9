#pragma once

#include <ctime>
#include <string>

// Where F12 puts its screenshots: "<pictures>/Karvelon", the pictures folder being
// XDG_PICTURES_DIR when it names an absolute folder, else "<home>/Pictures". Empty when
// neither is known. The arguments are the environment's values, null when unset.
std::string screenshot_folder(const char* xdg_pictures_dir, const char* home);

// "karvelon-YYYYMMDD-HHMMSS.png" for that local time; a second shot in the same second
// (`taken_before` > 0) gets "-2", "-3", ... before the ".png".
std::string screenshot_file_name(const std::tm& time, int taken_before = 0);

// Makes the folder and its missing parents (mode 0755). Raises a runtime_error with the
// reason when it cannot.
void make_folders(const std::string& path);

// Saves the frame being drawn into the screenshot folder of the environment under a name
// of the current time that no file has yet, and returns its path. Raises a runtime_error
// with the reason when it cannot.
std::string save_screenshot_to_pictures();
