// The parameter changer's handlers of the parameter words (codes 20-69 and 90-99).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/device_parameters.hpp"
#include "analysis/parameter_bounds.hpp"
#include "analysis/parameter_changer.hpp"
#include "analysis/parameter_changer_internal.hpp"
#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_state.hpp"
#include "devices/colour_steps.hpp"
#include "devices/cursor.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "devices/pen_plot.hpp"
#include "devices/text_area.hpp"
#include "devices/windows_printer.hpp"
#include "shell/hooks.hpp"
#include "shell/command_reader.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/picture_scale.hpp"

namespace gittron::changer {

namespace {

// Turns one parameter command into changes of the shared words that later drawing reads. The tens
// of the code pick a group handler, which then switches on the whole code and works from a private
// copy of the arguments, filling in defaults or rewriting them on the way. Results go mainly to
// the parameter block, and also to the control block, the scale words, the device table and the
// panel words. Some calls depend on earlier ones: the latch of code 54 governs the shading flag in
// codes 24 to 26, code 36 brings back the switch that code 67 stored, and a locked scale is
// released by the next magnification call. Colour and device codes also call the device routines
// directly.
constexpr float kRadiansPerDegree = 0.017453292f;

ParameterBlock& P() { return parameters; }

// Counts an argument as present by its size, so a typed 0 is treated like a missing one and the
// handler's default applies. Negative values count as present.
bool given(float r) { return std::fabs(r) >= 0.001f; }

// "op": '*' multiplies the stored value, '/' divides it, otherwise the value is stored.
void apply_op(float& word, int32_t op, float value) {
    if (op == kOpTimes) {
        word *= value;
    } else if (op == kOpDivide) {
        // Division by zero is skipped and leaves the stored value as it was.
        if (value != 0.0f) word /= value;
    } else {
        word = value;
    }
}

// Main colours from 99 upwards become 100; lower values, negative ones included, pass through
// unchanged.
int32_t main_colour_limit(int32_t i1) { return i1 > 98 ? 100 : i1; }

// ---- group 2: model and shading ------------------------------------------------------------

void scale_radii(float factor) {
    // The atom table is indexed from 1, so the loop includes n. Atoms with element code 1 keep
    // their radius; these are the ones cell_display shows and hides.
    const int32_t n = atom_table.count();
    for (int32_t i = 1; i <= n; ++i) {
        if (atom_table.element_code[i] != 1) atom_table.radius[i] *= factor;
    }
}

// Shading-code tail of codes 24 and 26.
void shading_code_tail(Arguments& c) {
    if (c.n == 0) c.i1 = control_block.default_shading_code;
    P().shading_code = c.i1;
    // With the latch set by code 54 the flag stays fixed, except that a negative code still gets
    // through. Code 3 gives flag 1, code 4 gives flag 0, and -2 is stored as -2 because only the
    // upper side is capped.
    if (changer_words.fixed_shadow_latch == 0 || c.i1 < 0) {
        P().shading_code_flag = std::min(c.i1 == 4 ? 0 : c.i1, 1);
    }
    // Set for codes above 2 whatever the latch says, so code 4 gives flag 0 together with this
    // word at 1.
    P().shadow_only_setting = c.i1 > 2 ? 1 : 0;
}

// Packs the argument into a negative shading_switch. Values 29 to 99 split into tens (minus 3) and
// a shading digit: 42 gives p = 1 and x = 2, so r = 2, i1 = 21 and the switch is -22. Other typed
// values, and any from 100 up, skip the split and leave the shading words alone: 130 gives -131.
// Without arguments the default shading code takes the place of the digit.
void grid_and_raster_shading(Arguments& c) {
    const int64_t p = c.i1 / 10 - 3;
    int64_t x = 0;
    bool tail = true;
    if (c.n > 0 || c.i1 >= 100) {
        if (c.i1 >= 29 && c.i1 <= 99) {
            x = c.i1 % 10;
        } else {
            tail = false;
        }
    } else {
        x = control_block.default_shading_code;
        P().shading_code = static_cast<int32_t>(x);
    }
    int64_t i1 = c.i1;
    if (tail) {
        // Digit 2 keeps its own value, larger digits share 1, and 0 and 1 share 0. What tells 3
        // from 4 survives only in shading_code_flag, and only while the latch is off.
        const int64_t r = x == 2 ? 2 : (x > 2 ? 1 : 0);
        if (changer_words.fixed_shadow_latch == 0) P().shading_code_flag = (x == 0 || x == 4) ? 0 : 1;
        P().shadow_only_setting = x > 2 ? 1 : 0;
        i1 = r * 10 + p;
    }
    P().shading_switch = clamp32(-1 - i1);
    // Split values reach -27 at the lowest, so the offset is taken from argument 2 only for
    // arguments of 100 or more.
    if (P().shading_switch < -80) P().section_offset = c.r2;
}

// Shows or hides the atoms with element code 1 according to their label code. Hiding is stored as
// a negative colour code, so the colour itself is kept and a later call can show the atom again.
void cell_display(Arguments& c) {
    // Arguments below 2 are mirrored: 1 gives mode 0, 0 gives mode 1 and -1 gives mode 2. From 2
    // upwards the argument is the mode.
    P().cell_display_mode = c.i1 < 2 ? clamp32(1 - static_cast<int64_t>(c.i1)) : c.i1;
    // A single group number stands for a range of one group, so 5 3 keeps the labels of group 3
    // alone.
    if (c.i2 != 0 && c.i3 == 0) c.i3 = c.i2;
    bool seen[9] = {};
    const int32_t n = atom_table.count();
    for (int32_t i = 1; i <= n; ++i) {
        if (atom_table.element_code[i] != 1) continue;
        const int32_t label = atom_table.label_code[i];
        bool hide = false;
        if (c.i1 <= 0) {
            hide = false;
        } else if (c.i1 == 1) {
            hide = true;
        } else if (c.i1 == 2) {
            hide = label > 999;
        } else if (c.i1 <= 4) {
            // Modes 3 and 4 keep the first atom met for each label from 1 to 8, or 1 to 4, and
            // hide its repeats, so the result depends on the table order. Labels below 1 stay
            // visible. The limit of 8 is also what keeps the index inside seen.
            const int32_t limit = c.i1 == 3 ? 8 : 4;
            if (label > limit) {
                hide = true;
            } else if (label >= 1) {
                hide = seen[label];
                seen[label] = true;
            }
        } else {
            // From 5 upwards, labels under 91 are hidden. A positive argument 2 narrows this to a
            // range of label / 100: with 2 3, label 291 stays and label 491 goes. A negative
            // argument 2 leaves labels 91 to 94.
            hide = label < 91;
            if (c.i2 > 0) {
                const int32_t l = label / 100;
                if (l < c.i2 || l > c.i3) hide = true;
            }
            if (c.i2 < 0 && label > 94) hide = true;
        }
        // The absolute value is taken first because the atom may already be hidden; negating the
        // stored code directly would show it again.
        const int32_t colour = std::abs(atom_table.colour_code[i]);
        atom_table.colour_code[i] = hide ? -colour : colour;
    }
}

void model_and_shading(Arguments& c) {
    ParameterBlock& p = P();
    switch (std::abs(c.code)) {
        case 20: case 21:
            // The radii and the depth limit are changed only on a real change of model, otherwise
            // repeating the command would shrink the atoms each time. Code 22 applies the inverse
            // factors, 5 and 2, so switching there and back restores the sizes apart from
            // rounding.
            if (p.model_code % 10 != 0) {
                p.shadow_depth_limit /= 2.0f;
                scale_radii(0.2f);
            }
            p.model_code = 0;
            return;
        case 22:
            if (p.model_code % 10 != 1) {
                p.shadow_depth_limit *= 2.0f;
                scale_radii(5.0f);
            }
            p.model_code = 1;
            return;
        case 23: {
            // The tens of model_code carry this argument and the units keep the model: with model
            // 1, argument 0 gives 31, -1 gives 21, and -2 or less gives 11. Codes 20 to 22
            // overwrite the whole word and so drop the tens.
            const int64_t i1 = c.i1 < -1 ? -2 : c.i1;
            p.model_code = clamp32((i1 + 3) * 10 + p.model_code % 10);
            p.shading_switch = 0;
            return;
        }
        case 24:
            p.shading_switch = 0;
            shading_code_tail(c);
            return;
        case 25: grid_and_raster_shading(c); return;
        case 26:
            p.shading_switch = 1;
            shading_code_tail(c);
            return;
        case 27: cell_display(c); return;
        case 28:
            // The units set the width scale and the tens the hiding mode: 13 gives 6.0 and mode 1.
            // Units of 0, or a negative argument, give the minimum scale of 1.
            p.line_width_scale = std::max(2.0f * static_cast<float>(c.i1 % 10), 1.0f);
            p.stick_hiding_mode = static_cast<int32_t>(abs64(c.i1) / 10);
            return;
        case 29: {
            const int64_t m = abs64(c.i1);
            if (m % 10 == 0) {
                p.stereo_code = 0;
            } else {
                // Units of 0 switch stereo off, units of 1 store a positive code and other units a
                // negative one, with the tens kept: 21 gives 21, 22 gives -21. The angle changes
                // only when argument 2 is not zero.
                const int32_t v = clamp32((m / 10) * 10 + 1);
                p.stereo_code = m % 10 == 1 ? v : -v;
            }
            if (std::fabs(c.r2) > 0.001f) p.stereo_angle = std::fabs(c.r2) * kRadiansPerDegree;
            return;
        }
        default: return;
    }
}

// ---- group 3: magnification and sizes ------------------------------------------------------

void magnification(Arguments& c) {
    ParameterBlock& p = P();
    ScaleWords& s = scale_words;
    // -1 is short for -10, the request to lock the scale handled at the end of this method.
    if (c.i1 == -1) {
        c.i1 = -10;
        c.r1 = -10.0f;
    }
    // A frozen scale is released first, so that the typed factor is the one that stays.
    if (s.scale_lock != 0) {
        s.scale_lock = 0;
        s.saved_scale = 0.0f;
        // The origin noted when the lock was set goes back into the saved words before FACBER(2)
        // runs; the new factor is stored after that call.
        s.saved_origin_x = s.lock_origin_x;
        s.saved_origin_y = s.lock_origin_y;
        FACBER(2);
    }
    scale_factor() = c.r1;
    // A positive factor sets the flag to 1; otherwise the flag is the integer argument, held at -1
    // or above, so a lock request also ends up as -1.
    p.magnification_flag = c.r1 < 0.001f ? std::max(c.i1, -1) : 1;
    if (c.r1 <= 0.001f) {
        // Without a positive factor, arguments 2 and 3 are margins. The x margin defaults to 1 and
        // the y margin follows x.
        s.margin_x = given(c.r2) ? c.r2 : 1.0f;
        s.margin_y = given(c.r3) ? c.r3 : s.margin_x;
        if (c.r1 <= -9.0f) {
            s.scale_lock = 1;
            scale_factor() = 0.0f;
            FACBER(1);
            // The origin is copied after FACBER(1), so that the next magnification call can put it
            // back when it releases the lock.
            s.lock_origin_x = s.saved_origin_x;
            s.lock_origin_y = s.saved_origin_y;
        }
    }
}

void darkness(Arguments& c) {
    ParameterBlock& p = P();
    // Without a positive argument 2 there is a single darkness value. '*' and '/' scale both cue
    // ends along with it, which keeps their ratio and leaves the cue mode alone; a plain value
    // ends the cue.
    if (c.r2 <= 0.001f) {
        if (c.n == 0) c.r1 = 1.0f;
        if (c.op == kOpTimes || c.op == kOpDivide) {
            if (c.r1 == 0.0f && c.op == kOpDivide) return;
            const float f = c.op == kOpTimes ? c.r1 : 1.0f / c.r1;
            p.darkness *= f;
            p.colour_cue_a *= f;
            p.colour_cue_b *= f;
        } else {
            p.colour_cue_mode = 0;
            if (c.r1 > 0.001f) p.darkness = c.r1;
        }
        return;
    }
    // Two values define a cue range, and the darkness becomes their mean: 0.5 and 1.5 give 1.0.
    // Argument 3 chooses the mode, with 1 as its default.
    p.colour_cue_mode = c.i3 == 0 ? 1 : c.i3;
    p.colour_cue_a = std::fabs(c.r1);
    p.colour_cue_b = c.r2;
    p.darkness = (c.r2 + std::fabs(c.r1)) / 2.0f;
}

void sizes(Arguments& c) {
    ParameterBlock& p = P();
    switch (std::abs(c.code)) {
        case 30: case 31: magnification(c); return;
        case 32:
            p.label_size = c.r1;
            p.label_size_2 = c.r2 > 0.001f ? c.r2 : 1.0f;
            return;
        case 33:
            p.width_parameter_1 = c.r1;
            p.width_parameter_2 = given(c.r2) ? c.r2 : c.r1;
            if (given(c.r3)) p.label_distance_factor = c.r3;
            return;
        case 34: darkness(c); return;
        case 35: {
            const float v = c.n == 0 ? 1.0f : c.a;
            apply_op(p.code35_value, c.op, v);
            // The depth limit is taken only from a plain command with a second argument, so '*'
            // and '/' leave it untouched.
            if (c.op != kOpTimes && c.op != kOpDivide && c.n > 1) p.shadow_depth_limit = std::fabs(c.r2);
            return;
        }
        case 36: {
            if (c.n == 0) c.r1 = 1.0f;
            const float a = std::max(c.r1, 0.0001f);
            // Puts back the switch code 67 left, since an earlier code 36 with a negative value
            // may have set the panel word to -2. The negative case below sets -2 again, but the
            // stored copy is not changed, so the next code 36 can restore it.
            panel_changer_words.code67_switch = changer_words.stored_code67_switch;
            if (c.op == kOpTimes || c.op == kOpDivide) {
                apply_op(p.contrast, c.op, a);
            } else if (c.i1 < 0) {
                panel_changer_words.code67_switch = -2;
                p.contrast = 0.0001f;
            } else {
                p.contrast = std::fabs(c.r1);
            }
            return;
        }
        case 37:
            if (c.n == 0) {
                p.code37_first = 1.0f;
                p.code37_second = 1.0f;
                return;
            }
            apply_op(p.code37_first, c.op, c.a);
            if (c.n > 1) p.code37_second = c.r2;
            return;
        case 38:
            p.text_size_x = std::fabs(c.r1) < 0.001f ? 1.0f : std::fabs(c.r1);
            p.text_size_y = std::fabs(c.r2) < 0.001f ? p.text_size_x : std::fabs(c.r2);
            return;
        case 39: {
            // A positive count is stored one higher with a ceiling of 20, a negative one a step
            // lower, and 0 stays 0: 5 gives 6, 30 gives 20, -3 gives -4.
            int64_t count = c.i1 > 0 ? std::min<int64_t>(static_cast<int64_t>(c.i1) + 1, 20)
                                     : (c.i1 < 0 ? static_cast<int64_t>(c.i1) - 1 : 0);
            p.density_cue_mode = 0;
            // A nonzero argument 2 turns the first two arguments into the ends of a density range,
            // unless the count is negative. Each end is capped at 20 and then raised by 1, like
            // the plain count: 3 and 8 are stored as 4 and 9. Ends at or below 0.001 are not
            // raised.
            if (std::fabs(c.r2) > 0.0f && count >= 0) {
                count = 1;
                p.density_cue_mode = c.i3 == 0 ? 1 : c.i3;
                p.density_cue_a = std::min(c.r1, 20.0f);
                p.density_cue_b = std::min(c.r2, 20.0f);
                if (p.density_cue_a > 0.001f) p.density_cue_a += 1.0f;
                if (p.density_cue_b > 0.001f) p.density_cue_b += 1.0f;
            }
            p.shading_density_setting = clamp32(count);
            return;
        }
        default: return;
    }
}

// ---- group 4: light, colours, view ---------------------------------------------------------

void colours(Arguments& c) {
    ParameterBlock& p = P();
    if (c.i3 == 0) {
        if (c.i1 < 1000) {
            c.i1 = main_colour_limit(c.i1);
            p.colour_mode = c.i1;
            if (p.saved_pen_flag == 0) p.colour_mode_copy = c.i1;
            // A fraction as argument 2 picks a step in proportion to the number of colour steps:
            // with 20 steps, 0.25 gives step 6.
            if (c.r2 > 0.001f && c.r2 < 1.0f) c.i2 = static_cast<int32_t>(static_cast<float>(p.colour_steps) * c.r2) + 1;
            // A negative value changes the colour mode alone; the line colour, the step and the
            // device pen stay as they are.
            if (c.i1 < 0) return;
            p.colour_mode_step = c.i2;
        } else if (p.saved_pen_flag != 0) {
            c.i1 = p.saved_pen_main_colour;
            c.i2 = p.saved_pen_step;
            p.colour_mode = p.saved_colour_mode;
            // The one colour of a saved colour mode comes back with its step.
            if (p.colour_mode >= 0) p.colour_mode_step = c.i2;
            p.saved_pen_flag = 0;
        }
        p.line_main_colour = c.i1;
        p.line_step = c.i2;
        int m = c.i1;
        GRAB(colour_state, m, c.i2);
        // The colour state takes m as it stands after GRAB, while line_main_colour keeps the value
        // that was asked for.
        colour_state.current_main_colour = m;
        GRAFTM(GraphicsService::on);
        PLOTTD(colour_state);
        GRAFTM(GraphicsService::off);
        return;
    }
    if (c.i3 == 1) {
        p.addition_main_colour = main_colour_limit(c.i1);
        p.addition_step = c.i2;
    } else {
        p.cursor_main_colour = main_colour_limit(c.i1);
        p.cursor_step = c.i2;
    }
}

void perspective(Arguments& c) {
    ParameterBlock& p = P();
    // '*' changes the perspective flag without touching the viewing distance: a negative argument
    // makes the flag negative, 0 switches it off, and a positive one sets it to argument 2 plus 1,
    // at most 9.
    if (c.op == kOpTimes) {
        if (c.i1 > 0) {
            p.perspective_flag = clamp32(std::min<int64_t>(static_cast<int64_t>(c.i2) + 1, 9));
        } else if (c.i1 < 0) {
            p.perspective_flag = -std::abs(p.perspective_flag);
        } else {
            p.perspective_flag = 0;
        }
        return;
    }
    // A plain command starts from off, so a distance of 0 ends the perspective. The sign of the
    // distance goes into the flag and its size into the distance: 40 3 gives flag 4, distance 40
    // and double distance 80.
    p.perspective_flag = 0;
    p.viewing_distance = 0.0f;
    if (std::fabs(c.r1) >= 0.0001f) {
        p.perspective_flag = c.r1 < -0.0001f ? -1 : 1;
        if (p.perspective_flag > 0 && c.r2 > 0.234f) {
            p.perspective_flag = clamp32(std::min<int64_t>(static_cast<int64_t>(c.i2) + 1, 9));
        }
        p.viewing_distance = std::fabs(c.r1);
        p.double_viewing_distance = 2.0f * std::fabs(c.r1);
    }
}

// A position taken with the cursor, in cm from the device's origin; false when the cursor
// was left with Esc.
bool cursor_position(float& x, float& y) {
    TXTWDW(1);
    hooks.SFINTA(PanelStatus::command_waits);
    CURSOR(0);
    if (control_block.status == 1) return false;
    hooks.RENCUR(1);
    // A picture scale of zero or less is replaced by 1, which keeps the division defined.
    const float scale = device_table.picture_scale > 0.0f ? device_table.picture_scale : 1.0f;
    x = static_cast<float>(device_table.cursor_device_x) / scale;
    y = static_cast<float>(device_table.cursor_device_y) / scale;
    return true;
}

void picture_origin(Arguments& c) {
    ParameterBlock& p = P();
    float x = 0.0f, y = 0.0f;
    if (c.n == 0) {
        // Leaving the cursor with Esc keeps the old origin.
        if (!cursor_position(x, y)) return;
    } else if (c.op == kOpPlus || c.op2 == kOpPlus || c.r1 < 0.0f || c.r2 < 0.0f) {
        x = picture_origin_x() + c.r1;
        y = picture_origin_y() + c.r2;
    } else {
        if (c.i1 == 1000) c.r1 = c.r2 = 0.5f;
        // If both values are at most 1 they are fractions of the frame, so 1 1 is the upper corner
        // and not 1 cm. In a frame from 0 to 20, 0.25 gives 5. If either is larger, both are
        // distances from the low edges, multiplied by the frame fit while a scaled Echo level is
        // active. From 999 in argument 1 the values are taken as they are.
        if (c.r1 < 1.0001f && c.r2 < 1.0001f) {
            x = p.frame_low_x + (p.frame_high_x - p.frame_low_x) * c.r1;
            y = p.frame_low_y + (p.frame_high_y - p.frame_low_y) * c.r2;
        } else if (c.r1 < 999.0f) {
            const bool scaled = p.scaled_echo_level > 0;
            x = p.frame_low_x + c.r1 * (scaled ? p.frame_fit_x : 1.0f);
            y = p.frame_low_y + c.r2 * (scaled ? p.frame_fit_y : 1.0f);
        } else {
            x = c.r1;
            y = c.r2;
        }
    }
    picture_origin_x() = x;
    picture_origin_y() = y;
    // The device table holds its own copy of the origin, which has to stay equal to the parameter
    // words.
    device_table.frame.centre_x = x;
    device_table.frame.centre_y = y;
}

// A separator typed behind one of the arguments 1 to 3 (the item types pack up to three
// separators in base 100).
bool separator_typed(int32_t separator) {
    for (int32_t k = 2; k <= std::min(item_list.item_count, 4); ++k) {
        const int32_t t = std::abs(item_list.item_types[k]);
        // Unpacks the three separators two digits at a time: 10203 gives 3, 2 and 1. The sign of
        // the item type is dropped first.
        for (int32_t s : {t % 100, (t / 100) % 100, t / 10000}) {
            if (s == separator) return true;
        }
    }
    return false;
}

// G D n r s: device n with resolution code r and shading code s. A device that cannot be
// selected gives way to the one selected before (the screen when the printer failed).
void choose_device(Arguments& c) {
    // The choice in force and the printer state are noted before anything is selected, because the
    // failure path below needs them.
    const DeviceChoice before = choice_in_force(DeviceChoice::Typed::resolution);
    const bool printer_before = system_printer_selected();
    DeviceChoice choice = choice_in_force(typed_codes(command_reader.argument_count));
    choice.number = c.i1;
    choice.resolution = c.i2;
    panel_changer_words.device_choice = c.i3;
    if (choice.typed == DeviceChoice::Typed::codes) {
        // The last two digits of argument 3 are the shading code, its sign ignored: 35 gives tens
        // 3 and units 5.
        const int64_t code = abs64(c.i3);
        choice.shading_tens = static_cast<int32_t>((code / 10) % 10);
        choice.shading_units = static_cast<int32_t>(code % 10);
    }
    // '*' asks for black and white, '/' keeps what was asked before.
    if (!separator_typed(kSepSlash)) panel_changer_words.black_white = separator_typed(kSepStar) ? 1 : 0;
    select_device(choice);
    centre_picture_origin();
    command_reader.argument_count = 0;
    if (item_list.item_count >= 3) item_list.item_types[3] = 0;
    if (control_block.status != 0) {
        // The status is noted and cleared before the second selection, which may set it anew; the
        // message at the end depends on the first failure.
        const int32_t noted_status = control_block.status;
        control_block.status = 0;
        WINPRT(4);
        DeviceChoice back = before;
        // If the system printer was in force before, the way back leads to the screen with
        // resolution code 1 and not to the printer.
        if (printer_before) {
            back.number = device_number_of(DeviceKind::screen);
            back.resolution = 1;
        }
        select_device(back);
        centre_picture_origin();
        if (noted_status != kStatusDeviceNotInstalled) WRITS(kMessagePrinterFileNotOpened);
        return;
    }
    // After a successful selection a colour mode of 0 or more is set again, with step 0; a
    // negative mode names no pen colour and is passed over.
    if (P().colour_mode >= 0) {
        int m = P().colour_mode;
        GRAB(colour_state, m, 0);
        colour_state.current_main_colour = m;
        PLOTTD(colour_state);
    }
}

// One number carries both the parameter and its value: the tens choose the parameter, the units
// are the value. The negative code branches off first to device choice and device words, and what
// it does not finish there goes on to the same switch.
void multi_parameter(Arguments& c) {
    ParameterBlock& p = P();
    // Two arguments are joined into that one number: 3 4 becomes 34, which gives k = 4 and d = 4,
    // the dot pattern.
    if (c.code > 0 && c.n == 2) c.i1 = clamp32(static_cast<int64_t>(c.i1) * 10 + c.i2);
    int64_t k = std::min<int64_t>(abs64(c.i1) / 10 + 1, 7);
    if (c.code < 0) {
        if (c.command_form) {
            CHDVPR();
            return;
        }
        if (c.i1 < 0) {
            choose_device(c);
            return;
        }
        if (c.i1 > 99) {
            int i1 = c.i1, i2 = c.i2, i3 = c.i3;
            GRAE(i1, i2, i3);
            return;
        }
        // For the negative code, 0 to 9 choose a device, 10 to 19 call GRAE with the units, 20 to
        // 29 set the hatch style, and 30 to 99 store the whole number as pen group mode.
        k = std::min<int64_t>(k, 4);
        if (k == 1) {
            choose_device(c);
            return;
        }
        if (k == 4) {
            p.pen_group_mode = static_cast<int32_t>(abs64(c.i1));
            return;
        }
    }
    const int32_t d = static_cast<int32_t>(abs64(c.i1) % 10);
    switch (k) {
        case 2: {
            int dd = d, i2 = c.i2, i3 = c.i3;
            GRAE(dd, i2, i3);
            return;
        }
        case 3: p.hatch_style = std::min(d, 5); return;
        case 4:
            p.dot_pattern = d;
            p.dot_pattern_sign = c.typed_i1 < 0 ? 1 : 0;
            return;
        case 5: p.depth_intensity_switch = c.i1 < 0 ? -d : d; return;
        case 6:
            p.outline_line_count_setting = d;
            // Missing values fall back to 0.2 and 0.4, and larger ones are capped at 1.
            p.ball_outline_lightening = given(c.r2) ? std::min(c.r2, 1.0f) : 0.2f;
            p.outline_emphasis = given(c.r3) ? std::min(c.r3, 1.0f) : 0.4f;
            return;
        case 7: p.raster_jitter_code = d; return;
        default: return;
    }
}

// Drawing limits in x (axis 1) or y (axis 2).
void drawing_limits(Arguments& c, int axis) {
    ParameterBlock& p = P();
    const float b0 = axis == 1 ? p.frame_low_x : p.frame_low_y;
    const float b1 = axis == 1 ? p.frame_high_x : p.frame_high_y;
    // The two limits may be typed in either order.
    float lo = std::min(c.r1, c.r2), hi = std::max(c.r1, c.r2);
    if (c.n == 0) {
        // Two cursor positions give the limits in cm.
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Both positions are needed; Esc at either one leaves the old limits in place.
        if (!cursor_position(x1, y1) || !cursor_position(x2, y2)) return;
        lo = axis == 1 ? std::min(x1, x2) : std::min(y1, y2);
        hi = axis == 1 ? std::max(x1, x2) : std::max(y1, y2);
    } else if (hi < 1.0001f) {
        lo = b0 + (b1 - b0) * lo;
        hi = b0 + (b1 - b0) * hi;
    } else {
        const float fit = p.scaled_echo_level > 0 ? (axis == 1 ? p.frame_fit_x : p.frame_fit_y) : 1.0f;
        lo = b0 + lo * fit;
        hi = b0 + hi * fit;
    }
    float& low = axis == 1 ? p.window_x_lo : p.window_y_lo;
    float& high = axis == 1 ? p.window_x_hi : p.window_y_hi;
    // Limits reaching past the frame are cut back to its edges.
    low = std::max(lo, b0);
    high = std::min(hi, b1);
}

void light_and_view(Arguments& c) {
    ParameterBlock& p = P();
    ControlBlock& cb = control_block;
    switch (std::abs(c.code)) {
        case 40: case 41:
            cb.light_angles[0] = c.r1 * kRadiansPerDegree;
            cb.light_angles[1] = c.r2 * kRadiansPerDegree;
            cb.light_angles[2] = c.r3 * kRadiansPerDegree;
            return;
        case 42:
            cb.light_angles[3] = c.r1 * kRadiansPerDegree;
            cb.light_angles[4] = c.r2 * kRadiansPerDegree;
            // grid_line_code is shared with code 53: this code owns the hundred-thousands digit
            // and keeps the rest, while code 53 does the opposite.
            p.grid_line_code = p.grid_line_code % 100000 + (c.r3 > 0.001f ? 100000 : 0);
            return;
        case 43:
            // The width is capped at 0.15, and a zero argument keeps the old value; the same holds
            // for the raster step.
            if (c.a > 0.001f) device_table.line_width = std::min(c.a, 0.15f);
            if (c.i2 != 0) device_table.raster_step = c.i2;  // the dot width the pictures use
            return;
        case 44:
            p.dash_period = c.i1;
            p.dash_length = c.i2;
            return;
        case 45: colours(c); return;
        case 46: perspective(c); return;
        case 47: {
            float t = c.r1;
            // The size of the taper is kept between 0.02 and 1. Larger values keep their sign, but
            // anything closer to zero than 0.02 becomes +0.02.
            if (std::fabs(t) < 0.02f) t = 0.02f;
            if (std::fabs(t) > 1.0f) t = t / std::fabs(t);
            p.taper_parameter = t;
            return;
        }
        case 48: picture_origin(c); return;
        case 49: multi_parameter(c); return;
        default: return;
    }
}

// ---- group 5: limits, grid, shading code, labels, colour definitions --------------------------

void labels_and_limits(Arguments& c) {
    ParameterBlock& p = P();
    switch (std::abs(c.code)) {
        case 50: drawing_limits(c, 1); return;
        case 51: drawing_limits(c, 2); return;
        case 52:
            // Two zeros remove the depth limits by setting a range far wider than ordinary
            // coordinates.
            if (std::fabs(c.r1) > 0.0001f || std::fabs(c.r2) > 0.0001f) {
                p.window_z_lo = c.r1;
                p.window_z_hi = c.r2;
            } else {
                p.window_z_lo = -100000.0f;
                p.window_z_hi = 100000.0f;
            }
            return;
        case 53:
            if (c.op == kOpTimes) {
                control_block.grid_factor = std::fabs(c.r1);
            } else {
                // Hundredths of the value fill the lower digits, and 10000 is added for a positive
                // value: 1.5 gives 10150, -1.5 gives 150. The cap of 99.9 keeps the number below
                // 10000, so it cannot run into that digit.
                p.grid_line_code = (p.grid_line_code / 100000) * 100000 + (c.r1 > 0.001f ? 10000 : 0) +
                                   static_cast<int32_t>(std::min(std::fabs(c.r1), 99.9f) * 100.0f);
            }
            return;
        case 54:
            // Above 9 the units become the shading flag and the latch holds it against codes 24 to
            // 26: 11 fixes the flag at 1. Up to 9 the latch is released, and the value, at most 5,
            // becomes the default those codes use when given no argument.
            if (c.i1 > 9) {
                p.shading_code_flag = c.i1 % 10;
                changer_words.fixed_shadow_latch = 1;
            } else {
                changer_words.fixed_shadow_latch = 0;
                p.shading_code_flag = (c.i1 == 0 || c.i1 == 4) ? 0 : 1;
                p.shadow_only_setting = c.i1 > 2 ? 1 : 0;
                control_block.default_shading_code = static_cast<int32_t>(std::min<int64_t>(abs64(c.i1), 5));
            }
            // Without argument 2 the depth limit returns to 20, whatever codes 20, 22 or 35 made
            // of it.
            p.shadow_depth_limit = c.r2 > 0.001f ? c.r2 : 20.0f;
            return;
        case 55: {
            // One argument replaces the last two digits and keeps the hundreds: 1234 with 7 gives
            // 1207. Two or three arguments rebuild the word: 5 2 3 gives 2305. The sign of
            // argument 1 becomes the sign of the whole word.
            const int64_t q = abs64(p.label_placement_word) / 100;
            int64_t v = q * 100 + abs64(c.i1);
            if (c.n == 2) v = abs64(c.i2) * 100 + abs64(c.i1);
            if (c.n >= 3) v = abs64(c.i2) * 1000 + abs64(c.i3) * 100 + abs64(c.i1);
            v = clamp32(v);
            p.label_placement_word = static_cast<int32_t>(c.i1 < 0 ? -v : v);
            return;
        }
        case 56: {
            const int64_t q = abs64(p.label_word_2) / 100;
            // Here two arguments form the last two digits, tens first, and the hundreds are kept:
            // 512 with 3 4 gives 534.
            int64_t v = q * 100 + (c.n >= 2 ? abs64(c.i1) * 10 + abs64(c.i2) : abs64(c.i1));
            v = clamp32(v);
            p.label_word_2 = static_cast<int32_t>(c.i1 < 0 ? -v : v);
            if (p.label_word_2 >= 0 && c.command_form) {
                panel_state.label_choice_word = c.n >= 2 ? c.i1 : c.i1 / 10;
            }
            return;
        }
        case 57:
            if (device_table.output_class != 2) {
                WRITS(kMessageInappropriateDevice);
                return;
            }
            if (c.n > 0) {
                int m = c.i1, h = c.i2, s = c.i3;
                GRAH(m, h, s);
            } else {
                // Without arguments each main colour is passed to GRAH with zeros, using fresh
                // variables every time so that nothing written to them carries over to the next
                // colour.
                for (int k = 1; k <= p.main_colour_count; ++k) {
                    int m = k, h = 0, s = 0;
                    GRAH(m, h, s);
                }
            }
            return;
        case 58: {
            if (device_table.output_class != 2) {
                // On an unsuitable device the command without arguments, or with 0 1, is passed
                // over silently; other forms get the message.
                if (!(c.n == 0 || (c.n == 2 && c.i1 == 0 && c.i2 == 1))) WRITS(kMessageInappropriateDevice);
                return;
            }
            if (c.r2 > 0.001f && c.r2 < 1.0f) c.i2 = static_cast<int32_t>(static_cast<float>(p.colour_steps) * c.r2) + 1;
            int a = c.i1, b = c.i2, s = c.i3;
            GRAG(a, b, s);
            return;
        }
        default: return;  // 59: an axis beyond x, y and z
    }
}

// ---- group 6: line widths, additions, code 67 ---------------------------------------------

void line_widths(Arguments& c) {
    ParameterBlock& p = P();
    const int32_t code = std::abs(c.code);
    const bool widths = (code >= 60 && code <= 64) || code == 68 || code == 69;
    // The widths are tested before any word is written, so a refused command changes nothing.
    // Argument 2 is a width only in code 64 and is tested only there.
    if (widths && (!line_width_factor_fits(c.r1) || (code == 64 && !line_width_factor_fits(c.r2)))) {
        WRITS(kMessageLineWidthRefused);
        return;
    }
    switch (code) {
        case 60: case 61: case 62: case 68: case 69:
            p.ball_line_width = c.r1 < 0.001f ? 1.001f : c.r1;
            p.line_width_cue_mode = 0;
            return;
        case 63:
            p.stick_line_width = c.r1;
            if (p.ball_line_width < 0.001f) p.ball_line_width = 1.001f;
            p.line_width_cue_mode = 0;
            return;
        case 64:
            // One value sets ball and stick widths alike and ends the cue. With a second value the
            // two become the ends of a cue range, and the plain widths stay stored.
            if (std::fabs(c.r2) <= 0.001f) {
                if (c.n == 0) c.r1 = 1.001f;
                p.ball_line_width = c.r1;
                p.stick_line_width = c.r1;
                p.line_width_cue_mode = 0;
            } else {
                p.line_width_cue_a = c.r1;
                p.line_width_cue_b = std::fabs(c.r2);
                p.line_width_cue_mode = c.i3 == 0 ? 1 : c.i3;
            }
            return;
        case 65:
            // The default of 2.001 applies only without arguments; a typed 0 is stored as 0. The
            // second word follows the first when argument 2 is missing.
            p.line_work_count = (c.r1 < 0.001f && c.n == 0) ? 2.001f : std::fabs(c.r1);
            p.arrow_width_term = std::fabs(c.r2) < 0.001f ? p.line_work_count : std::fabs(c.r2);
            return;
        case 66: {
            // The count across defaults to 2, and the count up follows it when argument 2 is 0.
            const int32_t across = c.i1 == 0 ? 2 : c.i1;
            p.text_copies_across = static_cast<float>(across);
            p.text_copies_up = static_cast<float>(c.i2 == 0 ? across : c.i2);
            p.character_spacing = c.r3;
            return;
        }
        case 67: {
            PanelChangerWords& w = panel_changer_words;
            if (c.n == 0) {
                w.code67_switch = 0;
            } else {
                w.code67_switch = 1;
                w.code67_triple[1] = std::min(std::fabs(c.r1), 1.0f);
                // A missing second value copies the first, so a single argument always ends with
                // the switch at -1.
                w.code67_triple[2] = std::fabs(c.r2) < 0.001f ? w.code67_triple[1] : std::min(c.r2, 1.0f);
                w.code67_triple[3] = std::min(std::fabs(c.r3), 1.0f);
                if (std::fabs(w.code67_triple[1] - w.code67_triple[2]) < 0.001f) w.code67_switch = -1;
            }
            // Keeps a copy for code 36, which overwrites the panel word.
            changer_words.stored_code67_switch = w.code67_switch;
            return;
        }
        default: return;
    }
}

// ---- group 9: rescale sizes when a scaled Echo level ends -----------------------------------

void rescale_sizes() {
    ParameterBlock& p = P();
    // The x fit serves both directions, so the proportions of text and margins are kept.
    const float f = p.frame_fit_x;
    // An automatic scale (zero or less) and a locked one are left alone; multiplying is meant for
    // a typed factor.
    if (scale_factor() > 0.0f && scale_words.scale_lock == 0) scale_factor() *= f;
    // Only negative label sizes are scaled; positive ones stay as they are.
    if (p.label_size < 0.0f) p.label_size *= f;
    p.ball_line_width *= f;
    p.stick_line_width *= f;
    p.line_width_cue_a *= f;
    p.line_width_cue_b *= f;
    p.text_size_x *= f;
    p.text_size_y *= f;
    scale_words.margin_x *= f;
    scale_words.margin_y *= f;
    // The copy counts and line work are kept at 1 or more, so a small fit cannot reduce them to
    // nothing.
    p.line_work_count = std::max(p.line_work_count * f, 1.0f);
    p.text_copies_across = std::max(p.text_copies_across * f, 1.0f);
    p.text_copies_up = std::max(p.text_copies_up * f, 1.0f);
    p.character_spacing *= f;
    p.arrow_width_term = std::max(p.arrow_width_term * f, 1.0f);
}

}  // namespace

// The sign is dropped for choosing the group and stays in c.code, where code 49 reads it to tell
// its two variants apart. Codes of other groups, and unused codes within a group, return without
// any change.
void change_parameter_words(Arguments& c) {
    switch (std::abs(c.code) / 10) {
        case 2: model_and_shading(c); return;
        case 3: sizes(c); return;
        case 4: light_and_view(c); return;
        case 5: labels_and_limits(c); return;
        case 6: line_widths(c); return;
        case 9: rescale_sizes(); return;
        default: return;
    }
}

}  // namespace gittron::changer
