// Point lists of the 2-D additions: points from the arguments, from the selected atoms or
// from the cursor, drawn as parallel and dashed polylines, closed and filled polygons and
// arrows, in device units.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "common/selection_lists.hpp"
#include "devices/cursor.hpp"
#include "devices/device_layer.hpp"
#include "render/addition/addition_internal.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/emit.hpp"
#include "render/addition/additions.hpp"
#include "render/ball/outline_polygon.hpp"
#include "render/picture/picture_words.hpp"
#include "render/addition/polygon_fill.hpp"
#include "shell/command_reader.hpp"
#include "shell/graphics_window.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {

constexpr int32_t kCursorEnd = 1;
constexpr int32_t kCursorLastPoint = 13;
constexpr float kShortestSegment = 0.00001f;
constexpr float kShortestArrowSegment = 0.1f;

struct Point {
    float x = 0.0f, y = 0.0f;
};

// How the list goes on after a point: 0 open, 1 close and fill, 2 arrow head.
enum class ListEnd { open, close, arrow };

// The segment from `a` to `b` as parallel lines, solid or dashed; `arrow` ends it short of
// `b`, where the arrow head begins.
void line_work(const AdditionCall& call, Point a, Point b, bool arrow) {
    DrawingContext& cx = addition_context();
    const ParameterBlock& p = parameters;
    const float dx = b.x - a.x, dy = b.y - a.y;
    if (std::hypot(dx, dy) < kShortestSegment) return;
    if ((second_letter_is('R') || second_letter_is('L')) && p.line_work_count < 0.001f) return;
    const float length = std::sqrt(std::max(dx * dx + dy * dy, 0.000001f));
    const int32_t n = call.lines;
    const float spacing = call.line_width * picture_scale() * p.line_work_count / static_cast<float>(n);
    const float first = (static_cast<float>(1 - n) / 2.0f) * spacing;
    float end = 1.0f;
    if (arrow) {
        const float f = static_cast<float>(call.w) * (1.5f * static_cast<float>(n) + p.arrow_width_term) / length;
        end = std::max(0.0f, 1.0f - 2.5f * f);
    }
    // Dashes: D dashes of r periods each, s apart (fractions of the segment). A dash as long
    // as the period or longer, or of no length, leaves no gaps: such lines are drawn solid.
    float period = static_cast<float>(p.dash_period), dash = static_cast<float>(p.dash_length);
    if (colour_capability() == 1) {
        period *= call.line_width * picture_scale();
        dash *= call.line_width * picture_scale();
    }
    bool solid = p.dash_period <= 1;
    int32_t dashes = 1;
    float r = 0.0f, s = 1.0f;
    if (!solid) {
        const float drawn = length * end;
        dashes = std::max(1, static_cast<int32_t>(std::min(drawn / period + 0.49f, 100000.0f)));
        r = dash / period;
        const float denominator = static_cast<float>(dashes) + 1.0f - r;
        solid = !(r > 0.0f && r < 1.0f && denominator > 0.0f);
        if (!solid) s = 1.0f / denominator;
        if (dashes > 1) dashes += 1;
    }
    const float ux = -dy / length, uy = dx / length;
    for (int32_t k = 1; k <= n; ++k) {
        const float off = static_cast<float>(k - 1) * spacing + first;
        const float ax = a.x + ux * off, ay = a.y + uy * off;
        const float sx = dx * end, sy = dy * end;
        if (solid) {
            emit_clipped_segment(cx, ax, ay, ax + sx, ay + sy);
            continue;
        }
        for (int32_t j = 1; j <= dashes; ++j) {
            const float from = static_cast<float>(j - 1) * s;
            const float to = std::min(from + r * s, 1.0f);
            if (from >= 1.0f) break;
            emit_clipped_segment(cx, ax + sx * from, ay + sy * from, ax + sx * to, ay + sy * to);
        }
    }
}

// Arrow head at `tip`, the end of the segment from `from`: a filled triangle whose base
// lies where the shortened line ends.
void arrow_head(const AdditionCall& call, Point from, Point tip) {
    const float dx = tip.x - from.x, dy = tip.y - from.y;
    const float length = std::hypot(dx, dy);
    if (length < kShortestArrowSegment) return;
    const float f = static_cast<float>(call.w) * (1.5f * static_cast<float>(call.lines) + parameters.arrow_width_term) / length;
    const float bx = tip.x - 2.5f * f * dx, by = tip.y - 2.5f * f * dy;
    OutlinePolygon& g = outline_polygon;
    g.x[1] = tip.x, g.y[1] = tip.y;
    g.x[2] = bx - f * dy, g.y[2] = by + f * dx;
    g.x[3] = bx + f * dy, g.y[3] = by - f * dx;
    g.x[4] = tip.x, g.y[4] = tip.y;
    FILL(4, -call.mode);
}

// Stores point `count` of the list (the outline polygon keeps points 1..499; with the
// control panel on, the region polygon too).
void store_point(int32_t count, Point q) {
    if (count < 1 || count > kStoredListPoints) return;
    outline_polygon.x[count] = q.x;
    outline_polygon.y[count] = q.y;
    if (panel_state.panel_active != 0) {
        region_polygon.x[count] = q.x;
        region_polygon.y[count] = q.y;
        region_polygon.count = count;
    }
}

