#include "render/stick/stick_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "common/view_block.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_state.hpp"
#include "devices/depth_cue_words.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/hiding/candidate_prefetch.hpp"
#include "devices/depth_cue.hpp"
#include "common/device_coordinates.hpp"
#include "render/ball/dot_shading.hpp"
#include "devices/colour_steps.hpp"
#include "render/picture/ball_words.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/pass_control.hpp"
#include "render/picture/emit.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/stick/passing_sticks.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/scope_guard.hpp"
#include "render/stick/stick_bond_grid.hpp"
#include "render/stick/stick_entries.hpp"
#include "render/stick/stick_geometry.hpp"
#include "render/stick/stick_illumination.hpp"
#include "render/stick/stick_state.hpp"
#include "render/hiding/visibility.hpp"
#include "render/stick/stick_hypot.hpp"
#include "shell/keyboard.hpp"
#include "structure/view_geometry.hpp"

namespace gittron {

GITTRON_BLOCK(SticksAheadCheck, ahead_check);

namespace {

// The atom of a stick, its partner and whether the atom is a cell corner.
struct StickOwner {
    int32_t atom = 0, partner = 0;
    bool corner = false;
};

bool same_frame(const PassFrame& a, const PassFrame& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

StickShape shape_of(const StickRecord& rec) {
    StickShape sh;
    const int corners[4] = {3, 4, 7, 8};
    for (int i = 0; i < 4; ++i) sh.corner[i] = rec.point[corners[i]];
    sh.end_code = rec.end_code;
    sh.end_widening = rec.end_code > 1 ? rec.end_widening : 0.0f;
    if (rec.end_code >= 2) {
        sh.near_x[0] = rec.p13.x, sh.near_y[0] = rec.p13.y;
        sh.near_x[1] = rec.p14.x, sh.near_y[1] = rec.p14.y;
    }
    sh.full_radius = rec.full_radius;
    sh.near_radius = std::fabs(rec.end_radius * rec.radius_ratio);
    sh.partner = rec.partner;
    return sh;
}

float radius_fraction(float full_radius) { return stick_fraction(full_radius); }

float vertical_step_of_picture() {
    const float step = picture_words().picture_line_width / 100.0f;
    return step <= 0.0f ? 1.0E-6f : step;
}

// The light is tilted for each stick in perspective (a positive flag only).
bool light_tilted() {
    const ParameterBlock& pb = picture_words();
    return pb.perspective_flag > 0 && pb.viewing_distance != 0.0f;
}

// Box, bounding circle and axis of a stick in the frame of one pass: corners (x, y) of its
// quadrilateral and its two ends a (this atom) and b (the partner).
PassFrame frame_of(const StickRecord& rec, const float corner_x[4], const float corner_y[4], Vec3 a, Vec3 b,
                   float vertical_step) {
    const float widen = rec.end_code > 1 ? rec.end_widening : 0.0f;
    const float mm = picture_words().hiding_margin + widen;
    PassFrame f;
    float lo_x = corner_x[0], hi_x = corner_x[0], lo_y = corner_y[0], hi_y = corner_y[0], cx = 0, cy = 0;
    for (int i = 0; i < 4; ++i) {
        lo_x = std::min(lo_x, corner_x[i]);
        hi_x = std::max(hi_x, corner_x[i]);
        lo_y = std::min(lo_y, corner_y[i]);
        hi_y = std::max(hi_y, corner_y[i]);
        cx += corner_x[i] / 4.0f;
        cy += corner_y[i] / 4.0f;
    }
    f.cx = cx;
    f.cy = cy;
    f.box_lo_x = lo_x - mm;
    f.box_hi_x = hi_x + mm;
    f.box_lo_y = lo_y - mm;
    f.box_hi_y = hi_y + mm;
    f.bounding = stick_hypot(corner_x[0] - cx, corner_y[0] - cy) + widen;
    f.mean_depth = (a.z + b.z) / 2.0f;
    if (std::fabs(b.x - a.x) <= vertical_step) {
        b.x += vertical_step;
        a.x -= vertical_step;
    }
    f.a = a;
    f.b = b;
    return f;
}

// The frame of the view pass of a stick of atom `atom` with its partner.
PassFrame view_frame(const StickRecord& rec, int32_t atom, int32_t partner, float vertical_step) {
    const ProjectedModel& at = projected_model;
    float corner_x[4], corner_y[4];
    const int corners[4] = {3, 4, 7, 8};
    for (int i = 0; i < 4; ++i) {
        corner_x[i] = rec.point[corners[i]].x;
        corner_y[i] = rec.point[corners[i]].y;
    }
    return frame_of(rec, corner_x, corner_y, Vec3{at.x[atom], at.y[atom], at.z[atom]},
                    Vec3{at.x[partner], at.y[partner], at.z[partner]}, vertical_step);
}

// The frame of the light pass: the quadrilateral and ends in the light frame.
PassFrame light_frame(const StickRecord& rec, int32_t atom, int32_t partner, float vertical_step) {
    const ParameterBlock& pb = picture_words();
    const PictureScratch& ps = picture_scratch;
    const bool applied = perspective_applied(picture_words());
    const float D = pb.viewing_distance;
    const float D2 = pb.double_viewing_distance != 0.0f ? pb.double_viewing_distance : 2.0f * D;
    const Mat3& lm = pb.light_matrix;
    float corner_x[4], corner_y[4];
    const int corners[4] = {3, 4, 7, 8};
    for (int i = 0; i < 4; ++i) {
        const StickPoint& p = rec.point[corners[i]];
        float x = p.x, y = p.y, z = p.z;
        if (applied) {
            const float den = z + D2;
            z = std::fabs(den) > 1.0E-12f ? z * D2 / den : z;
            const float f = 1.0f - z / D;
            x *= f;
            y *= f;
        }
        corner_x[i] = lm(1, 1) * x + lm(1, 2) * y + lm(1, 3) * z;
        corner_y[i] = lm(2, 1) * x + lm(2, 2) * y + lm(2, 3) * z;
    }
    return frame_of(rec, corner_x, corner_y, Vec3{ps.light_x[atom], ps.light_y[atom], ps.light_z[atom]},
                    Vec3{ps.light_x[partner], ps.light_y[partner], ps.light_z[partner]}, vertical_step);
}

// Where the ball occluders of a stick go: straight into the occluder list, or recorded
// (on a worker thread) to be put there later in the same order.
struct OccluderOut {
    OccluderList& o;
    BallGeometry& s;  // the eye-ball entry goes into the stick's ball words
    void eye_ball(int32_t j) {
        const ProjectedModel& at = projected_model;
        const Mat3& tm = s.tilted_light_matrix;
        s.eye_ball_flag = 1;
        s.eye_ball_x = tm(1, 1) * at.x[j] + tm(1, 2) * at.y[j] + tm(1, 3) * at.z[j];
        s.eye_ball_y = tm(2, 1) * at.x[j] + tm(2, 2) * at.y[j] + tm(2, 3) * at.z[j];
        s.eye_ball_z = tm(3, 1) * at.x[j] + tm(3, 2) * at.y[j] + tm(3, 3) * at.z[j];
        s.eye_ball_r2 = at.radius[j] * at.radius[j];
    }
    void shadow(int32_t j, float rj) {
        const int32_t k = ++o.count[2];
        if (k > slot_limit(2)) return;
        o.shadow_atom[k] = j;
        o.shadow_radius[k] = rj;
    }
    void ball(int32_t j, int32_t sphere, float radius) {
        const int32_t k = ++o.count[1];
        if (k > slot_limit(1)) return;
        o.ball_atom[k] = j;
        o.ball_sphere_flag[k] = sphere;
        o.ball_radius[k] = radius;
        o.ball_r2[k] = radius * radius;
        ++o.ball_entry_flag;
    }
};

struct RecordedOut {
    CollectedBalls& r;
    void eye_ball(int32_t j) { r.eye_atom = j; }
    void shadow(int32_t j, float rj) { r.entries.push_back({j, 0, rj}); }
    void ball(int32_t j, int32_t sphere, float radius) { r.entries.push_back({j, sphere, radius}); }
};

// Puts recorded ball occluders into the occluder list as the collection would have.
void replay(DrawingContext& cx, const CollectedBalls& r, bool light) {
    OccluderOut out{cx.occluders, cx.ball};
    for (const BallOccluderEntry& e : r.entries) {
        if (light) out.shadow(e.atom, e.radius);
        else out.ball(e.atom, e.sphere, e.radius);
    }
    if (r.eye_atom != 0) out.eye_ball(r.eye_atom);
}

// Ball occluders of a stick (frame f of one pass, w the fraction of its full radius): balls
// in front (view pass, slot 1) or balls casting shadows on it (light pass, slot 2, and the
// eye-ball entry in perspective), candidates from the grid (with the caller's work lists
// when given); elements[j - 1] has the element code of atom j, or its negative. Returns
// false when a ball in front covers the whole stick.
template <class Out>
bool collect_balls(const PassFrame& f, const StickOwner& st, float w, bool light, const OccluderCandidateGrid* grid,
                   const int32_t* elements, std::vector<int32_t>& cand, Out& out) {
    const ParameterBlock& pb = picture_words();
    const ProjectedModel& at = projected_model;
    const PictureScratch& ps = picture_scratch;
    const float m = pb.hiding_margin;
    const bool perspective = light_tilted();
    const Vec3 d = f.b - f.a;
    const float slope = d.y / d.x, intercept = f.a.y - slope * f.a.x;
    bool covered = false;
    // Centre and radius of ball j in the frame of the pass.
    auto place = [&](int32_t j, float& xj, float& yj, float& zj, float& rj) __attribute__((always_inline)) {
        if (light) {
            xj = ps.light_x[j];
            yj = ps.light_y[j];
            zj = ps.light_z[j];
            rj = saved_radius(j);
        } else {
            xj = at.x[j];
            yj = at.y[j];
            zj = at.z[j];
            rj = at.radius[j];
        }
    };
    // Ball j lies beyond the stick's box, or behind its nearer end (every test made, no branch
    // between them).
    auto beyond = [&](float xj, float yj, float zj, float rj) __attribute__((always_inline)) {
        return (xj - rj > f.box_hi_x) | (xj + rj < f.box_lo_x) | (yj - rj > f.box_hi_y) | (yj + rj < f.box_lo_y) |
               (zj + rj < f.a.z);
    };
    auto visit = [&](int32_t j) __attribute__((always_inline)) {
        if (covered || at.colour_code[j] < 0) return;
        bool own_end = false;
        if (!light) {
            if (j == st.atom || j == st.partner) return;
        } else if (j == st.atom || j == st.partner) {
            // Only the end ball that lies towards the light shades the stick.
            if (j == st.atom ? d.z > 0.0f : d.z < 0.0f) return;
            own_end = true;
            if (perspective) {
                out.eye_ball(j);
                return;
            }
        }
        float xj, yj, zj, rj;
        place(j, xj, yj, zj, rj);
        if (beyond(xj, yj, zj, rj)) return;
        const float t = std::fabs(d.x) < std::fabs(d.y) ? (d.z / d.y) * (yj - f.a.y) : (d.z / d.x) * (xj - f.a.x);
        const float dzb = zj - t - f.a.z;
        const bool j_corner = std::abs(elements[j - 1]) == kCellCornerCode;
        if (!(st.corner || own_end || dzb >= 0.0f)) return;
        const float rr = light ? rj : rj + m;
        const float R1 = rr + f.bounding, R2 = f.bounding - rr;
        const float q = (f.cx - xj) * (f.cx - xj) + (f.cy - yj) * (f.cy - yj);
        if (!light && !st.corner && q <= R2 * R2 && R2 <= 0.0f) {
            covered = true;
            return;
        }
        if (!(q < R1 * R1)) return;
        if (std::fabs(yj - slope * xj - intercept) / std::sqrt(slope * slope + 1.0f) - w >= rr) return;
        int32_t sphere = 0;
        if (st.corner || j_corner) {
            const Vec3 pj = Vec3{xj, yj, zj} - f.a;
            const Vec3 c = cross(pj, d);
            const float dist2 = dot(c, c) / std::max(dot(d, d), 1.0E-12f);
            if (!st.corner) {
                if (dist2 < rj * rj) return;
            } else if (dist2 < rj * rj) {
                sphere = 1;
            } else if (dzb < 0.0f) {
                return;
            }
        }
        if (light) {
            if (dzb > pb.shadow_depth_limit) return;
            out.shadow(j, rj);
            return;
        }
        out.ball(j, sphere, sphere != 0 ? rj : rj + m);
    };
    if (grid == nullptr || !grid->valid()) {
        for (int32_t j = 1; j <= at.atom_count && !covered; ++j) visit(j);
    } else {
        // The box test below skips every ball whose centre lies beyond the stick's box by more
        // than the largest radius, in x or in y.
        const float R = grid->largest_radius();
        grid->candidates_in_box_unordered(f.box_lo_x - R, f.box_hi_x + R, f.box_lo_y - R, f.box_hi_y + R, cand);
        // Most of them visit leaves at its first tests (not shown, or beyond the box): they
        // are dropped before the rest is put in table order. The end balls of the stick are
        // not in every cell the box covers; the light pass needs them whatever their distance,
        // the view pass leaves them.
        // Each atom is written in place and kept or not without a branch: which are dropped
        // follows no pattern the processor could guess.
        size_t kept = 0;
        for (const int32_t j : cand) {
            float xj, yj, zj, rj;
            place(j, xj, yj, zj, rj);
            const bool drop =
                (j == st.atom) | (j == st.partner) | (at.colour_code[j] < 0) | beyond(xj, yj, zj, rj);
            cand[kept] = j;
            kept += drop ? 0 : 1;
        }
        cand.resize(kept);
        if (light) {
            cand.push_back(st.atom);
            if (st.partner != st.atom) cand.push_back(st.partner);
        }
        sort_candidates(cand);
        for (const int32_t j : cand) {
            if (covered) break;
            visit(j);
        }
    }
    return !covered;
}

// Ball occluders of the current stick in the frame of the pass prepared last, straight into
// the occluder list.
bool collect_ball_occluders(DrawingContext& cx, bool light) {
    const StickDraw& sd = cx.stick_draw;
    const StickRecord& rec = cx.stick_list.record[cx.ball.stick_index];
    const PassFrame& f = sd.frame;
    OccluderOut out{cx.occluders, cx.ball};
    return collect_balls(f, StickOwner{sd.atom, sd.partner, sd.corner}, radius_fraction(rec.full_radius), light,
                         stick_atom_grid(light), projected_model.element_code.data(), cx.candidates.stick_atoms,
                         out);
}

// The passes of the sticks of the atom: whether the light pass collects ball occluders.
bool light_pass_collects(bool corner) {
    const ParameterBlock& pb = picture_words();
    return pb.shading_code_flag == 0 && pb.shading_switch != 0 && !corner;
}

// What was collected ahead for stick rec of the atom, when it was made for a stick of the
// same shape (its frames and ball occluders are then those the drawer would work out).
const StickAhead* ahead_for(const AtomSticksAhead* all, const StickRecord& rec) {
    if (all == nullptr) return nullptr;
    for (int32_t i = 0; i < all->count; ++i) {
        const StickAhead& a = all->sticks[static_cast<size_t>(i)];
        if (a.bond != rec.bond) continue;
        const StickShape sh = shape_of(rec);
        return std::memcmp(&a.shape, &sh, sizeof sh) == 0 ? &a : nullptr;
    }
    return nullptr;
}

bool same_balls(const CollectedBalls& a, const CollectedBalls& b) {
    if (a.covered != b.covered || a.eye_atom != b.eye_atom || a.entries.size() != b.entries.size()) return false;
    for (size_t i = 0; i < a.entries.size(); ++i) {
        const BallOccluderEntry &x = a.entries[i], &y = b.entries[i];
        if (x.atom != y.atom || x.sphere != y.sphere || std::memcmp(&x.radius, &y.radius, sizeof x.radius) != 0)
            return false;
    }
    return true;
}

// Test of the sticks collected ahead: for a stick whose ahead results are taken, its own
// frame and collection (the oracle) must give the same frame and occluders.
void check_against_own(DrawingContext& cx, const StickAhead& a, int pass, const PassFrame& own_frame) {
    const StickDraw& sd = cx.stick_draw;
    SticksAheadCounts& c = cx.ahead_counts;
    ++c.taken;
    CollectedBalls own;
    RecordedOut out{own};
    const bool light = pass == 1;
    const PassFrame& f = own_frame;
    own.covered = !collect_balls(f, StickOwner{sd.atom, sd.partner, sd.corner}, radius_fraction(a.shape.full_radius),
                                 light, stick_atom_grid(light), projected_model.element_code.data(),
                                 cx.candidates.stick_atoms, out);
    if (!same_frame(f, a.frame[pass]) || !same_balls(own, a.balls[pass])) ++c.differing;
}

// The frame of one pass of the current stick (0 view, 1 light) into the stick words, and its
// ball occluders into the occluder list when the pass collects them: taken from what was
// collected ahead for the stick when there is such. Returns false when a ball covers it.
bool pass_of_stick(DrawingContext& cx, const StickRecord& rec, const StickAhead* a, int pass, bool collect,
                   bool& taken) {
    StickDraw& sd = cx.stick_draw;
    taken = collect && a != nullptr && a->balls[pass].ready;
    if (!taken) {
        sd.frame = pass == 0 ? view_frame(rec, sd.atom, sd.partner, sd.vertical_step)
                             : light_frame(rec, sd.atom, sd.partner, sd.vertical_step);
        return !collect || collect_ball_occluders(cx, pass == 1);
    }
    if (ahead_check.on)
        check_against_own(cx, *a, pass, pass == 0 ? view_frame(rec, sd.atom, sd.partner, sd.vertical_step)
                                                  : light_frame(rec, sd.atom, sd.partner, sd.vertical_step));
    sd.frame = a->frame[pass];
    replay(cx, a->balls[pass], pass == 1);
    return !a->balls[pass].covered;
}

// The light tilt of perspective: the light seen from the middle of the stick instead of
// from the axis of the picture.
void tilt_light_for_stick(DrawingContext& cx) {
    const StickDraw& sd = cx.stick_draw;
    const ParameterBlock& pb = picture_words();
    const ProjectedModel& at = projected_model;
    BallGeometry& s = cx.ball;
    const float mx = (at.x[sd.atom] + at.x[sd.partner]) / 2.0f;
    const float my = (at.y[sd.atom] + at.y[sd.partner]) / 2.0f;
    const float r = std::sqrt(std::max(mx * mx + my * my, 1.0E-8f));
    const float ux = my / r, uy = -mx / r;
    const float angle = -std::atan(r / pb.viewing_distance);
    const FixedArray<float, 9> tilt = rotation_about_axis(ux, uy, 0.0f, angle);
    auto turn = [&](const FixedArray<float, 3>& in, FixedArray<float, 3>& out) {
        for (int i = 0; i < 3; ++i)
            out[i + 1] = tilt[3 * i + 1] * in[1] + tilt[3 * i + 2] * in[2] + tilt[3 * i + 3] * in[3];
    };
    turn(pb.light_direction, s.tilted_light);
    if (pb.perspective_flag >= 10) turn(renderer.line_of_sight, s.second_light);
    const FixedArray<float, 9> back = rotation_about_axis(ux, uy, 0.0f, -angle);
    for (int c = 1; c <= 3; ++c)
        for (int j = 1; j <= 3; ++j) {
            float sum = 0.0f;
            for (int l = 1; l <= 3; ++l) sum += back[3 * (l - 1) + j] * pb.light_matrix(c, l);
            s.tilted_light_matrix(c, j) = sum;
        }
}

// The light pass of the current stick: its quadrilateral and ends in the light frame, the
// end ball towards the light and the balls that cast shadows on it (collected ahead when given).
void light_pass(DrawingContext& cx, const StickRecord& rec, const StickAhead* ahead) {
    BallGeometry& s = cx.ball;
    s.light_pass = 1;
    bool taken = false;
    pass_of_stick(cx, rec, ahead, 1, picture_words().shading_code_flag == 0, taken);
    s.light_pass = 0;
}

struct Line2 {
    float x0, y0, z0, x1, y1, z1, slope, intercept;
};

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

float depth_at(const Line2& l, float x) {
    const float dx = l.x1 - l.x0;
    return std::fabs(dx) < 1.0E-12f ? l.z0 : l.z0 + (l.z1 - l.z0) * (x - l.x0) / dx;
}

bool within(const Line2& l, float x) { return x >= std::min(l.x0, l.x1) && x <= std::max(l.x0, l.x1); }

// Whether p lies on the positive side of the line: above it when the line is flatter than
// 45 degrees, right of it otherwise.
bool positive_side(const Line2& l, float px, float py) {
    const float dx = l.x1 - l.x0, dy = l.y1 - l.y0;
    if (std::fabs(dy) < std::fabs(dx)) return py - (l.y0 + (px - l.x0) * dy / dx) > 0.0f;
    if (dy == 0.0f) return false;
    return px - (l.x0 + (py - l.y0) * dx / dy) > 0.0f;
}

int32_t side_code_of(const Line2 lines[4], float px, float py) {
    int32_t code = 0;
    for (int l = 0; l < 4; ++l)
        if (positive_side(lines[l], px, py)) code += (l + 1) * (l + 1);
    return code;
}

// Depth of a quadrilateral (lines 1-4) at p: where the line through p parallel to its third
// line meets its first line. False when the two lines are parallel.
bool enclosing_depth(const Line2 lines[4], float px, float py, float& depth) {
    const Line2& first = lines[0];
    const Line2& third = lines[2];
    const float ux = third.x1 - third.x0, uy = third.y1 - third.y0;
    const float ex = first.x1 - first.x0, ey = first.y1 - first.y0;
    const float den = ex * uy - ey * ux;
    if (std::fabs(den) < 1.0E-12f) return false;
    const float s = ((px - first.x0) * uy - (py - first.y0) * ux) / den;
    depth = first.z0 + s * (first.z1 - first.z0);
    return true;
}

}  // namespace

namespace {

// Crossing test of the stick whose edge lines and other-stick words `words` holds; this_half
// is the near half-width of this stick.
StickCrossing crossing_of(const StickDraw& words, float this_half) {
    StickCrossing c;
    const float step = words.vertical_step;
    const int mode = words.crossing_mode;
    // This stick: lines 1 and 2 the long edges, 3 and 4 the short sides.
    const Line2 own[4] = {make_line(words.edge_from[0], words.edge_to[0], step),
                          make_line(words.edge_from[1], words.edge_to[1], step),
                          make_line(words.edge_from[2], words.edge_to[2], step),
                          make_line(words.edge_from[3], words.edge_to[3], step)};
    // The other stick: its visible segment offset by its half-width on both sides.
    const Vec3 d = words.other_p2 - words.other_p1;
    const float L = std::max(stick_hypot(d.x, d.y), 1.0E-10f);
    const float w = words.other_half_width;
    const float e1 = words.other_thin == 1 ? words.other_e1 - w : words.other_e1;
    const float e2 = words.other_thin == 2 ? words.other_e2 - w : words.other_e2;
    const Vec3 s0 = words.other_p1 + (e1 / L) * d, s1 = words.other_p1 + (1.0f - e2 / L) * d;
    const Vec3 n{-d.y / L * w, d.x / L * w, 0.0f};
    const Line2 other[4] = {make_line(s0 + n, s1 + n, 2.0f * step), make_line(s0 - n, s1 - n, 2.0f * step),
                            make_line(s0 + n, s0 - n, step), make_line(s1 + n, s1 - n, step)};
    const int own_count = mode == 0 ? 2 : 4;
    for (int i = 0; i < own_count; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (std::fabs(own[i].slope - other[j].slope) < 1.0E-6f) continue;
            const float x = (own[i].intercept - other[j].intercept) / (other[j].slope - own[i].slope);
            if (!within(own[i], x) || !within(other[j], x)) continue;
            c.flag = 1;
            if (mode == 0) return c;
            if (c.count < 4) {
                c.x[c.count] = x;
                c.y[c.count] = own[i].slope * x + own[i].intercept;
                c.depth_this[c.count] = depth_at(own[i], x);
                c.depth_other[c.count] = depth_at(other[j], x);
                ++c.count;
            }
        }
    }
    if (mode == 0 || c.count >= 4) return c;
    // Enclosure: the end midpoints of the narrower stick that lie inside the wider one.
    const bool other_wider = w > this_half;
    const Line2* wide = other_wider ? other : own;
    const Vec3 centre = other_wider ? 0.5f * (s0 + s1)
                                    : 0.25f * (words.edge_from[0] + words.edge_to[0] + words.edge_from[1] +
                                               words.edge_to[1]);
    Vec3 ends[2];
    if (other_wider) {
        ends[0] = 0.5f * (words.edge_from[2] + words.edge_to[2]);
        ends[1] = 0.5f * (words.edge_from[3] + words.edge_to[3]);
    } else {
        ends[0] = s0;
        ends[1] = s1;
    }
    const int32_t inside = side_code_of(wide, centre.x, centre.y);
    for (const Vec3& e : ends) {
        if (c.count >= 4) break;
        if (side_code_of(wide, e.x, e.y) != inside) continue;
        float enclosing = 0.0f;
        if (!enclosing_depth(wide, e.x, e.y, enclosing)) continue;
        c.x[c.count] = e.x;
        c.y[c.count] = e.y;
        c.depth_this[c.count] = other_wider ? e.z : enclosing;
        c.depth_other[c.count] = other_wider ? enclosing : e.z;
        ++c.count;
    }
    return c;
}

}  // namespace

StickCrossing GERGER(const DrawingContext& cx, int k) {
    const StickDraw& sd = cx.stick_draw;
    if (k < 1 || k > kStickListCapacity) return StickCrossing{};
    const StickRecord& rec = cx.stick_list.record[k];
    return crossing_of(sd, std::fabs(rec.end_radius * rec.radius_ratio));
}

namespace {

// The words of the current stick that the test of another stick reads.
struct OwnStick {
    PassFrame frame;
    int32_t atom = 0, partner = 0;
    bool corner = false, perspective = false;
    float step = 0, margin = 0, viewing_distance = 0;
    float near_radius = 0;      // near half-width of the stick
    float slope = 0, intercept = 0;  // of its axis
};

// The current stick (record rec, frame f of the view pass): its words for the tests, and its
// edge lines into `words`: 3-7 and 4-8 (points 13 and 14 as near ends when the near ball is
// thin; they carry the depths of points 3 and 4), then the short sides 3-4, 7-8.
OwnStick own_stick_of(const StickRecord& rec, const PassFrame& f, const StickOwner& st, float step,
                      StickDraw& words) {
    const ParameterBlock& pb = picture_words();
    OwnStick own;
    own.frame = f;
    own.atom = st.atom;
    own.partner = st.partner;
    own.corner = st.corner;
    own.perspective = perspective_applied(picture_words());
    own.step = step;
    own.margin = pb.hiding_margin;
    own.viewing_distance = pb.viewing_distance;
    own.near_radius = std::fabs(rec.end_radius * rec.radius_ratio);
    const Vec3 axis = f.b - f.a;
    own.slope = axis.y / axis.x;
    own.intercept = f.a.y - own.slope * f.a.x;
    Vec3 p3 = from(rec.point[3]), p4 = from(rec.point[4]);
    if (rec.end_code >= 2) {
        p3 = Vec3{rec.p13.x, rec.p13.y, rec.point[3].z};
        p4 = Vec3{rec.p14.x, rec.p14.y, rec.point[4].z};
    }
    const Vec3 p7 = from(rec.point[7]), p8 = from(rec.point[8]);
    words.edge_from[0] = p3, words.edge_to[0] = p7;
    words.edge_from[1] = p4, words.edge_to[1] = p8;
    words.edge_from[2] = p3, words.edge_to[2] = p4;
    words.edge_from[3] = p7, words.edge_to[3] = p8;
    words.vertical_step = step;
    return own;
}

// Another stick as its test leaves it: its far end a1 and near end a2, working radius and
// thin-end code, the taper ratio set in the stick words (when taper_set) and whether the
// crossing words were set and it is taken as an occluder.
struct OtherStick {
    int32_t a1 = 0, a2 = 0, thin = 0;
    float rb = 0.0f, taper = 1.0f;
    bool taper_set = false, crossing_set = false, taken = false;
};

// Whether the stick of bond b lies in front of the current one (own; its edge lines in
// `words`, which takes the crossing words of the test), into out. With the line widths
// depth-cued the radius is worked out with the depth-cue words (the drawer alone).
[[gnu::always_inline]] inline void test_other_stick(ColourState& colours, const OwnStick& own, StickDraw& words, int32_t b, OtherStick& out) {
    const ParameterBlock& pb = picture_words();
    const ProjectedModel& at = projected_model;
    const PassFrame& f = own.frame;
    const float m = own.margin, step = own.step, D = own.viewing_distance;
    const int32_t code = at.bond_code[b];
    int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
    if (a1 < 1 || a2 < 1 || a1 > at.atom_count || a2 > at.atom_count || a1 == a2) return;
    if ((a1 == own.atom && a2 == own.partner) || (a2 == own.atom && a1 == own.partner)) return;
    if (at.colour_code[a1] < 0 || at.colour_code[a2] < 0) return;
    if (at.z[a2] < at.z[a1]) std::swap(a1, a2);
    Vec3 P1{at.x[a1], at.y[a1], at.z[a1]}, P2{at.x[a2], at.y[a2], at.z[a2]};
    float rb = stick_fraction(at.bond_radius[b]);
    out.taper_set = true;
    out.taper = 1.0f;
    if (own.perspective) {
        const float f1 = 1.0f - saved_depth(a1) / D, f2 = 1.0f - saved_depth(a2) / D;
        if (f1 > 1.0E-6f && f2 > 1.0E-6f) {
            rb = rb / f2;
            out.taper = f2 / f1;
        }
    }
    if (pb.line_width_cue_mode != 0) {
        colours.input_depth = P2.z;
        BROADV(colours, 0, picture_words());
        rb = (colours.line_width - 1.0f) * pb.half_line_width + rb;
    }
    rb = std::max(rb, 1.0E-4f);
    if (std::min(P1.x, P2.x) - rb > f.box_hi_x || std::max(P1.x, P2.x) + rb < f.box_lo_x ||
        std::min(P1.y, P2.y) - rb > f.box_hi_y || std::max(P1.y, P2.y) + rb < f.box_lo_y)
        return;
    const int32_t style = at.style_code[b];
    const int mode = (own.corner ? 1 : 0) + (style < 0 ? 2 : 0);
    if (!(mode != 0 || f.mean_depth < (P1.z + P2.z) / 2.0f)) return;
    if (std::fabs(P2.x - P1.x) <= step) {
        P2.x += step;
        P1.x -= step;
    }
    const Vec3 d = P2 - P1;
    const float L = std::max(stick_hypot(d.x, d.y), 1.0E-10f);
    int32_t thin = 0;
    if (style >= 0) {
        if (at.radius[a1] < 0.1f * rb) thin = 1;
        if (at.radius[a2] < 0.1f * rb) thin = 2;
    }
    const float w = m + rb;
    const float e1 = std::sqrt(std::max(0.0f, at.radius[a1] * at.radius[a1] - w * w));
    const float e2 = std::sqrt(std::max(0.0f, at.radius[a2] * at.radius[a2] - w * w));
    float h = (L - e2 - e1) / 2.0f;
    if (thin != 0) h += w;
    if (h <= 0.0f) return;
    const float mx = P1.x + (h + e1) / L * d.x, my = P1.y + (h + e1) / L * d.y;
    const float Rb = std::sqrt(h * h + w * w);
    if (!((f.cx - mx) * (f.cx - mx) + (f.cy - my) * (f.cy - my) < (Rb + f.bounding) * (Rb + f.bounding))) return;
    float ws = own.near_radius + w;
    const float dist_mid = std::fabs(my - own.slope * mx - own.intercept) / std::sqrt(own.slope * own.slope + 1.0f);
    const float dist_centre = std::fabs((f.cx - P1.x) * d.y - (f.cy - P1.y) * d.x) / L;
    bool accept = false;
    if ((dist_mid > ws && dist_centre > ws) || mode != 0) {
        words.crossing_mode = mode;
        words.other_p1 = P1;
        words.other_p2 = P2;
        words.other_half_width = w;
        words.other_e1 = e1;
        words.other_e2 = e2;
        words.other_thin = thin;
        out.crossing_set = true;
        const StickCrossing c = crossing_of(words, own.near_radius);
        if (mode == 0) {
            accept = c.flag != 0;
        } else if (c.count > 0) {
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
    out.taken = accept;
    out.a1 = a1;
    out.a2 = a2;
    out.thin = thin;
    out.rb = rb;
}

// Leaves out of the bonds near the current stick those its test does not take, and notes
// in left the words the tests of all of them leave (the drawer visits the kept bonds, then
// leaves the same words). taken is a work list.
void keep_tested_sticks(ColourState& colours, const OwnStick& own, StickDraw& words, std::vector<int32_t>& list,
                        TestedWords& left, std::vector<int32_t>& taken) {
    left = TestedWords{};
    taken.assign(list.size(), 0);
    for (size_t i = 0; i < list.size(); ++i) {
        if (projected_model.bond_code[list[i]] == 0) continue;
        OtherStick os;
        test_other_stick(colours, own, words, list[i], os);
        taken[i] = os.taken ? 1 : 0;
        if (os.taper_set) {
            left.taper_set = true;
            left.taper = os.taper;
        }
        if (os.crossing_set) {
            left.crossing_set = true;
            left.crossing_mode = words.crossing_mode;
            left.other_p1 = words.other_p1;
            left.other_p2 = words.other_p2;
            left.other_half_width = words.other_half_width;
            left.other_e1 = words.other_e1;
            left.other_e2 = words.other_e2;
            left.other_thin = words.other_thin;
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (taken[i] != 0) list[kept++] = list[i];
    list.resize(kept);
}

// The words the tests of the bonds near the stick left, into the stick words.
void leave_tested_words(DrawingContext& cx, const TestedWords& left) {
    StickDraw& sd = cx.stick_draw;
    if (left.taper_set) cx.stick_geometry.taper_ratio = left.taper;
    if (!left.crossing_set) return;
    sd.crossing_mode = left.crossing_mode;
    sd.other_p1 = left.other_p1;
    sd.other_p2 = left.other_p2;
    sd.other_half_width = left.other_half_width;
    sd.other_e1 = left.other_e1;
    sd.other_e2 = left.other_e2;
    sd.other_thin = left.other_thin;
}

// What the stick occluders of a stick leave: the sticks and ellipses it added after the
// first count5 and count6, the stick geometry words and the crossing words.
struct StickWordsSeen {
    std::vector<char> bytes;
    bool operator==(const StickWordsSeen&) const = default;
};

StickWordsSeen words_seen(const DrawingContext& cx, int32_t count5, int32_t count6) {
    const StickDraw& sd = cx.stick_draw;
    const OccluderList& o = cx.occluders;
    StickWordsSeen seen;
    auto add = [&seen](const void* p, size_t n) {
        const char* c = static_cast<const char*>(p);
        seen.bytes.insert(seen.bytes.end(), c, c + n);
    };
    add(&o.count[5], sizeof(int32_t));
    add(&o.count[6], sizeof(int32_t));
    for (int32_t k = count5 + 1; k <= std::min(o.count[5], slot_limit(5)); ++k)
        add(&o.sticks[k], sizeof(Quadrilateral));
    for (int32_t k = count6 + 1; k <= std::min(o.count[6], slot_limit(6)); ++k) add(&o.ellipses[k], sizeof(Ellipse));
    add(&cx.stick_geometry, sizeof(StickGeometry));
    add(&sd.crossing_mode, sizeof sd.crossing_mode);
    add(&sd.other_p1, sizeof sd.other_p1);
    add(&sd.other_p2, sizeof sd.other_p2);
    add(&sd.other_half_width, sizeof sd.other_half_width);
    add(&sd.other_e1, sizeof sd.other_e1);
    add(&sd.other_e2, sizeof sd.other_e2);
    add(&sd.other_thin, sizeof sd.other_thin);
    return seen;
}

// Other sticks in front of the current one (slot 5) and their thin-end ellipses (slot 6);
// from the bonds taken ahead when given.
void collect_stick_occluders(DrawingContext& cx, const StickAhead* ahead) {
    StickDraw& sd = cx.stick_draw;
    const ParameterBlock& pb = picture_words();
    const ProjectedModel& at = projected_model;
    OccluderList& o = cx.occluders;
    StickGeometry& g = cx.stick_geometry;
    const StickRecord& rec = cx.stick_list.record[cx.ball.stick_index];
    const float m = pb.hiding_margin;
    const PassFrame& f = sd.frame;
    const float w_own = stick_fraction(rec.full_radius);
    const OwnStick own = own_stick_of(rec, f, StickOwner{sd.atom, sd.partner, sd.corner}, sd.vertical_step, sd);
    auto visit = [&](int32_t b) __attribute__((always_inline)) {
        OtherStick os;
        test_other_stick(cx.colour, own, sd, b, os);
        if (os.taper_set) g.taper_ratio = os.taper;
        if (!os.taken) return;
        const int32_t a1 = os.a1, a2 = os.a2, thin = os.thin;
        g.clip_override = 0;
        g.radius_correction = 0.0f;
        g.stick_radius = os.rb;
        g.hiding_margin = m;
        BINKR(cx, (a1 == sd.atom || a1 == sd.partner) ? 0 : 1, a2, a1);
        if (g.hidden_code < 1) append_front_stick(cx.occluders, g);
        // The thin end's ellipse, when the outline was made and has that end point.
        const bool outline_made = g.hidden_code != 1 && g.hidden_code != 2;
        const bool has_end = thin == 2 ? g.thin_end_code > 0 : (g.thin_end_code < 0 || g.thin_end_code == 2);
        if (thin != 0 && outline_made && has_end) {
            const int32_t end_atom = thin == 2 ? a2 : a1;
            const StickPoint& c = thin == 2 ? g.point[15] : g.point[16];
            const float a = (thin == 2 ? g.near_radius : g.far_radius);
            const float bh = std::fabs(thin == 2 ? g.near_half_axis : g.far_half_axis);
            const float ex = at.x[end_atom], ey = at.y[end_atom];
            const float rr = a + m;
            if (ex - a > f.box_hi_x || ex + a < f.box_lo_x || ey - a > f.box_hi_y || ey + a < f.box_lo_y) return;
            if (!((f.cx - ex) * (f.cx - ex) + (f.cy - ey) * (f.cy - ey) < (rr + f.bounding) * (rr + f.bounding)))
                return;
            if (std::fabs(ey - own.slope * ex - own.intercept) / std::sqrt(own.slope * own.slope + 1.0f) - w_own >= rr)
                return;
            push_end_ellipse(cx.occluders, c.x, c.y, a + m, bh + m, g);
        }
    };
    auto visit_all = [&](const std::vector<int32_t>& list) {
        for (const int32_t b : list)
            if (projected_model.bond_code[b] != 0) visit(b);
    };
    std::vector<int32_t>& cand = cx.candidates.stick_bonds;
    if (ahead != nullptr) {
        if (ahead_check.on &&
            stick_candidates(f.box_lo_x, f.box_hi_x, f.box_lo_y, f.box_hi_y, 0, cand, cx.bond_grid_scratch)) {
            // The oracle: all bonds near the stick, then from the same words those taken ahead.
            const StickGeometry g_before = g;
            const StickDraw sd_before = sd;
            const int32_t count5 = o.count[5], count6 = o.count[6];
            visit_all(cand);
            const StickWordsSeen whole = words_seen(cx, count5, count6);
            g = g_before;
            sd = sd_before;
            o.count[5] = count5;
            o.count[6] = count6;
            visit_all(ahead->bonds);
            leave_tested_words(cx, ahead->left);
            if (!(words_seen(cx, count5, count6) == whole)) ++cx.ahead_counts.differing;
        } else {
            visit_all(ahead->bonds);
            leave_tested_words(cx, ahead->left);
        }
    } else if (stick_candidates(f.box_lo_x, f.box_hi_x, f.box_lo_y, f.box_hi_y, 0, cand, cx.bond_grid_scratch)) {
        visit_all(cand);
    } else {
        for_each_projected_bond(visit);
    }
    clamp_work_list(cx, 6, o.count[6]);
    clamp_work_list(cx, 5, o.count[5]);
    o.stick_entry_count = o.count[5] + o.count[6];
}

}  // namespace

void collect_sticks_ahead(const BallStickPass& p, const SticksAheadSource& source, AtomSticksAhead& out,
                          StickGeometry& g, GridScratch& scratch) {
    out.count = 0;
    out.ready = true;
    const ProjectedModel& at = projected_model;
    const int32_t atom = p.atom;
    if (atom < 1 || atom > at.atom_count || at.colour_code[atom] < 0) return;
    const int32_t* own = nullptr;
    int32_t own_count = 0;
    own_bonds_of(atom, own, own_count);
    const OccluderCandidateGrid* const (&grids)[2] = source.grids;
    if (source.elements.size() < static_cast<size_t>(at.atom_count)) return;
    const bool corner = std::abs(source.elements[static_cast<size_t>(atom) - 1]) == kCellCornerCode;
    const float step = vertical_step_of_picture();
    const bool light = light_pass_collects(corner);
    StickRecord rec;
    for (int32_t n = 0; n < own_count; ++n) {
        const int32_t b = own[n];
        if (at.bond_code[b] == 0 || !own_stick_record_ahead(p, b, g, rec)) continue;
        const int32_t partner = rec.partner;
        if (partner < 1 || partner > at.atom_count) continue;
        if (out.sticks.size() <= static_cast<size_t>(out.count)) out.sticks.emplace_back();
        StickAhead& a = out.sticks[static_cast<size_t>(out.count++)];
        a.bond = b;
        a.shape = shape_of(rec);
        const float w = radius_fraction(rec.full_radius);
        const StickOwner st{atom, partner, corner};
        for (int pass = 0; pass < 2; ++pass) {
            CollectedBalls& balls = a.balls[pass];
            balls.ready = false;
            balls.covered = false;
            balls.eye_atom = 0;
            balls.entries.clear();
            const OccluderCandidateGrid* grid = grids[pass];
            if (grid == nullptr || (pass == 1 && !light)) continue;
            a.frame[pass] = pass == 0 ? view_frame(rec, atom, partner, step) : light_frame(rec, atom, partner, step);
            RecordedOut rec_out{balls};
            balls.covered =
                !collect_balls(a.frame[pass], st, w, pass == 1, grid, source.elements.data(), out.work, rec_out);
            balls.ready = true;
        }
        const PassFrame& f = a.frame[0];
        const float box[4] = {f.box_lo_x, f.box_hi_x, f.box_lo_y, f.box_hi_y};
        a.bonds_ready = grids[0] != nullptr && picture_words().stick_hiding_mode == 0 &&
                        built_grid_candidates(box, 0, false, a.bonds, scratch);
        if (a.bonds_ready) {
            StickDraw words;
            ColourState unused;  // a record ahead has no line-width cue, which alone reads colour words
            keep_tested_sticks(unused, own_stick_of(rec, f, st, step, words), words, a.bonds, a.left, out.work);
        }
    }
}

SticksAheadCheck& sticks_ahead_check() { return ahead_check; }

void add_sticks_ahead_counts(DrawingContext& cx) {
    SticksAheadCounts& c = cx.ahead_counts;
    ahead_check.sticks += c.sticks;
    ahead_check.taken += c.taken;
    ahead_check.differing += c.differing;
    c = SticksAheadCounts{};
}

void STAEBE(DrawingContext& cx, int32_t atom) {
    StickDraw& sd = cx.stick_draw;
    const ParameterBlock& pb = picture_words();
    BallGeometry& s = cx.ball;
    const ProjectedModel& at = projected_model;
    OccluderList& o = cx.occluders;
    StickGeometry& g = cx.stick_geometry;
    if (atom < 1 || atom > at.atom_count) return;
    if (stopped(cx)) return;
    g.clip_override = 0;
    g.radius_correction = 0.0f;
    g.hiding_margin = pb.hiding_margin;
    g.taper_parameter = pb.taper_parameter;
    g.hiding_mode = pb.stick_hiding_mode;
    sd = StickDraw{};
    sd.atom = atom;
    sd.corner = std::abs(at.element_code[atom]) == kCellCornerCode;
    sd.vertical_step = vertical_step_of_picture();
    // Switches of the stick drawing, fixed for the atom.
    const int32_t shading = pb.shading_switch;
    s.stick_corner_atom = sd.corner ? 1 : 0;
    s.stick_highlight_switch = (cx.ball_words.shading_code != 0 && shading > 0 && cx.ball_words.hatch_style > 1) ? 1 : 0;
    s.stick_raster_switch = 0;
    if (shading > 0 && s.forced_shading_flag == 0 && (!sd.corner || raster_printer_flag() != 0))
        s.stick_raster_switch = (cx.ball_words.hatch_style < 2 || pb.dot_pass_switch != 0) ? 1 : 0;
    const bool light_stage = pb.shading_code_flag >= 0 && shading != 0;
    const bool perspective = light_tilted();
    const int32_t count = std::min(o.count[3], slot_limit(3));
    // Words of the picture that a stick changes, put back on every way out (Esc included).
    RestoreOnExit<int32_t> keep_atom(s.drawing_atom, s.drawing_atom);
    RestoreOnExit<int32_t> keep_bond(s.drawing_bond, s.drawing_bond);
    RestoreOnExit<int32_t> keep_light_pass(s.light_pass, 0);
    RestoreOnExit<int32_t> keep_eye_ball(s.eye_ball_flag, 0);
    // What worker threads collected ahead for these sticks (the check collects it here).
    const AtomSticksAhead* all_ahead = sticks_collected_ahead(atom);
    if (ahead_check.on && all_ahead == nullptr) all_ahead = collect_sticks_now(atom);
    for (int k = 1; k <= count; ++k) {
        const StickRecord& rec = cx.stick_list.record[k];
        if (rec.partner < 0) continue;
        const int32_t partner = rec.partner;
        if (partner < 1 || partner > at.atom_count) continue;
        if (interrupted(cx)) return;
        FARBE(cx.colour, 5, rec.bond, picture_words());
        o.count[1] = o.count[2] = o.count[5] = o.count[6] = 0;
        o.shadow_stick_count = o.shadow_ellipse_count = 0;
        o.ball_entry_flag = 0;
        o.stick_entry_count = 0;
        s.eye_ball_flag = 0;
        sd.partner = partner;
        s.stick_index = k;
        const StickAhead* ahead = ahead_for(all_ahead, rec);
        if (ahead_check.on) ++cx.ahead_counts.sticks;
        if (light_stage) {
            s.second_light = renderer.line_of_sight;
            if (perspective) tilt_light_for_stick(cx);
            if (!sd.corner) light_pass(cx, rec, ahead);
            FARBE(cx.colour, 6, rec.bond, picture_words());
        }
        // View pass.
        s.own_x = at.x[atom];
        s.own_depth = at.z[atom];
        bool view_taken = false;
        const bool visible = pass_of_stick(cx, rec, ahead, 0, true, view_taken);
        clamp_work_list(cx, 1, o.count[1]);
        clamp_work_list(cx, 2, o.count[2]);
        o.ball_entry_flag = std::min(o.ball_entry_flag, o.count[1]);
        if (!visible) continue;  // a ball in front hides the whole stick
        if (pb.stick_hiding_mode == 0)
            collect_stick_occluders(cx, view_taken && ahead->bonds_ready ? ahead : nullptr);
        o.stick_entry_count = o.count[5] + o.count[6];
        // Near-end exclusion: the partner's ball.
        float excl = at.radius[partner] - (cx.ball_words.shading_code == 0 ? pb.half_line_width : 0.0f);
        excl = std::max(0.0f, excl);
        sd.near_exclusion = excl * excl;
        sd.near_x = at.x[partner];
        sd.near_y = at.y[partner];
        s.drawing_atom = atom;
        s.drawing_bond = rec.bond;
        for (;;) {
            UMSHAS(cx, k);
            if (stopped(cx)) return;
            FARBE(cx.colour, 7, rec.bond, picture_words());
            if (cx.colour.two_colour_flag == 0) break;
        }
    }
}

}  // namespace gittron
