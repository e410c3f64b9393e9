#pragma once

// The game's version, shown in the start-up banner, the window caption and the credits.
inline constexpr const char* game_version = "2011-12-16";
