// The asset preview: draws models and pictures of a resource pack with the game's own
// loaders and drawing code into PNG files, without a screen. Run with --help for usage.
#include "base/format.h"
#include "graphics/init_gl.h"
#include "graphics/label.h"
#include "graphics/model.h"
#include "graphics/png_image.h"
#include "platform/run_environment.h"
#include "platform/screenshot.h"
#include "platform/window.h"
#include "preview_render.h"
#include "resources/pack.h"

#include <SDL.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Printed to stdout after --help and to stderr after a usage error.
constexpr const char* usage_text =
    "Usage: karvelon_preview [options] COMMAND\n"
    "Commands:\n"
    "  model NAME OUT.png     one model of the pack, framed to its bounds, lit, with its glow\n"
    "  picture NAME OUT.png   one picture of the pack on a checkerboard\n"
    "  sheet OUT.png          every model and picture of the pack on one contact sheet\n"
    "  list                   the models and pictures in the pack\n"
    "Options:\n"
    "  --pack FILE      the pack (default: the game's Karvelon.dat, as the game finds it)\n"
    "  --font FILE      the caption font of the sheet (default: Vera.ttf beside the pack)\n"
    "  --size WxH       size of a model picture (default 512x512)\n"
    "  --yaw DEG        camera angle around the vertical axis, 0 = from the front (default 30)\n"
    "  --pitch DEG      camera angle above the horizon (default 25)\n"
    "  --zoom F         closer than the framing (>1) or further away (<1) (default 1)\n"
    "  --views N        a model from N angles side by side, the yaw turning by 360/N (default 1)\n"
    "  --scale F        picture magnification (default: whole number to reach 256 pixels)\n"
    "  --tile N         sheet tile size in pixels (default 192)\n"
    "  --columns N      sheet columns (default 6)\n";

// Filled by parse_options. words holds every argument that is not an option, the command first;
// scale 0 leaves render_picture to choose a whole-number factor.
struct Options {
    std::string pack_path; // empty: the game's own pack
    std::string font_path;
    int width = 512, height = 512;
    ViewAngles angles;
    float scale = 0; // 0: choose
    int tile = 192;
    int columns = 6;
    int views = 1;
    std::vector<std::string> words;
};

// Thrown for a bad command line. An empty message stands for --help: main then prints the usage
// text to stdout and exits with 0 instead of 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Accepts only text that strtof reads entirely: empty text, trailing characters ("2x") and values
// outside low to high, both included, are refused. A NaN fails both comparisons and is refused as
// well.
float number_option(const std::string& option, const char* text, float low, float high) {
    char* end = nullptr;
    float value = std::strtof(text, &end);
    if (end == text || *end != '\0' || !(value >= low && value <= high))
        throw UsageError(format_string("%s needs a number from %g to %g, not \"%s\"",
                                       option.c_str(), double(low), double(high), text));
    return value;
}

// Options may come before, between or after the command words. Every option takes the next
// argument as its value, even one starting with "--"; a later option replaces an earlier one. A
// single-dash word other than -h becomes a command word.
Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--help" || word == "-h")
            throw UsageError("");
        if (word.rfind("--", 0) != 0) {
            options.words.push_back(word);
            continue;
        }
        if (i + 1 >= argc)
            throw UsageError(word + " needs a value");
        const char* value = argv[++i];
        if (word == "--pack") {
            options.pack_path = value;
        } else if (word == "--font") {
            options.font_path = value;
        } else if (word == "--size") {
            int w = 0, h = 0;
            char extra = 0;
            // The trailing %c makes sscanf return 3 when anything follows WxH, so "640x480" is
            // accepted but "640x480px" is not.
            if (std::sscanf(value, "%dx%d%c", &w, &h, &extra) != 2 || w < 16 || h < 16 ||
                w > 4096 || h > 4096)
                throw UsageError(
                    format_string("--size needs WxH from 16 to 4096, not \"%s\"", value));
            options.width = w;
            options.height = h;
        } else if (word == "--yaw") {
            options.angles.yaw = number_option(word, value, -360, 360);
        } else if (word == "--pitch") {
            options.angles.pitch = number_option(word, value, -89, 89);
        } else if (word == "--zoom") {
            options.angles.zoom = number_option(word, value, 0.05f, 50);
        } else if (word == "--scale") {
            options.scale = number_option(word, value, 0.05f, 64);
        } else if (word == "--tile") {
            // Whole-number options are truncated: "100.7" gives 100.
            options.tile = int(number_option(word, value, 32, 1024));
        } else if (word == "--columns") {
            options.columns = int(number_option(word, value, 1, 64));
        } else if (word == "--views") {
            options.views = int(number_option(word, value, 1, 8));
        } else {
            throw UsageError("unknown option " + word);
        }
    }
    // Looked up only when no pack is given, so that a machine without the game's data can
    // still preview a pack of its own.
    if (options.pack_path.empty())
        options.pack_path = data_file("Karvelon.dat");
    return options;
}

