/*
 * Decides what the occluder lists cover, for one point at a time or for a whole row of the
 * picture. Most point tests set p.hidden to 1, return at the first occluder that covers the point
 * and clear it only when the lists run out. VERSTR works on a row instead: it narrows the row's
 * ends, lists the hidden spans between them in slot 7 and reports a row with nothing left to see.
 * It also sets the signs of list entries for that row, and the point tests read those signs to
 * skip entries, so it has to run before the points of its row are tested.
 */
#include "render/hiding/visibility.hpp"

#include <cmath>
#include <cstdlib>

#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "common/work_lists.hpp"
#include "devices/pen_plot.hpp"
#include "common/device_coordinates.hpp"
#include "render/picture/float_order.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/hiding/inline_point_tests.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/renderer_state.hpp"

namespace gittron {

namespace {

// The ball counts as a disc, closed in front by a hemisphere when its sphere flag is set. Depth
// grows towards the viewer, so only a point in front of the centre adds its depth difference. With
// r2 = 25 and dx = 3, a point 4.5 in front gives 9 + 20.25 = 29.25 and stays visible, while one
// 4.5 behind gives 9 and is hidden.
bool ball_hides(const OccluderList& o, int k, float px, float py, float pdepth, bool signed_square) {
    const int32_t a = o.ball_atom[k];
    if (a < 0) return false;
    const float rad = o.ball_radius[k];
    const float dx = px - projected_model.x[a];
    const float dy = py - projected_model.y[a];
    if (std::fabs(dx) > rad || std::fabs(dy) > rad) return false;
    float q = dx * dx + dy * dy;
    if (o.ball_sphere_flag[k] != 0 && pdepth - projected_model.z[a] > 0.0f) {
        const float dz = pdepth - projected_model.z[a];
        q += dz * dz;
    }
    // With signed_square a negative square can never exceed q, so such an entry hides nothing;
    // without it the sign is ignored.
    const float r2 = signed_square ? o.ball_r2[k] : std::fabs(o.ball_r2[k]);
    return r2 > q;
}

bool occluder_ellipse_hides(const Ellipse& e, float px, float py) {
    if (e.half < 0.0f) return false;
    return ellipse_hides(e, px, py);
}

bool sphere_hides(const SphereEntry& s, float px, float py, float pdepth) {
    if (std::fabs(px - s.cx) > s.half || std::fabs(py - s.cy) > s.half) return false;
    const float dx = px - s.cx, dy = py - s.cy, dz = pdepth - s.cdepth;
    return dx * dx + dy * dy + dz * dz < s.r2;
}

}  // namespace

// The weights 1, 4, 9 and 16 give every combination of sides its own sum, so one number tells
// where the point lies. For corners (0,0), (1,0), (0,1), (1,1), the point (0.5, 0.5) is above the
// first edge and right of the third: 1 + 9 = 10. The point (1.5, 0.5) is also right of the fourth:
// 26.
int32_t side_sum(const Quadrilateral& quad, float px, float py) {
    const float cx0 = quad.cx[0], cx1 = quad.cx[1], cx2 = quad.cx[2], cx3 = quad.cx[3];
    const float cy0 = quad.cy[0], cy1 = quad.cy[1], cy2 = quad.cy[2], cy3 = quad.cy[3];
    // Edge from corner e2 to corner e1: true when the point lies above it (to the right of
    // a steep one).
    auto side = [px, py](float e2x, float e2y, float e1x, float e1y) {
        const float dx = e1x - e2x, dy = e1y - e2y;
        // Dividing by the larger of the two differences keeps the quotient within 1 in size. Two
        // coinciding corners fall through to the next line, where the dy test prevents a division
        // by zero and gives false.
        if (std::fabs(dy) < std::fabs(dx)) return py - (e2y + (px - e2x) * dy / dx) > 0.0f;
        return dy != 0.0f && px - (e2x + (py - e2y) * dx / dy) > 0.0f;
    };
    int32_t sum = 0;
    if (side(cx0, cy0, cx1, cy1)) sum += 1;
    if (side(cx2, cy2, cx3, cy3)) sum += 4;
    if (side(cx0, cy0, cx2, cy2)) sum += 9;
    if (side(cx1, cy1, cx3, cy3)) sum += 16;
    return sum;
}

// Slots are indexed from 1, as are their entries. The two entry counters switch off whole groups
// of tests, and the stick-list ellipses and spheres also need circle_ellipse to be set. Entries
// with a negative code or flag are passed over.
void VERKUS(const DrawingContext& cx, const OccluderList& o, PenPlotInputs& p) {
    p.hidden = 1;
    if (o.ball_entry_flag != 0) {
        for (int k = 1; k <= o.count[1]; ++k)
            if (ball_hides(o, k, p.x, p.y, p.depth, false)) return;
    }
    if (o.stick_entry_count != 0) {
        for (int k = 1; k <= o.count[5]; ++k) {
            const Quadrilateral& s = o.sticks[k];
            if (s.code >= 0 && inside_quadrilateral(s, s.code, p.x, p.y)) return;
        }
        if (cx.ball.circle_ellipse != 0) {
            for (int k = 1; k <= o.count[4]; ++k)
                if (o.spheres[k].flag >= 0 && sphere_hides(o.spheres[k], p.x, p.y, p.depth)) return;
            for (int k = 1; k <= o.count[3]; ++k)
                if (o.stick_list[k].flag >= 0 && ellipse_hides(o.stick_list[k], p.x, p.y)) return;
        }
        for (int k = 1; k <= o.count[6]; ++k)
            if (occluder_ellipse_hides(o.ellipses[k], p.x, p.y)) return;
    }
    p.hidden = 0;
}

void VEPKUS(const OccluderList& o, PenPlotInputs& p) { p.hidden = shaded_dot_hidden(o, p.x, p.y, p.depth) ? 1 : 0; }

// Only balls with a sphere flag take part, and their squares are read with the sign, so an entry
// with a negative square is left out here although VERKUS still counts it.
void VEQKUS(const OccluderList& o, PenPlotInputs& p) {
    p.hidden = 1;
    if (o.ball_entry_flag != 0) {
        for (int k = 1; k <= o.count[1]; ++k)
            if (o.ball_sphere_flag[k] != 0 && ball_hides(o, k, p.x, p.y, p.depth, true)) return;
    }
    p.hidden = 0;
}

// Looks at the ellipse occluders alone and, unlike VERKUS, does not ask stick_entry_count first.
void VEVKUS(const OccluderList& o, PenPlotInputs& p) {
    p.hidden = 1;
    for (int k = 1; k <= o.count[6]; ++k)
        if (occluder_ellipse_hides(o.ellipses[k], p.x, p.y)) return;
    p.hidden = 0;
}

void VESKUS(DrawingContext& cx, const OccluderList& o, PenPlotInputs& p) {
    BallGeometry& s = cx.ball;
    // The search starts from the depth limit, and whatever nearest holds afterwards is stored,
    // whether or not a shadow was found.
    float nearest = picture_words().shadow_depth_limit;
    p.hidden = shadow_towards_light(o, s.shadow_x, s.shadow_y, s.shadow_depth, nearest);
    s.nearest_shadow = nearest;
}

// The sign rule is the reverse of VERKUS: here an entry takes part when its code or flag is zero
// or negative, and the side code is negated before use. Both lists are walked to the end, so
// nearest_shadow takes the depth of the last match, ellipses after sticks; without a match it
// keeps its former value.
void VETKUS(DrawingContext& cx, const OccluderList& o, PenPlotInputs& p) {
    BallGeometry& s = cx.ball;
    int32_t hidden = 0;
    for (int k = 1; k <= o.shadow_stick_count; ++k) {
        const Quadrilateral& q = o.shadow_sticks[k];
        if (q.code <= 0 && inside_quadrilateral(q, -q.code, s.shadow_x, s.shadow_y)) {
            hidden = 1;
            s.nearest_shadow = q.depth;
        }
    }
    for (int k = 1; k <= o.shadow_ellipse_count; ++k) {
        const Ellipse& e = o.shadow_ellipses[k];
        if (e.flag <= 0 && ellipse_hides(e, s.shadow_x, s.shadow_y)) {
            hidden = 1;
            s.nearest_shadow = e.depth;
        }
    }
    p.hidden = hidden;
}

// Each cut's atom is a full sphere of squared radius r2, tested with depth on both sides of the
// centre. The strict comparison leaves a point exactly on a sphere visible.
void VERKAL(const OccluderList& o, PenPlotInputs& p) {
    p.hidden = 1;
    for (int k = 1; k <= o.count[8]; ++k) {
        if (k == o.current_cut) continue;
        const int32_t a = o.cuts[k].atom;
        const float dx = p.x - projected_model.x[a], dy = p.y - projected_model.y[a], dz = p.depth - projected_model.z[a];
        if (dx * dx + dy * dy + dz * dz < o.cuts[k].r2) return;
    }
    p.hidden = 0;
}

void VETKAL(const OccluderList& o, PenPlotInputs& p) {
    p.hidden = 1;
    for (int k = 1; k <= o.count[1]; ++k) {
        // The absolute value brings in entries that a negative atom number switches off for
        // ball_hides. The depth difference counts behind the centre too, so this is a full sphere,
        // not a disc with a front.
        const int32_t a = std::abs(o.ball_atom[k]);
        if (a < 1) continue;
        const float rad = o.ball_radius[k];
        const float dx = p.x - projected_model.x[a], dy = p.y - projected_model.y[a];
        if (std::fabs(dx) > rad || std::fabs(dy) > rad) continue;
        const float dz = p.depth - projected_model.z[a];
        if (dx * dx + dy * dy + dz * dz < std::fabs(o.ball_r2[k])) return;
    }
    p.hidden = 0;
}

namespace {

// Outcome of one chord against the row interval.
enum class ChordResult { kGoOn, kRowHidden, kSpanOverflow };

// span_limit is read from the slot limits when a span is first listed (0 until then).
[[gnu::always_inline]] inline ChordResult apply_chord(float c1, float c2, float& left, float& right, int32_t& spans,
                                                      int32_t& span_limit, OccluderList& o) {
    // Takes the chord c1 .. c2 out of the visible interval. For a row 0 .. 10, the chord -1 .. 11
    // hides it all, 7 .. 12 moves right to 7, -2 .. 3 moves left to 3, and 4 .. 6 is listed as the
    // span 40000 .. 60000.
    if (c2 > right) {
        if (c1 <= left) return ChordResult::kRowHidden;
        // The minimum matters for a chord wholly beyond the row: 12 .. 13 must leave right at 10.
        right = min_of(right, c1);
    } else if (c2 > left) {
        if (c1 >= left) {
            ++spans;
            if (span_limit == 0) span_limit = slot_limit(7);
            if (spans <= span_limit) {
                o.span_lo[spans] = saturating_trunc(c1 * 10000.0f);
                o.span_hi[spans] = saturating_trunc(c2 * 10000.0f);
            } else {
                // The count has already gone up, though nothing is stored, so the caller can
                // report how many spans were asked for.
                return ChordResult::kSpanOverflow;
            }
        } else {
            // A chord that ends exactly at right leaves left equal to right; the caller's test for
            // right <= left then catches the empty row.
            left = c2;
        }
    }
    return ChordResult::kGoOn;
}

// The row at height y (in the turned frame when Turned) against the occluders: narrows
// [left, right], lists the hidden spans and tells whether the whole row is hidden.
template <bool Turned>
void narrow_row(DrawingContext& cx, OccluderList& o, PenPlotInputs& p) {
    BallGeometry& s = cx.ball;
    const ProjectedModel& pm = projected_model;
    p.hidden = 0;
    int32_t spans = 0;
    int32_t span_limit = 0;  // read when a span is listed
    // The row's ends were just stored one by one; read one by one, as one wide read of both
    // could not take them from the stores waiting to be written and would wait for them.
    float left = s.row_left, right = s.row_right;
#if defined(__x86_64__)
    asm("" : "+x"(left));
    asm("" : "+x"(right));
#endif
    const float y = p.y;
    const float cs = o.row_cos, sn = o.row_sin;
    // The two coordinates of a point in the row's frame, each computed only where it is read.
    auto turned_x = [=](float ax, float ay) {
        if constexpr (Turned) return ax * cs - ay * sn;
        else return ax;
    };
    auto turned_y = [=](float ax, float ay) {
        if constexpr (Turned) return ax * sn + ay * cs;
        else return ay;
    };
    bool row_hidden = false;
    const int32_t balls = o.count[1];
    const float own_x = s.own_x, own_depth = s.own_depth, rc = s.row_radius;
    for (int k = 1; k <= balls; ++k) {
        // Every entry positive again for the row; most already are, and are not written.
        int32_t a = o.ball_atom[k];
        if (a < 0) {
            a = -a;
            o.ball_atom[k] = a;
        }
        if (a < 1) continue;
        if constexpr (Turned) {
            // In the turned frame the balls with a sphere flag are left out, and the others hide
            // with their full disc.
            if (o.ball_sphere_flag[k] != 0) continue;
        }
        const float signed_r2 = o.ball_r2[k];
        const float ay = turned_y(pm.x[a], pm.y[a]);
        const float ddy = y - ay;
        // Half the chord that the row cuts from the disc, squared: r2 = 25 at a height difference
        // of 3 gives 16, so w = 4. Zero or less means the row misses the disc.
        const float w2 = std::fabs(signed_r2) - ddy * ddy;
        if (!(w2 > 0.0f)) continue;
        const float ax = turned_x(pm.x[a], pm.y[a]);
        const float w = std::sqrt(w2);
        float c1 = ax - w, c2 = ax + w;
        // Within the row's plane of x and depth, both balls are circles: the own one of radius rc,
        // the other of radius w. A negative square skips this comparison, and the whole chord
        // hides.
        if (!Turned && signed_r2 >= 0.0f) {
            const float l = own_x - ax;
            const float f = own_depth - pm.z[a];
            const float q = l * l + f * f;
            if (std::fabs(l) > w + rc) continue;
            if ((w + rc) * (w + rc) > q) {
                // One circle lies inside the other. If the other is larger, it swallows the whole
                // row; if not, it lies within the own ball and hides nothing. Equal centres end
                // here too, so q is above zero in the divisions below.
                if ((rc - w) * (rc - w) >= q) {
                    if (w > rc) {
                        row_hidden = true;
                        break;
                    }
                    continue;
                }
                const float q2 = 2.0f * q;
                const float m = q - rc * rc + w2;
                // The circles cross at two points, given relative to the own centre: t runs along
                // the line of centres, mu across it, and o1 and o2 are their depths. With rc = w =
                // 5, l = 6, f = 0: q = 36, t = -0.5, mu = 2/3, so both lie at x = own_x - 3, at
                // depths -4 and 4.
                const float t = m / q2 - 1.0f;
                const float mu = std::sqrt(max_of(4.0f * q * w2 - m * m, 0.0f)) / q2;
                const float o1 = t * f - mu * l, o2 = t * f + mu * l;
                // The own centre is in front and both crossings lie on the same side of it in
                // depth. In front, only the part between them stays visible; behind, the other
                // ball covers nothing of the near side.
                if (f > 0.0f && o1 * o2 >= 0.0f) {
                    if (o1 >= 0.0f) {
                        left = max_of(left, t * l - mu * f + own_x);
                        right = min_of(right, t * l + mu * f + own_x);
                    }
                    continue;
                }
                // A crossing replaces a chord end only if it lies in front of whichever centre is
                // nearer the viewer; otherwise the disc's outline remains the end. In the example
                // above only o2 passes, so the chord runs from own_x - 11 to own_x - 3 and left
                // becomes own_x - 3.
                const float g = f > 0.0f ? 0.0f : f;
                if (g + o1 > 0.0f) c1 = t * l + mu * f + own_x;
                if (g + o2 > 0.0f) c2 = t * l - mu * f + own_x;
            } else if (f > 0.0f) {
                continue;
            }
        }
        // An overflow does not stop this loop: later balls can still narrow the ends, and the
        // count keeps growing for the needed counter.
        if (apply_chord(c1, c2, left, right, spans, span_limit, o) == ChordResult::kRowHidden) {
            row_hidden = true;
            break;
        }
    }
    if (!row_hidden && right <= left) row_hidden = true;
    if (!row_hidden && o.stick_entry_count != 0) {
        const int32_t sticks = o.count[5];
        for (int k = 1; k <= sticks; ++k) {
            Quadrilateral& q = o.sticks[k];
            if (q.code < 0) q.code = -q.code;
            // Each corner's height turned once and its height above the row once; the other
            // coordinate only for a stick that may cross the row.
            float tx[4], ty[4], above[4];
            for (int c = 0; c < 4; ++c) {
                ty[c] = turned_y(q.cx[c], q.cy[c]);
                above[c] = ty[c] - y;
            }
            // All corners clearly on one side: every edge's product below is positive (the
            // margin keeps it from underflowing to zero), so no edge crosses the row.
            constexpr float kClear = 1.0e-20f;
            if ((above[0] > kClear && above[1] > kClear && above[2] > kClear && above[3] > kClear) ||
                (above[0] < -kClear && above[1] < -kClear && above[2] < -kClear && above[3] < -kClear))
                continue;
            for (int c = 0; c < 4; ++c) tx[c] = turned_x(q.cx[c], q.cy[c]);
            int crossings = 0;
            float lo = 0.0f, hi = 0.0f;
            auto edge = [&](int i, int j) {
                // Both corners on one side first: the more frequent exit.
                if (above[i] * above[j] > 0.0f) return;
                const float dyy = ty[j] - ty[i];
                // A nearly level edge would divide by almost nothing. The outline is closed, so
                // the two edges meeting its ends supply the crossings.
                if (std::fabs(dyy) < 1e-6f) return;
                const float xc = tx[i] + (y - ty[i]) * (tx[j] - tx[i]) / dyy;
                if (crossings == 0) {
                    lo = hi = xc;
                } else {
                    lo = min_of(lo, xc);
                    hi = max_of(hi, xc);
                }
                ++crossings;
            };
            edge(0, 1);
            edge(2, 3);
            edge(0, 2);
            edge(1, 3);
            // The outermost crossings form the chord, so at least two are needed; a corner on the
            // row counts once for each of its edges.
            if (crossings < 2) continue;
            if (apply_chord(lo, hi, left, right, spans, span_limit, o) != ChordResult::kGoOn) {
                row_hidden = true;
                break;
            }
        }
        if (!row_hidden && right <= left) row_hidden = true;
    }
    // Switch the stick-list ellipses and spheres on only for the rows they reach.
    const int32_t ellipses = o.count[3];
    for (int k = 1; k <= ellipses; ++k) {
        Ellipse& e = o.stick_list[k];
        const int32_t flag = std::abs(e.flag);
        // Half the focal sum is the longer half axis, so this band around the centre holds the
        // ellipse at any tilt. Foci at heights 4 and 6 with a sum of 8 give 1 .. 9. The sign is
        // rebuilt from the absolute value for each row, so nothing remains from the previous one.
        const float bottom = (e.f1y + e.f2y - e.focal_sum) / 2.0f;
        e.flag = (y < bottom || y > bottom + e.focal_sum) ? -flag : flag;
    }
    const int32_t spheres = o.count[4];
    for (int k = 1; k <= spheres; ++k) {
        SphereEntry& e = o.spheres[k];
        const int32_t flag = std::abs(e.flag);
        const float rad = std::sqrt(max_of(e.r2, 0.0f));
        e.flag = (y < e.cy - rad || y > e.cy + rad) ? -flag : flag;
    }
    // Limits are at least 1, so no span means no overflow.
    if (spans > 0 && spans > span_limit) {
        if (spans > cx.needed[7]) cx.needed[7] = spans;
        spans = span_limit;
    }
    // The ends are stored even for a hidden row, as far as they had been narrowed when the loop
    // stopped, so p.hidden has to be read before them.
    o.count[7] = spans;
    s.row_left = left;
    s.row_right = right;
    p.hidden = row_hidden ? 1 : 0;
}

}  // namespace

// The row's ends, p.y and, for a turned row, row_sin and row_cos must be set beforehand. Choosing
// the template here keeps the turning arithmetic out of the level case.
void VERSTR(DrawingContext& cx, OccluderList& o, int rotated, PenPlotInputs& p) {
    if (rotated != 0) narrow_row<true>(cx, o, p);
    else narrow_row<false>(cx, o, p);
}

}  // namespace gittron
