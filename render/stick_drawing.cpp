/*
 * Draws the sticks of one atom in turn. For each record of the atom's stick list, STAEBE puts the
 * stick's box, centre and axis into sd, and the collectors then test balls and other sticks
 * against those words and fill the shared occluder lists: slot 1 balls, slot 2 shadow balls, slot
 * 5 stick outlines, slot 6 thin-end ellipses. UMSHAS is called last and draws against these lists,
 * so the counts are cleared before each stick and the collectors run before it. A ball that covers
 * the whole stick ends the work on that stick early.
 */
#include "render/stick_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_model.hpp"
#include "devices/depth_cue_words.hpp"
#include "render/atom_grid.hpp"
#include "render/depth_cue.hpp"
#include "render/device_coordinates.hpp"
#include "render/dot_shading.hpp"
#include "devices/colour_steps.hpp"
#include "render/emit.hpp"
#include "render/occluder_list.hpp"
#include "render/picture_words.hpp"
#include "render/renderer_state.hpp"
#include "render/scope_guard.hpp"
#include "render/stick_bond_grid.hpp"
#include "render/stick_entries.hpp"
#include "render/stick_geometry.hpp"
#include "render/stick_illumination.hpp"
#include "render/stick_state.hpp"
#include "render/visibility.hpp"
#include "shell/keyboard.hpp"

