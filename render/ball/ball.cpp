/*
 * Collects what hides or shades one atom's ball and then draws the ball. KUGEL drives the work: it
 * sets up the ball in cx.ball, moves it into the light frame to collect shadow balls and stick
 * entries, puts the set-up back and collects again as seen by the viewer, then calls the outline,
 * grid or shaded drawing. Both stages go through run_collection, which takes candidates from a
 * grid or a plain scan and sorts them into the numbered slots of cx.occluders. Label passes share
 * that collection but use wider margins and also fill the label sectors and text discs. The order
 * matters because the stages share cx.ball and the occluder counts: the view stage must keep the
 * shadow counts the light stage left.
 */
#include "render/ball/ball.hpp"

#include <cmath>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_state.hpp"
#include "devices/depth_cue_words.hpp"
#include "common/atom_table.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/hiding/candidate_prefetch.hpp"
#include "render/label/label_placement.hpp"
#include "render/label/label_overlay.hpp"
#include "render/label/label_position_word.hpp"
#include "render/label/label_sectors.hpp"
#include "render/addition/stroke_font.hpp"
#include "render/ball/ball_surface.hpp"
#include "render/ball/grid_ball.hpp"
#include "devices/depth_cue.hpp"
#include "common/device_coordinates.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/pass_control.hpp"
#include "render/picture/float_order.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/stick/stick_hooks.hpp"

