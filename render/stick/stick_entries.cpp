#include "render/stick/stick_entries.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "devices/depth_cue_words.hpp"
#include "devices/depth_cue.hpp"
#include "render/hiding/candidate_prefetch.hpp"
#include "render/label/label_placement.hpp"
#include "render/label/label_sectors.hpp"
#include "render/picture/ball_words.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/stick/passing_sticks.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/stick/stick_bond_grid.hpp"
#include "render/stick/stick_state.hpp"
#include "render/stick/stick_hypot.hpp"

namespace gittron {


namespace {

[[gnu::always_inline]] inline void fill_quadrilateral(Quadrilateral& q, const StickGeometry& g) {
    q.code = g.side_code;
    q.depth = 0.0f;
    q.x_min = q.y_min = 3.0e38f;
    q.x_max = q.y_max = -3.0e38f;
    for (int i = 0; i < 4; ++i) {
        q.cx[i] = g.point[9 + i].x;
        q.cy[i] = g.point[9 + i].y;
        q.x_min = std::min(q.x_min, q.cx[i]);
        q.x_max = std::max(q.x_max, q.cx[i]);
        q.y_min = std::min(q.y_min, q.cy[i]);
        q.y_max = std::max(q.y_max, q.cy[i]);
    }
}

}  // namespace

void append_front_stick(OccluderList& o, const StickGeometry& g) {
    const int32_t k = ++o.count[5];
    if (k <= slot_limit(5)) fill_quadrilateral(o.sticks[k], g);
}

void offer_end_ellipse(DrawingContext& cx, OccluderList& o, const StickGeometry& g, float margin) {
    const BallGeometry& s = cx.ball;
    float radius, half;
    StickPoint end;
    if (g.end_code >= 2) {
        end = g.point[15];
        radius = g.near_radius;
        half = g.near_half_axis;
    } else {
        if (g.thin_end_code >= 0) return;
        end = g.point[16];
        radius = g.far_radius;
        half = g.far_half_axis;
    }
    const float a = radius + margin;
    if (stick_hypot(end.x - s.x, end.y - s.y) > a + s.r) return;
    push_end_ellipse(o, end.x, end.y, a, std::fabs(half) + margin, g);
}

namespace {


void fill_stick_record(StickRecord& r, const StickGeometry& g, int32_t atom, int32_t near_atom, int32_t b,
                       float margin, float rs) {
    const float bond_radius = projected_model.bond_radius[b];
    r.partner = projected_model.bond_code[b] < 0 ? -near_atom : near_atom;
    r.bond = b;
    for (int i = 1; i <= 8; ++i) r.point[i] = g.point[i];
    r.far_radius = g.far_radius;
    r.end_radius = bond_radius < 0.0f ? -g.far_radius : g.far_radius;
    r.end_code = std::abs(projected_model.element_code[atom]) == kCellCornerCode ? 1 : g.end_code;
    r.radius_ratio = static_cast<float>(2 * (g.end_code % 2) - 1) * g.near_radius / std::max(g.far_radius, 1.0E-10f);
    r.full_radius = std::floor(std::fabs(bond_radius)) + margin + rs;
    r.end_widening = g.near_half_axis;
    r.near_cap_angle = g.near_cap_angle;
    r.dx = g.dx;
    r.dy = g.dy;
    r.p13 = g.point[13];
    r.p14 = g.point[14];
    r.side_code = g.side_code;
    for (int i = 1; i <= 4; ++i) r.corner[i] = g.point[8 + i];
}

void store_stick_record(DrawingContext& cx, int32_t atom, int32_t near_atom, int32_t b, float margin, float rs) {
    const StickGeometry& g = cx.stick_geometry;
    OccluderList& o = cx.occluders;
    const int32_t k = ++o.count[3];
    if (k > slot_limit(3)) return;
    fill_stick_record(cx.stick_list.record[k], g, atom, near_atom, b, margin, rs);
    // Entry ellipse of the stick on this ball, for the ball's own point tests: the far-end
    // section (far radius across, far half-axis along the stick) about point 2.
    Ellipse& e = o.stick_list[k];
    const float a = g.far_radius + margin;
    const float bb = std::fabs(g.far_half_axis) + margin;
    const float q = std::sqrt(std::max(0.0f, a * a - bb * bb)) / std::max(g.projected_length, 1.0E-10f);
    e.flag = b;
    e.cx = g.point[2].x;
    e.cy = g.point[2].y;
    e.f1x = e.cx - q * g.dy;
    e.f1y = e.cy + q * g.dx;
    e.f2x = e.cx + q * g.dy;
    e.f2y = e.cy - q * g.dx;
    e.focal_sum = 2.0f * a;
    e.half = a;
}

void store_sphere(OccluderList& o, const StickGeometry& g, int32_t far_atom) {
    const int32_t k = ++o.count[4];
    if (k > slot_limit(4)) return;
    SphereEntry& e = o.spheres[k];
    e.flag = far_atom;
    e.cx = g.point[1].x;
    e.cy = g.point[1].y;
    e.cdepth = g.point[1].z;
    e.r2 = g.entry_circle;
    e.half = g.near_radius;
}

}  // namespace

void store_shadow_stick(OccluderList& o, const StickGeometry& g, float depth, int32_t sign_flag) {
    const int32_t k = ++o.shadow_stick_count;
    if (k <= slot_limit(6)) {
        Quadrilateral& q = o.shadow_sticks[k];
        fill_quadrilateral(q, g);
        q.code = g.side_code * (1 - 2 * sign_flag);
        q.depth = depth;
    }
    if (g.end_code < 0) {
        const int32_t j = ++o.shadow_ellipse_count;
        if (j > slot_limit(6)) return;
        const int v = -g.end_code;
        const StickPoint& end = g.point[v];
        const float radius = v == 1 ? g.near_radius : g.far_radius;
        Ellipse& e = o.shadow_ellipses[j];
        e.flag = sign_flag != 0 ? -1 : 1;
        e.depth = depth;
        e.cx = end.x;
        e.cy = end.y;
        e.f1x = g.point[7].x;
        e.f1y = g.point[7].y;
        e.f2x = g.point[8].x;
        e.f2y = g.point[8].y;
        e.focal_sum = 2.0f * radius;
        e.half = radius;
    }
}

void push_end_ellipse(OccluderList& o, float cx, float cy, float a, float b, const StickGeometry& g) {
    const float q = std::sqrt(std::max(0.0f, a * a - b * b)) / std::max(g.projected_length, 1.0E-10f);
    const int32_t k = ++o.count[6];
    if (k > slot_limit(6)) return;
    Ellipse& e = o.ellipses[k];
    e.flag = 0;
    e.cx = cx;
    e.cy = cy;
    e.f1x = cx - q * g.dy;
    e.f1y = cy + q * g.dx;
    e.f2x = cx + q * g.dy;
    e.f2y = cy - q * g.dx;
    e.focal_sum = 2.0f * a;
    e.half = a;
}

namespace {

// A label sector entry for the direction from `atom` to `other`, unless the ball of
// `other` already blocks directions (its entries carry its atom number).
void add_stick_sector(int32_t atom, int32_t other) {
    LabelSectors& l = label_sectors;
    for (int32_t i = 1; i <= std::min(l.count, kAngleListCapacity); ++i)
        if (std::abs(l.entries[i]) / 10000 == other) return;
    if (l.count >= kAngleListCapacity) return;
    float phi = std::atan2(projected_model.y[other] - projected_model.y[atom], projected_model.x[other] - projected_model.x[atom]);
    if (phi < 0.0f) phi += 6.2831853f;
    l.entries[++l.count] = static_cast<int32_t>(1000.0f * phi);
}

// What the bonds visited for this ball share; also sets the stick words of the picture.
BallStickPass begin_ball_sticks(DrawingContext& cx, StickGeometry& g, float hatch_spacing, int mode, int32_t atom) {
    const ParameterBlock& pb = picture_words();
    const BallGeometry& s = cx.ball;
    BallStickPass p;
    p.mode = mode;
    p.atom = atom;
    p.element = element_code_in_pass(cx, atom);
    // The light stage runs only for a shown ball; a hidden atom collects its own sticks in
    // the view stage whatever the stage word says.
    p.light = s.shadow_stage_done == 0 && p.element >= 0;
    p.perspective = perspective_applied(pb);
    p.viewing_distance = pb.viewing_distance;
    g.taper_parameter = pb.taper_parameter;
    g.taper_ratio = 1.0f;
    g.hiding_mode = pb.stick_hiding_mode;
    p.eps = pb.picture_line_width / 100.0f;
    // A label pass keeps the label's halo around the sticks.
    const LabelState& L = label_state;
    const bool label_margin = mode > 0 && L.active_kind != 0;
    p.ring = mode > 0 && L.ring_switch != 0;
    p.margin = label_margin ? static_cast<float>(s.outline_copies) * (hatch_spacing / 2.0f) + pb.halo_width
                            : pb.hiding_margin;
    p.box = p.margin + s.r;
    p.units = std::abs(pb.model_code) % 10;
    return p;
}

// The bond as a stick of the pass (see take_bond); inline in the loop over the bonds.
[[gnu::always_inline]] inline bool take_bond_inline(const BallStickPass& p, int32_t b, VisitedStick& v) {
    const ProjectedModel& at = projected_model;
    const int32_t n = at.atom_count;
    const int32_t code = at.bond_code[b];
    if (!(code > 0 || p.element >= 0)) return false;
    const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
    if (a1 < 1 || a1 > n || a2 < 1 || a2 > n || a1 == a2) return false;
    if (at.colour_code[a1] < 0 || at.colour_code[a2] < 0) return false;
    if (p.element <= 0 && a1 != p.atom && a2 != p.atom) return false;
    const int32_t style = at.style_code[b];
    if (style >= 1 && p.units != 0) return false;
    if (style <= 0 && p.light) return false;
    v.bond = b;
    v.style = style;
    v.far_atom = at.z[a2] < at.z[a1] ? a2 : a1;
    v.near_atom = v.far_atom == a1 ? a2 : a1;
    v.plain_radius = stick_fraction(at.bond_radius[b]);
    return true;
}

// Stick radius narrowed by perspective; the taper ratio of the geometry into taper.
[[gnu::always_inline]] inline float perspective_radius(const BallStickPass& p, const VisitedStick& v, float& taper) {
    const float rho = v.plain_radius, D = p.viewing_distance;
    float rs = rho;
    taper = 1.0f;
    if (p.perspective) {
        const float fe = 1.0f - saved_depth(v.near_atom) / D, ff = 1.0f - saved_depth(v.far_atom) / D;
        if (fe > 1.0E-6f && ff > 1.0E-6f) {
            rs = rho / fe;
            taper = fe / ff;
        }
    }
    return rs;
}

[[gnu::always_inline]] inline float cell_corner_radius(const BallStickPass& p, float rs) {
    const ParameterBlock& pb = picture_words();
    if (p.element == kCellCornerCode) rs = std::max(rs, (pb.stick_line_width - 1.0f) * pb.half_line_width);
    return rs;
}

// Stick radius of the bond: narrowed by perspective, widened by the line width (depth-cued
// or that of the picture); the stick words of the geometry to match. The depth cue of the
// line width works on the given colour words.
[[gnu::always_inline]] inline void set_stick_radius(ColourState& colours, const BallStickPass& p, VisitedStick& v, StickGeometry& g) {
    const ParameterBlock& pb = picture_words();
    const float rho = v.plain_radius;
    float rs = perspective_radius(p, v, g.taper_ratio);
    g.radius_correction = (pb.stick_line_width - 1.0f) * pb.picture_line_width;
    if (pb.line_width_cue_mode != 0) {
        colours.input_depth = saved_depth(v.near_atom);
        BROADV(colours, 0, picture_words());
        const float c = colours.line_width - 1.0f;
        rs = std::max(pb.half_line_width * c + rs, 0.0001f);
        g.radius_correction = pb.picture_line_width * c;
    } else {
        rs = cell_corner_radius(p, rs);
    }
    g.stick_radius = rs;
    g.plain_stick_radius = rho;
    g.clip_override = 0;
    v.radius = rs;
}

// Hiding margin of the atom's own stick from far end F towards near end E: narrower the
// more the stick runs across the picture.
float own_stick_margin(const BallStickPass& p, int32_t E, int32_t F) {
    const ProjectedModel& at = projected_model;
    float m = p.margin;
    if (p.mode <= 0) {
        const float dxe = at.x[E] - at.x[F], dye = at.y[E] - at.y[F], dze = at.z[E] - at.z[F];
        const float c = dze / std::sqrt(std::max(dxe * dxe + dye * dye, 1.0E-8f) + dze * dze);
        if (c < 0.5f) m = (c / 0.5f) * p.margin;
        m = 0.33f * m;
    }
    return m;
}

}  // namespace

bool take_bond(const BallStickPass& p, int32_t b, VisitedStick& v) { return take_bond_inline(p, b, v); }

bool own_stick_record_ahead(const BallStickPass& p, int32_t b, StickGeometry& g, StickRecord& r) {
    const ParameterBlock& pb = picture_words();
    VisitedStick v;
    if (pb.line_width_cue_mode != 0 || p.light || p.ring || !take_bond_inline(p, b, v) || v.far_atom != p.atom)
        return false;
    g.taper_parameter = pb.taper_parameter;
    g.hiding_mode = pb.stick_hiding_mode;
    ColourState unused;  // without a line-width cue (see above) the radius reads no colour word
    set_stick_radius(unused, p, v, g);
    const float m = own_stick_margin(p, v.near_atom, p.atom);
    g.hiding_margin = m;
    BINKR(g, 0, v.near_atom, p.atom);
    if (g.hidden_code == 1 || g.hidden_code == 2) return false;
    fill_stick_record(r, g, p.atom, v.near_atom, b, m, v.radius);
    return true;
}

bool stick_radius_ahead(const BallStickPass& p, VisitedStick& v) {
    if (picture_words().line_width_cue_mode != 0) return false;
    float taper = 1.0f;
    v.radius = cell_corner_radius(p, perspective_radius(p, v, taper));
    return true;
}

namespace {

// View stage, a stick of the atom itself: a label sector in the ring pass, the circle where
// a stick leaves the ball towards the back, or a stick towards the viewer for the stick list
// (with its occluder outline and end ellipse). False for any other stick.
bool enter_own_stick(DrawingContext& cx, const BallStickPass& p, const VisitedStick& v) {
    StickGeometry& g = cx.stick_geometry;
    const int32_t atom = p.atom, E = v.near_atom, F = v.far_atom;
    if (atom != E && atom != F) return false;
    if (p.ring) {
        // Beside the ball the atom's sticks block the directions they leave in.
        add_stick_sector(atom, atom == E ? F : E);
        return true;
    }
    if (atom == E) {
        // The stick runs from this atom to the back: the circle where it leaves the ball.
        g.hiding_margin = p.margin;
        BINKR(cx, -1, atom, F);
        if (g.hidden_code != 1 && g.end_code != 1) store_sphere(cx.occluders, g, F);
        return true;
    }
    // The stick runs from this atom towards the viewer: drawn by this atom.
    const float m = own_stick_margin(p, E, F);
    g.hiding_margin = m;
    BINKR(cx, 0, E, atom);
    if (g.hidden_code == 1 || g.hidden_code == 2) return true;
    store_stick_record(cx, atom, E, v.bond, m, v.radius);
    if (picture_words().stick_hiding_mode < 1) {
        if (g.end_code != 4 && g.end_code != 8) append_front_stick(cx.occluders, g);
        offer_end_ellipse(cx, cx.occluders, g, m);
    }
    return true;
}

// What the bonds visited for one ball share beyond the pass: the ball, and whether it takes
// passing sticks at all (both fixed while its bonds are visited).
struct BallVisit {
    BallStickPass p;
    BallCentre ball;
    bool passing = false;
};

// A bond taken for the ball: its stick words, then what it enters.
[[gnu::always_inline]] inline void visit_taken(DrawingContext& cx, const BallVisit& w, VisitedStick& v) {
    const BallStickPass& p = w.p;
    set_stick_radius(cx.colour, p, v, cx.stick_geometry);
    if (!p.light && enter_own_stick(cx, p, v)) return;
    // Any other stick, and the atom's own sticks in the light stage.
    if (w.passing) enter_passing_stick(cx, p, w.ball, v);
}

void visit_bond(DrawingContext& cx, const BallVisit& w, int32_t b) {
    VisitedStick v;
    if (take_bond_inline(w.p, b, v)) visit_taken(cx, w, v);
}

// Whether the stick of another atom lies wholly behind the ball (the first test of a passing
// stick, on the depths of the stage's frame): it then enters nothing.
[[gnu::always_inline]] inline bool wholly_behind(const BallVisit& w, const VisitedStick& v) {
    const BallStickPass& p = w.p;
    if (p.ring || v.far_atom == p.atom || v.near_atom == p.atom) return false;
    const float zF = p.light ? picture_scratch.light_z[v.far_atom] : projected_model.z[v.far_atom];
    const float zE = p.light ? picture_scratch.light_z[v.near_atom] : projected_model.z[v.near_atom];
    return w.ball.z - w.ball.r > std::max(zF, zE);
}

// visit_bond over the bonds of a list in its order. Without a line-width cue a stick visited
// only sets the stick words of the geometry, so those wholly behind the ball are passed over,
// except the last bond taken: the words it leaves behind are those of the whole list.
void visit_bonds(DrawingContext& cx, const BallVisit& w, const std::vector<int32_t>& list) {
    const auto& code = projected_model.bond_code;
    if (picture_words().line_width_cue_mode != 0) {
        for (const int32_t b : list)
            if (code[b] != 0) visit_bond(cx, w, b);
        return;
    }
    int32_t passed_over = 0;  // the last bond taken, when it was passed over
    for (const int32_t b : list) {
        if (code[b] == 0) continue;
        VisitedStick v;
        if (!take_bond_inline(w.p, b, v)) continue;
        if (wholly_behind(w, v)) {
            passed_over = b;
            continue;
        }
        passed_over = 0;
        visit_taken(cx, w, v);
    }
    if (passed_over != 0) visit_bond(cx, w, passed_over);
}

}  // namespace

void KUBIN(DrawingContext& cx, int mode, int32_t atom) {
    const BallGeometry& s = cx.ball;
    BallVisit w;
    w.p = begin_ball_sticks(cx, cx.stick_geometry, cx.ball_words.hatch_spacing, mode, atom);
    w.ball = BallCentre{s.x, s.y, s.z, s.r};
    w.passing = passing_sticks_enter(cx, w.p);
    const BallStickPass& p = w.p;
    // Both stages visit the bonds of the grid near the ball (view frame or light frame) and
    // the atom's own bonds, in table order, so the entries equal those of the plain scan.
    std::vector<int32_t>& cand = cx.candidates.ball_bonds;
    // Gathered ahead on a worker thread: the same list less bonds that would enter nothing.
    const bool ahead = mode == 0 && take_filtered_sticks(p, w.ball, cand);
    if (ahead || stick_candidates(s.x - p.box, s.x + p.box, s.y - p.box, s.y + p.box, atom, cand,
                                  cx.bond_grid_scratch, p.light)) {
        visit_bonds(cx, w, cand);
    } else {
        for_each_projected_bond([&cx, &w](int32_t b) { visit_bond(cx, w, b); });
    }
    // Every limit is at least 1: an empty list needs no clamp (most balls have no stick near).
    auto clamp = [&cx](int slot, int32_t& count) {
        if (count > 0) clamp_work_list(cx, slot, count);
    };
    clamp(3, cx.occluders.count[3]);
    clamp(4, cx.occluders.count[4]);
    clamp(5, cx.occluders.count[5]);
    clamp(6, cx.occluders.count[6]);
    clamp(6, cx.occluders.shadow_stick_count);
    clamp(6, cx.occluders.shadow_ellipse_count);
}

}  // namespace gittron
