#include "graphics/model_reader.h"

#include "base/text.h"
#include "resources/pack.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Tokens = std::vector<std::string>;

// Reads a text asset from the pack in chunks of 256 bytes and hands every line to `handle`
// as tokens with its line number, the last one too when no line feed ends it. Empty and
// "#" comment lines are not handed on.
void read_text_asset(const char* name, const std::function<void(const Tokens&, int line)>& handle) {
    PackEntry entry = pack_open(name);
    std::string buffer;
    char chunk[256];
    int line_number = 0;
    auto hand_on = [&](const std::string& line) {
        ++line_number;
        Tokens tokens = split_words(line);
        if (!tokens.empty() && tokens[0][0] != '#')
            handle(tokens, line_number);
    };
    for (;;) {
        uint32_t n = pack_read(entry, chunk, sizeof chunk);
        if (n == 0)
            break;
        // Only the new bytes can end the unfinished line: searching it again from its start
        // on every chunk would make a long line cost time by the square of its length.
        size_t search_from = buffer.size();
        buffer.append(chunk, n);
        size_t start = 0, end;
        while ((end = buffer.find('\n', search_from)) != std::string::npos) {
            hand_on(buffer.substr(start, end - start));
            start = end + 1;
            search_from = start;
        }
        buffer.erase(0, start);
    }
    // A file written without a final line feed still ends with a whole line.
    if (!buffer.empty())
        hand_on(buffer);
}

float number(const Tokens& tokens, size_t i) {
    return i < tokens.size() ? std::strtof(tokens[i].c_str(), nullptr) : 0.0f;
}

// A fresh material of that name with the defaults.
Group new_material(const std::string& name) {
    Group group;
    group.name = name;
    return group;
}

void insert_material(Model& model, Group&& material) {
    if (material.name.empty())
        return;
    // The first definition of a name stays.
    std::string name = material.name;
    model.groups.try_emplace(std::move(name), std::move(material));
}

// What the model's "v", "vn" and "vt" lines have given so far.
struct VertexLists {
    std::vector<vec3> positions;
    std::vector<vec3> normals;
    std::vector<std::pair<float, float>> texcoords;
};

bool read_index(const char*& p, size_t list_size, size_t& index) {
    char* end = nullptr;
    long value = std::strtol(p, &end, 10);
    if (end == p || value < 1 || static_cast<unsigned long>(value) > list_size)
        return false;
    index = static_cast<size_t>(value - 1);
    p = end;
    return true;
}

// One "p", "p/t", "p//n" or "p/t/n" reference; false when an index is missing or out of
// the lists read so far.
bool read_reference(const std::string& token, const VertexLists& lists, ModelVertex& vertex) {
    vertex = ModelVertex{};
    const char* p = token.c_str();
    size_t index = 0;
    if (!read_index(p, lists.positions.size(), index))
        return false;
    vertex.position = lists.positions[index];
    if (*p != '/')
        return true;
    ++p;
    if (*p >= '0' && *p <= '9') {
        if (!read_index(p, lists.texcoords.size(), index))
            return false;
        vertex.u = lists.texcoords[index].first;
        vertex.v = lists.texcoords[index].second;
    }
    if (*p != '/')
        return true;
    ++p;
    if (!read_index(p, lists.normals.size(), index))
        return false;
    vertex.normal = lists.normals[index];
    return true;
}

// Glowing triangles gather into point lights: each joins the nearest light whose mean
// lies within 1000 units (squared distance below 1 000 000), or starts a new one.
void cluster_lights(Group& group) {
    for (const ModelTriangle& t : group.triangles) {
        vec3 c = (t.corners[0].position + t.corners[1].position + t.corners[2].position) * 0.3333f;
        GroupLight* nearest = nullptr;
        float nearest_distance = 1000000.0f;
        for (GroupLight& light : group.lights) {
            vec3 d = light.position * (1.0f / float(light.count)) - c;
            float distance = dot(d, d);
            if (distance < nearest_distance) {
                nearest = &light;
                nearest_distance = distance;
            }
        }
        if (nearest) {
            nearest->position += c;
            ++nearest->count;
        } else {
            GroupLight light;
            light.position = c;
            light.count = 1;
            group.lights.push_back(light);
        }
    }
}

