// PLOTTB's logic, inline for a caller that hands it many points in a row (the replay of a
// stroke record on the drawing thread): the same steps as PenPlotSink::plottb, without a call
// per point.
#pragma once

#include <cstdint>

#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/pen_words.hpp"
#include "devices/colour_state.hpp"
#include "devices/device_layer.hpp"
#include "devices/pen_plot.hpp"

namespace gittron::pen_plot_logic {

[[gnu::always_inline]] inline float scaled_x(float x) {
    return x * colour_tables.plot_scale + colour_tables.plot_origin_x;
}
[[gnu::always_inline]] inline float scaled_y(float y) {
    return y * colour_tables.plot_scale + colour_tables.plot_origin_y;
}

// Colour number of colour step k of the current main colour.
[[gnu::always_inline]] inline int32_t step_colour(const PenPlotOutputs& out, int32_t k, bool zero_only) {
    if (zero_only ? k == 0 : k <= 0) return 1;
    if (k > parameters.colour_steps) return parameters.palette_size;
    return out.colour_base + k;
}

// The pen calls of the device layer (MOVEP, DRAWP, NEWCOL), each looking up the writer of
// the pen words' device code.
struct PenCallsLookedUp {
    static void move() { MOVEP(); }
    static void draw() { DRAWP(); }
    static void colour() { NEWCOL(); }
};

// The pen calls straight to one writer, looked up once for a run of points. No writer's
// move, draw or colour changes the device code (those that switch it for a moment, as
// RESTCL for PCL 5 under the panel, put it back), so the writer stays the one of the code;
// while a test observes the calls every call goes through the device layer.
template <class Writer>
struct PenCallsTo {
    const Writer& writer;
    void move() const { writer.move(); }
    void draw() const { writer.draw(); }
    void colour() const { writer.colour(); }
};

template <class Pen>
[[gnu::always_inline]] inline void select_step_by(Pen&& calls, const PenPlotOutputs& out, int32_t k, bool zero_only) {
    pen.pen_word = step_colour(out, k, zero_only);
    calls.colour();
}

[[gnu::always_inline]] inline void select_step(const PenPlotOutputs& out, int32_t k, bool zero_only) {
    select_step_by(PenCallsLookedUp{}, out, k, zero_only);
}

// PLOTTB: one point of a scan line, drawn with one point of delay, its pen calls through
// `calls`.
template <class Pen>
[[gnu::always_inline]] inline void plottb_by(Pen&& calls, PenPlotOutputs& p, const PenPlotInputs& in,
                                             const ColourState& colours) {
    const bool steps_on = colours.colour_step_switch != 0;
    if (p.previous_pen_flag != 0) {
        const float px = scaled_x(p.previous_x), py = scaled_y(in.previous_y);
        if (p.earlier_pen_flag == 0) {
            pen.move_x = px + in.start_offset_x;
            pen.move_y = py + in.start_offset_y;
            calls.move();
            if (steps_on) select_step_by(calls, p, p.previous_step, false);
        }
        if (!(in.pen_flag != 0 && in.current_step == p.previous_step)) {
            if (in.pen_flag != 0) {
                pen.draw_x = px + in.inner_offset_x;
                pen.draw_y = py + in.inner_offset_y;
            } else {
                pen.draw_x = px + in.end_offset_x;
                pen.draw_y = py + in.end_offset_y;
            }
            calls.draw();
            if (steps_on) select_step_by(calls, p, in.current_step, false);
        }
    }
    p.previous_x = in.x;
    p.previous_step = in.current_step;
    p.earlier_pen_flag = p.previous_pen_flag;
    p.previous_pen_flag = in.pen_flag;
}

// PLOTTB through the device layer's pen calls.
[[gnu::always_inline]] inline void plottb_on(PenPlotOutputs& p, const PenPlotInputs& in, const ColourState& colours) {
    plottb_by(PenCallsLookedUp{}, p, in, colours);
}

}  // namespace gittron::pen_plot_logic
