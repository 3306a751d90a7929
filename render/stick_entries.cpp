/*
 * Turns the bonds around one ball into entries of the shared occluder lists. KUBIN visits each
 * candidate bond, sets the input words in stick_geometry and calls BINKR, and the store functions
 * then copy the points and codes found there, so they must run before the next BINKR call. A stick
 * of the atom itself gives an entry circle if it runs to the back, or a record for later drawing
 * if it runs towards the viewer. Other sticks become quadrilaterals and end ellipses in front of
 * the ball, or shadow entries in the light stage. The counts may pass their limits during the
 * visit and are clamped at the end.
 */
#include "render/stick_entries.hpp"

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
#include "render/label_placement.hpp"
#include "render/label_sectors.hpp"
#include "render/renderer_state.hpp"
#include "render/stick_bond_grid.hpp"

namespace gittron {

// Stick records by slot number, parallel to slot 3 of the occluder counts; STAEBE walks them when
// it draws the atom's sticks.
GITTRON_BLOCK(StickListBlock, stick_list);

namespace {

constexpr int32_t kCellCornerCode = 1;

// Ends of a stick in the frame of the current stage. Far and near are chosen by view depth, so in
// the light frame the near end may have the smaller z.
struct Frame {
    float x[2], y[2], z[2], r[2];  // [0] far end F, [1] near end E
};

// Takes the outline from points 9 to 12. The box starts inverted so that the first corner sets all
// four limits. The depth of 0 is replaced by store_shadow_stick for shadows.
void fill_quadrilateral(Quadrilateral& q, const StickGeometry& g) {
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

// The count rises even when the slot is full, as in the other store functions, so an overrun is
// still visible to clamp_work_list.
void append_front_stick(const StickGeometry& g) {
    OccluderList& o = occluders;
    const int32_t k = ++o.count[5];
    if (k <= slot_limit(5)) fill_quadrilateral(o.sticks[k], g);
}

namespace {

// End ellipse of a stick in front of the ball (thin ends only).
void offer_end_ellipse(const StickGeometry& g, float margin) {
    // An end code of 2 or more selects the near end. Otherwise the far end is used if
    // thin_end_code is negative, and with neither there is no ellipse.
    const RendererState& s = renderer;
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
    // Drops an end whose enlarged circle cannot reach the ball: with a = 0.3 and a ball radius of
    // 1, a centre more than 1.3 away is left out.
    const float a = radius + margin;
    if (std::hypot(end.x - s.x, end.y - s.y) > a + s.r) return;
    push_end_ellipse(end.x, end.y, a, std::fabs(half) + margin, g);
}


void store_stick_record(int32_t atom, int32_t near_atom, int32_t b, float margin, float rs) {
    const StickGeometry& g = stick_geometry;
    OccluderList& o = occluders;
    const int32_t k = ++o.count[3];
    if (k > slot_limit(3)) return;
    const float bond_radius = projected_model.bond_radius[b];
    StickRecord& r = stick_list.record[k];
    // The sign of the bond code travels with the partner, so that STAEBE can pass over such
    // sticks.
    r.partner = projected_model.bond_code[b] < 0 ? -near_atom : near_atom;
    r.bond = b;
    for (int i = 1; i <= 8; ++i) r.point[i] = g.point[i];
    r.far_radius = g.far_radius;
    // The sign of the bond radius is kept on the far radius; readers that need the size take the
    // absolute value.
    r.end_radius = bond_radius < 0.0f ? -g.far_radius : g.far_radius;
    r.end_code = std::abs(projected_model.element_code[atom]) == kCellCornerCode ? 1 : g.end_code;
    // Near over far radius, with the parity of the end code in the sign: an even code gives a
    // minus, a positive odd code a plus. Multiplying by the far radius gives back the near radius.
    r.radius_ratio = static_cast<float>(2 * (g.end_code % 2) - 1) * g.near_radius / std::max(g.far_radius, 1.0E-10f);
    // Packs two values into one number: the whole part of the bond radius, and margin plus drawn
    // radius as the fraction. A bond radius of 2.15 with margin 0.02 and rs 0.15 gives 2.17. The
    // collectors take the fraction back with fmod, so margin plus rs has to stay below 1.
    r.full_radius = std::floor(std::fabs(bond_radius)) + margin + rs;
    r.end_widening = g.near_half_axis;
    r.near_cap_angle = g.near_cap_angle;
    r.dx = g.dx;
    r.dy = g.dy;
    r.p13 = g.point[13];
    r.p14 = g.point[14];
    r.side_code = g.side_code;
    for (int i = 1; i <= 4; ++i) r.corner[i] = g.point[8 + i];
    // Entry ellipse of the stick on this ball, for the ball's own point tests: the far-end
    // section (far radius across, far half-axis along the stick) about point 2.
    Ellipse& e = o.stick_list[k];
    // The long half-axis a lies across the stick and bb along it, so the foci sit at right angles
    // to the projected axis, sqrt(a^2 - bb^2) from the centre. For 0.5 and 0.3 that is 0.4, with a
    // focal sum of 1. If bb exceeds a, the foci fall together and the entry is a circle.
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

// Stores the circle where a stick running to the back leaves the ball, centred on point 1 of the
// geometry. The flag names the atom at the stick's other end.
void store_sphere(int32_t far_atom) {
    const StickGeometry& g = stick_geometry;
    OccluderList& o = occluders;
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

void store_shadow_stick(float depth, int32_t sign_flag) {
    const StickGeometry& g = stick_geometry;
    OccluderList& o = occluders;
    // Shadow sticks and shadow ellipses have their own counts, but both use the limit of slot 6.
    const int32_t k = ++o.shadow_stick_count;
    if (k <= slot_limit(6)) {
        Quadrilateral& q = o.shadow_sticks[k];
        fill_quadrilateral(q, g);
        // A set sign_flag makes the side code negative; KUBIN sets it for the ball's own sticks
        // under perspective.
        q.code = g.side_code * (1 - 2 * sign_flag);
        q.depth = depth;
    }
    // A negative end code names the point at the centre of the end ellipse: -1 is point 1 with the
    // near radius, -2 is point 2 with the far radius. The foci are read from points 7 and 8 rather
    // than derived here.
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

}  // namespace

// Adds an end ellipse to slot 6, for sticks over a ball as well as sticks over a stick. The
// half-axis a lies across the stick and b along it, and both already include the margin. The
// direction comes from the axis left in g by the last BINKR call, so g must still describe this
// stick.
void push_end_ellipse(float cx, float cy, float a, float b, const StickGeometry& g) {
    const float q = std::sqrt(std::max(0.0f, a * a - b * b)) / std::max(g.projected_length, 1.0E-10f);
    OccluderList& o = occluders;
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

// Only the fraction of a bond radius is the size of the stick: -2.15 gives 0.15.
float stick_fraction(float bond_radius) { return std::fmod(std::fabs(bond_radius), 1.0f); }

namespace {

// A label sector entry for the direction from `atom` to `other`, unless the ball of
// `other` already blocks directions (its entries carry its atom number).
void add_stick_sector(int32_t atom, int32_t other) {
    LabelSectors& l = label_sectors;
    // Ball entries hold the atom number times 10000, so the division recovers it. Stick entries
    // hold only the angle, at most about 6283, and so give 0, which matches no atom.
    for (int32_t i = 1; i <= std::min(l.count, kAngleListCapacity); ++i)
        if (std::abs(l.entries[i]) / 10000 == other) return;
    // A full list drops the direction.
    if (l.count >= kAngleListCapacity) return;
    float phi = std::atan2(projected_model.y[other] - projected_model.y[atom], projected_model.x[other] - projected_model.x[atom]);
    // atan2 gives negative angles for the lower half-plane, while entries run from 0 to 2 pi. A
    // direction of -0.5 becomes 5.783 and is stored as 5783.
    if (phi < 0.0f) phi += 6.2831853f;
    l.entries[++l.count] = static_cast<int32_t>(1000.0f * phi);
}

}  // namespace

// The cases for a bond are tried in a fixed order and each one returns: label ring, own stick to
// the back, own stick to the front, then any other stick. The last case relies on the atom's own
// sticks having been taken out before it in the view stage.
void KUBIN(int mode, int32_t atom) {
    const ParameterBlock& pb = parameters;
    const RendererState& s = renderer;
    StickGeometry& g = stick_geometry;
    const ProjectedModel& at = projected_model;
    const int32_t element = at.element_code[atom];
    // The light stage runs only for a shown ball; a hidden atom collects its own sticks in
    // the view stage whatever the stage word says.
    const bool light = s.shadow_stage_done == 0 && element >= 0;
    const bool perspective = pb.perspective_flag > 0 && pb.viewing_distance != 0.0f;
    const float D = pb.viewing_distance;
    g.taper_parameter = pb.taper_parameter;
    g.taper_ratio = 1.0f;
    g.hiding_mode = pb.stick_hiding_mode;
    const float eps = pb.picture_line_width / 100.0f;
    // A label pass keeps the label's halo around the sticks.
    const LabelState& L = label_state;
    const bool label_margin = mode > 0 && L.active_kind != 0;
    const bool ring = mode > 0 && L.ring_switch != 0;
    // The label margin must hold all outline copies as well as the halo: 2 copies at a spacing of
    // 0.1 with a halo of 0.3 give 0.4.
    const float m0 = label_margin ? static_cast<float>(s.outline_copies) * (pb.hatch_spacing / 2.0f) + pb.halo_width
                                  : pb.hiding_margin;
    // Half-side of the square around the ball that a stick must touch, used for the grid query and
    // for the exact box test.
    const float box = m0 + s.r;
    // The last decimal digit of the model code; when it is not 0, sticks with a positive style are
    // left out.
    const int32_t units = std::abs(pb.model_code) % 10;
    const int32_t n = at.atom_count;

    auto visit = [&](int32_t b) {
        const int32_t code = projected_model.bond_code[b];
        // A hidden atom considers only bonds with a positive code.
        if (!(code > 0 || element >= 0)) return;
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        if (a1 < 1 || a1 > n || a2 < 1 || a2 > n || a1 == a2) return;
        if (at.colour_code[a1] < 0 || at.colour_code[a2] < 0) return;
        // An atom whose element code is zero or negative takes only its own sticks.
        if (element <= 0 && a1 != atom && a2 != atom) return;
        const int32_t style = projected_model.style_code[b];
        if (style >= 1 && units != 0) return;
        // Sticks with a style of zero or below throw no shadow.
        if (style <= 0 && light) return;
        // F is the far end and E the near end in the view frame. At equal depth the first atom
        // counts as F, so each bond is drawn by exactly one of its two atoms.
        const int32_t F = at.z[a2] < at.z[a1] ? a2 : a1;
        const int32_t E = F == a1 ? a2 : a1;
        const float rho = stick_fraction(projected_model.bond_radius[b]);
        float rs = rho;
        g.taper_ratio = 1.0f;
        if (perspective) {
            // The drawn radius belongs to the near end, and the taper ratio leads from there to
            // the far end. If either factor is not clearly positive, the bond radius stays
            // unscaled.
            const float fe = 1.0f - saved_depth(E) / D, ff = 1.0f - saved_depth(F) / D;
            if (fe > 1.0E-6f && ff > 1.0E-6f) {
                rs = rho / fe;
                g.taper_ratio = fe / ff;
            }
        }
        g.radius_correction = (pb.stick_line_width - 1.0f) * pb.picture_line_width;
        if (pb.line_width_cue_mode != 0) {
            // The depth goes in before BROADV and the width is read after it. The cue replaces the
            // plain radius correction, and the lower bound keeps the radius positive.
            depth_cue.input_depth = saved_depth(E);
            BROADV(0);
            const float c = depth_cue_block.line_width - 1.0f;
            rs = std::max(pb.half_line_width * c + rs, 0.0001f);
            g.radius_correction = pb.picture_line_width * c;
        } else if (element == kCellCornerCode) {
            rs = std::max(rs, (pb.stick_line_width - 1.0f) * pb.half_line_width);
        }
        g.stick_radius = rs;
        g.plain_stick_radius = rho;
        // A clip left by an earlier stick would otherwise cut this one.
        g.clip_override = 0;
        float m = m0;
        const bool own = atom == E || atom == F;

        if (!light && ring && own) {
            // Beside the ball the atom's sticks block the directions they leave in.
            add_stick_sector(atom, atom == E ? F : E);
            return;
        }
        if (!light && atom == E) {
            // The stick runs from this atom to the back: the circle where it leaves the ball.
            g.hiding_margin = m;
            BINKR(-1, atom, F);
            if (g.hidden_code != 1 && g.end_code != 1) store_sphere(F);
            return;
        }
        if (!light && atom == F) {
            // The stick runs from this atom towards the viewer: drawn by this atom.
            if (mode <= 0) {
                // c is the cosine of the angle between the stick and the line of sight. For sticks
                // more than 60 degrees away from it the margin shrinks in proportion, and then
                // every own stick keeps a third. With c = 0.25 the result is 0.165 of m0. Label
                // passes keep the full margin.
                const float dxe = at.x[E] - at.x[F], dye = at.y[E] - at.y[F], dze = at.z[E] - at.z[F];
                const float c = dze / std::sqrt(std::max(dxe * dxe + dye * dye, 1.0E-8f) + dze * dze);
                if (c < 0.5f) m = (c / 0.5f) * m0;
                m = 0.33f * m;
            }
            g.hiding_margin = m;
            BINKR(0, E, atom);
            if (g.hidden_code == 1 || g.hidden_code == 2) return;
            // The record is stored whatever the hiding mode, because the stick has to be drawn in
            // any case; only the occluder entries below depend on it.
            store_stick_record(atom, E, b, m, rs);
            if (pb.stick_hiding_mode < 1) {
                // End codes 4 and 8 give no outline, but their end ellipse is still offered.
                if (g.end_code != 4 && g.end_code != 8) append_front_stick(g);
                offer_end_ellipse(g, m);
            }
            return;
        }
        // Any other stick, and the atom's own sticks in the light stage.
        if (!(element >= 0 && s.nested == 0 && (pb.stick_hiding_mode < 1 || light))) return;
        g.radius_correction = 0.0f;
        Frame f;
        const int32_t ends[2] = {F, E};
        for (int i = 0; i < 2; ++i) {
            const int32_t j = ends[i];
            if (light) {
                f.x[i] = picture_scratch.light_x[j];
                f.y[i] = picture_scratch.light_y[j];
                f.z[i] = picture_scratch.light_z[j];
                f.r[i] = at.radius[j];
                // Light-frame radii are multiplied by the factor that the drawn stick radius is
                // divided by, which matches the unscaled stick radius used in the light stage
                // below.
                if (perspective) f.r[i] *= 1.0f - saved_depth(j) / D;
            } else {
                f.x[i] = at.x[j];
                f.y[i] = at.y[j];
                f.z[i] = at.z[j];
                f.r[i] = at.radius[j];
            }
        }
        // A stick whose two ends both lie behind the ball's rearmost point cannot hide it.
        if (!ring && s.z - s.r > std::max(f.z[0], f.z[1])) return;
        if (std::min(f.x[0], f.x[1]) - rs > s.x + box || std::max(f.x[0], f.x[1]) + rs < s.x - box ||
            std::min(f.y[0], f.y[1]) - rs > s.y + box || std::max(f.y[0], f.y[1]) + rs < s.y - box)
            return;
        // Spreads nearly equal x and z values so that the divisions by vx and vz below stay
        // finite.
        if (std::fabs(f.x[1] - f.x[0]) <= eps) {
            f.x[1] += eps;
            f.x[0] -= eps;
        }
        if (std::fabs(f.z[1] - f.z[0]) <= eps) {
            f.z[1] += eps;
            f.z[0] -= eps;
        }
        const float vx = f.x[1] - f.x[0], vy = f.y[1] - f.y[0], vz = f.z[1] - f.z[0];
        int32_t thin = 0;
        if (style >= 0) {
            if (f.r[0] < 0.1f * rs) thin = 1;
            if (f.r[1] < 0.1f * rs) thin = 2;
        }
        int32_t own_flag = 0, sign_flag = 0;
        float dz = 0.0f;
        bool to_entry = false;
        // dz is the height of the stick's other end above this ball, towards the light, whichever
        // end the ball is. A stick that leaves the ball away from the light throws no shadow on
        // it.
        if (light && own) {
            const float sign = atom == F ? 1.0f : -1.0f;
            dz = sign * vz;
            if (perspective) {
                // Depth towards the light of the view-frame ends, in the ball's light frame.
                const Mat3& lm = s.tilted_light_matrix;
                dz = sign * (lm(3, 1) * (at.x[E] - at.x[F]) + lm(3, 2) * (at.y[E] - at.y[F]) +
                             lm(3, 3) * (at.z[E] - at.z[F]));
            }
            if (dz < 0.0f) return;
            own_flag = 1;
            if (perspective) {
                sign_flag = 1;
                ++renderer.own_stick_shadows;
            }
            // Three quarters of that height serves as the depth of the shadow entry. The distance
            // tests are skipped, because the stick starts in the ball itself.
            dz *= 0.75f;
            to_entry = true;
        }
        if (!to_entry) {
            if (!ring) {
                // Height of the axis over the ball's centre, taken along the longer projected
                // component. Sticks of positive style must lie in front here, whereas the others
                // go on to the clipping below, since they may pass through the ball.
                const float t = std::fabs(vy) <= std::fabs(vx) ? (s.x - f.x[0]) * vz / vx : (s.y - f.y[0]) * vz / vy;
                dz = f.z[0] + t - s.z;
                if (style > 0 && dz <= 0.0f) return;
                if (light && dz > pb.shadow_depth_limit) return;
            }
            const float lxy = std::hypot(vx, vy);
            const float rr = (light ? rho : rs) + m;
            // The lengths inside the end balls, the visible half-length and its middle are found
            // as in collect_stick_occluders. A thin end adds rr, and a stick fully covered by its
            // balls is dropped.
            const float eF = std::sqrt(std::max(0.0f, f.r[0] * f.r[0] - rr * rr));
            const float eE = std::sqrt(std::max(0.0f, f.r[1] * f.r[1] - rr * rr));
            float hv = (lxy - eE - eF) / 2.0f;
            if (thin != 0) hv += rr;
            if (hv <= 0.0f) return;
            const float mx = f.x[0] + (hv + eF) / lxy * vx, my = f.y[0] + (hv + eF) / lxy * vy;
            const float axis_distance = std::fabs((s.x - f.x[0]) * vy - (s.y - f.y[0]) * vx) / lxy;
            if (!(std::hypot(mx - s.x, my - s.y) < std::sqrt(hv * hv + rr * rr) + s.r && axis_distance - rr < s.r))
                return;
            if (style <= 0 && !light && !ring) {
                // A section stick: clip it where its axis crosses the ball's sphere.
                const float ra = at.radius[atom];
                // Keeps the divisor away from zero without changing the sign of the direction.
                const float wz = std::fabs(vz) < 1.0E-5f ? (vz < 0.0f ? -1.0E-5f : 1.0E-5f) : vz;
                // Crossing of axis and sphere, with the depth u above the far end as unknown: A
                // u^2 + 2 B u - K = 0. For a ball of radius 1 at the origin and an axis from z =
                // -3 to z = 3 along the line of sight, A = 1, B = -3 and K = -8, so delta is 1 and
                // the crossings lie at depths 1 and -1.
                const float A = (vx * vx + vy * vy + vz * vz) / (wz * wz);
                const float B = ((f.z[0] - s.z) * vz + (f.y[0] - s.y) * vy + (f.x[0] - s.x) * vx) / wz;
                const float K = ra * ra - ((f.x[0] - s.x) * (f.x[0] - s.x) + (f.y[0] - s.y) * (f.y[0] - s.y) +
                                           (f.z[0] - s.z) * (f.z[0] - s.z));
                const float delta = B * B + K * A;
                auto axis_xy = [&](float depth, float& hx, float& hy) {
                    hx = f.x[0] + (depth - f.z[0]) / wz * vx;
                    hy = f.y[0] + (depth - f.z[0]) / wz * vy;
                };
                auto occlude = [&](float margin) {
                    g.hiding_margin = margin;
                    BINKR(1, E, F);
                    if (g.hidden_code > 0) return;
                    append_front_stick(g);
                    offer_end_ellipse(g, margin);
                };
                // The axis misses the sphere, so the stick hides the ball as a whole or not at
                // all.
                if (delta <= 0.0f) {
                    if (dz < eps) return;
                    g.clip_override = 0;
                    occlude(m);
                    return;
                }
                // The crossing nearer the viewer. If it lies behind the ball's centre, nothing is
                // added. If it lies behind the stick's far end, the whole stick is in front and is
                // stored unclipped.
                const float zin = (std::sqrt(delta) - B) / A + f.z[0];
                if (zin <= s.z) return;
                if (zin < f.z[0]) {
                    occlude(m);
                    return;
                }
                if (zin <= f.z[1]) {
                    // The margin is dropped when the crossing is less than a sixth of the radius
                    // in front of the centre: under 0.1 for a radius of 0.6.
                    const float mm = (mode <= 0 && zin - s.z < ra / 6.0f) ? 0.0f : m;
                    float hx, hy;
                    axis_xy(zin, hx, hy);
                    g.clip_override = 1;
                    // The clip is measured in projection from the near end, so adding the margin
                    // lengthens the front part.
                    g.clip_abscissa = std::hypot(f.x[1] - hx, f.y[1] - hy) + mm;
                    occlude(m);
                }
                // The crossing further back. If it too lies in front of the centre and beyond the
                // far end, the part behind it shows as well, so one stick can give two entries.
                // Here the margin is subtracted, because this part runs from the clip to the far
                // end.
                const float zout = (-std::sqrt(delta) - B) / A + f.z[0];
                if (zout >= s.z && zout >= f.z[0]) {
                    // The back part keeps the full margin, or none close behind the centre.
                    const float mb = (mode <= 0 && zout - s.z < ra / 6.0f) ? 0.0f : m0;
                    float hx, hy;
                    axis_xy(zout, hx, hy);
                    g.clip_override = -1;
                    g.clip_abscissa = std::max(0.0f, std::hypot(f.x[1] - hx, f.y[1] - hy) - mb);
                    occlude(mb);
                }
                g.clip_override = 0;
                return;
            }
        }
        // Occluder entry.
        const int code_mode = 1 - 3 * (light ? 1 : 0) - own_flag;
        // code_mode is 1 in the view stage, -2 for another stick in the light stage and -3 for the
        // ball's own stick there.
        g.hiding_margin = m;
        BINKR(code_mode, E, F);
        // A hidden code of 1 drops the stick in both stages; other positive codes drop it only in
        // the view stage.
        if (g.hidden_code == 1) return;
        if (!light) {
            if (g.hidden_code > 0) return;
            append_front_stick(g);
            offer_end_ellipse(g, m);
        } else {
            store_shadow_stick(dz, sign_flag);
        }
    };
    // Both stages visit the bonds of the grid near the ball (view frame or light frame) and
    // the atom's own bonds, in table order, so the entries equal those of the plain scan.
    std::vector<int32_t>& cand = candidate_lists.ball_bonds;
    if (stick_candidates(s.x - box, s.x + box, s.y - box, s.y + box, atom, cand, light)) {
        for (const int32_t b : cand)
            if (projected_model.bond_code[b] != 0) visit(b);
    } else {
        for_each_projected_bond(visit);
    }
    clamp_work_list(3, occluders.count[3]);
    clamp_work_list(4, occluders.count[4]);
    clamp_work_list(5, occluders.count[5]);
    clamp_work_list(6, occluders.count[6]);
    // The two shadow counts are clamped against slot 6, the same limit that store_shadow_stick
    // applies.
    clamp_work_list(6, occluders.shadow_stick_count);
    clamp_work_list(6, occluders.shadow_ellipse_count);
}

}  // namespace gittron
