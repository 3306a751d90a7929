// Raster dot shading of a stick: the body of a dash row by row, and the cap ellipse at the
// dash's near end.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_state.hpp"
#include "devices/colour_steps.hpp"
#include "devices/pen_plot.hpp"
#include "common/device_coordinates.hpp"
#include "render/ball/dot_shading.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/pass_control.hpp"
#include "render/picture/emit.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/stick/stick_entries.hpp"
#include "render/stick/stick_illumination.hpp"
#include "render/stick/stick_raster.hpp"
#include "render/hiding/visibility.hpp"
#include "render/stick/stick_hypot.hpp"
#include "shell/keyboard.hpp"

namespace gittron {

namespace {

struct Point2 {
    float x, y;
};

// Body of the current dash: the outline lines cut to the dash span, its far side pushed out
// by the projected half-axis of the dash's far end ellipse.
void dash_quadrilateral(const DrawingContext& cx, Point2 q[4]) {
    const StickLines& l = cx.stick_lines;
    const StickRecord& rec = cx.stick_list.record[cx.ball.stick_index];
    const float t1 = 1.0f - l.f1;
    const Vec3 a3 = from(rec.point[3]), a5 = from(rec.point[5]);
    const Vec3 a4 = from(rec.point[4]), a6 = from(rec.point[6]);
    const float pl = stick_hypot(l.axis.x, l.axis.y);
    Vec3 ext{};
    if (pl > 1.0E-6f) ext = (l.r1 * std::fabs(l.axis.z) / pl) * Vec3{l.axis.x, l.axis.y, 0.0f};
    const Vec3 c1 = a3 + l.f0 * (a5 - a3), c2 = a3 + t1 * (a5 - a3) + ext;
    const Vec3 c3 = a4 + t1 * (a6 - a4) + ext, c4 = a4 + l.f0 * (a6 - a4);
    q[0] = {c1.x, c1.y};
    q[1] = {c2.x, c2.y};
    q[2] = {c3.x, c3.y};
    q[3] = {c4.x, c4.y};
}

// The scans step through rows and dots by adding the step to a running float, as
// start + step, start + 2 step, ... This gives the index k (1 to last) of the first sum that
// is not below `limit` and that sum, or last + 1 when none is. The first 4096 sums are
// added one by one as the scan adds them, so that every row or dot it reaches lies where the
// full scan puts it; a limit further away is reached at once by a product.
int64_t first_step_reaching(float start, float step, float limit, int64_t last, float& value) {
    constexpr int64_t kAddedSteps = 4096;
    float v = start;
    int64_t k = 0;
    while (k < last && k < kAddedSteps) {
        v += step;
        ++k;
        if (v >= limit) {
            value = v;
            return k;
        }
    }
    value = v;
    if (k >= last || !(step > 0.0f)) return last + 1;
    const double need = std::ceil((static_cast<double>(limit) - start) / step);
    k = static_cast<int64_t>(std::clamp(need, static_cast<double>(kAddedSteps + 1), static_cast<double>(last + 1)));
    while (k <= last && static_cast<float>(start + static_cast<double>(k) * step) < limit) ++k;
    value = static_cast<float>(start + static_cast<double>(k) * step);
    return k;
}

bool jitter_on(const ColourState& colours) {
    const ParameterBlock& pb = picture_words();
    return colour_capability() == 1 && colour_class() == 2 && colours.picture_shading_density != 0 &&
           ((pb.raster_jitter_code / 2) % 2) != 0;
}

// Dot shading of the body of the dash, in rows along y (or along x for a steep stick).
void shade_body(DrawingContext& cx) {
    StickLines& l = cx.stick_lines;
    const ParameterBlock& pb = picture_words();
    BallGeometry& s = cx.ball;
    Point2 q[4];
    dash_quadrilateral(cx, q);
    const float dxs = std::fabs(q[1].x - q[0].x), dys = std::fabs(q[1].y - q[0].y);
    const bool along_x = dys > dxs && raster_printer_flag() == 0 && cx.colour.picture_shading_density >= 0;
    // Row frame: rows at constant v, dots along u.
    float qu[4], qv[4];
    for (int e = 0; e < 4; ++e) {
        qu[e] = along_x ? q[e].y : q[e].x;
        qv[e] = along_x ? q[e].x : q[e].y;
    }
    const float v_lo_limit = along_x ? pb.window_x_lo : pb.window_y_lo;
    const float v_hi_limit = along_x ? pb.window_x_hi : pb.window_y_hi;
    float lo = qv[0], hi = lo;
    for (const float v : qv) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    lo = std::max(lo, v_lo_limit);
    hi = std::min(hi, v_hi_limit);
    if (!(lo < hi)) return;
    s.row_axis = along_x ? 1 : 2;
    s.row_low = lo;
    s.row_high = hi;
    ADPBRY(cx, cx.plot.origin_x, cx.plot.origin_y);
    const float dot_step = pb.dot_step > 0.0f ? pb.dot_step : 0.01f;
    float v = s.row_low - (pb.dot_pass_switch != 0 ? 0.8f : 0.5f) * s.row_step;
    const int64_t rows = static_cast<int64_t>(s.row_count) + (pb.dot_pass_switch != 0 ? 1 : 0);
    const float row_step = s.row_step;
    const int32_t axis = s.row_axis;
    l.lit = cx.stick_light.lighting_switch != 0 ? 1 : 0;
    l.polyline = 0;
    l.use_exclusion = 1;
    for (int64_t row = 1; row <= rows; ++row) {
        if (row % 7 == 1) {
            if (interrupted(cx)) return;
        }
        v += row_step;
        if (v < v_lo_limit || v > v_hi_limit) continue;
        if (cx.colour.picture_shading_density < 0 && pb.dot_pass_switch != 0) {
            const float o = axis == 2 ? cx.plot.origin_y : cx.plot.origin_x;
            const int32_t vd = saturating_trunc(v * plot_scale() + o);
            if (vd % (-cx.colour.picture_shading_density) != 0) continue;
        }
        // Crossings of the row with the four sides.
        int crossings = 0;
        float left = 0.0f, right = 0.0f;
        for (int e = 0; e < 4; ++e) {
            const int n = (e + 1) % 4;
            const float va = qv[e], vb = qv[n];
            if (std::fabs(vb - va) < 1.0E-9f) continue;
            if ((va - v) * (vb - v) > 0.0f) continue;
            const float u = qu[e] + (v - va) * (qu[n] - qu[e]) / (vb - va);
            if (crossings == 0) {
                left = right = u;
            } else {
                left = std::min(left, u);
                right = std::max(right, u);
            }
            ++crossings;
        }
        if (crossings < 2) continue;
        if (pb.dot_pass_switch == 0) left += pb.half_line_width;
        if (!(left < right)) continue;
        s.row_axis = axis;
        s.row_left = left;
        s.row_right = right;
        int32_t m = std::max(1, std::min(100000, saturating_trunc((right - left) / dot_step)));
        s.sample_count = m;
        s.sample_step = (right - left) / static_cast<float>(m);
        ADPBRX(cx, cx.plot.origin_x, cx.plot.origin_y);
        if (pb.dot_pass_switch != 0) m = std::max(1, s.sample_count - 1);
        l.dots = std::min(m, 100000);
        l.dash_period = pb.dash_period;
        l.dash_length = pb.dash_length;
        if (along_x) {
            l.start = {v, s.row_left, 0.0f};
            l.end = {v, s.row_right, 0.0f};
        } else {
            l.start = {s.row_left, v, 0.0f};
            l.end = {s.row_right, v, 0.0f};
        }
        if (s.row_right - s.row_left < 1.0E-6f) {
            if (along_x) l.end.y = l.start.y + 1.0E-6f;
            else l.end.x = l.start.x + 1.0E-6f;
        }
        stick_raster_row(cx);
        s.row_axis = axis;
    }
}

// Dot shading of the cap ellipse at the dash's near end (its face towards the viewer).
void shade_near_cap(DrawingContext& cx) {
    const StickLines& l = cx.stick_lines;
    const ParameterBlock& pb = picture_words();
    BallGeometry& s = cx.ball;
    PenPlotInputs& p = cx.plot.in;
    const Vec3 c = l.origin;
    const float r = l.r0;
    if (!(r > 0.0f)) return;
    const bool crossing = c.x - r < pb.window_x_lo || c.x + r > pb.window_x_hi || c.y - r < pb.window_y_lo ||
                          c.y + r > pb.window_y_hi;
    if (c.x + r < pb.window_x_lo || c.x - r > pb.window_x_hi || c.y + r < pb.window_y_lo || c.y - r > pb.window_y_hi)
        return;
    // Intensity of the whole cap.
    float value = cx.colour.shading.diffuse_level * l.light_factor + cx.colour.shading.base_level;
    if (l.dark != 0) value = cx.colour.shading.peak_level;
    if (pb.depth_intensity_switch != 0) value = stick_depth_intensity(c.z);
    const bool steps = cx.ball_words.shading_code != 0 && pb.shading_code_flag >= 0;
    const bool full = pb.shading_code_flag < 0 || cx.ball_words.shading_code != 0;
    p.shade_value = value;
    if (steps) {
        GRAD(cx.colour, cx.plot.in);
        cx.plot.d();
    }
    // Foci of the projected circle lie across the projected axis.
    const Vec3 u = l.axis;
    const float pl = stick_hypot(u.x, u.y);
    const float fx = pl > 1.0E-6f ? -u.y / pl : 0.0f, fy = pl > 1.0E-6f ? u.x / pl : 0.0f;
    const float focal = r * std::min(pl, 1.0f);
    const float f1x = c.x + focal * fx, f1y = c.y + focal * fy, f2x = c.x - focal * fx, f2y = c.y - focal * fy;
    const float limit = 2.0f * r + pb.half_line_width;
    const bool noise = pb.raster_jitter_code % 2 == 1;
    const bool position_jitter = jitter_on(cx.colour);
    const float jitter_factor = dot_width() == 3 ? 0.34f : 0.23f;
    const bool printer = pb.printer_shading_switch != 0;
    const float dot_step = pb.dot_step > 0.0f ? pb.dot_step : 0.01f;
    s.row_axis = 2;
    s.row_low = c.y - r;
    s.row_high = c.y + r;
    ADPBRY(cx, cx.plot.origin_x, cx.plot.origin_y);
    if (position_jitter) s.jitter_step_y = jitter_factor * s.row_step * plot_scale();
    // A cap that crosses the drawing limits is scanned only where it lies within them: no
    // dot outside them is drawn, and a cap far larger than the drawing would otherwise take
    // its rows and dots by the billion.
    const float y_start = s.row_low - 0.5f * s.row_step;
    const int64_t rows = static_cast<int64_t>(s.row_count) + 1;
    float y = y_start + s.row_step;
    const int64_t first_row = crossing ? first_step_reaching(y_start, s.row_step, pb.window_y_lo, rows, y) : 1;
    for (int64_t row = first_row; row <= rows; ++row) {
        // Esc is polled every 7th row, as over the body of the dash.
        if ((row - first_row) % 7 == 0 && interrupted(cx)) return;
        if (row > first_row) {
            const float before = y;
            y += s.row_step;
            // A step too small to move y any more would only draw the same row again.
            if (y == before) break;
        }
        if (crossing && y > pb.window_y_hi) break;
        s.row_axis = 2;
        s.row_left = c.x - r;
        s.row_right = c.x + r;
        int32_t m = std::max(1, std::min(100000, saturating_trunc(2.0f * r / dot_step)));
        s.sample_count = m;
        s.sample_step = 2.0f * r / static_cast<float>(m);
        ADPBRX(cx, cx.plot.origin_x, cx.plot.origin_y);
        if (pb.dot_pass_switch != 0) m = std::max(1, std::min(s.sample_count, INT32_MAX - 2) - 1);
        const float step = pb.dot_pass_switch != 0 ? s.sample_step : 2.0f * r / static_cast<float>(m);
        const int32_t count = m + 2;
        if (position_jitter) s.jitter_step_x = jitter_factor * step * plot_scale();
        p.pen_flag = 0;
        cx.plot.start_row();
        p.previous_y = y;
        if (printer) {
            cx.plot.raster_in.row_start_column = 1;
            cx.plot.raster_in.row_end_column = count;
        }
        // A dot outside the limits is never set. On the screen and in the plot files it only
        // moves the pen, as the next set dot or the end of the row does too, so it can be
        // passed over; on a raster printer it is a zero bit of the row, which counts after
        // the row's first dot (which places the row) only while the row has room for bytes.
        const auto traceless = [&](int32_t i) {
            return !printer || (i > 1 && cx.plot.raster_row_bytes() >= dot_raster.row.capacity);
        };
        float x = s.row_left - step;
        for (int32_t i = 1; i <= count; ++i) {
            if (i < count) {
                const float before = x;
                x += step;
                if (i > 1 && x == before) {
                    i = count;  // the step no longer moves x: the rest would repeat this dot
                } else if (crossing && x > pb.window_x_hi && traceless(i)) {
                    i = count;
                } else if (crossing && x < pb.window_x_lo && traceless(i)) {
                    float reached = x;
                    i += static_cast<int32_t>(first_step_reaching(x, step, pb.window_x_lo, count - 1 - i, reached));
                    x = reached;
                    i = std::min(i, count);
                }
            }
            if (printer) cx.plot.raster_in.raster_column = i;
            if (i == count) {
                p.pen_flag = 0;
                emit_row_sample(cx, printer);
                continue;
            }
            p.x = x;
            p.y = y;
            p.pen_flag = 0;
            bool set = true;
            if (crossing && outside_drawing_limits(x, y)) set = false;
            // Depth on the plane of the cap.
            float z = c.z;
            if (std::fabs(u.z) > 1.0E-6f) z = c.z - (u.x * (x - c.x) + u.y * (y - c.y)) / u.z;
            p.depth = z;
            if (set && l.near_ball_radius > 0.001f && near_exclusion_distance(cx, x, y, z) < l.exclusion) set = false;
            if (set) {
                const float d1 = stick_hypot(x - f1x, y - f1y), d2 = stick_hypot(x - f2x, y - f2y);
                if (d1 + d2 > limit) set = false;
            }
            if (set && pb.dot_row_switch != 0 && cx.colour.picture_shading_density != 0) {
                const int32_t dw = dot_width() > 0 ? dot_width() : 1;
                const int32_t xd = saturating_trunc(x * plot_scale() + cx.plot.origin_x);
                const int32_t yd = saturating_trunc(y * plot_scale() + cx.plot.origin_y);
                s.dither_index = 4 * (((yd / dw) % 4 + 4) % 4) + ((xd / dw) % 4 + 4) % 4 + 1;
                cx.plot.raster_in.dot_x = xd;
                cx.plot.raster_in.dot_y = yd;
                int32_t d = cx.colour.picture_shading_density;
                if (noise) {
                    RANDOM(cx.colour, cx.plot.in);
                    d -= saturating_trunc(2.0f * p.random_value);
                }
                if (d > dither.values[s.dither_index]) set = false;
            }
            if (set) {
                VERKUS(cx, cx.occluders, cx.plot.in);
                set = p.hidden == 0;
            }
            if (set) {
                if (full) {
                    p.pen_flag = 1;
                } else {
                    p.shade_value = value;
                    RANDOM(cx.colour, cx.plot.in);
                    if (pb.picture_dot_pattern < 2) {
                        if (p.random_value < value) p.pen_flag = 1;
                    } else {
                        DITHER(cx.colour, cx.plot.in, cx.plot.raster_in);
                    }
                }
                if (p.pen_flag != 0 && position_jitter && raster_printer_flag() != 0 && colour_step_count() > 0) RANPOS(cx, cx.colour, cx.plot.in);
            }
            p.x = x;
            p.y = y;
            emit_row_sample(cx, printer);
        }
    }
}

}  // namespace

void UMSHR2(DrawingContext& cx, int mode) {
    if (mode == 1) shade_body(cx);
    else shade_near_cap(cx);
}

}  // namespace gittron
