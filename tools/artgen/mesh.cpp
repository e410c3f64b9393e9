/*
 * Builds triangle meshes grouped by material and writes them as a Wavefront OBJ with a matching
 * MTL. A material must be declared with material() before any shape uses it, because every shape
 * funnels into triangle(): quad and panel make flat textured rectangles, box a bevelled cuboid,
 * lathe a surface revolved about an axis, and tube a lathe along a segment. triangle drops slivers
 * and orders vertices so the winding agrees with the vertex normals. write emits the MTL first,
 * then the OBJ, sharing each position, texture coordinate and normal by its printed text, and
 * commits both through OutputFile.
 */
#include "mesh.h"

#include "output_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <stdexcept>

float dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross3(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector yields +z instead of a division by zero.
V3 unit(V3 a) {
    float l = std::sqrt(dot(a, a));
    return l > 0 ? a * (1 / l) : V3{0, 0, 1};
}

void Mesh::material(const std::string& name, const Material& m) {
    materials_[name] = m;
}

void Mesh::triangle(const std::string& mat, Vertex a, Vertex b, Vertex c) {
    if (!materials_.count(mat)) {
        throw std::runtime_error("undefined material " + mat);
    }
    V3 g = cross3(b.p - a.p, c.p - a.p);
    // The cross product's squared length is below 1e-12, so the triangle has no usable area and is
    // dropped.
    if (dot(g, g) < 1e-12f) {
        return; // degenerate, e.g. at a lathe's axis
    }
    // When the geometric normal points against the summed vertex normals, swapping b and c
    // reverses the winding, so the front face always agrees with the supplied normals.
    if (dot(g, a.n + b.n + c.n) < 0) {
        std::swap(b, c);
    }
    auto& list = triangles_[mat];
    list.push_back(a);
    list.push_back(b);
    list.push_back(c);
}

void Mesh::quad(const std::string& mat, V3 a, V3 b, V3 c, V3 d, V3 n, const float uv[8]) {
    n = unit(n);
    Vertex va{a, n, uv[0], uv[1]}, vb{b, n, uv[2], uv[3]}, vc{c, n, uv[4], uv[5]},
        vd{d, n, uv[6], uv[7]};
    triangle(mat, va, vb, vc);
    triangle(mat, va, vc, vd);
}

void Mesh::panel(const std::string& mat, V3 origin, V3 du, V3 dv, V3 n, int nu, int nv,
                 float scale) {
    // Edge lengths in texture units, so the texture repeats every scale world units: a 40-long du
    // with scale 10 runs u from 0 to 4.
    float lu = std::sqrt(dot(du, du)) / scale, lv = std::sqrt(dot(dv, dv)) / scale;
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            float s0 = static_cast<float>(i) / nu, s1 = static_cast<float>(i + 1) / nu;
            float t0 = static_cast<float>(j) / nv, t1 = static_cast<float>(j + 1) / nv;
            V3 a = origin + du * s0 + dv * t0, b = origin + du * s1 + dv * t0;
            V3 c = origin + du * s1 + dv * t1, d = origin + du * s0 + dv * t1;
            const float uv[8] = {s0 * lu, t0 * lv, s1 * lu, t0 * lv,
                                 s1 * lu, t1 * lv, s0 * lu, t1 * lv};
            quad(mat, a, b, c, d, n, uv);
        }
    }
}