// The centre of the group's corners and, for a glowing group, its lights: worked out
// from the triangles, which stay for the GL.
void finish_group(Group& group) {
    group.triangle_count = static_cast<int>(group.triangles.size());
    if (group.triangle_count == 0)
        return;
    // Corners summed in file order, in single precision.
    vec3 corner_sum;
    for (const ModelTriangle& t : group.triangles)
        for (const ModelVertex& corner : t.corners)
            corner_sum += corner.position;
    double scale = 0.3333 / group.triangle_count;
    group.centre =
        vec3(float(corner_sum.x * scale), float(corner_sum.y * scale), float(corner_sum.z * scale));
    if (group.bloom >= bloom_threshold)
        cluster_lights(group);
}

} // namespace

void read_material_library(Model& model, const char* name, MaterialTextureLoader texture_for) {
    Group current = new_material("");
    read_text_asset(name, [&](const Tokens& tokens, int) {
        const std::string& key = tokens[0];
        if (key == "newmtl") {
            insert_material(model, std::move(current));
            current = new_material(tokens.size() > 1 ? tokens[1] : "");
        } else if (key == "Kd") {
            current.diffuse[0] = number(tokens, 1);
            current.diffuse[1] = number(tokens, 2);
            current.diffuse[2] = number(tokens, 3);
            current.diffuse[3] = 1;
        } else if (key == "map_Kd" && tokens.size() > 1) {
            current.texture = texture_for(tokens[1].c_str());
        } else if (key == "spec") {
            current.spec = true;
        } else if (key == "bloom") {
            current.bloom = number(tokens, 1);
        }
    });
    insert_material(model, std::move(current));
}

void read_model(Model& model, const char* name, MaterialTextureLoader texture_for) {
    model.name = name;
    VertexLists lists;
    Group* current = nullptr;

    read_text_asset(name, [&](const Tokens& tokens, int line) {
        const std::string& key = tokens[0];
        if (key == "v") {
            lists.positions.emplace_back(number(tokens, 1), number(tokens, 2), number(tokens, 3));
        } else if (key == "vn") {
            lists.normals.emplace_back(number(tokens, 1), number(tokens, 2), number(tokens, 3));
        } else if (key == "vt") {
            lists.texcoords.emplace_back(number(tokens, 1), -number(tokens, 2));
        } else if (key == "mtllib" && tokens.size() > 1) {
            read_material_library(model, tokens[1].c_str(), texture_for);
        } else if (key == "usemtl") {
            std::string material = tokens.size() > 1 ? tokens[1] : "";
            auto it = model.groups.find(material);
            current = it == model.groups.end() ? nullptr : &it->second;
            if (!current)
                std::fprintf(stderr, "WARNING: %s line %d: no material %s, its faces are dropped\n",
                             name, line, material.c_str());
        } else if (key == "f") {
            // Three references make a triangle. Of a polygon only its first triangle is
            // kept, and the modeller is told so.
            ModelTriangle triangle;
            bool valid = tokens.size() >= 4;
            for (int i = 0; i < 3 && valid; ++i)
                valid = read_reference(tokens[size_t(i) + 1], lists, triangle.corners[i]);
            if (!valid) {
                std::fprintf(stderr,
                             "WARNING: %s line %d: face refers to a vertex that is not there, "
                             "skipped\n",
                             name, line);
                return;
            }
            if (tokens.size() > 4)
                std::fprintf(stderr,
                             "WARNING: %s line %d: face has %d corners, only its first triangle "
                             "is kept\n",
                             name, line, int(tokens.size() - 1));
            if (current)
                current->triangles.push_back(triangle);
        }
    });

    for (auto& [material, group] : model.groups)
        finish_group(group);
}
