// The face search of a large ball: a grid of label-shaped cells over the ball's face,
// filled row by row with the free intervals of the face, and the best-surrounded centre
// where the whole label fits.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "devices/pen_plot.hpp"
#include "render/label/atom_labels.hpp"
#include "render/label/label_placement.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/addition/stroke_font.hpp"
#include "render/hiding/visibility.hpp"

namespace gittron {

namespace {

// Rows and columns count from 1, stored row by row. In ZNTBER a cell starts as -1 (blocked) and
// becomes 0 when free; a free cell without room for the label around it turns to -2, and a
// candidate centre gets a score of 1 to 9.
int32_t& cell(int32_t row, int32_t column, int32_t columns) {
    return label_state.cells[(row - 1) * columns + column];
}

// The label's octagon in cell units: bounding box and the four diagonal cuts, each with
// half a cell to spare; a kernel cell outside it is skipped.
struct Octagon {
    bool active = false;
    float x_lo = -1000, x_hi = 1000, y_lo = -1000, y_hi = 1000;
    float d1 = 1000, d2 = 1000, d3 = 1000, d4 = 1000;  // x - y, x + y, y - x, -(x + y)
    bool inside(int32_t i, int32_t j) const {
        if (!active) return true;
        const float x = static_cast<float>(i), y = static_cast<float>(j);
        return x - y <= d1 && x + y <= d2 && y - x <= d3 && -(x + y) <= d4;
    }
};

// Measures the label by running INSCHR in mode -3 and taking the extremes of the scratch points
// along both diagonals. The offsets and draw mode of the shared record are put back afterwards. An
// empty scratch list gives an inactive octagon, which leaves the full square kernel.
Octagon label_octagon(DrawingContext& cx, OccluderList& hiding, int32_t kind) {
    Octagon o;
    const LabelState& L = label_state;
    LabelRecord& r = label_record;
    StrokeText& t = stroke_text;
    const float keep_x = r.offset_x, keep_y = r.offset_y;
    const int32_t keep_mode = r.draw_mode;
    r.offset_x = r.offset_y = 0.0f;
    r.draw_mode = -3;
    t.scratch_count = 0;
    INSCHR(cx, hiding, kind);
    r.offset_x = keep_x;
    r.offset_y = keep_y;
    r.draw_mode = keep_mode;
    if (t.scratch_count == 0) return o;
    float hx = r.half_pen_x, hy = r.half_pen_y;
    if (L.quarter_turns % 2 == 1) std::swap(hx, hy);
    float d1 = -1.0e30f, d2 = -1.0e30f, d3 = -1.0e30f, d4 = -1.0e30f;
    for (int32_t k = 1; k <= t.scratch_count; ++k) {
        const float x = t.scratch_x[k] * L.sx, y = t.scratch_y[k] * L.sy;
        d1 = std::max(d1, x - y);
        d2 = std::max(d2, x + y);
        d3 = std::max(d3, y - x);
        d4 = std::max(d4, -(x + y));
    }
    // A pen box of half sizes hx and hy extends x + y and x - y by at most this sum.
    const float pen = hx * L.sx + hy * L.sy;
    o.active = true;
    o.d1 = d1 + pen + 0.5f;
    o.d2 = d2 + pen + 0.5f;
    o.d3 = d3 + pen + 0.5f;
    o.d4 = d4 + pen + 0.5f;
    return o;
}

}  // namespace

// Finds the free intervals of the face on the row at plot_layer.y, which the caller sets first.
// row_result is the number of intervals in row_start and row_end (at most 5), 0 when the chord is
// empty or too short for the margin, -1 when VERSTR leaves the row hidden, and -2 when no sample
// is free.
void ZNTHR(DrawingContext& cx, OccluderList& hiding) {
    LabelState& L = label_state;
    BallGeometry& s = cx.ball;
    OccluderList& o = hiding;
    const StrokeText& t = stroke_text;
    const float ax = s.x, cy = s.y, r = s.r;
    const float y = plot_layer.y;
    float dy = y - cy;
    if (std::fabs(dy) < 1.0e-6f) dy = 1.0e-6f;
    L.row_result = 0;
    const float h = std::sqrt(r * r - std::min(dy * dy, r * r));
    if (!(h > 0.0f)) return;
    // Turns a margin measured along the radius into one along the row, to first order. With r 10,
    // dy 8 and margin 0.3, h is 6 and the inset 0.5; towards the top and bottom of the ball it
    // grows until no interval is left.
    const float inset = L.margin * r / h;
    const float start = ax - h + inset, end = ax + h - inset;
    if (!(start < end)) return;
    s.row_left = start;
    s.row_right = end;
    s.row_radius = h;
    s.own_x = ax;
    s.own_depth = s.z;
    VERSTR(cx, o, 0, plot_layer);
    // Negative flags in both lists are made positive again before the returns below, so the next
    // row does not inherit them.
    for (int k = 1; k <= o.count[3]; ++k) o.stick_list[k].flag = std::abs(o.stick_list[k].flag);
    for (int k = 1; k <= o.count[4]; ++k) o.spheres[k].flag = std::abs(o.spheres[k].flag);
    if (plot_layer.hidden != 0) {
        L.row_result = -1;
        return;
    }
    const float lo = s.row_left, hi = s.row_right;
    // For a unit facing vector this means a tilt above about 2.6 degrees; below that no point is
    // treated as turned away.
    const bool facing = t.facing_x * t.facing_x + t.facing_y * t.facing_y > 0.002f;
    if (o.count[7] == 0 && !facing) {
        L.row_result = 1;
        L.row_start[1] = lo;
        L.row_end[1] = hi;
        return;
    }
    const int32_t x0 = static_cast<int32_t>(lo * 10000.0f), x1 = static_cast<int32_t>(hi * 10000.0f);
    int32_t count = 0;
    bool open = false, any_free = false;
    float last_free = lo;
    // Positions are in units of 1/10000, so 500 is a sampling step of 0.05. For a row from 0 to 1
    // with one hidden span from 3200 to 6100, the intervals are 0 to 0.35 and 0.65 to 1.
    for (int32_t x = x0; x <= x1; x += 500) {
        bool blocked = false;
        for (int32_t k = 1; k <= o.count[7] && !blocked; ++k)
            blocked = o.span_lo[k] <= x && x <= o.span_hi[k];
        const float px = static_cast<float>(x) / 10000.0f;
        if (!blocked && facing) {
            const float ux = px - ax;
            const float uz = std::sqrt(std::max(0.0f, r * r - ux * ux - dy * dy));
            // The sphere point above this sample is turned away from the viewer when its product
            // with the facing vector is negative.
            blocked = t.facing_x * ux + t.facing_y * dy + t.facing_z * uz < 0.0f;
        }
        if (!blocked) {
            any_free = true;
            if (!open) {
                if (count >= 5) break;
                ++count;
                L.row_start[count] = px;
                open = true;
            }
            last_free = px;
        } else if (open) {
            L.row_end[count] = px;
            open = false;
        }
    }
    // The last sample can fall short of hi, so an interval still open runs on to the end of the
    // row.
    if (open) L.row_end[count] = std::max(last_free, hi);
    L.row_result = any_free ? count : -2;
}

// Expects r_fit, the box sizes, the margin and quarter_turns to be set. Leaves found at 0 when
// there is nothing to search or no free cell, at -1 when the label fits nowhere, and at 1 with the
// centre in face_x and face_y. It overwrites plot_layer.y and the row results.
void ZNTBER(DrawingContext& cx, OccluderList& hiding, int32_t kind) {
    LabelState& L = label_state;
    const BallGeometry& s = cx.ball;
    L.found = 0;
    const float rf = L.r_fit;
    // A fit radius of zero or less leaves no face to search.
    if (!(rf > 0.0f) || !(L.box_h > 0.0f) || !(L.box_w > 0.0f)) return;
    float w = L.box_w, h = L.box_h;
    if (L.quarter_turns % 2 == 1) std::swap(w, h);
    // Scaling the row count by the aspect makes the label span about as many rows as columns, so
    // one k serves both directions. With r_fit 10, w 4 and h 2, nx is 22 and ny 45; w covers 4.4
    // columns and h 4.5 rows, and k is 4.
    const float aspect = std::clamp(w / h, 1.0f / 64.0f, 64.0f);
    const int32_t nx = static_cast<int32_t>(std::sqrt(1024.0f / aspect));
    const int32_t ny = static_cast<int32_t>(static_cast<float>(nx) * aspect + 1.0f);
    const int32_t columns = nx + 1;
    if (nx < 1 || ny < 1 || columns * ny > kFaceGridCapacity) return;
    L.sx = static_cast<float>(nx) / (2.0f * rf);
    L.sy = static_cast<float>(ny) / (2.0f * rf);
    const int32_t k = static_cast<int32_t>(std::min(w * L.sx, 1.0e6f));
    const Octagon oct = k > 0 ? label_octagon(cx, hiding, kind) : Octagon{};
    const float row_step = 2.0f * rf / static_cast<float>(ny);
    L.row_spacing = row_step;
    for (int32_t i = 1; i <= columns * ny; ++i) L.cells[i] = -1;
    const float left = s.x - rf;
    int32_t first_row = 0;
    for (int32_t j = 1; j <= ny; ++j) {
        plot_layer.y = s.y - rf - row_step / 2.0f + static_cast<float>(j) * row_step;
        ZNTHR(cx, hiding);
        for (int32_t n = 1; n <= L.row_result; ++n) {
            // Column c stands for x = left + c / sx, as in the conversion back below: an interval
            // from 2.3 to 7.6 cells fills columns 3 to 7. With a row_result of zero or less the
            // row stays blocked.
            const int32_t c0 = std::max(1, static_cast<int32_t>((L.row_start[n] - left) * L.sx + 1.0f));
            const int32_t c1 = std::min(columns, static_cast<int32_t>((L.row_end[n] - left) * L.sx));
            for (int32_t c = c0; c <= c1; ++c) cell(j, c, columns) = 0;
            if (c0 <= c1) {
                if (first_row == 0) first_row = j;
            }
        }
    }
    if (first_row == 0) return;
    // Placeable centres: the whole kernel free.
    auto free_kernel = [&](int32_t j, int32_t c) {
        for (int32_t dj = -k; dj <= k; ++dj)
            for (int32_t dc = -k; dc <= k; ++dc) {
                const int32_t jj = j + dj, cc = c + dc;
                // Columns beyond the grid do not block here, but the scoring loop takes only
                // centres at least k columns from either side. So best can still be 0 although a
                // placeable cell exists.
                if (jj < 1 || jj > ny || cc < 1 || cc > columns) continue;
                if (!oct.inside(dc, dj)) continue;
                if (cell(jj, cc, columns) == -1) return false;
            }
        return true;
    };
    bool any = false;
    for (int32_t j = 1; j <= ny; ++j)
        for (int32_t c = 1; c <= columns; ++c) {
            int32_t& v = cell(j, c, columns);
            if (v == -1) continue;
            const bool ok = j >= k + 1 && j <= ny - k && free_kernel(j, c);
            if (!ok) v = -3;  // marked, then made -2 below (free_kernel looks for -1 only)
            any = any || ok;
        }
    for (int32_t i = 1; i <= columns * ny; ++i)
        if (L.cells[i] == -3) L.cells[i] = -2;
    if (!any) {
        L.found = -1;
        return;
    }
    // Score: placeable neighbours in the 3 x 3 neighbourhood.
    int32_t best = 0, b_r0 = ny, b_r1 = 1, b_c0 = columns, b_c1 = 1;
    for (int32_t j = k + 1; j <= ny - k; ++j)
        for (int32_t c = std::max(1, k + 1); c <= std::min(columns, columns - k); ++c) {
            if (cell(j, c, columns) < 0) continue;
            int32_t score = 0;
            for (int32_t dj = -1; dj <= 1; ++dj)
                for (int32_t dc = -1; dc <= 1; ++dc) {
                    const int32_t jj = j + dj, cc = c + dc;
                    if (jj >= 1 && jj <= ny && cc >= 1 && cc <= columns && cell(jj, cc, columns) >= 0) ++score;
                }
            // The score replaces the 0 while neighbours are still being counted; this works
            // because the count tests only for values of 0 or more.
            cell(j, c, columns) = score;
            if (score > best) {
                best = score;
                b_r0 = b_r1 = j;
                b_c0 = b_c1 = c;
            } else if (score == best) {
                b_r0 = std::min(b_r0, j);
                b_r1 = std::max(b_r1, j);
                b_c0 = std::min(b_c0, c);
                b_c1 = std::max(b_c1, c);
            }
        }
    if (best == 0) {
        L.found = -1;
        return;
    }
    // Runs of best cells per row, groups of consecutive rows; the tallest group wins.
    b_r0 = std::max(1, b_r0 - 1);
    b_r1 = std::min(ny, b_r1 + 1);
    b_c0 = std::max(1, b_c0 - 1);
    b_c1 = std::min(columns, b_c1 + 1);
    struct RowRun { int32_t start = 0, end = 0; };
    auto first_run = [&](int32_t j) {
        RowRun run;
        for (int32_t c = b_c0; c <= b_c1; ++c) {
            if (cell(j, c, columns) == best) {
                if (run.start == 0) run.start = c;
                run.end = c;
            } else if (run.start != 0) {
                break;
            }
        }
        return run;
    };
    int32_t groups = 0, g_start[4] = {0, 0, 0, 0}, g_end[4] = {0, 0, 0, 0};
    bool in_group = false;
    for (int32_t j = b_r0; j <= b_r1; ++j) {
        const bool has = first_run(j).start != 0;
        if (has && !in_group) {
            if (groups == 3) break;
            ++groups;
            g_start[groups] = j;
            in_group = true;
        }
        if (has) g_end[groups] = j;
        if (!has) in_group = false;
    }
    int32_t g = 1;
    for (int32_t i = 2; i <= groups; ++i)
        if (g_end[i] - g_start[i] >= g_end[g] - g_start[g]) g = i;
    float sum = 0.0f, weighted = 0.0f;
    for (int32_t j = g_start[g]; j <= g_end[g]; ++j) {
        const RowRun run = first_run(j);
        const float len = static_cast<float>(run.end - run.start + 1);
        sum += len;
        weighted += static_cast<float>(j) * len;
    }
    // Mean row weighted by run length. Rows 4, 5 and 6 with runs of 1, 3 and 4 cells give 43 / 8 =
    // 5.375, so row 5 is the base and x moves 0.375 of the way to the middle of row 6: from 8 to
    // 8.75 if that middle is 10.
    const float centre = sum > 0.0f ? weighted / sum : static_cast<float>(g_start[g] + g_end[g]) / 2.0f;
    const int32_t row = std::clamp(static_cast<int32_t>(centre), g_start[g], g_end[g]);
    const RowRun here = first_run(row);
    float x = static_cast<float>(here.start + here.end) / 2.0f;
    const float frac = centre - static_cast<float>(row);
    if (row < g_end[g] && frac > 0.0f) {
        const RowRun next = first_run(row + 1);
        x += frac * (static_cast<float>(next.start + next.end) / 2.0f - x);
    }
    L.wide = (g_end[g] - g_start[g] + 1) < (here.end - here.start + 1) ? 1 : 0;
    float px = left + x / L.sx;
    float py = s.y - rf + centre / L.sy - row_step / 2.0f;
    // Back into the label's frame: CHARAC turns the label about the ball centre.
    const float dx = px - s.x, dy = py - s.y;
    // Each case undoes the turn: for one quarter turn the offset (3, 1) becomes (1, -3), which a
    // quarter turn counterclockwise brings back to (3, 1).
    switch (L.quarter_turns % 4) {
        case 1: px = s.x + dy; py = s.y - dx; break;
        case 2: px = s.x - dx; py = s.y - dy; break;
        case 3: px = s.x - dy; py = s.y + dx; break;
        default: break;
    }
    L.face_x = px;
    L.face_y = py;
    L.found = 1;
}

}  // namespace gittron
