// The art generator: paints every picture and builds every model of the game into the
// directory given on the command line.
#include "artgen.h"
#include "lettering.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output-dir> <font-dir>\n", argv[0]);
        return 2;
    }
    try {
        std::string dir = argv[1];
        open_fonts(argv[2]);
        make_textures(dir);
        make_pictures(dir);
        make_icons(dir);
        make_app_icons(dir + "/desktop");
        make_room(dir);
        make_lathe(dir);
        make_tools(dir);
        close_fonts();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ERROR: %s\n", e.what());
        return 1;
    }
    return 0;
}