// Only the name's tail is lowered, so the suffix must already be lower case; "ROCK.OBJ" matches
// ".obj".
bool ends_with(const std::string& name, const char* suffix) {
    std::string s = suffix;
    if (name.size() < s.size())
        return false;
    std::string tail = name.substr(name.size() - s.size());
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return tail == s;
}

// Reads the global pack index, so load_pack_index must run first; names keep the index's order.
std::vector<std::string> pack_assets(const char* suffix) {
    std::vector<std::string> names;
    for (const auto& [name, location] : pack.pack_index)
        if (ends_with(name, suffix))
            names.push_back(name);
    return names;
}

// A window exactly the size of the output, with the game's fixed GL state.
void open_canvas(int width, int height) {
    // SDL and the window are opened for each render, and this program makes one render a run.
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("Unable to initialize SDL: ") + SDL_GetError());
    fullscreen = false;
    screen_width = width;
    screen_height = height;
    create_window();
    // create_window reads the requested size from screen_width and screen_height; a different size
    // there afterwards is an error, since tiles are placed in pixels of the requested size.
    if (screen_width != width || screen_height != height)
        throw std::runtime_error(
            format_string("Unable to get a %d x %d drawing area", width, height));
    set_fixed_gl_state();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Tries the --font path, then Vera.ttf beside the pack, then a system path, and opens the first
// that exists. With none, ui_font stays unset and draw_caption draws nothing.
void open_caption_font(const Options& options) {
    std::vector<std::string> candidates;
    if (!options.font_path.empty())
        candidates.push_back(options.font_path);
    candidates.push_back(
        (std::filesystem::path(options.pack_path).parent_path() / "Vera.ttf").string());
    candidates.push_back("/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf");
    for (const std::string& path : candidates) {
        if (std::filesystem::exists(path)) {
            open_ui_font(path);
            return;
        }
    }
    std::fputs("WARNING: no font found - the sheet has no captions\n", stderr);
}

// The natural size of a picture, for fitting it.
bool picture_size(const std::string& name, int& width, int& height) {
    Image image;
    load_image(image, name.c_str());
    width = image.width;
    height = image.height;
    return width > 0 && height > 0;
}

// The canvas is views times the model width, with view i at x = i * width. Example: --views 4 and
// the default yaw 30 give yaws 30, 120, 210 and 300.
int render_model(const Options& options, const std::string& name, const std::string& out) {
    open_canvas(options.width * options.views, options.height);
    Model model;
    load_model(model, name.c_str());
    // Each view turns the camera further around the model.
    for (int i = 0; i < options.views; ++i) {
        ViewAngles angles = options.angles;
        angles.yaw += 360.0f * float(i) / float(options.views);
        draw_model_tile(model, angles, Tile{i * options.width, 0, options.width, options.height});
    }
    save_screenshot(out);
    destroy_model(model);
    std::printf("wrote %s\n", out.c_str());
    return 0;
}

int render_picture(const Options& options, const std::string& name, const std::string& out) {
    int width = 0, height = 0;
    picture_size(name, width, height);
    // The default is the whole factor that brings the longer side nearest 256 pixels without
    // passing it, at least 1. Example: 40 x 20 gives 256 / 40 = 6 and a 240 x 120 output; 300 x
    // 100 gives 0, raised to 1.
    float scale =
        options.scale > 0 ? options.scale : float(std::max(1, 256 / std::max(width, height)));
    int out_width = std::max(1, int(std::lround(width * scale)));
    int out_height = std::max(1, int(std::lround(height * scale)));
    open_canvas(out_width, out_height);
    draw_picture_tile(name, scale, Tile{0, 0, out_width, out_height});
    save_screenshot(out);
    std::printf("wrote %s (%d x %d, scale %g)\n", out.c_str(), out_width, out_height,
                double(scale));
    return 0;
}

