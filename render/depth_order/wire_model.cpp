/*
 * Draws the model as lines: bonds as bundles of parallel strokes and atoms as small rings about
 * their centres. WIRE reads the tens of the model code and walks the bonds in table order, or the
 * atoms from far to near with their bonds, or draws plain single lines. For the first two it
 * stores the element kind and atom numbers in the context's ball words and calls WIREHR, which
 * reads them from there and draws one element. Strokes go out through plot_layer, so a move must
 * come before the first draw of a path.
 */
#include "render/depth_order/wire_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/bond_table.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "common/scale_words.hpp"
#include "devices/colour_state.hpp"
#include "devices/colour_model.hpp"
#include "devices/pen_plot.hpp"
#include "devices/depth_cue_words.hpp"
#include "devices/depth_cue.hpp"
#include "common/device_coordinates.hpp"
#include "render/picture/emit.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/renderer_state.hpp"

namespace gittron {

namespace {

constexpr float kTwoPi = 6.28318531f;

int32_t atoms() { return std::clamp(projected_model.atom_count, 0, kAtomLimit); }

bool valid_atom(int32_t a) { return a >= 1 && a <= atoms(); }

void move_to(DrawingContext& cx, float x, float y) {
    plot_layer.x = x;
    plot_layer.y = y;
    plot_layer.pen_flag = 0;
    emit_wire_point(cx);
}
void draw_to(DrawingContext& cx, float x, float y) {
    plot_layer.x = x;
    plot_layer.y = y;
    plot_layer.pen_flag = 1;
    emit_wire_point(cx);
}

// Clips the piece to the drawing limits; false when it lies wholly outside.
bool clip_piece(float& x1, float& y1, float& x2, float& y2) {
    const ParameterBlock& p = picture_words();
    // A piece that is nearly parallel to an axis is tilted by 0.002, so the divisions below do not
    // get a tiny divisor. This changes the caller's end point even when nothing is cut off.
    if (std::fabs(x2 - x1) < 0.001f) x2 = x1 + 0.002f;
    if (std::fabs(y2 - y1) < 0.001f) y2 = y1 + 0.002f;
    float t0 = 0.0f, t1 = 1.0f;
    const float dx = x2 - x1, dy = y2 - y1;
    // Each window side limits the part t0 to t1 that stays. A piece from x = -5 to 5 in a window
    // from 0 to 10 has -5 / -10 = 0.5 at the left side, so t0 = 0.5 and it starts at x = 0.
    const float pp[4] = {-dx, dx, -dy, dy};
    const float qq[4] = {x1 - p.window_x_lo, p.window_x_hi - x1, y1 - p.window_y_lo, p.window_y_hi - y1};
    for (int i = 0; i < 4; ++i) {
        if (pp[i] == 0.0f) {
            if (qq[i] < 0.0f) return false;
            continue;
        }
        const float t = qq[i] / pp[i];
        if (pp[i] < 0.0f) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // Both new ends are worked out before either is stored, because both depend on the old first
    // point.
    const float ax = x1 + t0 * dx, ay = y1 + t0 * dy, bx = x1 + t1 * dx, by = y1 + t1 * dy;
    x1 = ax;
    y1 = ay;
    x2 = bx;
    y2 = by;
    return true;
}

void draw_bond(DrawingContext& cx, int32_t a, int32_t b) {
    const ParameterBlock& p = picture_words();
    float w = p.stick_line_width;
    if (p.line_width_cue_mode != 0) {
        // The cue takes the mean depth of the two atoms; BROADV reads it from colour_state and
        // leaves the width there, so the order of these lines matters.
        colour_state.input_depth = (saved_depth(a) + saved_depth(b)) / 2.0f;
        BROADV(colour_state, 0, picture_words());
        w = colour_state.line_width;
    }
    const int32_t n = std::max(saturating_trunc(w + 0.9f), 1);
    // Strokes are spaced so that their outer edges span w line widths: w = 2.5 gives n = 3 and a
    // spacing of 0.75, and 2 * 0.75 + 1 = 2.5.
    const float d = n >= 2 ? (w - 1.0f) / static_cast<float>(n - 1) * p.picture_line_width : p.picture_line_width;
    const ProjectedModel& m = projected_model;
    const float ax = m.x[a], ay = m.y[a], bx = m.x[b], by = m.y[b];
    const float dx = bx - ax, dy = by - ay;
    const float len = std::sqrt(dx * dx + dy * dy);
    // A bond seen end-on has no direction, and the offset below would divide by zero.
    if (len < 1.0e-6f) return;
    struct Piece { int32_t atom; float x1, y1, x2, y2; };
    Piece pieces[2];
    int count = 1;
    if (p.colour_mode < 0 && std::abs(m.colour_code[a]) / 1000 != std::abs(m.colour_code[b]) / 1000) {
        const float r = std::fmax(m.radius[a], 0.0001f);
        // The colour changes at a point set by the radii: 1 and 3 give t = 0.25, a quarter of the
        // way from a. The floor on r keeps the sum from being zero when both radii are zero.
        const float t = r / (m.radius[b] + r);
        const float mx = ax + t * dx, my = ay + t * dy;
        pieces[0] = {a, ax, ay, mx, my};
        pieces[1] = {b, mx, my, bx, by};
        count = 2;
    } else {
        pieces[0] = {a, ax, ay, bx, by};
    }
    const float ox = (d / len) * dy, oy = (d / len) * -dx;
    // Strokes are numbered from 1, so stepping back by (n + 1) / 2 centres them on the bond: n = 3
    // gives offsets -1, 0, 1 and n = 2 gives -0.5, 0.5.
    const float back = static_cast<float>(n + 1) / 2.0f;
    const bool may_clip = scale_words.automatic_scale_flag == 0 &&
                          (m.element_code[a] < 1 || m.element_code[b] < 1);
    for (int k = 0; k < count; ++k) {
        Piece pc = pieces[k];
        pc.x1 -= ox * back;
        pc.y1 -= oy * back;
        pc.x2 -= ox * back;
        pc.y2 -= oy * back;
        cx.ball.drawing_atom = pc.atom;
        FARBE(colour_state, 1, pc.atom, picture_words());
        // Skips to the next piece and does not return, since one half of a two-coloured bond can
        // lie outside while the other is visible.
        if (may_clip && !clip_piece(pc.x1, pc.y1, pc.x2, pc.y2)) continue;
        for (int i = 1; i <= n; ++i) {
            const float fi = static_cast<float>(i);
            move_to(cx, pc.x1 + fi * ox, pc.y1 + fi * oy);
            draw_to(cx, pc.x2 + fi * ox, pc.y2 + fi * oy);
        }
    }
}

void draw_rings(DrawingContext& cx, int32_t m, int kind) {
    const ParameterBlock& p = picture_words();
    cx.ball.drawing_atom = m;
    FARBE(colour_state, 1, m, picture_words());
    float w = p.ball_line_width;
    if (p.line_width_cue_mode != 0)
        w = p.ball_line_width - p.stick_line_width + p.line_width_cue_slope * saved_depth(m) + p.line_width_cue_offset;
    // The width becomes the extent of the rings: a ball line width of 4 gives w = 4, n = 4 and a
    // spacing of one line width, so the outer ring has a radius of 3 line widths.
    w = w / 2.0f + 2.0f;
    const int32_t n = std::max(saturating_trunc(w + 0.8f), 1);
    const float d = n >= 2 ? (w - 1.0f) / static_cast<float>(n - 1) * p.picture_line_width : p.picture_line_width;
    const float ax = projected_model.x[m], cy = projected_model.y[m];
    move_to(cx, ax, cy);
    for (int r = 1; r <= n; ++r) {
        const float radius = static_cast<float>(r - 1) * d;
        // The number of chords grows with the radius: 1, 6, 12 and 18 for the first four rings.
        // The first has radius 0 and is just the centre.
        const int32_t s = std::max(saturating_trunc(static_cast<float>(r - 1) * kTwoPi), 1);
        // Kind 3 draws all rings; other kinds draw the outermost and pass over the inner ones with
        // the pen up. A ring ends at the full turn, to the right of the centre, where the next one
        // starts, so no move is needed between them.
        const bool drawn = kind == 3 || r == n;
        for (int i = 1; i <= s; ++i) {
            const float a = static_cast<float>(i) * kTwoPi / static_cast<float>(s);
            const float x = ax + radius * std::cos(a), y = cy + radius * std::sin(a);
            if (drawn) draw_to(cx, x, y);
            else move_to(cx, x, y);
        }
    }
}

bool bond_drawable(int32_t b, int32_t& a1, int32_t& a2) {
    const int32_t bc = projected_model.bond_code[b];
    if (bc < 0) return false;
    a1 = bond_first_atom(bc);
    a2 = bond_second_atom(bc);
    const ProjectedModel& m = projected_model;
    // The numbers are tested before the colour codes are read. The caller may use a1 and a2 only
    // on true, since a negative bond code leaves them unset.
    return valid_atom(a1) && valid_atom(a2) && m.colour_code[a1] >= 0 && m.colour_code[a2] >= 0;
}

}  // namespace

void WIREHR(DrawingContext& cx) {
    const BallGeometry& s = cx.ball;
    if (s.element_kind == 1) {
        if (valid_atom(s.element_first) && valid_atom(s.element_second)) draw_bond(cx, s.element_first, s.element_second);
    } else if (valid_atom(s.element_first)) {
        draw_rings(cx, s.element_first, s.element_kind);
    }
}

void WIRE(DrawingContext& cx) {
    BallGeometry& s = cx.ball;
    const ProjectedModel& m = projected_model;
    // 2 draws bonds alone in table order; 3 to 5 use depth order, where 4 adds outer rings and 5
    // full sets of rings; other values end in the plain lines at the bottom.
    const int32_t k = picture_words().model_code / 10;
    if (k == 2) {
        for_each_projected_bond([&](int32_t b) {
            int32_t a1, a2;
            if (!bond_drawable(b, a1, a2)) return;
            s.element_kind = 1;
            s.element_first = a1;
            s.element_second = a2;
            WIREHR(cx);
        });
        return;
    }
    if (k >= 3 && k <= 5) {
        // Depth order, far to near. A sort by z replaces the repeated search for the nearest remaining atom; done atoms and
        // drawn bonds are marked by flag bits, not by signs.
        const int32_t n = atoms();
        std::vector<int32_t> order;
        order.reserve(static_cast<size_t>(n));
        for (int32_t i = 1; i <= n; ++i)
            if (m.colour_code[i] >= 0) order.push_back(i);
        // Among equal depths the later atom comes first, as the search for the nearest
        // remaining atom took it.
        std::sort(order.begin(), order.end(), [&m](int32_t a, int32_t b) {
            return m.z[a] < m.z[b] || (m.z[a] == m.z[b] && a > b);
        });
        // Per atom, its bonds in bond order.
        std::vector<std::pair<int32_t, int32_t>> ends;
        for_each_projected_bond([&](int32_t b) {
            int32_t a1, a2;
            if (!bond_drawable(b, a1, a2)) return;
            // The bond is listed under both atoms, because it is not yet known which comes first
            // in depth order.
            ends.emplace_back(a1, b);
            ends.emplace_back(a2, b);
        });
        // The stable sort keeps bond order within an atom, and grouping by atom lets one walk set
        // the begin and end positions below. An atom without bonds gets an empty range.
        std::stable_sort(ends.begin(), ends.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<uint8_t> drawn(static_cast<size_t>(kAtomLimit) + 1, 0);
        size_t e = 0;
        std::vector<size_t> begin(static_cast<size_t>(n) + 2, 0), end(static_cast<size_t>(n) + 2, 0);
        for (int32_t a = 1; a <= n; ++a) {
            begin[static_cast<size_t>(a)] = e;
            while (e < ends.size() && ends[e].first == a) ++e;
            end[static_cast<size_t>(a)] = e;
        }
        for (const int32_t atom : order) {
            // A negative element code drops only the rings; the bonds of the atom are still drawn
            // below.
            if ((k == 4 || k == 5) && m.element_code[atom] >= 0) {
                s.element_kind = k - 2;
                s.element_first = atom;
                WIREHR(cx);
            }
            const float z = m.z[atom];
            for (size_t i = begin[static_cast<size_t>(atom)]; i < end[static_cast<size_t>(atom)]; ++i) {
                const int32_t b = ends[i].second;
                if (drawn[static_cast<size_t>(b)] != 0) continue;
                const int32_t a1 = bond_first_atom(m.bond_code[b]), a2 = bond_second_atom(m.bond_code[b]);
                const int32_t other = a1 == atom ? a2 : a1;
                // A bond is drawn in the turn of its farther atom: with z = 1 and 3 it follows the
                // rings at 1 and comes before those at 3. At equal z the first atom visited draws
                // it, and the flag stops the second.
                if (m.z[other] < z) continue;
                drawn[static_cast<size_t>(b)] = 1;
                s.element_kind = 1;
                // The atoms go in as the bond code has them, not as visited, so the bond is drawn
                // in the same direction in either case.
                s.element_first = a1;
                s.element_second = a2;
                WIREHR(cx);
            }
        }
        return;
    }
    for_each_projected_bond([&](int32_t b) {
        int32_t a1, a2;
        if (!bond_drawable(b, a1, a2)) return;
        // Plain lines bypass WIREHR, so no colour is chosen, no width applied and no clipping done
        // by draw_bond here.
        cx.ball.drawing_atom = a1;
        move_to(cx, m.x[a1], m.y[a1]);
        draw_to(cx, m.x[a2], m.y[a2]);
    });
}

}  // namespace gittron