namespace gittron {

namespace {

constexpr int32_t kCellCorner = 1;

// The sign is dropped, so a corner whose code has been made negative still counts as one.
bool is_cell_corner(int32_t i) { return std::abs(projected_model.element_code[i]) == kCellCorner; }

// Rebuilds whichever of the two grids is not valid and returns at once when both are. The light
// radii are refilled only when the light grid is rebuilt, so they always belong to that grid.
void ensure_grids() {
    const ProjectedModel& m = projected_model;
    OccluderCandidateGrid& v = view_grid();
    if (v.valid() && light_grid().valid()) return;  // built before the pass: the usual case
    const int32_t n = m.atom_count;
    forget_gathered_candidates();
    OccluderCandidateGrid& l = light_grid();
    const auto build_view = [&] {
        v.build(m.x.data(), m.y.data(), m.radius.data(), m.colour_code.data(), n, false, m.element_code.data());
    };
    // The two grids share nothing they write: with workers to come, another thread builds the
    // view grid while this one builds the light grid.
    const bool view_needed = !v.valid();
    // A default-constructed thread is not joinable, so joinable() later tells whether the view
    // grid was really handed over. A failed start leaves it that way, and the view grid is then
    // built here.
    std::thread other;
    if (view_needed && !l.valid() && worker_thread_count() > 1) {
        try {
            other = std::thread(build_view);
        } catch (const std::system_error&) {
            // built below on this thread
        }
    }
    if (view_needed && !other.joinable()) build_view();
    if (!l.valid()) {
        const float d = picture_words().viewing_distance;
        // The radii must be filled before l.build reads them. With perspective a radius is scaled
        // by 1 - depth / distance: at depth 2 and viewing distance 10, a radius of 1.5 becomes
        // 1.2. move_ball_to_light_frame scales the collected ball itself by its own perspective
        // factor.
        for (int32_t i = 1; i <= n; ++i) {
            float r = m.radius[i];
            if (picture_words().perspective_flag != 0 && d != 0.0f) r *= 1.0f - saved_depth(i) / d;
            picture_scratch.light_radius[i] = r;
        }
        l.build(picture_scratch.light_x.data(), picture_scratch.light_y.data(), picture_scratch.light_radius.data(),
                m.colour_code.data(), n, true, m.element_code.data(), picture_scratch.light_z.data());
    }
    // The other thread uses this function's locals by reference, so it must end before they go out
    // of scope; destroying a thread that is still joinable would also terminate the program.
    if (other.joinable()) other.join();
}

// State of one collection pass shared by the per-atom steps.
struct Collection {
    OccluderList& o;  // the list being filled
    BallWords& words;  // the ball's visible rows and section flag
    BallGeometry& ball;  // the ball whose occluders are collected
    DrawingContext& cx;
    int32_t atom = 0;
    int mode = 0;             // 0 the ball, 1..15 a label pass
    int32_t quarter_turns = 0;
    bool light = false;
    // Widens the reach of the box and distance tests. Label passes replace the plain hiding margin
    // with their own in run_collection.
    float margin = 0.0f;
    // Set when the ball proves hidden or lies inside a larger one; the scan loops look at it
    // before each further candidate.
    bool stop = false;
    // These references are bound to counters of o, so counting here changes the list itself. They
    // rely on o being declared first, since members are initialised in order of declaration.
    int32_t& ball_count = o.count[1];
    int32_t& shadow_count = o.count[2];
    int32_t& cut_count = o.count[8];
    int32_t ball_limit = 0;    // slot limits of the balls in front (0 until an entry comes)
    int32_t shadow_limit = 0;  // and of the shadow balls
};

bool label_pass(const Collection& c) { return c.mode > 0; }

// Appends j to slot 1, whose entries start at index 1. The count goes on rising past the limit
// while the entry is dropped, which is how clamp_collection learns of the overflow. The sign
// travels in ball_r2: rr 2 with sign -1 stores -4, so a reader needing the plain square must drop
// the sign.
[[gnu::always_inline]] inline void append_ball(Collection& c, int32_t j, int32_t sphere_flag, float rr, float sign) {
    OccluderList& o = c.o;
    const int32_t k = ++o.count[1];
    if (c.ball_limit == 0) c.ball_limit = slot_limit(1);  // read when the first entry comes
    if (k > c.ball_limit) return;
    o.ball_atom[k] = j;
    o.ball_sphere_flag[k] = sphere_flag;
    o.ball_radius[k] = rr;
    o.ball_r2[k] = sign * rr * rr;
}

// Marks the ball as hidden and ends the scan. Entries already appended stay in the list.
void hide_ball(Collection& c) {
    c.cx.hidden_atom = c.atom;
    c.stop = true;
}

// Narrows the visible row range by a ball in front; true when something was appended.
[[gnu::always_inline]] inline void disc_test(Collection& c, int32_t j, float margin, float dx, float dy, float q2,
                                             float dz2, float d, float rj, int32_t sphere_flag = 1) {
    BallGeometry& s = c.ball;
    const float r = s.r;
    const float big_r = margin + rj;
    float sign = 1.0f;
    const float dr2 = (r - rj) * (r - rj);
    // True when the whole rim of j's widened disc, taken at depth zj, lies on or outside the
    // ball's sphere: the nearest rim point is d - big_r away in the picture and dz2 is the squared
    // depth difference. Such entries get the negative sign.
    if (r * r <= (d - big_r) * (d - big_r) + dz2) {
        sign = -1.0f;
        if (dr2 <= q2 || r <= big_r) {
            // Finds where the two outlines cross. cc and ss place the crossing points relative to
            // the ball's centre, along and across the line joining the centres. The lower bound on
            // e avoids a division by zero for concentric discs, and the root is held at zero when
            // the outlines do not cross.
            const float f = big_r * big_r + q2 - r * r;
            const float e = max_of(2.0f * q2, 1.0e-6f);
            const float cc = f / e - 1.0f;
            const float ss = std::sqrt(max_of(0.0f, 2.0f * e * big_r * big_r - f * f)) / e;
            // The product is positive when both crossings lie on the same side of the ball's
            // vertical axis; j then covers a flank and no full rows. Otherwise it covers one end
            // of the ball. With r 5 at the origin, j at (0, 6), big_r 5 and depths 5 apart, the
            // crossings are (-4, 3) and (4, 3), so visible_row_high drops to 3.
            if (!((cc * dx - ss * dy) * (cc * dx + ss * dy) > 0.0f)) {
                const float ya = s.y + cc * dy - ss * dx, yb = s.y + cc * dy + ss * dx;
                const float y1 = min_of(ya, yb), y2 = max_of(ya, yb);
                if (dy <= 0.0f) c.words.visible_row_high = min_of(c.words.visible_row_high, y2);
                else c.words.visible_row_low = max_of(c.words.visible_row_low, y1);
            }
            // No row is left, so the ball is hidden and j need not be appended. A label pass goes
            // on and still appends j, as it needs the list of balls around.
            if (c.words.visible_row_high <= c.words.visible_row_low && !label_pass(c)) {
                hide_ball(c);
                return;
            }
        }
    }
    append_ball(c, j, sphere_flag, big_r, sign);
}

// Direction in radians from 0 to about 6.2832; straight down, (0, -1), gives about 4.7124 and not
// -1.5708.
float angle_of(float x, float y) {
    float a = std::atan2(y, x);
    if (a < 0.0f) a += 6.2831853f;
    return a;
}

// Entries start at index 1, and a full list silently drops further ones.
void add_sector_entry(int32_t value) {
    LabelSectors& l = label_sectors;
    if (l.count >= kAngleListCapacity) return;
    l.entries[++l.count] = value;
}

// The label goes beside the ball: the labels and balls around it block directions, the
// labels of others become text occluders, the balls enter slot 1.
[[gnu::noinline]] void visit_for_label_ring(Collection& c, int32_t j, float dx, float dy, float q2, float d, float lim, float rj) {
    BallGeometry& s = c.ball;
    const ParameterBlock& pb = picture_words();
    const LabelState& L = label_state;
    const float xj = projected_model.x[j], yj = projected_model.y[j], zj = projected_model.z[j];
    const bool active = L.active_kind != 0;
    const int32_t w = label_word(j);
    // Words from 200000000 to 399999999 are passed over, as are zero and negative ones.
    if (w > 0 && w / 200000000 != 1) {
        const LabelPosition p = unpack_label_position(w);
        float ox = p.offset_x, oy = p.offset_y;
        turn_label_offset(c.quarter_turns, true, ox, oy);
        const float vx = xj + ox - s.x, vy = yj + oy - s.y;
        // Half the label's diagonal plus a margin makes a circle around the label. If that circle
        // reaches the ball, its direction is blocked.
        const float dj = stored_half_diagonal(j) +
                         (active ? pb.halo_width + s.half_outline_thickness : pb.hiding_margin);
        if (std::sqrt(vx * vx + vy * vy) <= dj + s.r && label_sectors.count < kAngleListCapacity) {
            // A label direction is stored as thousandths of a radian without an atom number, so
            // 1.5 becomes 1500.
            add_sector_entry(static_cast<int32_t>(1000.0f * angle_of(vx, vy)));
            // Without an active label, only labels whose ball is not behind this one become text
            // occluders; with one, depth does not matter.
            if (active || s.z <= zj) {
                StrokeText& t = stroke_text;
                if (t.occluder_count < kTextOccluderCapacity) {
                    ++t.occluder_count;
                    t.disc_x[t.occluder_count] = xj + ox;
                    t.disc_y[t.occluder_count] = yj + oy;
                    t.disc_r2[t.occluder_count] = dj * dj;
                }
            }
        }
    }
    if (!(d <= lim && (active || s.z <= zj))) return;
    if (L.search_stage == 1 && label_sectors.count < kAngleListCapacity) {
        float phi = angle_of(xj - s.x, yj - s.y);
        const float ra = projected_model.radius[c.atom];
        // Discs of which one lies inside the other have no edges to bracket, so they skip this
        // block. The test also keeps d above zero for the divisions below.
        if ((pb.model_code % 10 != 0 || s.radius_test >= 1.0f) && d - std::fabs(ra - rj) >= 0.01f) {
            float h = 0.0f;
            if (d - (ra + rj) >= 0.01f || ra * ra + rj * rj <= q2) {
                // The tangents from the ball's centre touch j outside the ball's outline, so they
                // bound the blocked sector: rj 3 at d 5 gives a half angle of asin(0.6), about
                // 0.64.
                h = std::asin(std::min(rj / d, 1.0f));
            } else {
                // The outlines cross before the tangent points, so the sector ends at the
                // crossings. cc is half their common chord, and h is the angle it spans from the
                // ball's centre. When the chord lies beyond that centre, as seen from j, the angle
                // exceeds a right angle and asin alone would give its supplement.
                const float t = rj * rj + q2 - ra * ra;
                const float cc = std::sqrt(std::max(0.0f, 4.0f * rj * rj * q2 - t * t)) / (2.0f * d);
                h = std::asin(std::min(cc / ra, 1.0f));
                if (ra * ra + q2 < rj * rj) h = 3.14159265f - h;
            }
            phi -= h;
            if (phi < 0.0f) phi += 6.2831853f;
            // A sector start is negative and its end positive, each carrying the atom number above
            // the angle. Atom 7 blocking 1.2 to 1.8 radians gives -71200 and 71800. An angle stays
            // below 6.2832, so its part never reaches the 10000 that separates atoms.
            add_sector_entry(-static_cast<int32_t>(1000.0f * phi + 10000.0f * static_cast<float>(j)));
            phi += 2.0f * h;
            if (phi > 6.2831853f) phi -= 6.2831853f;
        }
        // Reached without the edge calculation, this stores the plain direction of j's centre as a
        // single positive entry.
        add_sector_entry(static_cast<int32_t>(1000.0f * phi + 10000.0f * static_cast<float>(j)));
    }
    // With the ring switch on, j is entered as it is, with the positive sign and no narrowing of
    // rows. Both ways pass sphere flag 0, unlike the other callers.
    if (L.ring_switch != 0) append_ball(c, j, 0, c.margin + rj, 1.0f);
    else disc_test(c, j, c.margin, dx, dy, q2, (s.z - zj) * (s.z - zj), d, rj, 0);
}

// Shadow stage: j casts a shadow on the ball when it lies towards the light within the
// shadow depth and its disc reaches the ball's.
[[gnu::always_inline]] inline void visit_light_atom(Collection& c, int32_t j) {
    if (is_cell_corner(j)) return;
    const BallGeometry& s = c.ball;
    const float xj = picture_scratch.light_x[j], yj = picture_scratch.light_y[j], zj = picture_scratch.light_z[j];
    const float rj = picture_scratch.light_radius[j];
    const float dx = s.x - xj, dy = s.y - yj;
    const float rs = s.r + rj, lim = rs + c.margin;
    // Cheap box test ahead of the square root. The margin widens this box only; the disc test
    // below uses the bare radii.
    if (std::fabs(dx) > lim || std::fabs(dy) > lim) return;
    if (!(zj > s.z && zj - s.z <= picture_words().shadow_depth_limit)) return;
    const float q2 = dx * dx + dy * dy, d = std::sqrt(q2);
    if (!(d < rs)) return;
    const float dz2 = (s.z - zj) * (s.z - zj);
    const float r2 = s.r * s.r;
    // j is left out only when even its farthest rim point, rj + d from the ball's centre in the
    // picture plane, lies inside the ball's sphere. With r 5, rj 1, d 1 and depths 2 apart, 4 + 4
    // is below 25, so j is dropped.
    if (r2 <= (rj - d) * (rj - d) + dz2 || r2 <= (rj + d) * (rj + d) + dz2) {
        const int32_t k = ++c.shadow_count;
        if (c.shadow_limit == 0) c.shadow_limit = slot_limit(2);  // read when the first entry comes
        if (k <= c.shadow_limit) {
            c.o.shadow_atom[k] = j;
            c.o.shadow_radius[k] = rj;
        }
    }
}

// j no nearer the viewer than the ball's centre but reaching into the ball: the cut of the
// two spheres, or j as a ball entry.
[[gnu::noinline]] void visit_cut_atom(Collection& c, int32_t j, float rj, float q2, float d, float d2, float dr2) {
    BallGeometry& s = c.ball;
    const ParameterBlock& pb = picture_words();
    // The distances and the outline switch are stored before ELKR runs, and the cut code and cut
    // geometry are read from the same ball words after it. Keep that order.
    s.cut_outline_switch = s.shaded == 0 ? 1 : 0;
    s.centre_distance = std::sqrt(d2);
    s.projected_distance = d;
    ELKR(c.cx, c.atom, j);
    // The last condition drops a smaller j whose disc lies entirely within the ball's disc; coming
    // from behind the centre, it does not pass the ball's outline.
    if (s.cut_code == 1 || (s.cut_code == 2 && s.shaded != 0) || (q2 <= dr2 && rj < s.r)) return;
    if (label_pass(c)) {
        const bool active = label_state.active_kind != 0;
        const float margin = (active ? pb.halo_width : pb.hiding_margin) + s.half_outline_thickness +
                             (active ? s.half_outline_thickness : 0.0f);
        append_ball(c, j, 1, margin + rj, 1.0f);
        return;
    }
    if (s.shaded == 0) {
        // An outlined ball takes j as a sphere cut in slot 8. As with slot 1, the count may pass
        // the limit and is clamped at the end.
        const int32_t k = ++c.cut_count;
        if (k <= slot_limit(8)) {
            SphereCut& cut = c.o.cuts[k];
            cut.atom = j;
            cut.rho = s.cut_radius;
            cut.b = s.half_minor;
            // The radius is reduced by part of a line width according to the ratio of the cut's
            // half axes: rj 2, ratio 0.5 and line width 0.1 give 1.95.
            const float red = rj - (s.half_minor / s.cut_radius) * pb.picture_line_width;
            cut.r2 = red * red;
            for (int i = 0; i < 3; ++i) {
                // The ball words count from 1 and the cut entry from 0.
                cut.axis[i] = s.cut_axis[i + 1];
                cut.centre[i] = s.cut_centre[i + 1];
                cut.start[i] = s.cut_start[i + 1];
            }
            cut.contact_radius = s.contact_radius;
        }
        return;
    }
    // A shaded ball has no cut list, so j enters slot 1 with its bare radius.
    append_ball(c, j, 1, rj, 1.0f);
}

// j in front of the ball and within reach.
[[gnu::always_inline]] inline void visit_front_atom(Collection& c, int32_t j, float dx, float dy, float q2, float dz2,
                                                    float d, float rj, float dr2) {
    const BallGeometry& s = c.ball;
    const ParameterBlock& pb = picture_words();
    if (label_pass(c)) {
        disc_test(c, j, c.margin, dx, dy, q2, dz2, d, rj);
        return;
    }
    // The centres are no farther apart than the radii differ and j is the larger once the margin
    // is added, so its disc covers the ball's completely and no further candidate matters.
    if (q2 <= dr2 && s.r <= pb.hiding_margin + rj) {
        hide_ball(c);
        return;
    }
    float margin = pb.hiding_margin;
    // Outline pictures of these models skip the narrowing of rows. KUGEL sets outline_reduction
    // either to zero or to the hiding margin, so the margin is kept whole or cancelled.
    if (pb.model_code != 0 && pb.shading_switch == 0) {
        append_ball(c, j, 1, pb.hiding_margin - s.outline_reduction + rj, 1.0f);
        return;
    }
    // The main colour is the code divided by 1000, so 3012 belongs to colour 3. Atoms with
    // negative codes were skipped by the scan, so no sign needs dropping for j.
    if (pb.model_code != 0 && pb.shading_switch != 0 && pb.colour_mode < 0 &&
        projected_model.colour_code[j] / 1000 != s.object_main_colour)
        margin = 0.0f;
    disc_test(c, j, margin, dx, dy, q2, dz2, d, rj);
}

// View stage: the quick rejections and balls in front inline, the rarer outcomes (cuts,
// label rings) in the functions above.
// ring: a label pass beside the ball (label_pass(c) and the ring flag), the same for every j.
[[gnu::always_inline]] inline void visit_view_atom(Collection& c, int32_t j, bool ring) {
    BallGeometry& s = c.ball;
    const ParameterBlock& pb = picture_words();
    const float xj = projected_model.x[j], yj = projected_model.y[j], zj = projected_model.z[j];
    const float rj = projected_model.radius[j];
    const float dx = s.x - xj, dy = s.y - yj;
    const float rs = s.r + rj, lim = rs + c.margin;
    // A ring pass must not use this box: a label of j can reach the ball when j's own disc is well
    // outside.
    if (!ring && (std::fabs(dx) > lim || std::fabs(dy) > lim)) return;
    const float q2 = dx * dx + dy * dy, dz2 = (s.z - zj) * (s.z - zj);
    if (ring) {
        visit_for_label_ring(c, j, dx, dy, q2, std::sqrt(q2), lim, rj);
        return;
    }
    const float d2 = dz2 + q2, dr2 = (s.r - rj) * (s.r - rj);
    // One sphere contains the other. Inside a larger j the ball is nested and the scan ends; a
    // smaller j is ignored, and so is an equal sphere at the same place, because the comparison is
    // strict.
    if (d2 <= dr2) {
        if (s.r < rj) {
            s.nested = 1;
            c.stop = true;
        }
        return;
    }
    if (c.words.section_plane_flag != 0) {
        const FixedArray<float, 3>& n = pb.second_light_direction;
        // With a section plane, depth order plays no part: j counts when the spheres meet and the
        // plane passes through j.
        if (d2 <= rs * rs && std::fabs(n[1] * xj + n[2] * yj + n[3] * zj - pb.section_offset) <= rj)
            append_ball(c, j, 1, rj, 1.0f);
        return;
    }
    if (zj <= s.z) {
        // j is skipped when the spheres do not meet or when its nearest point stays behind the
        // ball's centre: zj 2 with rj 2 does not reach a centre at 5.
        if (rs * rs <= d2 || zj + rj < s.z) return;
        visit_cut_atom(c, j, rj, q2, std::sqrt(q2), d2, dr2);
        return;
    }
    const float d = std::sqrt(q2);
    if (d >= lim) return;
    visit_front_atom(c, j, dx, dy, q2, dz2, d, rj, dr2);
}

[[gnu::always_inline]] inline void visit_other_atom(Collection& c, int32_t j, bool ring) {
    if (c.light) visit_light_atom(c, j);
    else visit_view_atom(c, j, ring);
}

void clamp_collection(DrawingContext& cx, const Collection& c) {
    OccluderList& o = cx.occluders;
    // Slot limits are at least 1: an empty list needs no clamping, nor one within the limit
    // its entries read (every ball entry of this collection read it).
    if (o.count[1] > c.ball_limit) clamp_work_list(cx, 1, o.count[1]);
    // Taken after the clamping above, so that it does not carry a count beyond the slot limit.
    o.ball_entry_flag = o.count[1];
    if (o.count[8] > 0) clamp_work_list(cx, 8, o.count[8]);
    // In the view stage the count still holds the shadow balls of the light stage while
    // shadow_limit is 0, as no shadow entry was added in this collection. The zero therefore has
    // to lead to the clamp.
    if (o.count[2] > 0 && (c.shadow_limit == 0 || o.count[2] > c.shadow_limit)) clamp_work_list(cx, 2, o.count[2]);
}

void run_collection(DrawingContext& cx, int32_t atom, bool light, int mode = 0) {
    OccluderList& o = cx.occluders;
    BallGeometry& s = cx.ball;
    // Slot 2 and the shadow stick counts are cleared only in the light stage below; clearing them
    // here would lose the shadows when the view stage starts.
    o.count[1] = o.count[3] = o.count[4] = o.count[5] = o.count[8] = 0;
    o.count[6] = 0;
    o.ball_entry_flag = 0;
    o.stick_entry_count = 0;
    o.text_count = 0;
    if (mode > 0) {
        // The label passes' text occluders and the directions taken around the ball.
        stroke_text.occluder_count = 0;
        label_sectors.count = 0;
    }
    s.nested = 0;
    s.plane_missed = 0;
    if (light) {
        o.count[2] = 0;
        o.shadow_stick_count = o.shadow_ellipse_count = 0;
        s.own_stick_shadows = 0;
    }
    Collection c{o, cx.ball_words, cx.ball, cx};
    c.atom = atom;
    c.mode = mode;
    c.light = light;
    c.margin = picture_words().hiding_margin;
    const LabelState& L = label_state;
    if (mode > 0) {
        const ParameterBlock& pb = picture_words();
        const float base = L.active_kind != 0 ? pb.halo_width : pb.hiding_margin;
        // An active label adds half the outline thickness, and the ring switch doubles the base.
        // With hiding margin 0.1, no active label and the switch on, the margin is 0.2.
        c.margin = base + (L.active_kind != 0 ? s.half_outline_thickness : 0.0f) + (L.ring_switch != 0 ? base : 0.0f);
        c.quarter_turns = L.quarter_turns;
    }
    // Returns after the counts are cleared, so an atom outside the pass leaves empty lists and not
    // those of the ball before it.
    if (element_code_in_pass(cx, atom) < 0) return;
    if (!light && cx.ball_words.section_plane_flag != 0) {
        const FixedArray<float, 3>& n = picture_words().second_light_direction;
        if (std::fabs(n[1] * s.x + n[2] * s.y + n[3] * s.z - picture_words().section_offset) > s.r) {
            s.plane_missed = 1;  // nothing is drawn, not even the sticks
            return;
        }
    }
    // The rows start as the ball's extent cut to the window; disc_test then narrows them from
    // either end. They must be set before the scan.
    cx.ball_words.visible_row_low = max_of(s.y - s.r, picture_words().window_y_lo);
    cx.ball_words.visible_row_high = min_of(s.y + s.r, picture_words().window_y_hi);
    const int32_t n = projected_model.atom_count;
    ensure_grids();  // also the light-frame radii that both scans read (built before a ball pass)
    if (mode == 0) gather_candidates_ahead(atom);
    const bool ring = mode > 0 && !light && L.ring_flag != 0;
    if (mode > 0 && L.no_search != 0) {
        // The cursor form without search collects no occluders.
    } else if (renderer.use_plain_scan != 0) {
        for (int32_t j = 1; j <= n && !c.stop; ++j) {
            if (j == atom || projected_model.colour_code[j] < 0) continue;
            visit_other_atom(c, j, ring);
        }
    } else {
        const OccluderCandidateGrid& g = light ? light_grid() : view_grid();
        std::vector<int32_t>& cand = cx.candidates.ball_atoms;
        // Beside the ball the stored labels of others reach in as well. A shadow ball is
        // one whose disc overlaps the ball's in the light frame: no margin reaches further.
        float reach = s.r + g.largest_radius() + (light ? 0.0f : c.margin);
        if (ring)
            reach = std::max(reach, s.r + L.label_reach + picture_words().halo_width + s.half_outline_thickness +
                                        picture_words().hiding_margin);
        const float query[4] = {s.x, s.y, reach, light ? s.z : 0.0f};
        // The query sent along is the one the grid would be asked. If no gathered list is taken,
        // the grid is searched here.
        if (!take_gathered(light ? CandidateKind::light_balls : CandidateKind::view_balls, atom, query, cand)) {
            // Beyond the square of the reach the box test of every pass but the ring skips;
            // the light stage also skips every ball not in front of this one within the
            // shadow depth.
            GridScratch& scratch = cx.atom_grid_scratch;
            if (ring) g.candidates(s.x, s.y, reach, cand, scratch);
            else if (light)
                g.candidates_in_front(s.x, s.y, reach, s.z, picture_words().shadow_depth_limit, cand, scratch);
            else g.candidates_near(s.x, s.y, reach, cand, scratch);
        }
        // One loop for each stage, so that no candidate asks which.
        if (light) {
            for (const int32_t j : cand) {
                if (c.stop) break;
                if (j == atom || projected_model.colour_code[j] < 0) continue;
                visit_light_atom(c, j);
            }
        } else {
            for (const int32_t j : cand) {
                if (c.stop) break;
                if (j == atom || projected_model.colour_code[j] < 0) continue;
                visit_view_atom(c, j, ring);
            }
        }
    }
    clamp_collection(cx, c);
}

// Gives the ball its own light direction and light matrix. Without perspective these are the
// common ones; with it they are turned by the angle at which the viewer sees the atom off the
// axis.
void tilt_light_frame(DrawingContext& cx, int32_t atom) {
    BallGeometry& s = cx.ball;
    const ParameterBlock& pb = picture_words();
    s.tilted_light = pb.light_direction;
    s.second_light = renderer.line_of_sight;
    s.tilted_light_matrix = pb.light_matrix;
    s.light_ball_centre[1] = picture_scratch.light_x[atom];
    s.light_ball_centre[2] = picture_scratch.light_y[atom];
    s.light_ball_centre[3] = picture_scratch.light_z[atom];
    if (pb.perspective_flag > 0 && pb.viewing_distance != 0.0f) {
        const float x = projected_model.x[atom], y = projected_model.y[atom], z = projected_model.z[atom];
        // The lower bound avoids a division by zero for an atom on the axis. The turning axis is
        // then zero and the angle tiny, so the matrices come out practically as the identity.
        const float rho = max_of(std::sqrt(x * x + y * y), 1.0e-6f);
        const float u[3] = {y / rho, -x / rho, 0.0f};
        // The turn is about an axis in the picture plane, at right angles to the atom's offset.
        // For an atom at (3, 0) and viewing distance 4, the direction (0, 0, 1) becomes (0.6, 0,
        // 0.8), leaning to the atom's side.
        const float a = -std::atan(rho / pb.viewing_distance);
        auto rot = [&](float ang, float m[3][3]) {
            const float c = std::cos(ang), sn = std::sin(ang), t = 1.0f - c;
            m[0][0] = t * u[0] * u[0] + c;         m[0][1] = t * u[0] * u[1] - sn * u[2]; m[0][2] = t * u[0] * u[2] + sn * u[1];
            m[1][0] = t * u[0] * u[1] + sn * u[2]; m[1][1] = t * u[1] * u[1] + c;         m[1][2] = t * u[1] * u[2] - sn * u[0];
            m[2][0] = t * u[0] * u[2] - sn * u[1]; m[2][1] = t * u[1] * u[2] + sn * u[0]; m[2][2] = t * u[2] * u[2] + c;
        };
        float m1[3][3], m2[3][3];
        rot(a, m1);
        rot(-a, m2);
        float l[3], sl[3];
        for (int i = 0; i < 3; ++i) {
            l[i] = m1[i][0] * pb.light_direction[1] + m1[i][1] * pb.light_direction[2] + m1[i][2] * pb.light_direction[3];
            sl[i] = m1[i][0] * renderer.line_of_sight[1] + m1[i][1] * renderer.line_of_sight[2] +
                    m1[i][2] * renderer.line_of_sight[3];
        }
        for (int i = 0; i < 3; ++i) {
            s.tilted_light[i + 1] = l[i];
            if (pb.perspective_flag >= 10) s.second_light[i + 1] = sl[i];
        }
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) {
                float v = 0.0f;
                // The matrix takes the opposite turn, m2, so that it cancels m1: applied to the
                // turned light direction it gives what the common matrix gives for the unturned
                // one.
                for (int k = 1; k <= 3; ++k) v += pb.light_matrix(i, k) * m2[k - 1][j - 1];
                s.tilted_light_matrix(i, j) = v;
            }
        // This is the centre under the tilted matrix. light_centre keeps the untilted position,
        // which is the one the shadow collection uses alongside the light grid.
        for (int i = 1; i <= 3; ++i)
            s.light_ball_centre[i] = s.tilted_light_matrix(i, 1) * x + s.tilted_light_matrix(i, 2) * y +
                                     s.tilted_light_matrix(i, 3) * z;
    }
}

// Fills the ball words from the projected model and the light-frame positions, which must already
// be worked out. The radius stays the projected one; the perspective factor is only stored here
// and applied by move_ball_to_light_frame.
void set_up_ball(DrawingContext& cx, int32_t atom) {
    BallGeometry& s = cx.ball;
    s.atom = atom;
    s.x = projected_model.x[atom];
    s.y = projected_model.y[atom];
    s.z = projected_model.z[atom];
    s.r = projected_model.radius[atom];
    s.r2 = s.r * s.r;
    s.radius_test = saved_radius(atom);
    s.light_centre[1] = picture_scratch.light_x[atom];
    s.light_centre[2] = picture_scratch.light_y[atom];
    s.light_centre[3] = picture_scratch.light_z[atom];
    s.light_pass = 0;
    s.perspective_factor = 1.0f;
    if (perspective_applied(picture_words()))
        s.perspective_factor = 1.0f - saved_depth(atom) / picture_words().viewing_distance;
}

// The words set_up_ball and tilt_light_frame write, kept so that the ball is set up again
// without working them out again.
struct BallSetUp {
    // A word that set_up_ball or tilt_light_frame newly writes belongs here too if the light stage
    // can change it; otherwise the view stage would start from the light stage's value.
    int32_t atom = 0, light_pass = 0;
    float x = 0, y = 0, z = 0, r = 0, r2 = 0, radius_test = 0, perspective_factor = 1.0f;
    FixedArray<float, 3> light_centre{}, light_ball_centre{}, tilted_light{}, second_light{};
    Mat3 tilted_light_matrix{};
};

// The values are matched to the fields by position, so their order must follow the declaration of
// BallSetUp.
BallSetUp take_ball_set_up(const BallGeometry& s) {
    return BallSetUp{s.atom,         s.light_pass,  s.x,
                     s.y,            s.z,           s.r,
                     s.r2,           s.radius_test, s.perspective_factor,
                     s.light_centre, s.light_ball_centre, s.tilted_light,
                     s.second_light, s.tilted_light_matrix};
}

// Words outside the set-up, such as own_stick_shadows, keep what the light stage gave them.
void restore_ball_set_up(BallGeometry& s, const BallSetUp& u) {
    s.atom = u.atom;
    s.light_pass = u.light_pass;
    s.x = u.x;
    s.y = u.y;
    s.z = u.z;
    s.r = u.r;
    s.r2 = u.r2;
    s.radius_test = u.radius_test;
    s.perspective_factor = u.perspective_factor;
    s.light_centre = u.light_centre;
    s.light_ball_centre = u.light_ball_centre;
    s.tilted_light = u.tilted_light;
    s.second_light = u.second_light;
    s.tilted_light_matrix = u.tilted_light_matrix;
}

// The ball set up and its light frame tilted: the ball seen from the light.
void move_ball_to_light_frame(BallGeometry& s) {
    s.x = s.light_centre[1];
    s.y = s.light_centre[2];
    s.z = s.light_centre[3];
    // Call this once per set-up, since a second call would shrink the radius again. Radius 2 with
    // factor 0.8 becomes 1.6, and r2 must follow as 2.56.
    s.r *= s.perspective_factor;
    s.r2 = s.r * s.r;
}

}  // namespace

