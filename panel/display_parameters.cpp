/*
 * Serves the rotation panel's four value groups: magnification, viewing distance, darkness and
 * speed. ANIPAR decodes one code number into a query, a value display, a change, the quick view or
 * the writing of the view lines. value_display stores what it shows in rotation_words, and change
 * starts from those stored values for the first three groups, so a group should be displayed
 * before it is stepped. Most changes go through hooks.CHAPAR with substituted command arguments
 * and set a flag, from which write_change_lines later writes the matching commands. ANIBGR sets
 * the background that goes with the darkness.
 */
#include "panel/display_parameters.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/pen_words.hpp"
#include "common/scale_words.hpp"
#include "devices/colour_model.hpp"
#include "devices/device_layer.hpp"
#include "panel/command_arguments_guard.hpp"
#include "panel/frame_files.hpp"
#include "panel/rotation_words.hpp"
#include "platform/record_format.hpp"
#include "shell/hooks.hpp"
#include "shell/keyboard.hpp"
#include "structure/picture_scale.hpp"

namespace gittron {

namespace {

constexpr float kPi = 3.1415927f;

RotationWords& W() { return rotation_words; }

// The magnification the picture uses now (the fitted one while it is automatic), found
// without disturbing the scale words of a picture or rotation in progress.
float magnification_in_use() {
    // FACBER works on shared state, so the scale words, factor, origin and status are kept first
    // and put back after the result has been read. Callers can therefore use this in the middle of
    // a rotation.
    const int32_t status = control_block.status;
    const ScaleWords kept = scale_words;
    const float factor = scale_factor();
    const float ox = picture_origin_x(), oy = picture_origin_y();
    FACBER(display_state() == 0 ? 3 : 1);
    const float raw = std::fabs(scale_factor());
    FACBER(2);
    scale_words = kept;
    scale_factor() = factor;
    picture_origin_x() = ox;
    picture_origin_y() = oy;
    control_block.status = status;
    return raw;
}

float slider(float v) { return std::clamp(v, 0.0f, 1.0f); }

void set_text(const std::string& t) { W().value_text = t.substr(0, 5); }

// Returns the slider position from 0 to 1 and fills value_text with at most five characters. The
// scales are logarithmic, and each is the inverse of the power used for op 2 in change.
float value_display(int g) {
    RotationWords& w = W();
    const ParameterBlock& p = parameters;
    float out = 0.0f;
    switch (g) {
        case 1: {
            const float raw = magnification_in_use();
            w.magnification_value = raw;
            const float v = raw < 1.0e-6f ? 1.0f : raw;
            // Magnification 0.1 stands at 0, 1 at 0.5 and 10 at 1. The text stops at 9.99, while
            // magnification_value keeps the full value for the next step.
            out = (std::log10(v) + 1.0f) * 0.5f;
            const float shown = std::min(v, 9.99f);
            set_text(format_f(5, 2, shown));
            w.magnification_shown = shown;
            break;
        }
        case 2: {
            float v = std::fabs(p.viewing_distance);
            w.distance_shown = v;
            v = std::max(v, 1.0e-6f);
            // Three decades fill the slider: distance 10 stands near 0.33 and 1000 near 1. The
            // lower limit keeps a distance of zero out of the logarithm.
            out = std::log10(v) * 0.3333f;
            const float shown = std::min(v, 999.0f);
            set_text(shown < 99.999f ? format_f(5, 1, shown) : format_f(5, 0, shown));
            break;
        }
        case 3: {
            float v = std::fabs(p.colour_cue_b);
            out = (std::log10(std::max(v, 1.0e-6f)) + 1.0f) * 0.5f;
            float shown = std::min(v, 9.99f);
            // With the colour cue off, the stored value has no effect, so the display shows the
            // neutral 1.00 at mid-slider.
            if (p.colour_cue_mode == 0) {
                out = 0.5f;
                shown = 1.0f;
            }
            w.darkness_shown = shown;
            set_text(format_f(5, 2, shown));
            break;
        }
        case 4: {
            float v = w.shown_step * 180.0f / kPi;
            float base = std::fabs(w.speed_request);
            if (base < 1.0e-6f) base = 1.0f;
            // The factor scales both the speed and its base, so it changes the number shown but
            // normally leaves the slider position alone.
            const float factor = display_state() == 0 ? w.state0_speed_factor
                                 : display_state() >= 3 ? w.state3_speed_factor
                                                       : 1.0f;
            v *= factor;
            base *= factor;
            if (std::fabs(v) < 1.0e-6f) v = 1.0f;
            if (std::fabs(base) < 1.0e-6f) base = 1.0f;
            // The slider shows the ratio to the requested speed: equal speeds stand at 0.5, a
            // hundredth at 0 and a hundredfold at 1.
            out = (std::log10(std::fabs(v / base)) * 0.5f + 1.0f) * 0.5f;
            const float shown = std::min(v, 99.89f);
            if (shown < 0.01f) {
                const std::string t = format_f(4, 3, shown);
                for (int i = 0; i < 4; ++i) w.value_text.at(i + 2) = t[static_cast<std::size_t>(i)];
            } else {
                set_text(shown < 9.99f ? format_f(5, 2, shown) : format_f(5, 1, shown));
            }
            break;
        }
        default: break;
    }
    // A NaN would pass through the clamp unchanged, so a result that is not finite becomes 0
    // first.
    return std::isfinite(out) ? slider(out) : 0.0f;
}

bool inactive(int g) {
    const RotationWords& w = W();
    const ParameterBlock& p = parameters;
    switch (g) {
        case 1: return p.magnification_flag <= 0;
        case 2: return std::fabs(p.viewing_distance) < 1.0e-6f;
        case 3: return p.colour_cue_mode == 0 || std::fabs(p.colour_cue_a - p.colour_cue_b) < 1.0e-6f;
        case 4:
            // shown_step is in radians and speed_request in degrees, so a request of 10 is
            // compared as about 0.1745.
            return std::fabs(w.shown_step - std::fabs(w.speed_request) * kPi / 180.0f) < 1.0e-6f ||
                   (w.continuous_mode != 0 && std::fabs(w.shown_step) < 1.0e-6f);
        default: return false;
    }
}

// down / slider / up / reset of a group with a fixed step.
float stepped(int op, float old, float step, float slider_value, float reset) {
    switch (op) {
        case 1: return old - step;
        case 2: return slider_value;
        case 3: return old + step;
        default: return reset;
    }
}

// A value out of range leaves the old one in place instead of being clamped: 0.03 - 0.05 is
// refused and 0.03 stays. The small negative margin lets a step down to zero pass despite
// rounding.
float in_range(float v, float old) { return (v > 100.0f || v < -1.0e-4f || !std::isfinite(v)) ? old : v; }

// The nearest viewing distance the line drawing takes: the picture's scale wants the model's
// bounding radius within 0.95 of the distance (1.05 x the radius falls short of that, and the
// next rotation would be refused).
float nearest_viewing_distance(float extent) {
    // For a radius of 10 the candidates are 10.5 and about 10.526, and the larger is taken. The
    // loop then moves up by single float steps until rounding no longer leaves 0.95 of the
    // distance below the radius.
    float d = std::max(1.05f * extent, extent / 0.95f);
    while (0.95f * d < extent) d = std::nextafter(d, 2.0f * d);
    return d;
}

void change(int g, int op) {
    RotationWords& w = W();
    ParameterBlock& p = parameters;
    const float s = w.slider_position;
    // CHAPAR reads its input from the command reader, so the guard lives for the whole function
    // and restores the running command's arguments on each return.
    CommandArgumentsGuard args;
    // Op 5 is the switch belonging to the group's row, not a change of its value: model, cell
    // display or stereo for groups 1 to 3.
    if (op == 5) {
        switch (g) {
            case 1:
                args.set(0, 0.0f);
                hooks.CHAPAR(p.model_code % 10 == 0 ? 22 : 21);
                break;
            case 2:
                args.set(1, p.cell_display_mode != 0 ? 1.0f : 0.0f);
                hooks.CHAPAR(27);
                break;
            case 3:
                args.set(1, p.stereo_code == 0 ? 1.0f : 0.0f);
                hooks.CHAPAR(29);
                break;
            default: break;
        }
        w.change_flags[4 + g] = 1;
        return;
    }
    switch (g) {
        case 1: {
            const float old = w.magnification_value;
            // Has to be measured before CHAPAR replaces the magnification. The ratio to the later
            // measurement updates zoom_factor, so going from 1 to 2 doubles it; measuring also
            // covers the reset, where v is 0 and says nothing about the scale in use.
            const float before = magnification_in_use();
            const float v = in_range(stepped(op, old, 0.05f, std::pow(10.0f, 2.0f * s - 1.0f), 0.0f), old);
            args.set(1, v);
            hooks.CHAPAR(31);
            // The scale that a rotation in progress puts back on leaving is the new one.
            scale_words.saved_scale = scale_factor();
            w.magnification_value = v;
            w.magnification_set = v;
            const float after = magnification_in_use();
            if (before > 1.0e-6f && after > 1.0e-6f) w.zoom_factor *= after / before;
            // Shifting is kept only while magnification_flag is at least 1; otherwise the motion
            // falls back to rotating.
            if (p.magnification_flag < 1 && w.motion_mode % 10 == kMotionShift) w.motion_mode = kMotionRotate;
            if (display_state() == 0) w.motion_axis = -1;
            w.change_flags[kChangeMagnification] = 1;
            break;
        }
        case 2: {
            w.previous_viewing_distance = p.viewing_distance;
            const float shown = w.distance_shown;
            // The step grows with the distance: 0.5 at 50, 1 at 200 and 5 at 600.
            const float step = shown > 500.0f ? 5.0f : shown > 100.0f ? 1.0f : 0.5f;
            float v = stepped(op, shown, step, std::pow(10.0f, 3.0f * s), 0.0f);
            if (!std::isfinite(v) || v < 0.0f) v = 0.0f;
            const float nearest = nearest_viewing_distance(p.model_extent_xy[5]);
            // A zero distance is exempt from the minimum, so the reset and a step down below zero
            // both send 0 on.
            if (display_state() == 0 && std::fabs(v) > 1.0e-6f && v < nearest) {
                v = nearest;
                SOUNDG();
            }
            args.set(1, v);
            hooks.CHAPAR(46);
            // Read back from the parameter, so that the next step starts from what CHAPAR stored,
            // not from what was asked for.
            w.distance_shown = std::fabs(p.viewing_distance);
            if (display_state() == 0) w.motion_axis = -2;
            w.change_flags[kChangeDistance] = 1;
            break;
        }
        case 3: {
            const float old = w.darkness_shown;
            const float v = in_range(stepped(op, old, 0.1f, std::pow(10.0f, 2.0f * s - 1.0f), 1.0f), old);
            args.set(2, 1.0f, v);
            hooks.CHAPAR(34);
            w.darkness_shown = v;
            // Darkness below 1 goes with a white background and the neutral value with a black
            // one; ANIBGR opens the drawing itself if none is open.
            ANIBGR(v <= 0.999f ? 1 : 0, 1);
            w.change_flags[kChangeDarkness] = 1;
            break;
        }
        case 4: {
            const float old = w.base_step;
            // The slider and the reset count from the requested speed, 1 degree when none
            // was asked for, as the value display does (else they would stop the model).
            float request = std::fabs(w.speed_request);
            if (request < 1.0e-6f) request = 1.0f;
            request *= kPi / 180.0f;
            // Down and up halve and double the current step, while the slider runs from a
            // hundredth to a hundred times the request, with the request itself at 0.5. Speed sets
            // no change flag, so no view line is written for it.
            float v = op == 1 ? old / 2.0f
                      : op == 3 ? old * 2.0f
                      : op == 2 ? request * std::pow(10.0f, 4.0f * s - 2.0f)
                                : request;
            v = in_range(v, old);
            w.base_step = v;
            w.shown_step = v;
            break;
        }
        default: break;
    }
}

void quick_view() {
    RotationWords& w = W();
    ParameterBlock& p = parameters;
    // The first call keeps the widths and cues and sets state 2, which the flip below turns into
    // 1, the thin lines. Later calls alternate between 1 and 2 and restore the values kept by that
    // first call.
    if (w.quick_view_state == 0) {
        w.quick_view_line_cue = p.line_width_cue_mode;
        w.quick_view_ball_width = p.ball_line_width;
        w.quick_view_line_width = p.stick_line_width;
        w.quick_view_cue_a = p.line_width_cue_a;
        w.quick_view_cue_b = p.line_width_cue_b;
        w.quick_view_state = 2;
    }
    w.quick_view_state = 3 - w.quick_view_state;
    if (w.quick_view_state == 1) {
        p.line_width_cue_mode = 0;
        p.ball_line_width = 1.001f;
        p.stick_line_width = 1.001f;
    } else {
        p.line_width_cue_mode = w.quick_view_line_cue;
        p.ball_line_width = w.quick_view_ball_width;
        p.stick_line_width = w.quick_view_line_width;
        p.line_width_cue_a = w.quick_view_cue_a;
        p.line_width_cue_b = w.quick_view_cue_b;
    }
}

void write_change_lines() {
    const RotationWords& w = W();
    const ParameterBlock& p = parameters;
    const FixedArray<int32_t, 9>& f = w.change_flags;
    if (f[kChangeMagnification] != 0) write_view_line("MGN Modl " + format_f(6, 2, w.magnification_set));
    // The distance reaches 1000 and more: a field that holds it.
    if (f[kChangeDistance] != 0) write_view_line("SET View " + format_f(8, 2, w.distance_shown));
    if (f[kChangeDarkness] != 0) write_view_line("MDF Dark 1.00" + format_f(6, 2, w.darkness_shown));
    // The model switch's two settings, ball model (G B, reduced radii) and cup model (G C).
    if (f[kChangeModel] != 0) write_view_line(p.model_code % 10 == 0 ? "GEN Ball" : "GEN Cups");
    // The number is 1 when the cell display is off, the reverse of the mode; change passes its
    // argument in the same sense.
    if (f[kChangeCell] != 0) write_view_line("GEN Unit " + format_i(1, p.cell_display_mode == 0 ? 1 : 0));
    if (f[kChangeStereo] != 0) write_view_line("GEN View " + format_i(1, p.stereo_code));
}

}  // namespace

void ANIPAR(int code, float& out) {
    RotationWords& w = W();
    if (code >= -4 && code <= -1) {
        out = inactive(-code) ? -1.0f : 0.0f;
        return;
    }
    if (code >= 1 && code <= 4) {
        out = value_display(code);
        return;
    }
    // Clears the flags, so code 92 writes only the changes made since the last of these codes.
    if (code == 91 || (code >= 93 && code <= 99)) {
        w.saved_display_state = 0;
        w.change_flags.fill(0);
        return;
    }
    if (code == 92) {
        write_change_lines();
        return;
    }
    if (code == 155) {
        quick_view();
        return;
    }
    // The tens give the group and the last digit the operation: 123 is group 2, op 3, a larger
    // viewing distance. Code 155 has to be caught above, because it would decode as group 5 and be
    // ignored.
    const int g = (code - 100) / 10, op = code % 10;
    if (g >= 1 && g <= 4 && op >= 1 && op <= 5) change(g, op);
}

void ANIBGR(int code, int redraw) {
    const ParameterBlock& p = parameters;
    if (code < 0) {
        // A negative code only acts while the colour cue darkens, and then asks for white. The
        // negated comparison also returns when the value is NaN.
        if (p.colour_cue_mode == 0 || !(p.colour_cue_b <= 0.999f)) return;
        code = 1;
    }
    pen.entry_index = 0;
    if (code == 0) {
        pen.entry_r = pen.entry_g = pen.entry_b = 0;
    } else if (code == 1) {
        pen.entry_r = pen.entry_g = pen.entry_b = 255;
    } else {
        // The code packs saturation, lightness and hue in groups of three digits: 80050240 means
        // hue 240, lightness 50 and saturation 80. They go in as hue, lightness, saturation, and
        // HLSRGB replaces them with red, green and blue.
        const int32_t c = p.background_colour_code;
        pen.entry_r = c % 1000;
        pen.entry_g = (c / 1000) % 1000;
        pen.entry_b = c / 1000000;
        HLSRGB();
    }
    // Bracketed only when no drawing is open already (a step of the stepped loop may be).
    const bool bracket = redraw > 0 && device_layer.graphics_open == 0;
    if (bracket) GRAFTM(GraphicsService::on);
    GRAFTM(GraphicsService::background);
    if (bracket) GRAFTM(GraphicsService::off);
    // The mean of the three components, so white gives 255 and black 0. It must come after HLSRGB,
    // when the words hold red, green and blue.
    parameters.background_brightness = (pen.entry_r + pen.entry_g + pen.entry_b) / 3;
}

}  // namespace gittron