// Takes one point into the list; modes 6 and 8 draw the segment from the previous point.
void take_point(const AdditionCall& call, Point q, bool arrow_follows) {
    AdditionState& st = addition_state;
    if (st.point_count <= 0) {
        st.point_count = 0;
        st.first_x = q.x, st.first_y = q.y;
        st.previous_x = q.x, st.previous_y = q.y;
    } else if (call.mode != 5) {
        line_work(call, Point{st.previous_x, st.previous_y}, q, arrow_follows);
    }
    st.point_count += 1;
    store_point(st.point_count, q);
    st.previous_x = q.x, st.previous_y = q.y;
}

// Closes the list through its first point and fills it. A list longer than the polygon
// keeps is cut to the points stored, and says so.
void close_and_fill(const AdditionCall& call) {
    AdditionState& st = addition_state;
    const Point first{st.first_x, st.first_y};
    line_work(call, Point{st.previous_x, st.previous_y}, first, false);
    int32_t vertices = st.point_count;
    st.points_cut = 0;
    if (vertices > kStoredListPoints) {
        char line[96];
        std::snprintf(line, sizeof line, " Too many points !! (only%5d taken from%8d)", static_cast<int>(kStoredListPoints),
                      static_cast<int>(vertices));
        show_line(line);
        st.points_cut = 1;
        vertices = kStoredListPoints;
    }
    outline_polygon.x[vertices + 1] = first.x;
    outline_polygon.y[vertices + 1] = first.y;
    FILL(vertices + 1, call.mode);
}

// The end of a list after its last point.
void end_list(const AdditionCall& call, ListEnd how, Point from, Point last) {
    if (call.mode == 5 || how == ListEnd::open) return;
    if (how == ListEnd::close) {
        close_and_fill(call);
        return;
    }
    arrow_head(call, from, last);
}

// Interactive lists: points from the cursor until the right button (the last point of a
// list, after which a new list starts) or the end of the cursor.
void cursor_lists(const AdditionCall& call) {
    AdditionState& st = addition_state;
    const int32_t i3 = command_reader.integer_arguments[3];
    for (;;) {
        st.point_count = 0;
        int32_t state = 0;
        for (;;) {
            CURSOR(1);
            state = cursor_words.key;
            st.last_cursor_state = state;
            if (state == kCursorEnd || state < 0) break;
            const Point q{static_cast<float>(device_table.cursor_device_x), static_cast<float>(device_table.cursor_device_y)};
            const Point from{st.previous_x, st.previous_y};
            const bool arrow = call.mode == 8 && state == kCursorLastPoint && i3 != 1;
            take_point(call, q, arrow);
            if (state == kCursorLastPoint) {
                const ListEnd how = call.mode == 6 ? ListEnd::open : i3 == 1 ? ListEnd::close : ListEnd::arrow;
                if (st.point_count > 1) end_list(call, how, from, q);
                break;
            }
        }
        status_word() = 0;
        if (state != kCursorLastPoint) return;
    }
}

// The point of the arguments in device units.
Point argument_point() {
    const CommandReaderBlock& r = command_reader;
    const DeviceTable& t = device_table;
    const float ps = picture_scale();
    const PictureFrame& f = t.frame;
    if (panel_state.panel_active == 0) {
        return Point{r.real_arguments[1] * ps - static_cast<float>(f.pixel_width * panel_state.tile_column),
                     r.real_arguments[2] * ps - static_cast<float>(f.pixel_height * panel_state.tile_row)};
    }
    float cx = 0.0f, cy = 0.0f;
    int32_t n = 0;
    XLRATM(cx, cy, n);
    const ParameterBlock& p = parameters;
    const float fx = p.scaled_echo_level > 0 ? p.frame_fit_x : 1.0f, fy = p.scaled_echo_level > 0 ? p.frame_fit_y : 1.0f;
    return Point{cm_to_device_x(r.real_arguments[1] * fx + cx), cm_to_device_y(r.real_arguments[2] * fy + cy)};
}

}  // namespace

void addition_point_list(const AdditionCall& call) {
    const CommandReaderBlock& r = command_reader;
    AdditionState& st = addition_state;
    if (colour_capability() == 1) INTEP(PictureControl::mark);
    select_addition_colour();
    const bool outline = panel_state.panel_active != 0 && r.command_variant_flag != 0 && atoms_selected();
    if (r.command_variant_flag != 0 && !(second_letter_is('R') && atoms_selected()) && !outline) {
        FILL(-5, call.mode);
        return;
    }
    const bool interactive = std::fabs(r.real_arguments[1]) < 0.001f && std::fabs(r.real_arguments[2]) < 0.001f && !atoms_selected();
    if (interactive) {
        cursor_lists(call);
        return;
    }
    if (call.mode == 5) st.point_count = 0;
    if (outline) {
        // The outline of the selected atoms becomes the list, closed through its first point.
        float cx = 0.0f, cy = 0.0f;
        int32_t n = 0;
        XLRATM(cx, cy, n);
        st.point_count = 0;
        const int32_t stored = std::min(n, kStoredListPoints);
        Point last{}, before{};
        for (int32_t k = 1; k <= stored; ++k) {
            before = last;
            last = Point{outline_polygon.x[k], outline_polygon.y[k]};
            take_point(call, last, false);
        }
        if (stored > 1) end_list(call, ListEnd::close, before, last);
        return;
    }
    const int32_t i3 = r.integer_arguments[3];
    const bool arrow = i3 != 0 && i3 != 1 && r.argument_operators[1] != 3;
    const Point from{st.previous_x, st.previous_y};
    const Point q = argument_point();
    take_point(call, q, arrow && st.point_count > 0);
    if (st.point_count > 1) end_list(call, i3 == 0 ? ListEnd::open : i3 == 1 ? ListEnd::close : ListEnd::arrow, from, q);
    WINFUN(WindowService::poll_escape);
}

}  // namespace gittron