void Mesh::box(const std::string& mat, V3 lo, V3 hi, float bevel, float scale) {
    V3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
    // The bevel is held to 90% of the smallest half extent so inset points stay on their own side
    // of the centre: half extents (2, 4, 0.5) with bevel 1 give b = 0.45.
    float b = std::min({bevel, h.x * 0.9f, h.y * 0.9f, h.z * 0.9f});
    // Corner point of octant (sx, sy, sz) pushed out along axis k.
    auto corner = [&](int sx, int sy, int sz, int k) {
        V3 p{sx * (h.x - b), sy * (h.y - b), sz * (h.z - b)};
        if (k == 0)
            p.x = sx * h.x;
        if (k == 1)
            p.y = sy * h.y;
        if (k == 2)
            p.z = sz * h.z;
        return c + p;
    };
    auto poly = [&](std::vector<V3> pts) {
        V3 centre{0, 0, 0};
        for (V3 p : pts)
            centre = centre + p;
        centre = centre * (1.0f / pts.size());
        // Every face, chamfer and corner polygon sits centred in the direction it faces, so the
        // centroid minus the box centre gives its outward normal: axis-aligned for faces, diagonal
        // for chamfers.
        V3 n = unit(centre - c);
        // Planar projection for texture coordinates: drop the dominant axis.
        auto uv = [&](V3 p) {
            float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
            if (ax >= ay && ax >= az)
                return std::pair<float, float>{p.y / scale, -p.z / scale};
            if (ay >= az)
                return std::pair<float, float>{p.x / scale, -p.z / scale};
            return std::pair<float, float>{p.x / scale, p.y / scale};
        };
        // Fan triangulation from the first point, which needs the points in order around a convex
        // polygon.
        for (size_t i = 1; i + 1 < pts.size(); ++i) {
            auto [u0, t0] = uv(pts[0]);
            auto [u1, t1] = uv(pts[i]);
            auto [u2, t2] = uv(pts[i + 1]);
            triangle(mat, {pts[0], n, u0, t0}, {pts[i], n, u1, t1}, {pts[i + 1], n, u2, t2});
        }
    };
    for (int k = 0; k < 3; ++k) {
        for (int s = -1; s <= 1; s += 2) {
            // Face k at side s: its four corners, in order around the face.
            std::vector<V3> f;
            const int order[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (auto& o : order) {
                int sx = k == 0 ? s : o[0];
                int sy = k == 1 ? s : (k == 0 ? o[0] : o[1]);
                int sz = k == 2 ? s : o[1];
                f.push_back(corner(sx, sy, sz, k));
            }
            poly(f);
        }
    }
    // With b at zero the faces already meet along the edges, so chamfers and corners would have no
    // area.
    if (b <= 0) {
        return;
    }
    // Edge chamfers: between the faces of axes k1 and k2.
    for (int k1 = 0; k1 < 3; ++k1) {
        for (int k2 = k1 + 1; k2 < 3; ++k2) {
            int k3 = 3 - k1 - k2;
            for (int s1 = -1; s1 <= 1; s1 += 2) {
                for (int s2 = -1; s2 <= 1; s2 += 2) {
                    std::vector<V3> q;
                    for (int s3 : {-1, 1}) {
                        int sg[3];
                        sg[k1] = s1;
                        sg[k2] = s2;
                        sg[k3] = s3;
                        q.push_back(corner(sg[0], sg[1], sg[2], k1));
                    }
                    // The second pair runs in reverse so the four points go around the chamfer
                    // strip instead of crossing it.
                    for (int s3 : {1, -1}) {
                        int sg[3];
                        sg[k1] = s1;
                        sg[k2] = s2;
                        sg[k3] = s3;
                        q.push_back(corner(sg[0], sg[1], sg[2], k2));
                    }
                    poly(q);
                }
            }
        }
    }
    for (int sx = -1; sx <= 1; sx += 2) {
        for (int sy = -1; sy <= 1; sy += 2) {
            for (int sz = -1; sz <= 1; sz += 2) {
                // One triangle per octant closes the gap where three chamfers meet.
                poly({corner(sx, sy, sz, 0), corner(sx, sy, sz, 1), corner(sx, sy, sz, 2)});
            }
        }
    }
}

void Mesh::lathe(const std::string& mat, V3 origin, V3 axis, const std::vector<float>& profile,
                 int segments, float tex_scale, float phase) {
    axis = unit(axis);
    // side is perpendicular to the axis, crossed with +z, or +x when the axis lies near z; up
    // completes the frame in which profile radii are laid out.
    V3 side = std::fabs(axis.z) < 0.9f ? unit(cross3(axis, V3{0, 0, 1})) : V3{1, 0, 0};
    V3 up = cross3(side, axis);
    // The profile is a flat list of (distance along the axis, radius) pairs; an odd trailing value
    // is ignored.
    size_t n = profile.size() / 2;
    // Normal of each profile segment in (along, out) coordinates.
    std::vector<std::pair<float, float>> seg_n;
    for (size_t i = 0; i + 1 < n; ++i) {
        float da = profile[2 * i + 2] - profile[2 * i],
              dr = profile[2 * i + 3] - profile[2 * i + 1];
        float l = std::sqrt(da * da + dr * dr);
        // The normal is (-dr, da) over the length: a segment running along the axis at constant
        // radius gets (0, 1), pointing outward, while one rising from the axis at the start, such
        // as (0, 0) to (0, 7), gets (-1, 0), facing back along the axis. A zero-length segment
        // gets (0, 1).
        seg_n.push_back(l > 0 ? std::pair<float, float>{-dr / l, da / l}
                              : std::pair<float, float>{0, 1});
    }
    const float pi2 = 2 * std::numbers::pi_v<float>;
    float length = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        float da = profile[2 * i + 2] - profile[2 * i],
              dr = profile[2 * i + 3] - profile[2 * i + 1];
        // v follows the accumulated arc length of the profile, divided by tex_scale.
        float v0 = length / tex_scale;
        length += std::sqrt(da * da + dr * dr);
        float v1 = length / tex_scale;
        // Normals at the two ends of this segment, smoothed with neighbours unless creased.
        auto smooth = [&](size_t other) {
            auto a = seg_n[i], b = seg_n[other];
            // 0.766 is about cos 40°, so neighbouring segments that turn more than about 40° keep
            // a hard crease.
            if (a.first * b.first + a.second * b.second < 0.766f)
                return a;
            float x = a.first + b.first, y = a.second + b.second, l = std::sqrt(x * x + y * y);
            return std::pair<float, float>{x / l, y / l};
        };
        auto n0 = i > 0 ? smooth(i - 1) : seg_n[i];
        auto n1 = i + 2 < n ? smooth(i + 1) : seg_n[i];
        for (int k = 0; k < segments; ++k) {
            float a0 = pi2 * k / segments + phase, a1 = pi2 * (k + 1) / segments + phase;
            auto point = [&](size_t pi, float ang) {
                V3 radial = side * std::cos(ang) + up * std::sin(ang);
                return origin + axis * profile[2 * pi] + radial * profile[2 * pi + 1];
            };
            auto normal = [&](std::pair<float, float> nn, float ang) {
                V3 radial = side * std::cos(ang) + up * std::sin(ang);
                return axis * nn.first + radial * nn.second;
            };
            // u runs from 0 to 2 around the axis, so the texture wraps twice per revolution.
            float u0 = static_cast<float>(k) / segments * 2,
                  u1 = static_cast<float>(k + 1) / segments * 2;
            Vertex p00{point(i, a0), normal(n0, a0), u0, v0},
                p01{point(i, a1), normal(n0, a1), u1, v0};
            Vertex p10{point(i + 1, a0), normal(n1, a0), u0, v1},
                p11{point(i + 1, a1), normal(n1, a1), u1, v1};
            // Two triangles per patch; at a radius of zero one of them is degenerate and triangle
            // drops it.
            triangle(mat, p00, p10, p11);
            triangle(mat, p00, p11, p01);
        }
    }
}

