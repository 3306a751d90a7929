/*
 * Fills the outline polygon, or the whole picture frame, row by row from the lowest row up. FILL
 * gathers the shared parameters and the gradient into a FillSettings record, finds the extent of
 * the rows and takes the edge crossings of each row in pairs. A pair becomes one solid segment or
 * goes to dot_row, which decides dot by dot whether the pen is down, from a plain density or from
 * a Ramp. The emitting routines read the same shared plot and device words, so these must be set
 * before the first row.
 */
#include "common/device_kind.hpp"
#include "common/panel_state.hpp"
#include "devices/colour_state.hpp"
#include "render/addition/polygon_fill.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/control_block.hpp"
#include "common/device_coordinates.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_steps.hpp"
#include "devices/device_layer.hpp"
#include "devices/pen_plot.hpp"
#include "devices/segment_clip.hpp"
#include "render/ball/dot_shading.hpp"
#include "render/picture/emit.hpp"
#include "render/picture/model_slots.hpp"
#include "render/ball/outline_polygon.hpp"
#include "render/picture/picture_words.hpp"
#include "render/addition/addition_internal.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/scope_guard.hpp"
#include "shell/graphics_window.hpp"
#include "shell/keyboard.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/dataset_reader.hpp"

namespace gittron {

namespace {

// An odd count of crossings is 99 at the highest, so the repeated crossing that evens it out still
// fits the array.
constexpr int kCrossingLimit = 100;
constexpr float kRampPi = 3.14159f;

// The ramp of a fill: kind 1 linear and 2 cosine along the rows (or the columns), 3 radial
// linear, 4 radial cosine, 5 radial cosine of the cubed distance, 9 a sum of waves.
struct Ramp {
    int kind = 0;           // 0: no ramp
    bool colour = false;    // colour ramp (shade values); else a lightness ramp (dot levels)
    int shape = 0;          // 1 along, 2 radial or waves; -2 radial over the rows only
    bool across = false;    // kinds 1 and 2 run along the columns
    float a = 0.0f, b = 0.0f;
};

// The size of the fill style picks the family and a3[1] the member. Style 4 with a3[1] = 2 gives m
// = 2, kind 5 and shape -2. A positive style makes a colour ramp, a negative one a lightness ramp.
Ramp ramp_of_fill_style() {
    Ramp ramp;
    const FillGradient& g = fill_gradient;
    if (g.fill_style == 0 || panel_state.panel_active < 0) return ramp;
    const int s = std::abs(g.fill_style);
    // The small addend lets a whole number stored slightly low, such as 1.9999, still truncate to
    // 2.
    const int m = saturating_trunc(g.a3[1] + 0.234f);
    if (s < 3) ramp.kind = std::min(m, 1) + 1;
    else if (s < 5) ramp.kind = std::min(m, 2) + 3;
    else ramp.kind = 9;
    ramp.colour = g.fill_style > 0;
    ramp.shape = ramp.kind <= 2 ? 1 : 2;
    if (s == 4) ramp.shape = -ramp.shape;
    ramp.across = s == 2;
    // Lightness ramps work in dot levels, where 0 is full and 16 is blank. An end value of 0.25
    // becomes level 4, which dot_row turns into an intensity of 0.75.
    const float scale = ramp.colour ? 1.0f : 16.0f;
    ramp.a = scale * g.a1[1];
    ramp.b = scale * g.a2[1];
    return ramp;
}

// Where the dot lies in the fill: row r of R, column c of C (both from 1), the distance
// from the box's left side and the relative position across the rows.
struct DotPlace {
    int32_t r = 1, rows = 1, c = 1, columns = 1;
    float from_left = 0.0f, width = 1.0f, relative_row = 0.0f;
};

// Kinds 1 and 2 give a at the first row or column and b at the last. With 5 rows, a = 0 and b = 1,
// row 2 of kind 1 gives 1 - 1/4 * 3 = 0.25, and row 3 of kind 2 gives the middle, 0.5.
float ramp_value(const Ramp& ramp, const DotPlace& d) {
    const float a = ramp.a, b = ramp.b;
    // A fill one row (or column) wide takes the end value instead of dividing by zero.
    const int32_t at = ramp.across ? d.c : d.r;
    const int32_t count = ramp.across ? d.columns : d.rows;
    const float span = static_cast<float>(std::max(count - 1, 1));
    switch (ramp.kind) {
        case 1:
            return b - (b - a) / span * static_cast<float>(count - at);
        case 2:
            return ((a + b) - std::cos(static_cast<float>(at - 1) * kRampPi / span) * (b - a)) * 0.5f;
        case 9: {
            const FillGradient& g = fill_gradient;
            float v = g.base_level;
            const int32_t terms = std::clamp(g.point_count, 0, kFillPointLimit);
            for (int32_t k = 1; k <= terms; ++k) {
                // The phase is in radians and runs from 0 to a1[k] over the width of the box, so
                // a1[k] = 6.283 makes one full wave from side to side; a2[k] does the same over
                // the height.
                const float phase = g.a1[k] * d.from_left / d.width + g.a2[k] * d.relative_row;
                v += std::sin(phase) * g.a3[k] + std::cos(phase) * g.a4[k];
            }
            return ramp.colour ? v : 16.0f * v;
        }
        default: break;
    }
    // The distance is measured against half the diagonal of the box: 3 columns and 4 rows give
    // 2.5. Shape -2 puts the row count in place of the columns here, so the width no longer
    // changes how fast the ramp falls.
    const float columns = static_cast<float>(ramp.shape == -2 ? d.rows : d.columns);
    const float rows = static_cast<float>(d.rows);
    const float half_diagonal = std::max(0.5f * std::sqrt(columns * columns + rows * rows), 1.0e-6f);
    const float dx = static_cast<float>(d.c) - 0.5f * static_cast<float>(d.columns + 1);
    const float dy = static_cast<float>(d.r) - 0.5f * rows - 0.5f;
    float rho = std::sqrt(dx * dx + dy * dy) / half_diagonal;
    // At the centre rho is 0 and the value is b; at rho = 1 it is a. The cosine of kinds 4 and 5
    // has the same ends, and cubing turns 0.5 into 0.125, which keeps the middle near b for
    // longer.
    if (ramp.kind == 3) return b - rho * (b - a);
    if (ramp.kind == 5) rho = rho * rho * rho;
    return ((a + b) - std::cos((1.0f - rho) * kRampPi) * (b - a)) * 0.5f;
}

// Offsets of the current page cell in device units (0 while page cells are off).
float page_offset_x() {
    return page_cells.cells_per_side > 1 ? static_cast<float>(page_cells.column) * static_cast<float>(device_table.area.width)
                                         : 0.0f;
}
float page_offset_y() {
    return page_cells.cells_per_side > 1 ? static_cast<float>(page_cells.row) * static_cast<float>(device_table.area.height)
                                         : 0.0f;
}

// Crossings of the row at y with the edges of the polygon of `points` stored vertices,
// sorted ascending, an odd count closed with the first crossing again.
int row_crossings(float y, int32_t points, bool closing_edge, std::array<float, kCrossingLimit + 1>& xs) {
    // Vertices count from 1. The caller repeats the first vertex as the last, so the edges between
    // neighbours already close the polygon, and the extra edge is needed only when the list was
    // cut to the stored vertices.
    const OutlinePolygon& poly = outline_polygon;
    int count = 0;
    auto edge = [&](int32_t t, int32_t u) {
        if (count >= kCrossingLimit) return;
        const float y1 = poly.y[t], y2 = poly.y[u];
        const float dy = y2 - y1;
        // A level edge has no single crossing and would divide by nearly zero; the edges that meet
        // it at its ends supply the crossings.
        if (std::fabs(dy) < 1.0e-6f) return;
        if (y < std::min(y1, y2) || y > std::max(y1, y2)) return;
        float x = poly.x[t] + (poly.x[u] - poly.x[t]) / dy * (y - y1);
        x = std::clamp(x, 0.0001f, 1.0e6f);
        xs[static_cast<std::size_t>(count++)] = x;
    };
    for (int32_t t = 1; t < points; ++t) edge(t, t + 1);
    if (closing_edge) edge(points, 1);
    if (count % 2 == 1) {
        // This comes before the sort, so the crossing repeated is that of the first edge found,
        // not the leftmost. A lone crossing becomes a pair of zero length.
        xs[static_cast<std::size_t>(count)] = xs[0];
        ++count;
    }
    // Only the filled part is sorted, because the places behind it may still hold crossings of an
    // earlier row.
    std::sort(xs.begin(), xs.begin() + count);
    return count;
}

struct FillSettings {
    // Above 0 the fill is made of dots at this level, at 0 it is a solid line on each row, and
    // below 0 it is hatch lines on the rows that the negated value divides.
    int32_t density = 0;          // d
    float base = 1.0f;            // V
    Ramp ramp;
    bool random_thresholds = false;
    bool jitter = false;
    bool raster_printer = false;
};

// One dot row from x_start to x_end at height y (device units).
void dot_row(const FillSettings& f, float x_start, float x_end, float y, DotPlace place, float x_low) {
    DrawingContext& cx = addition_context();
    PlotLayer& p = plot_layer;
    const int32_t dw = std::max(dot_width(), 1);
    const float step = static_cast<float>(dw);
    const int32_t raster_y = saturating_trunc(y);
    // The count includes one closing step that draws nothing. From 10 to 20 with a step of 1 it is
    // 12: eleven dots from 10.1 to 20.1 and then the pen-up sample.
    const int32_t dots = std::clamp(saturating_trunc((x_end - x_start) / step + 2.0f), 1, 1000000);
    float x = x_start - 0.9f * step;
    // Clearing the pen history keeps this row from being joined to the run drawn before it.
    p.pen_flag = 0;
    p.previous_pen_flag = 0;
    p.earlier_pen_flag = 0;
    p.previous_x = x;
    p.previous_y = y;
    p.y = y;
    if (f.raster_printer) {
        dot_raster.row_start_column = 1;
        dot_raster.row_end_column = dots;
    }
    for (int32_t i = 1; i <= dots; ++i) {
        if (f.raster_printer) dot_raster.raster_column = i;
        if (i == dots) {
            // The last step lifts the pen without moving, which ends a run still open at the right
            // edge.
            p.pen_flag = 0;
            emit_row_sample(cx, colour_state, f.raster_printer);
            break;
        }
        x += step;
        p.x = x;
        p.pen_flag = 0;
        const int32_t raster_x = saturating_trunc(x);
        dot_raster.dot_x = raster_x;
        dot_raster.dot_y = raster_y;
        // Place in the 4 by 4 dither cell, from 1 to 16. With a dot width of 3, raster point (10,
        // 7) gives 3 + 4 * 2 + 1 = 12. The second remainder keeps negative coordinates in range.
        // Since the cell is tied to the device raster and not to the polygon, neighbouring fills
        // share one pattern.
        const int32_t index = ((raster_x / dw) % 4 + 4) % 4 + 4 * (((raster_y / dw) % 4 + 4) % 4) + 1;
        const int32_t entry = dither.values[index];
        place.c = std::max(saturating_trunc((x - x_low) / step) + 1, 1);
        place.from_left = x - x_low;
        if (f.jitter) RANPOS(cx, colour_state, plot_layer);
        // The random value stays 0 under ordered dither.
        if (renderer.dither_mode < 2) RANDOM(colour_state, plot_layer);
        // A colour ramp has three ways to place a dot. With a shading mode GRAC takes the shade
        // value and each dot is drawn; otherwise DITHER decides, or the random value is compared
        // with the shade value itself.
        if (f.ramp.kind != 0 && f.ramp.colour) {
            p.shade_value = ramp_value(f.ramp, place);
            if (parameters.shading_mode != 0) {
                GRAC(colour_state, plot_layer, dot_raster);
                p.pen_flag = 1;
            } else if (renderer.dither_mode >= 2) {
                colour_state.dither_last_index = index;
                DITHER(colour_state, plot_layer, dot_raster);
            } else if (p.random_value < p.shade_value) {
                p.pen_flag = 1;
            }
        } else {
            const float v = f.ramp.kind != 0 ? ramp_value(f.ramp, place) : static_cast<float>(f.density);
            // Level 8 with a base of 1 gives an intensity of 0.5, level 16 gives 0. This form is
            // used by the tests that want a share of dots; the ones below compare the level with
            // the dither entry directly.
            const float intensity = (1.0f - v / 16.0f) * f.base;
            if (f.raster_printer || renderer.dither_mode >= 2) {
                if (renderer.dither_mode >= 2) {
                    p.shade_value = intensity;
                    colour_state.dither_last_index = index;
                    DITHER(colour_state, plot_layer, dot_raster);
                } else if (p.random_value < intensity) {
                    p.pen_flag = 1;
                }
            } else if (f.random_thresholds) {
                // Here the random value can only lower the threshold: level 8 with a random value
                // of 0.6 asks for an entry of 7 or more. In the other branch it can only raise it,
                // so level 8.5 with 0.6 asks for 9.
                if (entry >= saturating_trunc(v) - saturating_trunc(2.0f * p.random_value)) p.pen_flag = 1;
            } else if (entry >= saturating_trunc(v + p.random_value)) {
                p.pen_flag = 1;
            }
        }
        // Samples with the pen up are sent too, since they are what breaks a run into separate
        // dots.
        emit_row_sample(cx, colour_state, f.raster_printer);
    }
}

}  // namespace

// Works in a fixed order: save the shared words, choose density, dither and ramp, find the extent,
// then walk the rows. With fewer than three vertices it returns before anything has been touched.
void FILL(int n, int variant) {
    DrawingContext& cx = addition_context();
    if (std::abs(n) < 3) return;
    ParameterBlock& pb = parameters;
    BallGeometry& s = cx.ball;
    PlotLayer& p = plot_layer;
    const FillGradient& g = fill_gradient;

    // Every device and picture word the fill changes comes back on every way out.
    RestoreOnExit<float> keep_resolution(device_resolution());
    RestoreOnExit<int32_t> keep_dot_width(dot_width());
    RestoreOnExit<float> keep_random(p.random_value);
    RestoreOnExit<float> keep_scale(colour_tables.plot_scale);
    RestoreOnExit<float> keep_origin_x(colour_tables.plot_origin_x), keep_origin_y(colour_tables.plot_origin_y);
    RestoreOnExit<int32_t> keep_dither_mode(renderer.dither_mode), keep_dither_sign(renderer.dither_sign);
    RestoreOnExit<int32_t> keep_pattern(pb.picture_dot_pattern);
    RestoreOnExit<int32_t> keep_margin_flag(pb.hiding_margin_flag), keep_steps(colour_state.colour_step_switch);
    // These offsets are not put back on return; CHARAC, for one, sets its own before it draws.
    p.start_offset_x = p.start_offset_y = p.inner_offset_x = p.inner_offset_y = p.end_offset_x = p.end_offset_y = 0.0f;

    FillSettings f;
    f.density = variant < 0 ? 0 : pb.shading_density_setting;
    // Settings 1 and 2 both become level 1, and from there each is one lower: 9 becomes 8, which
    // leaves half of the full intensity.
    if (f.density >= 2) f.density -= 1;
    // Dots on these devices are set on a finer raster. The added 1 rounds the dot width up, so 3
    // becomes 1.98 + 1, cut to 2, and the width cannot reach 0.
    if (selected_device_kind() == DeviceKind::postscript && device_table.resolution_code >= 10 && f.density != 0) {
        device_resolution() *= 0.66f;
        dot_width() = saturating_trunc(static_cast<float>(dot_width()) * 0.66f + 1.0f);
    }
    f.raster_printer = raster_printer_flag() != 0;
    f.base = g.fill_style != 0 ? 1.0f : pb.darkness;
    pb.picture_dot_pattern = pb.dot_pattern;
    renderer.dither_mode = std::abs(pb.dot_pattern);
    renderer.dither_sign = pb.dot_pattern_sign;
    // A raster printer with no pattern chosen still gets an ordered dither, since modes from 2 up
    // go through DITHER in dot_row.
    if (f.density != 0 && f.raster_printer && pb.dot_pattern == 0) renderer.dither_mode = 6;
    int32_t pcl_page = 0;
    if (f.density != 0 || g.fill_style != 0) {
        // dot_row draws no random numbers under ordered dither, so a value left from earlier work
        // would otherwise shift the thresholds of the whole fill.
        if (renderer.dither_mode >= 2) p.random_value = 0.0f;
        if (f.raster_printer) {
            INTEP(PictureControl::raster_on);
            pcl_page = 1;
        }
    }
    // The page opened here is closed on every way out.
    struct ClosePage {
        // Declared after the saved words, this object is destroyed before them, so the page is
        // closed while the fill's own dot width and dither mode still hold.
        const int32_t& open;
        ~ClosePage() {
            if (open != 0) INTEP(PictureControl::raster_off);
        }
    } close_page{pcl_page};
    // The jitter code holds two switches: an odd code turns on the random thresholds, and the next
    // bit turns on jitter. Code 3 sets both, code 2 only jitter.
    f.jitter = colour_capability() == 1 && colour_class() == 2 && f.density != 0 && (pb.raster_jitter_code / 2) % 2 != 0;
    f.random_thresholds = pb.raster_jitter_code % 2 == 1;
    f.ramp = ramp_of_fill_style();
    if (f.ramp.kind != 0 && f.ramp.colour) {
        if (pb.shading_mode == 0 && pb.dot_pattern == 0) renderer.dither_mode = 2;
        float cue = 1.0f;
        GRAA(colour_state, cue, parameters);
        pb.hiding_margin_flag = pb.shading_mode;
        if (pb.shading_mode != 0) colour_state.colour_step_switch = 1;
    }

    // Extent of the rows, and the polygon's stored vertices (a longer point list keeps only
    // the stored ones, closed by an edge back to the first).
    const bool whole_frame = n == -5;
    const int32_t points = std::min(std::abs(n), kOutlinePolygonCapacity);
    const bool closing_edge = std::abs(n) > kOutlinePolygonCapacity;
    float x_low = 0.0f, x_high = 0.0f, y_low = 0.0f, y_high = 0.0f;
    // The extent also places the ramp. A positive count measures it over the polygon itself, a
    // negative one over the frame or page cell, so that several polygons can show parts of one
    // continuous ramp.
    if (n > 0) {
        auto counted_y = [](float y) { return std::fabs(y) < 1.0e-6f ? 1.0e-6f : y; };
        x_low = x_high = outline_polygon.x[1];
        y_low = y_high = counted_y(outline_polygon.y[1]);
        for (int32_t t = 2; t <= points; ++t) {
            x_low = std::min(x_low, outline_polygon.x[t]);
            x_high = std::max(x_high, outline_polygon.x[t]);
            y_low = std::min(y_low, counted_y(outline_polygon.y[t]));
            y_high = std::max(y_high, counted_y(outline_polygon.y[t]));
        }
    } else {
        const bool cells = page_cells.cells_per_side > 1;
        const float scale = picture_scale();
        x_low = (cells ? pb.page_cell_low_x : pb.window_x_lo) * scale + 0.234f;
        x_high = (cells ? pb.page_cell_high_x : pb.window_x_hi) * scale + 0.234f;
        y_low = (cells ? pb.page_cell_low_y : pb.window_y_lo) * scale + 0.234f;
        y_high = (cells ? pb.page_cell_high_y : pb.window_y_hi) * scale + 0.234f;
        // The frame limits above are already scaled to device units, so the plot scale must be 1
        // here, or they would be scaled twice.
        colour_tables.plot_scale = 1.0f;
        colour_tables.plot_origin_x = -page_offset_x();
        colour_tables.plot_origin_y = -page_offset_y();
    }
    for (auto& point : s.base_points) {
        point[0] = plot_origin_x();
        point[1] = plot_origin_y();
    }

    const int32_t dw = std::max(dot_width(), 1);
    const float step = static_cast<float>(dw);
    // Both ends are cut to whole dot steps so that rows fall on the device raster. With a step of
    // 3, an extent from 10.7 to 20 becomes 9 to 18, which makes 4 rows.
    y_low = static_cast<float>(saturating_trunc(y_low / step)) * step;
    y_high = static_cast<float>(saturating_trunc(y_high / step)) * step;
    const int32_t rows = saturating_trunc((y_high - y_low) / step + 1.0f);
    const float height = std::max(y_high - y_low, 1.0e-6f);
    const float jitter = (dw == 3 ? 0.34f : 0.23f) * step * plot_scale();
    s.jitter_step_x = s.jitter_step_y = jitter;
    DotPlace place;
    place.rows = std::max(rows, 1);
    place.columns = std::max(saturating_trunc((x_high - x_low) / step + 1.0f), 1);
    place.width = std::max(x_high - x_low, 1.0e-6f);
    const bool dots = f.density >= 1 || f.ramp.kind != 0;
    std::array<float, kCrossingLimit + 1> crossings{};
    // Only rows inside the clip rectangle are filled: a polygon reaching far beyond it
    // (a point list from huge arguments) is not walked row by row outside.
    int64_t first_row = 1, last_row = rows;
    if (panel_state.panel_active >= 0) {
        const ClipRectangle& c = clip_rectangle;
        // Row r lies at start + r * step. With y_low = 9, a step of 3 and a lower clip edge of 14,
        // the first row is ceil(7.999 / 3) = 3, at height 15.001. A fill wholly outside ends with
        // first_row above last_row, and the loop does not run.
        const double start = static_cast<double>(y_low) - step + 0.001;
        const double lo = std::ceil((static_cast<double>(c.low_y) - start) / step);
        const double hi = std::floor((static_cast<double>(c.high_y) - start) / step);
        first_row = static_cast<int64_t>(std::clamp(lo, 1.0, static_cast<double>(rows) + 1.0));
        last_row = static_cast<int64_t>(std::clamp(hi, 0.0, static_cast<double>(rows)));
    }
    // The height starts one step low because the loop adds a step before it uses it. The 0.001
    // keeps rows just off vertices that lie on whole steps, where both edges at a corner would
    // count.
    float y = y_low - step + 0.001f;
    if (first_row > 1) {
        y = static_cast<float>(static_cast<double>(y_low) - step + 0.001 + static_cast<double>(first_row - 1) * step);
    }
    // 64 bits: a row count at the 32-bit limit must still end the loop.
    for (int64_t r = first_row; r <= last_row; ++r) {
        // Polling on every fifth row keeps a large fill responsive. A break here leaves only the
        // row loop, so the colour step below is still set and the saved words still come back.
        if (r % 5 == 1) {
            KEYCHK(key_check::escape_only);
            if (status_word() != 0) break;
            if (r % 20 == 1 && panel_state.panel_active == 0) {
                WINFUN(WindowService::update);
                if (status_word() != 0) break;
            }
        }
        // The step must come before the tests that skip a row, or the height would fall behind the
        // row number.
        y += step;
        p.y = y;
        int32_t outside = 0;
        CLIPSL(0, outside);
        if (outside != 0) continue;
        place.r = static_cast<int32_t>(r);
        place.relative_row = (y - y_low) / height;
        // Only rows whose whole height is a multiple of the spacing are kept. With a density of -4
        // and a dot width of 3 the rows lie at multiples of 3, so the lines come 12 apart.
        if (f.density < 0 && saturating_trunc(y) % (-f.density) != 0) continue;
        int count = 0;
        if (whole_frame) {
            crossings[0] = x_low;
            crossings[1] = x_high;
            count = 2;
        } else {
            count = row_crossings(y, points, closing_edge, crossings);
        }
        // Pairs follow the even-odd rule: crossings at 10, 20, 30 and 40 fill 10 to 20 and 30 to
        // 40 and leave the gap between them open.
        for (int k = 0; k + 1 < count; k += 2) {
            const float xs = crossings[static_cast<std::size_t>(k)], xe = crossings[static_cast<std::size_t>(k + 1)];
            if (dots) dot_row(f, xs, xe, y, place, x_low);
            else emit_clipped_segment(cx, xs, y, xe, y);
        }
    }
    if (f.ramp.kind != 0 && f.ramp.colour && colour_class() != 0) {
        // Sets a middle shade after a colour ramp, so that what is drawn next does not inherit the
        // step of the ramp's last dot.
        p.shade_value = 0.5f;
        GRAC(colour_state, plot_layer, dot_raster);
        colour_state.current_step = p.current_step;
        PLOTTD(colour_state);
    }
}

}  // namespace gittron
