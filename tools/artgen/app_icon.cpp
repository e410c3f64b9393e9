#include "artgen.h"
#include "output_file.h"
#include "palette.h"
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// The game's icon for the desktop: a turned spindle between the headstock and the tailstock
// centre of a lathe, on a walnut tile. The picture is a handful of vector shapes on a
// 256-unit square, painted at every size of the icon theme and also written as SVG, so the
// pixel icons and the scalable one are the same drawing.
namespace {

constexpr float canvas = 256;

// A fill that changes from top to bottom: colours at heights of the canvas, linear between.
struct Stop {
    float y;
    Colour colour;
};
using Gradient = std::vector<Stop>;

Colour gradient_at(const Gradient& g, float y) {
    if (y <= g.front().y)
        return g.front().colour;
    for (size_t i = 1; i < g.size(); ++i)
        if (y <= g[i].y)
            return mix(g[i - 1].colour, g[i].colour, (y - g[i - 1].y) / (g[i].y - g[i - 1].y));
    return g.back().colour;
}

// A rounded rectangle (radius > 0 or a plain one) or a closed polygon, filled and outlined
// in ink with a stroke centred on its edge, as SVG strokes are.
struct Shape {
    std::vector<float> polygon; // x, y pairs; empty for a rectangle
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, radius = 0;
    Gradient fill;
    float outline = 0;

    float distance(float x, float y) const {
        return polygon.empty() ? sd_round_rect(x, y, x0, y0, x1, y1, radius)
                               : sd_polygon(x, y, polygon);
    }
};

// The turned piece's radius along it (t = 0 at the headstock, 1 at the tailstock): a bead,
// a cove, a larger bead and a taper towards each centre.
float spindle_radius(float t) {
    auto bump = [t](float at, float width) {
        return std::exp(-(t - at) * (t - at) / (width * width));
    };
    return 27 + 20 * bump(0.17f, 0.09f) - 9 * bump(0.40f, 0.10f) + 30 * bump(0.70f, 0.14f) -
           9 * bump(1.0f, 0.08f);
}

std::vector<Shape> icon_shapes() {
    const Colour dark_walnut = scaled(palette::walnut, 0.75f);
    const Colour steel_dark = scaled(palette::steel, 0.55f);
    std::vector<Shape> shapes;

    Shape tile;
    tile.x0 = 10, tile.y0 = 10, tile.x1 = 246, tile.y1 = 246, tile.radius = 44;
    tile.fill = {{10, palette::walnut}, {246, dark_walnut}};
    tile.outline = 8;
    shapes.push_back(tile);

    // The lathe bed under the work.
    Shape bed;
    bed.x0 = 30, bed.y0 = 196, bed.x1 = 226, bed.y1 = 220, bed.radius = 5;
    bed.fill = {{196, palette::steel}, {220, steel_dark}};
    bed.outline = 6;
    shapes.push_back(bed);

    Shape headstock;
    headstock.x0 = 26, headstock.y0 = 66, headstock.x1 = 72, headstock.y1 = 206;
    headstock.radius = 8;
    headstock.fill = {{66, palette::brass}, {206, scaled(palette::brass, 0.6f)}};
    headstock.outline = 6;
    shapes.push_back(headstock);

    const float cy = 124, wood_x0 = 70, wood_x1 = 204;
    Shape tailstock;
    tailstock.polygon = {236, 84, 236, 206, 214, 206, 214, 146, 196, cy, 214, 102, 214, 84};
    tailstock.fill = {{84, palette::steel}, {206, steel_dark}};
    tailstock.outline = 6;
    shapes.push_back(tailstock);

    // The spindle, lit from above like a round piece of honey-coloured wood.
    Shape spindle;
    const int steps = 48;
    std::vector<float> top, bottom;
    for (int i = 0; i <= steps; ++i) {
        float t = float(i) / steps;
        float x = wood_x0 + (wood_x1 - wood_x0) * t, r = spindle_radius(t);
        top.insert(top.end(), {x, cy - r});
        bottom.insert(bottom.begin(), {x, cy + r}); // back along the underside
    }
    spindle.polygon = top;
    spindle.polygon.insert(spindle.polygon.end(), bottom.begin(), bottom.end());
    spindle.fill = {{cy - 60, scaled(palette::honey, 0.8f)},
                    {cy - 26, scaled(palette::honey, 1.12f)},
                    {cy + 10, palette::honey},
                    {cy + 60, scaled(palette::oak, 0.7f)}};
    spindle.outline = 7;
    shapes.push_back(spindle);
    return shapes;
}

// Paints the shapes at size x size pixels, 4 x 4 samples a pixel. The outline never gets
// thinner than a pixel, so the small sizes keep their edges.
Raster paint_icon(const std::vector<Shape>& shapes, int size) {
    const float units_per_pixel = canvas / size;
    const int ss = 4;
    Raster r(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Colour sum{0, 0, 0, 0};
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    float px = (x + (i + 0.5f) / ss) * units_per_pixel;
                    float py = (y + (j + 0.5f) / ss) * units_per_pixel;
                    Colour hit{0, 0, 0, 0};
                    for (const Shape& s : shapes) {
                        float half = std::max(s.outline, units_per_pixel) * 0.5f;
                        float d = s.distance(px, py);
                        if (d <= -half)
                            hit = gradient_at(s.fill, py);
                        else if (d < half)
                            hit = palette::ink;
                    }
                    sum.r += hit.r * hit.a;
                    sum.g += hit.g * hit.a;
                    sum.b += hit.b * hit.a;
                    sum.a += hit.a;
                }
            if (sum.a > 0)
                r.at(x, y) = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / (ss * ss)};
        }
    return r;
}

