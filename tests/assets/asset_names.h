/*
 * Lists the file names the game asks the asset pack for, one fixed-size constexpr array per kind:
 * pictures, textures, models and sounds. The extension follows the kind: .png for pictures and
 * textures, .obj for models and .ogg for sounds. Being inline constexpr, each array has one
 * definition shared by every file that includes this header, and it can be looped over at compile
 * time or at run time. Each size is written by hand. A size larger than the number of names still
 * compiles and fills the trailing entries with empty string_views, while a smaller size does not
 * compile, so the count must change along with the list.
 */
#pragma once

#include <array>
#include <string_view>

// Every asset name the game asks the pack for.
inline constexpr std::array<std::string_view, 33> game_pictures = {"start_button.png",
                                                                   "stop_button.png",
                                                                   "shop_button.png",
                                                                   "back_button.png",
                                                                   "buy_button.png",
                                                                   "continue_button.png",
                                                                   "menu_start.png",
                                                                   "menu_help.png",
                                                                   "menu_high.png",
                                                                   "menu_records.png",
                                                                   "menu_settings.png",
                                                                   "menu_credits.png",
                                                                   "menu_quit.png",
                                                                   "logo.png",
                                                                   "mission.png",
                                                                   "finished.png",
                                                                   "highscores.png",
                                                                   "records.png",
                                                                   "shop.png",
                                                                   "failed.png",
                                                                   "endgame.png",
                                                                   "help.png",
                                                                   "rivud.png",
                                                                   "entername.png",
                                                                   "checked.png",
                                                                   "refused.png",
                                                                   "basic_icon.png",
                                                                   "pro_icon.png",
                                                                   "ultimate_icon.png",
                                                                   "scifi_icon.png",
                                                                   "lightsaber_icon.png",
                                                                   "hand_icon.png",
                                                                   "digits.png"};

// Kept apart from game_pictures even though both hold PNG names, so a loop over either list never
// sees the other list's names.
inline constexpr std::array<std::string_view, 2> game_textures = {"wood.png", "smoke.png"};

// The names are laid out six to a line for layout only. All 11 slots are filled, so a new model
// name needs the size raised to 12.
inline constexpr std::array<std::string_view, 11> game_models = {
    "room.obj",     "trelk.obj", "akseli.obj",     "support.obj",  "basic.obj",   "pro.obj",
    "ultimate.obj", "scifi.obj", "lightsaber.obj", "deadhand.obj", "chainsaw.obj"};

// Sixteen names fill all sixteen slots. Adding a sound without raising the size does not compile,
// and raising the size without adding a name leaves an empty entry at the end.
inline constexpr std::array<std::string_view, 16> game_sounds = {"motor.ogg",
                                                                 "cutting.ogg",
                                                                 "sanding.ogg",
                                                                 "lightsaberhit.ogg",
                                                                 "lightsaberalways.ogg",
                                                                 "overheated.ogg",
                                                                 "explosion.ogg",
                                                                 "buy.ogg",
                                                                 "awwyeah.ogg",
                                                                 "hayjoo.ogg",
                                                                 "coin.ogg",
                                                                 "heatwarning.ogg",
                                                                 "lobby.ogg",
                                                                 "trelkpop.ogg",
                                                                 "talttapop.ogg",
                                                                 "lightsaberpop.ogg"};