// Runs one stage by itself. After a light stage the ball words are left in the light frame, so set
// the ball up again before using them for the view.
void collect_ball_occluders(DrawingContext& cx, int32_t atom, int light) {
    set_up_ball(cx, atom);
    if (light != 0) {
        tilt_light_frame(cx, atom);
        move_ball_to_light_frame(cx.ball);
    }
    run_collection(cx, atom, light != 0);
    cx.hidden_atom = 0;
}

void set_up_label_ball(DrawingContext& cx, int32_t atom) { set_up_ball(cx, atom); }

// Spreads several thin outlines over the wanted width w, counted in line widths. A w of 3.5 gives
// 4 copies spaced 2.5 / 3, about 0.83 line widths; a w of 1.1 gives one copy with the plain
// spacing.
void set_outline_copies(DrawingContext& cx, int32_t atom) {
    BallWords& words = cx.ball_words;
    BallGeometry& s = cx.ball;
    const ParameterBlock& pb = picture_words();
    float w = pb.ball_line_width;
    if (pb.line_width_cue_mode != 0) {
        // The depth must be stored before BROADV, and the line width is read after it. The ball
        // keeps its excess over the stick width on top of that line width.
        cx.colour.input_depth = saved_depth(atom);
        BROADV(cx.colour, 0, picture_words());
        w = pb.ball_line_width - pb.stick_line_width + cx.colour.line_width;
    }
    const int32_t n = std::max(1, saturating_trunc(w + 0.8f));
    s.outline_copies = n;
    words.hatch_spacing = n > 1 ? (w - 1.0f) / static_cast<float>(n - 1) * pb.picture_line_width : pb.picture_line_width;
    s.half_outline_thickness = static_cast<float>(n) * words.hatch_spacing / 2.0f;
}