std::string hex_colour(const Colour& c) {
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s;
}

void write_svg(const std::vector<Shape>& shapes, const std::string& path) {
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                      "viewBox=\"0 0 256 256\">\n<defs>\n";
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Gradient& g = shapes[i].fill;
        float y0 = g.front().y, y1 = g.back().y;
        svg += "<linearGradient id=\"fill" + std::to_string(i) +
               "\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" + number(y0) +
               "\" x2=\"0\" y2=\"" + number(y1) + "\">\n";
        for (const Stop& stop : g)
            svg += "  <stop offset=\"" + number((stop.y - y0) / (y1 - y0)) + "\" stop-color=\"" +
                   hex_colour(stop.colour) + "\"/>\n";
        svg += "</linearGradient>\n";
    }
    svg += "</defs>\n";
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        std::string paint = " fill=\"url(#fill" + std::to_string(i) + ")\" stroke=\"" +
                            hex_colour(palette::ink) + "\" stroke-width=\"" + number(s.outline) +
                            "\" stroke-linejoin=\"round\"/>\n";
        if (s.polygon.empty()) {
            svg += "<rect x=\"" + number(s.x0) + "\" y=\"" + number(s.y0) + "\" width=\"" +
                   number(s.x1 - s.x0) + "\" height=\"" + number(s.y1 - s.y0) + "\" rx=\"" +
                   number(s.radius) + "\"" + paint;
        } else {
            svg += "<path d=\"M";
            for (size_t k = 0; k < s.polygon.size(); k += 2)
                svg += (k ? " L" : "") + number(s.polygon[k]) + " " + number(s.polygon[k + 1]);
            svg += " Z\"" + paint;
        }
    }
    svg += "</svg>\n";
    OutputFile out(path);
    if (std::fwrite(svg.data(), 1, svg.size(), out.get()) != svg.size())
        throw std::runtime_error("cannot write " + path);
    out.commit();
}

} // namespace

void make_app_icons(const std::string& dir) {
    std::filesystem::create_directories(dir);
    const std::vector<Shape> shapes = icon_shapes();
    for (int size : app_icon_sizes)
        write_png(paint_icon(shapes, size), 4, dir + "/karvelon-" + std::to_string(size) + ".png");
    write_svg(shapes, dir + "/karvelon.svg");
}