namespace gittron {

// Working words of the stick in hand, cleared once per atom and refilled per stick. The axis ends
// may be moved slightly in x to keep slopes finite, so exact atom positions must come from the
// atom table.
StickDraw sd;

namespace {

// One buffer kept for the life of the program, so repeated collections reuse its capacity. Callers
// hold a reference to it while visiting, so a nested ball collection would overwrite the list
// being walked.
std::vector<int32_t>& candidate_buffer() {
    static std::vector<int32_t> buffer;
    return buffer;
}

// Separate from the ball buffer for the same reason: its reference stays in use during a whole
// stick collection.
std::vector<int32_t>& bond_buffer() {
    static std::vector<int32_t> buffer;
    return buffer;
}

// Ball occluders of the current stick (view frame). Returns false when a ball in front
// covers the whole stick.
bool collect_ball_occluders() {
    const ParameterBlock& pb = parameters;
    const AtomTable& at = atom_table;
    OccluderList& o = occluders;
    const float m = pb.hiding_margin;
    const StickRecord& rec = stick_list.record[renderer.stick_index];
    // The whole-number part of full_radius is dropped, which leaves margin plus stick radius: 2.17
    // gives 0.17. This holds only while that sum stays below 1.
    const float w = std::fmod(std::fabs(rec.full_radius), 1.0f);
    const Vec3 d = sd.b - sd.a;
    // The division relies on STAEBE having spread the axis ends in x when they nearly coincide.
    const float slope = d.y / d.x, intercept = sd.a.y - slope * sd.a.x;
    bool covered = false;
    auto visit = [&](int32_t j) {
        // The stick's own two balls are not occluders here; the partner's ball is handled by the
        // near-end exclusion in STAEBE. Once the stick is covered, the remaining visits do
        // nothing.
        if (covered || j == sd.atom || j == sd.partner || at.colour_code[j] < 0) return;
        const float rj = at.radius[j];
        const float xj = at.x[j], yj = at.y[j], zj = at.z[j];
        // Cheap rejection first: the ball's box misses the stick's box, or its foremost point lies
        // behind the far end of the axis.
        if (xj - rj > sd.box_hi_x || xj + rj < sd.box_lo_x || yj - rj > sd.box_hi_y || yj + rj < sd.box_lo_y ||
            zj + rj < sd.a.z)
            return;
        // Depth gained along the axis from end a to the ball's centre, taken over the longer
        // projected component so that the divisor is the larger one. With a at the origin, d = (4,
        // 1, 2) and xj = 2, t is 1, so a ball at depth 3 has dzb = 2 and lies in front.
        const float t = std::fabs(d.x) < std::fabs(d.y) ? (d.z / d.y) * (yj - sd.a.y) : (d.z / d.x) * (xj - sd.a.x);
        const float dzb = zj - t - sd.a.z;
        const bool j_corner = std::abs(at.element_code[j]) == kCellCornerCode;
        if (!(sd.corner || dzb >= 0.0f)) return;
        const float rr = rj + m;
        // Sum and difference of the two circle radii. A negative R2 means the ball's circle is the
        // larger: with bounding 1 and rr 3, R2 is -2, and a centre distance of up to 2 puts the
        // whole stick inside the ball's circle.
        const float R1 = rr + sd.bounding, R2 = sd.bounding - rr;
        const float q = (sd.cx - xj) * (sd.cx - xj) + (sd.cy - yj) * (sd.cy - yj);
        if (!sd.corner && q <= R2 * R2 && R2 <= 0.0f) {
            covered = true;
            return;
        }
        if (!(q < R1 * R1)) return;
        // The bounding circle is generous for a long thin stick, so the distance from the axis
        // line decides. With a level axis at y = 0, yj = 1.5, w = 0.2 and rr = 1.2, the gap of 1.3
        // rejects the ball.
        if (std::fabs(yj - slope * xj - intercept) / std::sqrt(slope * slope + 1.0f) - w >= rr) return;
        int32_t sphere = 0;
        // Cell corners need the distance in space as well. A corner ball pierced by the axis of an
        // ordinary stick is dropped. For a stick that starts at a corner, a pierced ball is kept
        // and flagged as a sphere, while one that is not pierced must still lie in front.
        if (sd.corner || j_corner) {
            const Vec3 pj = Vec3{xj, yj, zj} - sd.a;
            const Vec3 c = cross(pj, d);
            // Squared distance of the ball's centre from the axis line, |pj x d|^2 / |d|^2. The
            // lower bound on the divisor covers an axis of vanishing length.
            const float dist2 = dot(c, c) / std::max(dot(d, d), 1.0E-12f);
            if (!sd.corner) {
                if (dist2 < rj * rj) return;
            } else if (dist2 < rj * rj) {
                sphere = 1;
            } else if (dzb < 0.0f) {
                return;
            }
        }
        // Slots are numbered from 1. Counting goes on past the limit while storing stops, so
        // clamp_work_list receives the number of entries that were wanted.
        const int32_t k = ++o.count[1];
        if (k > slot_limit(1)) return;
        // A pierced ball keeps its true radius; the others are enlarged by the hiding margin.
        const float radius = sphere != 0 ? rj : rj + m;
        o.ball_atom[k] = j;
        o.ball_sphere_flag[k] = sphere;
        o.ball_radius[k] = radius;
        o.ball_r2[k] = radius * radius;
        ++o.ball_entry_flag;
    };
    const AtomGrid& grid = view_grid();
    if (renderer.use_plain_scan != 0 || !grid.valid()) {
        for (int32_t j = 1; j <= at.atom_count && !covered; ++j) visit(j);
    } else {
        // The grid is asked for centres in a square, so half the longer box side is widened by the
        // largest radius. A box of 4 by 2 with a largest radius of 1.5 gives h = 3.5, which
        // reaches every ball that can touch the box.
        std::vector<int32_t>& cand = candidate_buffer();
        const float h = std::max(sd.box_hi_x - sd.box_lo_x, sd.box_hi_y - sd.box_lo_y) / 2.0f + grid.largest_radius();
        grid.candidates((sd.box_lo_x + sd.box_hi_x) / 2.0f, (sd.box_lo_y + sd.box_hi_y) / 2.0f, h, cand);
        for (const int32_t j : cand) {
            if (covered) break;
            visit(j);
        }
    }
    // The flag counts stored balls and is capped after the clamp, so that it agrees with the count
    // left in the list.
    clamp_work_list(1, o.count[1]);
    o.ball_entry_flag = std::min(o.ball_entry_flag, o.count[1]);
    return !covered;
}

// Balls that cast shadows on the current stick, in the light frame (perspective off).
void collect_shadow_balls() {
    // Follows the tests of collect_ball_occluders, but with light-frame positions, over the whole
    // atom table and without the shortcut for a covered stick.
    const ParameterBlock& pb = parameters;
    const AtomTable& at = atom_table;
    OccluderList& o = occluders;
    const PictureScratch& ps = picture_scratch;
    const StickRecord& rec = stick_list.record[renderer.stick_index];
    const float w = std::fmod(std::fabs(rec.full_radius), 1.0f);
    const Mat3& lm = pb.light_matrix;
    // Local copies, so the shift in x further down leaves the light positions of the atoms
    // untouched.
    Vec3 a{ps.light_x[sd.atom], ps.light_y[sd.atom], ps.light_z[sd.atom]};
    Vec3 b{ps.light_x[sd.partner], ps.light_y[sd.partner], ps.light_z[sd.partner]};
    // Stick box in the light frame.
    float lo_x = 3e38f, hi_x = -3e38f, lo_y = 3e38f, hi_y = -3e38f, cx = 0, cy = 0;
    float corner_x[4], corner_y[4];
    const int corners[4] = {3, 4, 7, 8};
    for (int i = 0; i < 4; ++i) {
        const StickPoint& q = rec.point[corners[i]];
        // The record holds view-frame corners, which are turned into the light frame here. The
        // third row is left out because the box and the circle need no depth.
        corner_x[i] = lm(1, 1) * q.x + lm(1, 2) * q.y + lm(1, 3) * q.z;
        corner_y[i] = lm(2, 1) * q.x + lm(2, 2) * q.y + lm(2, 3) * q.z;
        lo_x = std::min(lo_x, corner_x[i]);
        hi_x = std::max(hi_x, corner_x[i]);
        lo_y = std::min(lo_y, corner_y[i]);
        hi_y = std::max(hi_y, corner_y[i]);
        cx += corner_x[i] / 4.0f;
        cy += corner_y[i] / 4.0f;
    }
    // With an end code above 1 the stick reaches past its corner points, so both the box and the
    // bounding circle grow by end_widening.
    const float widen = rec.end_code > 1 ? rec.end_widening : 0.0f;
    const float mm = pb.hiding_margin + widen;
    lo_x -= mm, hi_x += mm, lo_y -= mm, hi_y += mm;
    const float bounding = std::hypot(corner_x[0] - cx, corner_y[0] - cy) + widen;
    if (std::fabs(b.x - a.x) <= sd.vertical_step) {
        b.x += sd.vertical_step;
        a.x -= sd.vertical_step;
    }
    const Vec3 d = b - a;
    const float slope = d.y / d.x, intercept = a.y - slope * a.x;
    for (int32_t j = 1; j <= at.atom_count; ++j) {
        if (at.colour_code[j] < 0) continue;
        bool own_end = false;
        // Of the stick's two end balls, only the one nearer the light can shade it. If d.z > 0
        // that is the partner and the atom is skipped; if d.z < 0 it is the reverse. At equal
        // depth both stay.
        if (j == sd.atom) {
            if (d.z > 0.0f) continue;
            own_end = true;
        } else if (j == sd.partner) {
            if (d.z < 0.0f) continue;
            own_end = true;
        }
        const float rj = at.radius[j];
        const float xj = ps.light_x[j], yj = ps.light_y[j], zj = ps.light_z[j];
        if (xj - rj > hi_x || xj + rj < lo_x || yj - rj > hi_y || yj + rj < lo_y || zj + rj < a.z) continue;
        const float t = std::fabs(d.x) < std::fabs(d.y) ? (d.z / d.y) * (yj - a.y) : (d.z / d.x) * (xj - a.x);
        const float dzb = zj - t - a.z;
        // An end ball touches the stick, so it is exempt from the test that the ball must lie
        // above the axis.
        if (!(own_end || dzb >= 0.0f)) continue;
        // No hiding margin is added to rj here or in the stored radius: the shadow takes the true
        // size of the ball.
        const float R1 = rj + bounding;
        const float q = (cx - xj) * (cx - xj) + (cy - yj) * (cy - yj);
        if (!(q < R1 * R1)) continue;
        if (std::fabs(yj - slope * xj - intercept) / std::sqrt(slope * slope + 1.0f) - w >= rj) continue;
        if (std::abs(at.element_code[j]) == kCellCornerCode) {
            const Vec3 pj = Vec3{xj, yj, zj} - a;
            const Vec3 c = cross(pj, d);
            if (dot(c, c) / std::max(dot(d, d), 1.0E-12f) < rj * rj) continue;
        }
        // Balls further above the axis than the depth limit throw no shadow on the stick.
        if (dzb > pb.shadow_depth_limit) continue;
        const int32_t k = ++o.count[2];
        if (k > slot_limit(2)) continue;
        o.shadow_atom[k] = j;
        o.shadow_radius[k] = rj;
    }
    clamp_work_list(2, o.count[2]);
}

// An edge in projection with the depths of its ends, also held as y = slope * x + intercept for
// the crossing tests.
struct Line2 {
    float x0, y0, z0, x1, y1, z1, slope, intercept;
};

// Spreads a nearly vertical edge in x so that its slope is finite. With both ends at x = 1, a rise
// of 2 and a push of 0.01, the ends become 0.99 and 1.01 and the slope is 100. The push must be
// positive, which STAEBE ensures for vertical_step.
Line2 make_line(Vec3 s, Vec3 e, float push) {
    if (std::fabs(e.x - s.x) <= push) {
        s.x += push;
        e.x -= push;
    }
    Line2 l{s.x, s.y, s.z, e.x, e.y, e.z, 0, 0};
    l.slope = (e.y - s.y) / (e.x - s.x);
    l.intercept = s.y - l.slope * s.x;
    return l;
}

// Linear depth along the edge: halfway between depths 1 and 3 it gives 2. An edge without extent
// in x gives its starting depth.
float depth_at(const Line2& l, float x) {
    const float dx = l.x1 - l.x0;
    return std::fabs(dx) < 1.0E-12f ? l.z0 : l.z0 + (l.z1 - l.z0) * (x - l.x0) / dx;
}

// Testing x alone is enough because make_line has removed vertical edges. The end points count as
// inside.
bool within(const Line2& l, float x) { return x >= std::min(l.x0, l.x1) && x <= std::max(l.x0, l.x1); }

// Crossings of this stick's edges with the other stick's outline (lines 5-8).
StickCrossing GERGER_lines(const Line2* own, int own_count, const Line2* other, bool first_only) {
    // With first_only the return comes before anything is stored, so flag is 1 while count stays
    // 0. Callers must test flag in that case and count otherwise.
    StickCrossing c;
    for (int i = 0; i < own_count; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Parallel edges have no single crossing, and the next line would divide by almost
            // zero.
            if (std::fabs(own[i].slope - other[j].slope) < 1.0E-6f) continue;
            // Equates the two line equations. For y = x and y = -x + 4 this is (0 - 4) / (-1 - 1)
            // = 2.
            const float x = (own[i].intercept - other[j].intercept) / (other[j].slope - own[i].slope);
            if (!within(own[i], x) || !within(other[j], x)) continue;
            c.flag = 1;
            if (first_only) return c;
            if (c.count < 4) {
                c.x[c.count] = x;
                c.y[c.count] = own[i].slope * x + own[i].intercept;
                c.depth_this[c.count] = depth_at(own[i], x);
                c.depth_other[c.count] = depth_at(other[j], x);
                ++c.count;
            }
        }
    }
    return c;
}

// Other sticks in front of the current one (slot 5) and their thin-end ellipses (slot 6).
void collect_stick_occluders() {
    // Each bond passes tests of rising cost: bond validity, box, depth, bounding circles and
    // outline crossings. Only a bond that survives them goes to BINKR, whose result in
    // stick_geometry becomes the list entry.
    const ParameterBlock& pb = parameters;
    const AtomTable& at = atom_table;
    OccluderList& o = occluders;
    StickGeometry& g = stick_geometry;
    const StickRecord& rec = stick_list.record[renderer.stick_index];
    const float m = pb.hiding_margin;
    const float step = sd.vertical_step;
    const bool perspective = pb.perspective_flag > 0 && pb.viewing_distance != 0.0f;
    const float D = pb.viewing_distance;
    const float w_own = std::fmod(std::fabs(rec.full_radius), 1.0f);
    const Vec3 p3 = from(rec.end_code >= 2 ? rec.p13 : rec.point[3]);
    const Vec3 p4 = from(rec.end_code >= 2 ? rec.p14 : rec.point[4]);
    const Vec3 p7 = from(rec.point[7]), p8 = from(rec.point[8]);
    // The two long sides come first, so an ordinary stick can be tested with just these by passing
    // a count of 2.
    const Line2 own[4] = {make_line(p3, p7, step), make_line(p4, p8, step), make_line(p3, p4, step),
                          make_line(p7, p8, step)};
    const Vec3 axis = sd.b - sd.a;
    const float own_slope = axis.y / axis.x, own_intercept = sd.a.y - own_slope * sd.a.x;
    // The record holds the far radius and the ratio of near to far, each with a sign that carries
    // other information. Far 0.2 and ratio -1.25 give a near radius of 0.25.
    const float near_radius = std::fabs(rec.end_radius * rec.radius_ratio);
    auto visit = [&](int32_t b) {
        const int32_t code = bond_table.bond_code[b];
        int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        if (a1 < 1 || a2 < 1 || a1 > at.atom_count || a2 > at.atom_count || a1 == a2) return;
        // The bond of the current stick is left out in either order of its atoms, since a stick
        // must not hide itself.
        if ((a1 == sd.atom && a2 == sd.partner) || (a2 == sd.atom && a1 == sd.partner)) return;
        if (at.colour_code[a1] < 0 || at.colour_code[a2] < 0) return;
        // From here on a1 is the far end and a2 the near end.
        if (at.z[a2] < at.z[a1]) std::swap(a1, a2);
        Vec3 P1{at.x[a1], at.y[a1], at.z[a1]}, P2{at.x[a2], at.y[a2], at.z[a2]};
        float rb = stick_fraction(bond_table.bond_radius[b]);
        g.taper_ratio = 1.0f;
        if (perspective) {
            // Perspective enlarges the stick by the near end's factor and records the taper. With
            // D = 10 and depths of 0 (far) and 2 (near), f1 = 1 and f2 = 0.8, so a radius of 0.1
            // becomes 0.125 and the ratio is 0.8. If either factor is not clearly positive, both
            // values stay unscaled.
            const float f1 = 1.0f - saved_depth(a1) / D, f2 = 1.0f - saved_depth(a2) / D;
            if (f1 > 1.0E-6f && f2 > 1.0E-6f) {
                rb = rb / f2;
                g.taper_ratio = f2 / f1;
            }
        }
        if (pb.line_width_cue_mode != 0) {
            // The depth must be set before the BROADV call, because line_width is read right after
            // it. A width of 1 leaves rb unchanged.
            depth_cue.input_depth = P2.z;
            BROADV(0);
            rb = (depth_cue_block.line_width - 1.0f) * pb.half_line_width + rb;
        }
        rb = std::max(rb, 1.0E-4f);
        if (std::min(P1.x, P2.x) - rb > sd.box_hi_x || std::max(P1.x, P2.x) + rb < sd.box_lo_x ||
            std::min(P1.y, P2.y) - rb > sd.box_hi_y || std::max(P1.y, P2.y) + rb < sd.box_lo_y)
            return;
        const int32_t style = bond_table.style_code[b];
        // Mode 0 is the ordinary case, 1 is added for a stick that starts at a cell corner and 2
        // for another stick with a negative style code. Only mode 0 is decided by mean depth; the
        // others compare depths at the crossings.
        const int mode = (sd.corner ? 1 : 0) + (style < 0 ? 2 : 0);
        if (!(mode != 0 || sd.mean_depth < (P1.z + P2.z) / 2.0f)) return;
        if (std::fabs(P2.x - P1.x) <= step) {
            P2.x += step;
            P1.x -= step;
        }
        const Vec3 d = P2 - P1;
        const float L = std::max(std::hypot(d.x, d.y), 1.0E-10f);
        // An end is thin when its ball is smaller than a tenth of the stick radius, so that the
        // ball cannot hide the stick's end. If both ends qualify, the near end wins.
        int32_t thin = 0;
        if (style >= 0) {
            if (at.radius[a1] < 0.1f * rb) thin = 1;
            if (at.radius[a2] < 0.1f * rb) thin = 2;
        }
        const float w = m + rb;
        // Length of axis inside each end ball, up to where an edge at half-width w meets the
        // sphere. A radius of 0.5 and w = 0.3 give 0.4. A ball narrower than the stick gives 0.
        float e1 = std::sqrt(std::max(0.0f, at.radius[a1] * at.radius[a1] - w * w));
        float e2 = std::sqrt(std::max(0.0f, at.radius[a2] * at.radius[a2] - w * w));
        // Half the length left between the balls. With L = 3, e1 = 0.4 and e2 = 0.6, h is 1 and
        // the middle lies 1.4 from P1. Zero or less means that the balls cover the stick.
        float h = (L - e2 - e1) / 2.0f;
        if (thin != 0) h += w;
        if (h <= 0.0f) return;
        const float mx = P1.x + (h + e1) / L * d.x, my = P1.y + (h + e1) / L * d.y;
        const float Rb = std::sqrt(h * h + w * w);
        if (!((sd.cx - mx) * (sd.cx - mx) + (sd.cy - my) * (sd.cy - my) < (Rb + sd.bounding) * (Rb + sd.bounding)))
            return;
        float ws = near_radius + w;
        // Two distances show whether the sticks run over each other: the other stick's middle from
        // this axis, and this stick's centre from the other axis. If either is within the summed
        // half-widths, an ordinary stick is accepted without a crossing test.
        const float dist_mid = std::fabs(my - own_slope * mx - own_intercept) / std::sqrt(own_slope * own_slope + 1.0f);
        const float dist_centre = std::fabs((sd.cx - P1.x) * d.y - (sd.cy - P1.y) * d.x) / L;
        bool accept = false;
        if ((dist_mid > ws && dist_centre > ws) || mode != 0) {
            // Outline of the other stick's visible segment.
            const float f1 = (thin == 1 ? e1 - w : e1) / L, f2 = 1.0f - (thin == 2 ? e2 - w : e2) / L;
            const Vec3 s0 = P1 + f1 * d, s1 = P1 + f2 * d;
            const Vec3 n{-d.y / L * w, d.x / L * w, 0.0f};
            const Line2 other[4] = {make_line(s0 + n, s1 + n, 2.0f * step), make_line(s0 - n, s1 - n, 2.0f * step),
                                    make_line(s0 + n, s0 - n, step), make_line(s1 + n, s1 - n, step)};
            const StickCrossing c = GERGER_lines(own, mode == 0 ? 2 : 4, other, mode == 0);
            if (mode == 0) {
                accept = c.flag != 0;
            } else if (c.count > 0) {
                // The depth tolerance is one and a half times the summed half-widths. For modes 2
                // and 3 the other stick must be in front by at least that much at every crossing.
                // For mode 1 one crossing suffices where it is not further behind than that. With
                // a tolerance of 0.3, differences of 0.4 and 0.2 fail the first rule and pass the
                // second.
                ws *= 1.5f;
                if (mode >= 2) {
                    accept = true;
                    for (int i = 0; i < c.count; ++i)
                        if (c.depth_other[i] - c.depth_this[i] < ws) accept = false;
                } else {
                    for (int i = 0; i < c.count; ++i)
                        if (c.depth_other[i] - c.depth_this[i] > -ws) accept = true;
                }
            }
        } else {
            accept = true;  // the sticks overlap along their axes
        }
        if (!accept) return;
        // BINKR takes its input from these shared words, so they must all be set before the call;
        // values from an earlier stick would otherwise carry over.
        g.clip_override = 0;
        g.radius_correction = 0.0f;
        g.stick_radius = rb;
        g.hiding_margin = m;
        BINKR((a1 == sd.atom || a1 == sd.partner) ? 0 : 1, a2, a1);
        if (g.hidden_code < 1) {
            const int32_t k = ++o.count[5];
            if (k <= slot_limit(5)) {
                Quadrilateral& q = o.sticks[k];
                q.code = g.side_code;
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
        }
        // The thin end is offered even when BINKR reports the sides as hidden. It has to pass its
        // own box, circle and axis tests, like those for balls.
        if (thin != 0) {
            const int32_t end_atom = thin == 2 ? a2 : a1;
            const StickPoint& c = thin == 2 ? g.point[15] : g.point[16];
            const float a = (thin == 2 ? g.near_radius : g.far_radius);
            const float bh = std::fabs(thin == 2 ? g.near_half_axis : g.far_half_axis);
            const float ex = at.x[end_atom], ey = at.y[end_atom];
            const float rr = a + m;
            if (ex - a > sd.box_hi_x || ex + a < sd.box_lo_x || ey - a > sd.box_hi_y || ey + a < sd.box_lo_y) return;
            if (!((sd.cx - ex) * (sd.cx - ex) + (sd.cy - ey) * (sd.cy - ey) < (rr + sd.bounding) * (rr + sd.bounding)))
                return;
            if (std::fabs(ey - own_slope * ex - own_intercept) / std::sqrt(own_slope * own_slope + 1.0f) - w_own >= rr)
                return;
            push_end_ellipse(c.x, c.y, a + m, bh + m, g);
        }
    };
    std::vector<int32_t>& cand = bond_buffer();
    // Atom 0 asks for bonds by position only. The list is a superset, so visit repeats the exact
    // tests, and the plain scan gives the same entries when no grid can be used.
    if (stick_candidates(sd.box_lo_x, sd.box_hi_x, sd.box_lo_y, sd.box_hi_y, 0, cand)) {
        for (const int32_t b : cand)
            if (bond_table.bond_code[b] != 0) visit(b);
    } else {
        for_each_bond(visit);
    }
    // Both lists are clamped before their counts are added into the total.
    clamp_work_list(6, o.count[6]);
    clamp_work_list(5, o.count[5]);
    o.stick_entry_count = o.count[5] + o.count[6];
}

}  // namespace

void STAEBE(int32_t atom) {
    const ParameterBlock& pb = parameters;
    RendererState& s = renderer;
    const AtomTable& at = atom_table;
    OccluderList& o = occluders;
    StickGeometry& g = stick_geometry;
    if (atom < 1 || atom > at.atom_count) return;
    g.clip_override = 0;
    g.radius_correction = 0.0f;
    g.hiding_margin = pb.hiding_margin;
    g.taper_parameter = pb.taper_parameter;
    g.hiding_mode = pb.stick_hiding_mode;
    sd = StickDraw{};
    sd.atom = atom;
    sd.corner = std::abs(at.element_code[atom]) == kCellCornerCode;
    sd.vertical_step = pb.picture_line_width / 100.0f;
    // A zero step would leave vertical axes and edges with an infinite slope.
    if (sd.vertical_step <= 0.0f) sd.vertical_step = 1.0E-6f;
    // The count of slot 3 may exceed the number of records stored, so it is capped before the
    // records are read.
    const int32_t count = std::min(o.count[3], slot_limit(3));
    // Restores the drawing words on every way out, including the early returns on a non-zero
    // status.
    RestoreOnExit<int32_t> keep_atom(s.drawing_atom, s.drawing_atom);
    RestoreOnExit<int32_t> keep_bond(s.drawing_bond, s.drawing_bond);
    for (int k = 1; k <= count; ++k) {
        const StickRecord& rec = stick_list.record[k];
        // A negative partner marks a bond with a negative code; its record is kept in the list but
        // not drawn here.
        if (rec.partner < 0) continue;
        const int32_t partner = rec.partner;
        if (partner < 1 || partner > at.atom_count) continue;
        KEYCHK(-1);
        if (status_word() != 0) return;
        FARBE(5, rec.bond);
        // Slot 3 must stay as it is, since this loop is walking it.
        o.count[1] = o.count[2] = o.count[5] = o.count[6] = 0;
        o.shadow_stick_count = o.shadow_ellipse_count = 0;
        o.ball_entry_flag = 0;
        o.stick_entry_count = 0;
        sd.partner = partner;
        s.stick_index = k;
        sd.a = {at.x[atom], at.y[atom], at.z[atom]};
        sd.b = {at.x[partner], at.y[partner], at.z[partner]};
        if (pb.shading_code_flag >= 0 && pb.shading_switch != 0) FARBE(6, rec.bond);
        // Stick box in the view frame.
        const float widen = rec.end_code > 1 ? rec.end_widening : 0.0f;
        const float mm = pb.hiding_margin + widen;
        float lo_x = 3e38f, hi_x = -3e38f, lo_y = 3e38f, hi_y = -3e38f, cx = 0, cy = 0;
        const int corners[4] = {3, 4, 7, 8};
        for (int c : corners) {
            lo_x = std::min(lo_x, rec.point[c].x);
            hi_x = std::max(hi_x, rec.point[c].x);
            lo_y = std::min(lo_y, rec.point[c].y);
            hi_y = std::max(hi_y, rec.point[c].y);
            cx += rec.point[c].x / 4.0f;
            cy += rec.point[c].y / 4.0f;
        }
        sd.cx = cx;
        sd.cy = cy;
        sd.box_lo_x = lo_x - mm;
        sd.box_hi_x = hi_x + mm;
        sd.box_lo_y = lo_y - mm;
        sd.box_hi_y = hi_y + mm;
        sd.bounding = std::hypot(rec.point[3].x - cx, rec.point[3].y - cy) + widen;
        sd.mean_depth = (sd.a.z + sd.b.z) / 2.0f;
        // Done after the box and before the collectors. The difference in x ends up between one
        // and three steps: with a step of 0.01, -0.004 becomes 0.016.
        if (std::fabs(sd.b.x - sd.a.x) <= sd.vertical_step) {
            sd.b.x += sd.vertical_step;
            sd.a.x -= sd.vertical_step;
        }
        if (pb.shading_code_flag == 0 && pb.shading_switch != 0 && !sd.corner && pb.perspective_flag <= 0)
            collect_shadow_balls();
        if (!collect_ball_occluders()) continue;  // a ball in front hides the whole stick
        if (pb.stick_hiding_mode == 0) collect_stick_occluders();
        o.stick_entry_count = o.count[5] + o.count[6];
        // Near-end exclusion: the partner's ball.
        float excl = at.radius[partner] - (device_shading_code() == 0 ? pb.half_line_width : 0.0f);
        // Without the clamp, a ball smaller than half a line width would give a false zone when
        // squared: 0.1 - 0.3 = -0.2 would become 0.04 instead of 0.
        excl = std::max(0.0f, excl);
        sd.near_exclusion = excl * excl;
        sd.near_x = at.x[partner];
        sd.near_y = at.y[partner];
        s.drawing_atom = atom;
        s.drawing_bond = rec.bond;
        // The stick is drawn again for as long as two_colour_flag is non-zero after the FARBE
        // call.
        for (;;) {
            UMSHAS(k);
            if (status_word() != 0) return;
            FARBE(7, rec.bond);
            if (pb.two_colour_flag == 0) break;
        }
    }
}

}  // namespace gittron