void prepare_ball_grids() { ensure_grids(); }

// Reads the ball's position, radius and outline thickness from cx.ball, so these must be set for
// this atom beforehand.
void collect_label_occluders(DrawingContext& cx, int mode, int32_t atom) { run_collection(cx, atom, false, mode); }

void KUGEL(DrawingContext& cx, int mode, int32_t atom) {
    BallGeometry& s = cx.ball;
    const ParameterBlock& pb = picture_words();
    if (atom < 1 || atom > projected_model.atom_count) return;
    if (mode > 0) {
        s.drawing_atom = atom;
        s.stick_flag = 0;
        label_of_ball(cx, mode, atom);
        return;
    }
    if (mode != 0) return;
    s.drawing_atom = atom;
    s.stick_flag = 0;
    s.shaded_ball_drawn = 0;
    s.nested = 0;
    s.plane_missed = 0;
    // Cleared ahead of the early exits so that the flag of an earlier ball does not linger.
    cx.ball_words.section_plane_flag = 0;
    s.shaded = (pb.shading_switch != 0 && s.forced_shading_flag == 0) ? 1 : 0;
    cx.hidden_atom = 0;
    if (is_cell_corner(atom) && pb.shading_switch < 0) return;
    if (projected_model.element_code[atom] < 0) {
        // Only its stick entries are collected, into emptied stick slots.
        cx.occluders.count[3] = cx.occluders.count[4] = cx.occluders.count[5] = cx.occluders.count[6] = 0;
        cx.occluders.stick_entry_count = 0;
        collect_stick_entries(cx, mode, atom);
        if (cx.occluders.count[3] > 0) s.stick_flag = 1;
        return;
    }
    cx.ball_words.section_plane_flag = pb.shading_switch < -90 ? 1 : 0;
    s.outline_reduction = pb.width_parameter_1 >= 1.0f ? pb.hiding_margin : 0.0f;
    FARBE(cx.colour, 1, atom, picture_words());
    s.object_main_colour = std::abs(projected_model.colour_code[atom]) / 1000;
    s.outline_copies = 1;
    // Balls that go to SHAKKS keep the single copy set above; outlined and grid balls get theirs
    // here, before the collection.
    if (!(pb.shading_switch >= 1 && s.forced_shading_flag == 0)) set_outline_copies(cx, atom);
    // Light stage: the shadow balls in the light frame.
    s.shadow_stage_done = 0;
    // Cleared here as well because the light stage may be skipped, and the view stage does not
    // reset these counts.
    cx.occluders.count[2] = 0;
    cx.occluders.shadow_stick_count = cx.occluders.shadow_ellipse_count = 0;
    s.own_stick_shadows = 0;
    set_up_ball(cx, atom);
    tilt_light_frame(cx, atom);
    if (pb.shading_switch != 0 && pb.shading_code_flag == 0) {
        // The ball is set up and its light frame tilted just above; the view stage begins
        // from the same words again.
        const BallSetUp set_up = take_ball_set_up(s);
        move_ball_to_light_frame(s);
        run_collection(cx, atom, true);
        cx.hidden_atom = 0;
        collect_stick_entries(cx, mode, atom);
        restore_ball_set_up(s, set_up);
    }
    // The two calls of collect_stick_entries have the same arguments; this flag is 0 during the
    // first and 1 during the second, when the ball words are back in the view frame.
    s.shadow_stage_done = 1;
    // View stage.
    run_collection(cx, atom, false);
    if (s.plane_missed != 0) {
        cx.hidden_atom = 0;
        return;
    }
    collect_stick_entries(cx, mode, atom);
    // Tested after the sticks are collected: an atom outside the pass gets no ball, yet its sticks
    // may still set the stick flag.
    if (element_code_in_pass(cx, atom) < 0) {
        if (cx.occluders.count[3] > 0) s.stick_flag = 1;
        cx.hidden_atom = 0;
        return;
    }
    cx.occluders.stick_entry_count = cx.occluders.count[4] + cx.occluders.count[5] + cx.occluders.count[6];
    // A ball inside a larger one is not drawn, but its stick flag is still settled below.
    if (s.nested == 0) {
        if (!(pb.shading_switch > 0 && s.forced_shading_flag == 0)) {
            // Touching the window edge already counts as crossing it.
            s.frame_crossing = (s.x - s.r <= pb.window_x_lo || s.x + s.r >= pb.window_x_hi ||
                                s.y - s.r <= pb.window_y_lo || s.y + s.r >= pb.window_y_hi) ? 1 : 0;
        } else {
            s.frame_crossing = 0;
        }
        bool shaded_drawn = false;
        // Draws once, then again for as long as FARBE leaves the two-colour flag set. FARBE is
        // told through 3 or 4 whether the round was shaded. A stop leaves the loop before the
        // colour is changed.
        for (;;) {
            if (pb.shading_switch == 0 || s.forced_shading_flag != 0) {
                UMKKS(cx, atom);
                if (!stopped(cx) && cx.occluders.count[8] > 0) UMKAL(cx);
                if (stopped(cx)) break;
            } else if (pb.shading_switch < 0) {
                GRIDS(cx, atom);
                if (stopped(cx)) break;
            } else {
                SHAKKS(cx, atom);
                if (stopped(cx)) break;
                shaded_drawn = true;
                s.shaded_ball_drawn = 1;
            }
            FARBE(cx.colour, shaded_drawn ? 3 : 4, atom, picture_words());
            if (cx.colour.two_colour_flag == 0) break;
        }
    }
    if (cx.occluders.count[3] > 0) s.stick_flag = 1;
    cx.hidden_atom = 0;
}

}  // namespace gittron
