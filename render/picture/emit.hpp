// Hands points of the current object to the pen-plot primitives, telling the test
// observer (a recording device) about each one.
#pragma once

#include <cstdint>

#include "devices/pen_plot.hpp"
#include "devices/segment_clip.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/pen_plot_front.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/stroke_record.hpp"

namespace gittron {

// Tells the test observer about a point, or keeps the call in the stroke record.
inline void observe_point(int32_t atom, float x, float y, int32_t pen) {
    if (point_observer == nullptr) return;
    if (active_recorder != nullptr) {
        active_recorder->observe(atom, x, y, pen);
    } else {
        observed_inputs = &plot_layer;
        point_observer(atom, x, y, pen);
    }
}

// One polyline point: drawn when the hidden flag of the inputs is 0. A hidden point lifts
// the pen; once it is up, further hidden points only move it (finishing the run again would
// draw a line of no length, a dot, at every hidden point), and the end of a line that was
// last lifted draws nothing. `observe` tells the observer, `plottc` calls PLOTTC.
template <class Observe, class Plot>
[[gnu::always_inline]] inline void polyline_point(BallGeometry& s, PenPlotInputs& p, Observe observe, Plot plottc) {
    if (p.polyline_control == -1) {
        if (s.polyline_pen_up != 0) {
            p.polyline_control = 0;
            return;
        }
        plottc();
        return;
    }
    p.pen_flag = p.hidden == 0 ? 1 : 0;
    // The first point of a line is a move whatever its visibility.
    const int32_t pen = p.polyline_control > 0 ? 0 : p.pen_flag;
    observe(s.drawing_atom, p.x, p.y, pen);
    if (p.pen_flag == 0 && s.polyline_pen_up != 0) p.polyline_control = 1;
    s.polyline_pen_up = p.pen_flag == 0 ? 1 : 0;
    plottc();
}

// On the plot layer, with the given colour words.
inline void emit_polyline_point(DrawingContext& cx, const ColourState& colours) {
    polyline_point(cx.ball, plot_layer, observe_point, [&] { PLOTTC(colours); });
}

// Through the pen-plot front of a context.
inline void emit_polyline_point(DrawingContext& cx) {
    PenPlotFront& plot = cx.plot;
    polyline_point(cx.ball, plot.in, [&](int32_t atom, float x, float y, int32_t pen) { plot.observe(atom, x, y, pen); },
                   [&] { plot.c(); });
}

// One sample of a dot row: set when the pen flag is 1.
inline void emit_row_sample(DrawingContext& cx, const ColourState& colours, bool raster_printer) {
    PlotLayer& p = plot_layer;
    if (point_observer != nullptr && p.pen_flag != 0) observe_point(cx.ball.drawing_atom, p.x, p.y, 2);
    if (raster_printer) PLOTTE(); else PLOTTB(colours);
}

// The same for the drawers of a context, through its pen-plot front.
inline void emit_row_sample(DrawingContext& cx, bool raster_printer) {
    PenPlotFront& plot = cx.plot;
    const PenPlotInputs& p = plot.in;
    if (point_observer != nullptr && p.pen_flag != 0) plot.observe(cx.ball.drawing_atom, p.x, p.y, 2);
    if (raster_printer) plot.e(); else plot.b();
}

// One wire-model point (move when the pen flag is 0).
inline void emit_wire_point(DrawingContext& cx) {
    PlotLayer& p = plot_layer;
    observe_point(cx.ball.drawing_atom, p.x, p.y, p.pen_flag);
    PLOTTA();
}

// One line from (x1, y1) to (x2, y2) clipped to the clip rectangle; nothing when it lies
// wholly outside.
inline void emit_clipped_segment(DrawingContext& cx, float x1, float y1, float x2, float y2) {
    PlotLayer& p = plot_layer;
    p.previous_x = x1;
    p.previous_y = y1;
    p.x = x2;
    p.y = y2;
    int32_t result = 0;
    CLIPSL(1, result);
    if (result == 1) return;
    const float end_x = p.x, end_y = p.y;
    p.x = p.previous_x;
    p.y = p.previous_y;
    p.pen_flag = 0;
    emit_wire_point(cx);
    p.x = end_x;
    p.y = end_y;
    p.pen_flag = 1;
    emit_wire_point(cx);
}

}  // namespace gittron
