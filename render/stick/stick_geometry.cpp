#include "render/stick/stick_geometry.hpp"

#include <algorithm>
#include <array>
#include <vector>
#include <bit>
#include <cmath>
#include <cstdint>

#include "common/blocks.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/renderer_state.hpp"

namespace gittron {


namespace {

constexpr double kTwoPi = 6.283185307179586;

double floor_abs(double v, double least) {
    if (std::fabs(v) >= least) return v;
    return v < 0.0 ? -least : least;
}

// Larger abscissa where the line y = m x + b meets the circle of radius rho about the origin.
double line_circle(double m, double b, double rho) {
    const double q = m * m + 1.0;
    return (std::sqrt(std::max(1.0E-16, (rho * rho - b * b) * q + b * b * m * m)) - b * m) / q;
}

// Turns points first-last by the angle whose cosine and sine are c and s, then moves them
// by (xp, yp).
void turn_points(StickGeometry& g, int first, int last, double c, double s, float xp, float yp) {
    for (int i = first; i <= last; ++i) {
        StickPoint& pt = g.point[i];
        const double x = pt.x, y = pt.y;
        pt.x = static_cast<float>(x * c - y * s + xp);
        pt.y = static_cast<float>(y * c + x * s + yp);
    }
}

void finish_side_code(StickGeometry& g) {
    float cx = 0.0f, cy = 0.0f;
    for (int i = 9; i <= 12; ++i) {
        cx += g.point[i].x / 4.0f;
        cy += g.point[i].y / 4.0f;
    }
    g.side_code = stick_side_code(g, cx, cy);
}

// Rectangle of the light-frame segment between points 1 and 2 (modes -2 and -3).
void light_rectangle(StickGeometry& g) {
    const float half_line = picture_words().half_line_width;
    const double ddx = g.point[2].x - g.point[1].x, ddy = g.point[2].y - g.point[1].y;
    const double len = std::max(1.0E-6, std::hypot(ddx, ddy));
    const double radius[3] = {0.0, g.near_radius, g.far_radius};
    for (int v = 1; v <= 2; ++v) {
        const double w = (radius[v] + half_line) / len;
        const StickPoint& e = g.point[v];
        g.point[2 * v + 7] = {static_cast<float>(e.x + w * ddy), static_cast<float>(e.y - w * ddx), e.z};
        g.point[2 * v + 8] = {static_cast<float>(e.x - w * ddy), static_cast<float>(e.y + w * ddx), e.z};
        if ((g.thin_end_code > 0 && v == 1) || (g.thin_end_code < 0 && v == 2)) {
            g.end_code = -v;
            const double dzz = g.point[2].z - g.point[1].z;
            const double len3 = std::max(1.0E-6, std::sqrt(dzz * dzz + len * len));
            const double bv = std::fabs(dzz) / len3 * radius[v];
            g.point[4] = {static_cast<float>(radius[v]), static_cast<float>(bv), 0.0f};
            const double f = std::sqrt(std::max(1.0E-12, radius[v] * radius[v] - bv * bv)) / len3;
            g.point[7] = {static_cast<float>(e.x + f * ddy), static_cast<float>(e.y - f * ddx), e.z};
            g.point[8] = {static_cast<float>(e.x - f * ddy), static_cast<float>(e.y + f * ddx), e.z};
        }
    }
    finish_side_code(g);
}

}  // namespace

int32_t stick_side_code(const StickGeometry& g, float px, float py) {
    Quadrilateral quad;
    for (int i = 0; i < 4; ++i) {
        quad.cx[i] = g.point[9 + i].x;
        quad.cy[i] = g.point[9 + i].y;
    }
    return side_sum(quad, px, py);
}

namespace {

// Light-frame segment between the two ball surfaces (mode -2).
void light_frame_segment(StickGeometry& g, int32_t p, int32_t q, double far) {
    const double factor = 1.1;
    g.near_radius = static_cast<float>(factor * g.plain_stick_radius);
    g.far_radius = static_cast<float>(far * factor);
    const double w = picture_words().picture_line_width;
    const double lx = picture_scratch.light_x[q] - picture_scratch.light_x[p];
    const double ly = picture_scratch.light_y[q] - picture_scratch.light_y[p];
    const double lz = picture_scratch.light_z[q] - picture_scratch.light_z[p];
    const double d2 = std::max(1.0E-12, lx * lx + ly * ly + lz * lz);
    const double rp = saved_radius(p) - 2.0 * w, rq = saved_radius(q) - 2.0 * w;
    const double s1 = std::max(0.0, rp * rp - double(g.near_radius) * g.near_radius);
    const double s2 = std::max(0.0, rq * rq - double(g.far_radius) * g.far_radius);
    const double f1 = std::sqrt(s1 / d2), f2 = 1.0 - std::sqrt(s2 / d2);
    g.point[1] = {static_cast<float>(picture_scratch.light_x[p] + f1 * lx),
                  static_cast<float>(picture_scratch.light_y[p] + f1 * ly),
                  static_cast<float>(picture_scratch.light_z[p] + f1 * lz)};
    g.point[2] = {static_cast<float>(picture_scratch.light_x[p] + f2 * lx),
                  static_cast<float>(picture_scratch.light_y[p] + f2 * ly),
                  static_cast<float>(picture_scratch.light_z[p] + f2 * lz)};
    light_rectangle(g);
}

// The stick of the current atom in the light frame (mode -3): its axis ends carried along.
void light_frame_stick(StickGeometry& g, double c, double s, float xp, float yp) {
    turn_points(g, 1, 2, c, s, xp, yp);
    for (int i = 1; i <= 2; ++i) {
        StickPoint& pt = g.point[i];
        const Mat3& mtx = g.light_tilt;
        const float v[3] = {pt.x, pt.y, pt.z};
        float out[3];
        for (int r = 1; r <= 3; ++r) out[r - 1] = mtx(r, 1) * v[0] + mtx(r, 2) * v[1] + mtx(r, 3) * v[2];
        pt = {out[0], out[1], out[2]};
    }
    light_rectangle(g);
}

// Lengths of the stick in the frame where its axis runs along x from the near atom.
struct StickAxis {
    double lxy, len, r1, r2, r1e, r2e, e1, e2, x2, z2, far, far_half, a;
};

// Where the tangent from the thinner far end touches the near cap of a tapered stick.
struct TaperTangent {
    double xt, yt, k, p1, half;
    StickPoint p5;
};

// Tangent construction of a tapered stick; false when the taper hides the stick behind its
// near ball (hidden code 2) in a mode that then draws nothing.
bool taper_tangent(StickGeometry& g, int mode, const StickAxis& s, TaperTangent& t) {
    const double R1 = g.stick_radius, far = s.far, lxy = s.lxy, len = s.len, x2 = s.x2;
    if (far / R1 >= 0.999) return true;
    if (x2 + s.a <= s.r1e && g.thin_end_code <= 0) {
        g.hidden_code = 2;
        if (mode > -2) return false;
        t.k = R1 / far;
        return true;
    }
    const double lt = len - s.e2;
    double u;
    if (g.taper_parameter < 0.0) {
        u = x2 - (s.e1 / len) * lxy;
    } else {
        u = x2 - s.e1;
        if (u < 1.0E-6) u = x2 - (s.e1 / len) * lxy;
    }
    const double a = s.a, R2 = far;
    const double lambda = a * a * R2 * R2 / std::max(1.0E-30, u * u * R2 * R2 + a * a * R1 * R1);
    t.yt = lambda * R1 +
           std::sqrt(std::max(1.0E-12, lambda * lambda * R1 * R1 + (u * u / (a * a) - 1.0) * lambda * R2 * R2));
    t.xt = std::sqrt(std::max(1.0E-8, (1.0 - t.yt * t.yt / (R2 * R2)) * a * a));
    t.p5 = {static_cast<float>(x2 + t.xt), static_cast<float>(t.yt),
            static_cast<float>(s.z2 + std::sqrt(std::max(1.0E-8, R2 * R2 - t.xt * t.xt - t.yt * t.yt)))};
    const double sh = std::max(1.0E-6, 1.0 - t.yt / R1);
    const double gap = ((1.0 - sh) * u + t.xt) / sh;
    const double h = (x2 + gap) * len / std::max(lxy, 1.0E-10);
    const double m = -R2 / floor_abs(h - lt, 1.0E-10);
    const double b = R2 - m * lt;
    t.p1 = line_circle(m, b, s.r1e) / len;
    t.k = ((x2 - t.p1 * lxy) + gap) / floor_abs(gap, 1.0E-10);
    t.half = std::atan(t.yt / floor_abs(gap - t.xt, 1.0E-10));
    return true;
}

// Outline and hiding points 3-16 of a stick (modes 0 and above), turned into the picture.
void outline_points(StickGeometry& g, int mode, const StickAxis& s, const TaperTangent& t, double x1, double z1,
                    bool cap_inside, double cos_phi, double sin_phi, float xp, float yp) {
    const double near = t.k * s.far, near_half = t.k * s.far_half, lxy = s.lxy;
    const double x2 = s.x2, z2 = s.z2;
    const StickPoint p5 = t.p5;
    StickPoint& p3 = g.point[3];
    p3 = {static_cast<float>(x1 + t.k * t.xt), static_cast<float>(t.k * t.yt), static_cast<float>(z1 + t.k * (p5.z - z2))};
    if (mode == 0) g.near_cap_angle = static_cast<float>(2.0 * std::asin(std::min(double(p3.y) / std::max(near, 1.0E-10), 0.9999)));
    if (t.yt * t.yt + double(p5.x) * p5.x < s.r1e * s.r1e) g.hidden_code = -1;
    g.point[5] = p5;
    const double m = (double(p5.y) - p3.y) / floor_abs(double(p5.x) - p3.x, 1.0E-10);
    const double b = p3.y - m * p3.x;
    const double qn = m * m + 1.0;
    const double x7 = x2 + s.far_half;
    const double span = floor_abs(double(p5.x) - p3.x, 1.0E-10);
    g.point[7] = {static_cast<float>(x7), static_cast<float>(m * x7 + b),
                  static_cast<float>(p3.z + (p5.z - p3.z) * (x7 - p3.x) / span)};
    const double x13 = x1 - near_half;
    g.point[13] = {static_cast<float>(x13), static_cast<float>(m * x13 + b), 0.0f};
    if (g.hiding_mode > 1) {
        const double x3 = line_circle(m, b, std::max(b / std::sqrt(qn) + 1.0E-4, s.r1e));
        p3.x = static_cast<float>(x3);
        p3.y = static_cast<float>(m * x3 + b);
    }
    const double widen = g.hiding_margin / std::cos(t.half);
    const double bw = b + widen;
    double x9 = line_circle(m, bw, std::max(bw / std::sqrt(qn) + 1.0E-4, s.r1e));
    if (cap_inside) x9 = std::min(x9, double(p3.x) + g.hiding_margin);
    double x11, y11;
    if (mode == 0 || g.thin_end_code > 0) {
        x11 = p5.x;
        y11 = p5.y + widen;
    } else {
        const double c = bw * m - lxy;
        const double rho2 = std::max(m * lxy + bw + 1.0E-4, s.r2e);
        x11 = -(std::sqrt(std::max(0.0, (rho2 * rho2 - bw * bw - lxy * lxy) * qn + c * c)) + c) / qn;
        y11 = m * x11 + bw;
        if (x11 < x9) g.hidden_code = 3;
    }
    if (g.clip_override < 0) x9 = g.clip_abscissa;
    if (g.clip_override > 0) {
        x11 = g.clip_abscissa;
        y11 = m * x11 + bw;
    }
    g.point[9] = {static_cast<float>(x9), static_cast<float>(m * x9 + bw), 0.0f};
    g.point[11] = {static_cast<float>(x11), static_cast<float>(y11), 0.0f};
    // Mirror images below the axis.
    const int first_mirror = mode == 0 ? 3 : 9;
    for (int i = first_mirror; i <= 11; i += 2) {
        g.point[i + 1] = {g.point[i].x, -g.point[i].y, i <= 7 ? g.point[i].z : 0.0f};
    }
    int last = 12;
    if (g.thin_end_code > 0) {
        g.point[14] = {g.point[13].x, -g.point[13].y, 0.0f};
        last = 14;
    }
    if (g.thin_end_code != 0) {
        if (g.thin_end_code > 0) {
            g.point[15] = g.point[1];
            last = 15;
        }
        if (g.thin_end_code < 0 || g.thin_end_code == 2) {
            g.point[16] = g.point[2];
            last = 16;
        }
    }
    turn_points(g, mode == 0 ? 1 : 9, last, cos_phi, sin_phi, xp, yp);
    finish_side_code(g);
}

// The stick along its axis, which the outlines of modes -1, 0, 1 and -3 share: lengths, the
// tangent construction of the taper, the near end and the direction in the picture.
struct StickCore {
    StickAxis s{};
    TaperTangent t{};
    double x1 = 0.0, z1 = 0.0, near = 0.0;
    double cos_phi = 1.0, sin_phi = 0.0;  // direction of the stick in the picture
    bool cap_inside = false;
};

// First part of BINKR: the words of the block up to the near end and the end code, and the
// core of the rest. False when the outline ends here: the balls meet (hidden code 1), mode -2
// (made whole), or the taper hides the stick in a mode that then draws nothing.
bool make_core(StickGeometry& g, int mode, int32_t p, int32_t q, StickCore& c) {
    const ProjectedModel& at = projected_model;
    g.hidden_code = 0;
    g.end_code = 0;
    g.entry_circle = 0.0f;
    double dx = at.x[q] - at.x[p], dy = at.y[q] - at.y[p];
    const double dz = at.z[q] - at.z[p];
    if (std::fabs(dx) < 1.0E-4 && std::fabs(dy) < 1.0E-4) dx = 1.0E-4;
    StickAxis& s = c.s;
    s.lxy = std::sqrt(dx * dx + dy * dy);
    s.len = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double lxy = s.lxy, len = s.len;
    g.dx = static_cast<float>(dx);
    g.dy = static_cast<float>(dy);
    g.dz = static_cast<float>(dz);
    g.projected_length = static_cast<float>(lxy);
    g.length = static_cast<float>(len);

    s.r1 = at.radius[p];
    s.r2 = at.radius[q] - g.radius_correction;
    const double visible = len - s.r2 - s.r1;
    if (visible <= 0.0) {
        g.hidden_code = 1;
        return false;
    }
    const double cz = dz / len;
    double rs = (mode == -2 ? 1.0 : g.taper_ratio) * g.stick_radius;
    g.thin_end_code = 0;
    if (0.1 * rs > at.radius[q]) g.thin_end_code = -1;
    if (0.1 * rs > at.radius[p]) g.thin_end_code = 1 - g.thin_end_code;
    double taper = std::fabs(g.taper_parameter);
    if (g.thin_end_code != 0) {
        if (lxy / len < 0.25) rs = ((0.5 - 2.0 * lxy / len) * taper + 1.0) * rs;
        taper = taper / 2.0;
    }
    const double far = std::max(0.001, (taper * cz * visible / std::max(len - s.r1, 1.0E-10) + 1.0) * rs);
    if (mode == -2) {
        light_frame_segment(g, p, q, far);
        return false;
    }

    const double R1 = g.stick_radius;
    s.far = far;
    // A stick lying in the picture plane has no far half-axis; a floor keeps the tangent
    // construction finite when perspective still tapers it.
    s.a = floor_abs(-cz * far, 1.0E-6);
    s.r1e = std::max(s.r1, R1 + 0.001);
    s.r2e = std::max(s.r2, far + 0.001);
    s.e1 = std::sqrt(std::max(0.0, s.r1e * s.r1e - R1 * R1));
    s.e2 = std::sqrt(std::max(0.0, s.r2e * s.r2e - far * far));
    s.x2 = (1.0 - s.e2 / len) * lxy;
    s.z2 = at.z[p] + (1.0 - s.e2 / len) * dz;
    g.point[2] = {static_cast<float>(s.x2), 0.0f, static_cast<float>(s.z2)};
    g.far_radius = static_cast<float>(far);
    s.far_half = -cz * far;
    g.far_half_axis = static_cast<float>(s.far_half);

    TaperTangent& t = c.t;
    t = {0.0, far, 1.0, s.e1 / len, 0.0, {static_cast<float>(s.x2), static_cast<float>(far), at.z[q]}};
    if (!taper_tangent(g, mode, s, t)) return false;
    const double x1 = t.p1 * lxy;
    const double z1 = at.z[p] + t.p1 * dz;
    g.point[1] = {static_cast<float>(x1), 0.0f, static_cast<float>(z1)};
    const double near = t.k * far, near_half = t.k * s.far_half;
    g.near_radius = static_cast<float>(near);
    g.near_half_axis = static_cast<float>(near_half);
    g.half_angle = static_cast<float>(t.half);

    c.cap_inside = false;
    if (g.thin_end_code < 1) {
        g.end_code = (z1 + lxy * near / len < at.z[p]) ? 1 : 0;
    } else {
        g.end_code = 2;
        if (s.x2 + s.a < x1 + near_half) g.end_code = 4;
        if (lxy - s.r2e < x1 - near_half) g.end_code += 4;
        c.cap_inside = s.x2 < x1 + 0.5 * near_half;
    }

    double phi = std::atan2(dy, dx);
    if (phi < 0.0) phi += kTwoPi;
    c.x1 = x1;
    c.z1 = z1;
    c.near = near;
    c.cos_phi = std::cos(phi);
    c.sin_phi = std::sin(phi);
    return true;
}

// Second part of BINKR: the entry circle (mode -1), the light-frame stick (mode -3) or the
// outline (modes 0 and 1), turned into the picture about atom p.
void finish_outline(StickGeometry& g, int mode, int32_t p, const StickCore& c) {
    const float xp = projected_model.x[p], yp = projected_model.y[p];
    if (mode == -1) {
        if (g.end_code != 0) {
            g.entry_circle = 0.0f;
            return;
        }
        g.entry_circle = static_cast<float>(c.near * c.near);
        turn_points(g, 1, 1, c.cos_phi, c.sin_phi, xp, yp);
        return;
    }
    if (mode == -3) {
        light_frame_stick(g, c.cos_phi, c.sin_phi, xp, yp);
        return;
    }
    outline_points(g, mode, c.s, c.t, c.x1, c.z1, c.cap_inside, c.cos_phi, c.sin_phi, xp, yp);
}

}  // namespace

void BINKR(StickGeometry& g, int mode, int32_t p, int32_t q) {
    StickCore c;
    if (make_core(g, mode, p, q, c)) finish_outline(g, mode, p, c);
}

namespace {

// Outlines of sticks in front of a ball or a stick (mode 1) and shadow sticks (mode -2) are
// asked for again and again: a stick passes several balls and lies in front of several
// sticks. A small table keeps the latest ones by atom pair; an entry is taken only when every
// value the outline is made from is bitwise the one it was made with, so a new picture, a
// changed radius, margin or clip point makes it afresh. A second table keeps the cores of
// the other modes: the view stage of each end of a bond and its light stage share one.

// Everything an outline of mode 1 or -2 reads, as bits; the words a mode does not read are 0.
using OutlineKey = std::array<uint32_t, 30>;
// Everything a core reads (the same for modes -1, 0, 1 and -3); word 0 is 1 in a kept entry.
using CoreKey = std::array<uint32_t, 15>;

struct RecentOutline {
    OutlineKey key{};  // key[0] == 0: empty (mode 0 is never kept)
    StickGeometry made{};
};

struct RecentCore {
    CoreKey key{};
    StickGeometry made{};  // the block after the core was made
    StickCore core{};
};

}  // namespace

struct RecentOutlines::Tables {
    explicit Tables(int entries) : outline(static_cast<std::size_t>(entries)), core(static_cast<std::size_t>(entries)) {}
    std::vector<RecentOutline> outline;
    std::vector<RecentCore> core;
};

RecentOutlines::RecentOutlines(int entries) : tables_(std::make_unique<Tables>(entries)) {}

RecentOutlines::~RecentOutlines() = default;

namespace {

uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

// Positions and radii of the two atoms and the stick words that every mode reads, into
// words first to first + 11 of k.
template <std::size_t N>
void put_common_inputs(const StickGeometry& g, std::array<uint32_t, N>& k, std::size_t first, int32_t p, int32_t q) {
    const ProjectedModel& at = projected_model;
    const int32_t ends[2] = {p, q};
    for (std::size_t i = 0; i < 2; ++i) {
        const int32_t j = ends[i];
        k[first + 4 * i] = bits(at.x[j]);
        k[first + 1 + 4 * i] = bits(at.y[j]);
        k[first + 2 + 4 * i] = bits(at.z[j]);
        k[first + 3 + 4 * i] = bits(at.radius[j]);
    }
    k[first + 8] = bits(g.stick_radius);
    k[first + 9] = bits(g.taper_parameter);
    k[first + 10] = bits(g.radius_correction);
}

OutlineKey outline_key(const StickGeometry& g, int mode, int32_t p, int32_t q) {
    OutlineKey k{};
    k[0] = static_cast<uint32_t>(mode);
    k[1] = static_cast<uint32_t>(p);
    k[2] = static_cast<uint32_t>(q);
    put_common_inputs(g, k, 3, p, q);
    if (mode == 1) {
        k[14] = bits(g.taper_ratio);
        k[15] = bits(g.hiding_margin);
        k[16] = static_cast<uint32_t>(g.hiding_mode);
        k[17] = static_cast<uint32_t>(g.clip_override);
        if (g.clip_override != 0) k[18] = bits(g.clip_abscissa);
    } else {
        k[19] = bits(g.plain_stick_radius);
        k[20] = bits(picture_words().picture_line_width);
        k[21] = bits(picture_words().half_line_width);
        const int32_t ends[2] = {p, q};
        for (int i = 0; i < 2; ++i) {
            const int32_t j = ends[i];
            k[22 + 4 * i] = bits(picture_scratch.light_x[j]);
            k[23 + 4 * i] = bits(picture_scratch.light_y[j]);
            k[24 + 4 * i] = bits(picture_scratch.light_z[j]);
            k[25 + 4 * i] = bits(saved_radius(j));
        }
    }
    return k;
}

CoreKey core_key(const StickGeometry& g, int32_t p, int32_t q) {
    CoreKey k{};
    k[0] = 1;
    k[1] = static_cast<uint32_t>(p);
    k[2] = static_cast<uint32_t>(q);
    put_common_inputs(g, k, 3, p, q);
    k[14] = bits(g.taper_ratio);
    return k;
}

// Whether two keys hold the same words: every word compared at once, without a branch per
// word and without the library call.
template <std::size_t N>
bool same_key(const std::array<uint32_t, N>& a, const std::array<uint32_t, N>& b) {
    uint32_t differ = 0;
    for (std::size_t i = 0; i < N; ++i) differ |= a[i] ^ b[i];
    return differ == 0;
}

uint32_t pair_hash(int32_t p, int32_t q) {
    const uint32_t h = static_cast<uint32_t>(p) * 0x9E3779B1u ^ static_cast<uint32_t>(q) * 0x85EBCA77u;
    return h ^ (h >> 15);
}

// Asks for the lines of a table entry's key before the key to compare it with is put
// together: the entry lies anywhere in a table larger than the first-level cache.
template <std::size_t N>
void ask_early(const std::array<uint32_t, N>& key) {
    const char* at = reinterpret_cast<const char*>(key.data());
    for (std::size_t b = 0; b < sizeof key; b += 64) __builtin_prefetch(at + b);
    __builtin_prefetch(at + sizeof key - 1);
}

// The core table's entry for the pair p, q, its key asked for early.
RecentCore& core_slot(RecentOutlines& recent, int32_t p, int32_t q) {
    std::vector<RecentCore>& cores = recent.tables().core;
    RecentCore& e = cores[pair_hash(p, q) % cores.size()];
    ask_early(e.key);
    return e;
}

// The words every mode writes first; all that is made when the balls meet (hidden code 1).
void replay_start(const StickGeometry& m, StickGeometry& g) {
    g.hidden_code = m.hidden_code;
    g.end_code = m.end_code;
    g.entry_circle = m.entry_circle;
    g.dx = m.dx;
    g.dy = m.dy;
    g.dz = m.dz;
    g.projected_length = m.projected_length;
    g.length = m.length;
}

// Puts back what make_core wrote (a core the taper does not hide).
void replay_core(const StickGeometry& m, StickGeometry& g) {
    replay_start(m, g);
    if (m.hidden_code == 1) return;
    g.thin_end_code = m.thin_end_code;
    g.point[2] = m.point[2];
    g.far_radius = m.far_radius;
    g.far_half_axis = m.far_half_axis;
    g.point[1] = m.point[1];
    g.near_radius = m.near_radius;
    g.near_half_axis = m.near_half_axis;
    g.half_angle = m.half_angle;
}

// Puts back what making the outline afresh wrote in mode 1 or -2; the words it leaves alone keep
// their values, as they would after making the outline afresh.
void replay_outline(int mode, const StickGeometry& m, StickGeometry& g) {
    replay_start(m, g);
    if (m.hidden_code == 1) return;  // the balls meet: nothing more was made
    g.thin_end_code = m.thin_end_code;
    if (mode == -2) {
        g.near_radius = m.near_radius;
        g.far_radius = m.far_radius;
        for (const int i : {1, 2, 9, 10, 11, 12}) g.point[i] = m.point[i];
        if (m.end_code < 0)
            for (const int i : {4, 7, 8}) g.point[i] = m.point[i];
        g.side_code = m.side_code;
        return;
    }
    g.point[2] = m.point[2];
    g.far_radius = m.far_radius;
    g.far_half_axis = m.far_half_axis;
    if (m.hidden_code == 2) return;  // the taper hides it behind the near ball
    g.point[1] = m.point[1];
    g.near_radius = m.near_radius;
    g.near_half_axis = m.near_half_axis;
    g.half_angle = m.half_angle;
    g.point[3] = m.point[3];
    g.point[5] = m.point[5];
    g.point[7] = m.point[7];
    std::copy(&m.point[9], &m.point[13] + 1, &g.point[9]);  // points 9-13
    if (m.thin_end_code > 0) {
        g.point[14] = m.point[14];
        g.point[15] = m.point[15];
    }
    if (m.thin_end_code == 2) g.point[16] = m.point[16];
    g.side_code = m.side_code;
}

// True when replay_outline gives back all that making the outline wrote: not when a thin far
// end turns points 14 and 15 left from an earlier stick (their values then depend on it).
bool outline_can_be_kept(int mode, const StickGeometry& g) {
    return mode == -2 || g.hidden_code == 1 || g.hidden_code == 2 || g.thin_end_code >= 0;
}

// BINKR for modes -1, 0, 1 and -3, the core taken from the table when it was
// made from the same values. A core the taper hides is not kept: what follows it depends on
// the mode.
void make_with_recent_core(StickGeometry& g, RecentOutlines& recent, int mode, int32_t p, int32_t q) {
    RecentCore& e = core_slot(recent, p, q);
    const CoreKey key = core_key(g, p, q);
    if (same_key(e.key, key)) {
        replay_core(e.made, g);
        if (e.made.hidden_code != 1) finish_outline(g, mode, p, e.core);
        return;
    }
    StickCore c;
    const bool go_on = make_core(g, mode, p, q, c);
    if (g.hidden_code != 2) {
        e.key = key;
        e.made = g;
        e.core = c;
    } else {
        e.key = CoreKey{};
    }
    if (go_on) finish_outline(g, mode, p, c);
}

}  // namespace

void BINKR(DrawingContext& cx, int mode, int32_t p, int32_t q) {
    StickGeometry& g = cx.stick_geometry;
    RecentOutlines& recent = cx.recent_outlines;
    if (mode == -3) g.light_tilt = cx.ball.tilted_light_matrix;
    if (mode != 1 && mode != -2) {
        make_with_recent_core(g, recent, mode, p, q);
        return;
    }
    std::vector<RecentOutline>& outlines = recent.tables().outline;
    RecentOutline& e = outlines[(pair_hash(p, q) ^ static_cast<uint32_t>(mode)) % outlines.size()];
    ask_early(e.key);
    const OutlineKey key = outline_key(g, mode, p, q);
    if (same_key(e.key, key)) {
        replay_outline(mode, e.made, g);
        return;
    }
    if (mode == 1) {
        make_with_recent_core(g, recent, mode, p, q);
    } else {
        BINKR(g, mode, p, q);
    }
    if (outline_can_be_kept(mode, g)) {
        e.key = key;
        e.made = g;
    } else {
        e.key = OutlineKey{};
    }
}

}  // namespace gittron