// Models take the first cells, pictures the rest, each list in index order.
int render_sheet(const Options& options, const std::string& out) {
    std::vector<std::string> models = pack_assets(".obj");
    std::vector<std::string> pictures = pack_assets(".png");
    size_t count = models.size() + pictures.size();
    if (count == 0)
        throw std::runtime_error("The pack holds no models or pictures: " + options.pack_path);

    constexpr int gap = 8, caption = 18;
    int tile = options.tile;
    // Example: 10 assets with 6 columns and tile 192 give 2 rows, a width of 8 + 6 * 200 = 1208
    // and a height of 8 + 2 * 218 = 444.
    int columns = std::min<int>(options.columns, int(count));
    int rows = int((count + size_t(columns) - 1) / size_t(columns));
    int width = gap + columns * (tile + gap);
    int height = gap + rows * (tile + caption + gap);
    open_canvas(width, height);
    glClearColor(0.1f, 0.1f, 0.11f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    open_caption_font(options);

    int failures = 0;
    for (size_t i = 0; i < count; ++i) {
        bool is_model = i < models.size();
        const std::string& name = is_model ? models[i] : pictures[i - models.size()];
        // Column i % columns and row i / columns; the row step includes the caption strip under
        // each tile.
        Tile cell{gap + int(i % size_t(columns)) * (tile + gap),
                  gap + int(i / size_t(columns)) * (tile + caption + gap), tile, tile};
        try {
            if (is_model) {
                Model model;
                load_model(model, name.c_str());
                draw_model_tile(model, options.angles, cell);
                destroy_model(model);
            } else {
                int w = 0, h = 0;
                picture_size(name, w, h);
                // Fits the picture in the tile but enlarges at most 4 times. Example: 64 x 32 in
                // tile 192 gives min(3, 6, 4) = 3, drawn 192 x 96 and moved down (192 - 96) / 2 =
                // 48 to centre it.
                float scale = std::min({float(tile) / float(w), float(tile) / float(h), 4.0f});
                int tw = std::max(1, int(w * scale)), th = std::max(1, int(h * scale));
                draw_picture_tile(name, scale,
                                  Tile{cell.x + (tile - tw) / 2, cell.y + (tile - th) / 2, tw, th});
            }
        } catch (const std::exception& e) {
            // A failing asset gets a red tile and a count, and the sheet goes on with the next.
            std::fprintf(stderr, "WARNING: %s: %s\n", name.c_str(), e.what());
            draw_broken_tile(cell);
            ++failures;
        }
        glEnable(GL_SCISSOR_TEST);
        // Clips the caption to a strip the tile's width and the caption's height under the tile,
        // so long names are cut off; GL counts rows from the bottom.
        glScissor(cell.x, screen_height - (cell.y + tile + caption), tile, caption);
        draw_caption(name, cell.x, cell.y + tile + 2);
        glDisable(GL_SCISSOR_TEST);
    }
    save_screenshot(out);
    std::printf("wrote %s (%zu models, %zu pictures, %d could not be drawn)\n", out.c_str(),
                models.size(), pictures.size(), failures);
    return 0;
}

int run(int argc, char** argv) {
    Options options = parse_options(argc, argv);
    const std::vector<std::string>& w = options.words;
    if (w.empty())
        throw UsageError("no command given");
    const std::string& command = w[0];
    // Counts include the command word: "model NAME OUT.png" is 3 words.
    size_t expected = command == "model" || command == "picture" ? 3
                      : command == "sheet"                       ? 2
                      : command == "list"                        ? 1
                                                                 : 0;
    if (expected == 0)
        throw UsageError("unknown command " + command);
    if (w.size() != expected)
        throw UsageError("wrong number of arguments for " + command);

    // Loaded only after the command line is checked, so usage errors need no pack.
    load_pack_index(options.pack_path);
    if (command == "list") {
        for (const char* kind : {".obj", ".png"})
            for (const std::string& name : pack_assets(kind))
                std::printf("%s\n", name.c_str());
        return 0;
    }
    if (command == "model")
        return render_model(options, w[1], w[2]);
    if (command == "picture")
        return render_picture(options, w[1], w[2]);
    return render_sheet(options, w[1]);
}

} // namespace

int main(int argc, char** argv) {
    // A preview never needs a visible window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    int status = 1;
    try {
        status = run(argc, argv);
    } catch (const UsageError& e) {
        if (*e.what())
            std::fprintf(stderr, "karvelon_preview: %s\n", e.what());
        // A --help request goes to stdout with status 0; a real usage error is reported with its
        // message on stderr and status 2.
        std::fputs(usage_text, *e.what() ? stderr : stdout);
        status = *e.what() ? 2 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ERROR: %s\n", e.what());
        status = 1;
    }
    // The window, its context and SDL go after the static objects, whose textures and
    // buffers are released first.
    return status;
}