void Mesh::tube(const std::string& mat, V3 a, V3 b, float radius, int segments, bool caps) {
    V3 d = b - a;
    float l = std::sqrt(dot(d, d));
    // With caps the profile leaves the axis, runs length l at the radius and returns, closing both
    // ends; without them only the side wall is made.
    if (caps) {
        lathe(mat, a, d, {0, 0, 0, radius, l, radius, l, 0}, segments);
    } else {
        lathe(mat, a, d, {0, radius, l, radius}, segments);
    }
}

size_t Mesh::triangle_count() const {
    size_t n = 0;
    for (auto& [name, list] : triangles_)
        n += list.size() / 3;
    return n;
}

namespace {
// Prints a number with fixed decimals and no negative zero, so the text is stable.
std::string num(float v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    std::string s = buf;
    // A minus sign is dropped when only '-', '0' and '.' remain, so -0.0004 at three decimals
    // prints as 0.000.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}
} // namespace

void Mesh::write(const std::string& dir, const std::string& name) const {
    {
        // The MTL is written and committed before the OBJ text is built.
        OutputFile mtl(dir + "/" + name + ".mtl");
        std::fprintf(mtl.get(), "# Materials of %s.obj\n", name.c_str());
        for (auto& [mname, m] : materials_) {
            std::fprintf(mtl.get(), "\nnewmtl %s\nKd %s %s %s\n", mname.c_str(),
                         num(m.r, 3).c_str(), num(m.g, 3).c_str(), num(m.b, 3).c_str());
            if (!m.texture.empty())
                std::fprintf(mtl.get(), "map_Kd %s\n", m.texture.c_str());
            if (m.spec)
                std::fprintf(mtl.get(), "spec\n");
            if (m.bloom > 0)
                std::fprintf(mtl.get(), "bloom %s\n", num(m.bloom, 3).c_str());
        }
        mtl.commit();
    }
    // Shared position, texture and normal lists, each entry written once.
    std::map<std::string, int> pos, tex, nor;
    std::string vlines, tlines, nlines, faces;
    auto index = [](std::map<std::string, int>& map, std::string& lines, const char* key,
                    const std::string& text) {
        // The size is read before insertion, so the first new text gets index 1, as OBJ's 1-based
        // indices need; repeated text returns the existing index and adds no line.
        auto [it, fresh] = map.emplace(text, static_cast<int>(map.size()) + 1);
        if (fresh)
            lines += std::string(key) + " " + text + "\n";
        return it->second;
    };
    for (auto& [mname, list] : triangles_) {
        if (list.empty())
            continue;
        faces += "usemtl " + mname + "\n";
        for (size_t i = 0; i < list.size(); i += 3) {
            faces += "f";
            for (size_t k = 0; k < 3; ++k) {
                const Vertex& v = list[i + k];
                // Normalised so normals that differ only in length print as the same text and
                // share one entry.
                V3 nn = unit(v.n);
                int p = index(pos, vlines, "v",
                              num(v.p.x, 3) + " " + num(v.p.y, 3) + " " + num(v.p.z, 3));
                // The loader negates the second coordinate: write -t so t runs down.
                int t = index(tex, tlines, "vt", num(v.u, 4) + " " + num(-v.t, 4));
                int n = index(nor, nlines, "vn",
                              num(nn.x, 3) + " " + num(nn.y, 3) + " " + num(nn.z, 3));
                faces +=
                    " " + std::to_string(p) + "/" + std::to_string(t) + "/" + std::to_string(n);
            }
            faces += "\n";
        }
    }
    OutputFile obj(dir + "/" + name + ".obj");
    std::fprintf(obj.get(), "# %s: %zu triangles\nmtllib %s.mtl\n", name.c_str(), triangle_count(),
                 name.c_str());
    // All v, vt and vn lines go before the faces that refer to them.
    for (const std::string* s : {&vlines, &tlines, &nlines, &faces}) {
        std::fwrite(s->data(), 1, s->size(), obj.get());
    }
    obj.commit();
}
