/*
 * Turns hue, lightness and saturation into device colours, builds and edits the screen palette,
 * and gives the renderer an object's colour and shading. The palette side passes values through
 * the shared pen entry: set_entry loads it, HLSRGB converts it in place and GRAFTM hands it on, so
 * that order matters. GRAE, GRAG and GRAH take command arguments, update the parameters and colour
 * tables, then rebuild the palette, the background or one ramp. FARBE works on a ColourState
 * instead: the colour call for an object comes first, because the shading and second-colour calls
 * read what it stored.
 */
#include "devices/colour_model.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "devices/colour_state.hpp"
#include "devices/colour_steps.hpp"
#include "devices/device_layer.hpp"
#include "devices/depth_cue_words.hpp"
#include "devices/depth_cue.hpp"
#include "platform/window.hpp"
#include "shell/command_reader.hpp"
#include "shell/messages.hpp"

namespace gittron {

namespace {


// FARBE tables by shading type 1..24.
constexpr float kBase[24] = {0.0f, 0.0f,  0.1f,  0.17f, 0.25f, 0.4f, 0.5f, 0.6f,  1.0f,  0.5f, 1.0f, 0.5f,
                             0.0f, 0.12f, 0.25f, 0.33f, 0.41f, 0.5f, 0.7f, 0.85f, 0.92f, 0.4f, 0.4f, 0.5f};
constexpr float kDiffuse[24] = {0.35f, 0.17f, 0.25f, 0.32f, 0.31f, 0.3f,  0.28f, 0.25f, 0.03f, 0.01f, 0.01f, 0.0f,
                                0.42f, 0.25f, 0.25f, 0.23f, 0.22f, 0.21f, 0.11f, 0.05f, 0.02f, 0.03f, 0.01f, 0.0f};
constexpr float kStepWeight[24] = {200, 150, 3, 2, 2, 2, 2, 2, 2, 2, 1, 1, 100, 9, 5, 3, 1.5f, 1.2f, 1, 1, 1, 1, 1, 1};
// Weight per 20 degrees of hue, used to divide the levels when shading units are on.
constexpr int kHueWeight[19] = {0, 0, 0, 1, 1, 1, 1, 2, 7, 10, 10, 8, 7, 7, 7, 6, 2, 1, 0};

// Saturating cast: converting an out-of-range float to int is undefined, so values stop at plus or
// minus 2,000,000,000. The negated tests send NaN to the lower bound.
int32_t trunc_int(float v) {
    if (!(v > -2.0e9f)) return -2000000000;
    if (!(v < 2.0e9f)) return 2000000000;
    return static_cast<int32_t>(v);
}

// The R, G, B words carry H, L, S until HLSRGB runs, so a call to it belongs between this and the
// GRAFTM that uses the entry.
void set_entry(int index, int h, int l, int s) {
    pen.entry_index = index;
    pen.entry_r = h;
    pen.entry_g = l;
    pen.entry_b = s;
}

// Extends a lightness ramp by its two ends, 100 before the first position and 0 after the last, so
// that SETHUE can interpolate across the whole range.
int ramp_value(int row, int j) {
    if (j <= 0) return 100;
    if (j > kRampLength) return 0;
    return colour_tables.ramp(std::clamp(row, 1, kMainColourTable), j);
}

// Ramps take steps times mains entries, plus white in front and black behind: 19 steps and 5
// colours give 97.
int palette_size_for(int steps, int mains) {
    return control_block.rainbow_switch < 0 ? steps + 1 : steps * mains + 2;
}

}  // namespace

// ---- Rainbow runs ------------------------------------------------------------------------

namespace {

// Both ends count as entries: 0 to 360 in steps of 2 gives 181. A run pointing the wrong way has
// none. The direction is a divisor and must not be 0; rainbow_run replaces a zero.
struct RainbowRun {
    int start = 0, end = 0, direction = 2;
    int entries() const {
        if (direction > 0) return end >= start ? (end - start) / direction + 1 : 0;
        return start >= end ? (start - end) / -direction + 1 : 0;
    }
};

// The rainbow code packs the start hue times 1000 and the end hue.
constexpr int kMaxRainbowHue = 999;

// The run of hues a rainbow build walks through. Normalised: direction from the sign of
// the end hue and both ends brought within one turn of each other.
RainbowRun rainbow_run(int start, int end, bool normalise, int previous_direction) {
    RainbowRun r;
    r.start = start;
    r.end = end;
    r.direction = previous_direction;
    // A negative end hue means walking downwards. Start 300, end 60 becomes 300 to 420 upwards;
    // start 60, end -300 becomes 420 down to 300. Both have 61 entries. Otherwise the ends are
    // taken as given with the previous direction.
    if (normalise || previous_direction == 0) {
        r.direction = end < 0 ? -2 : 2;
        r.end = std::abs(end);
        if (r.end > r.start && r.direction < 0) r.start += 360;
        if (r.end < r.start && r.direction > 0) r.end += 360;
    }
    return r;
}

bool rainbow_normalised() {
    return command_reader.command_variant_flag == 0 && parameters.rainbow_marker == 0;
}

}  // namespace

// Converts the pen entry in place from H, L, S to R, G, B in 0..255. Calling it twice on one entry
// would read the colour components as hue, lightness and saturation.
void HLSRGB() {
    int l_pct = pen.entry_g;
    int s_pct = pen.entry_b;
    const bool lighting = parameters.lighting_switch != 0;
    if (lighting) {
        const float a = static_cast<float>(parameters.lightness_floor);
        const float b = static_cast<float>(parameters.lightness_margin);
        const float c = static_cast<float>(parameters.saturation_boost);
        // Squeezes lightness into the range from the floor to 100 minus the margin: floor 10 and
        // margin 20 turn 50 into 45 and 100 into 80.
        l_pct = std::max(trunc_int(a + static_cast<float>(l_pct) * (1.0f - (a + b) / 100.0f)), 0);
        // The boost is strongest in the middle and leaves 0 and 100 unchanged: with a boost of
        // 100, saturation 50 becomes 75.
        s_pct = trunc_int(static_cast<float>(s_pct) +
                          static_cast<float>(s_pct) * c * static_cast<float>(100 - s_pct) / 10000.0f);
    }
    // With the flag at 0 the entry stays in H, L, S form, though the lighting adjustment above is
    // still stored.
    if (colour_tables.colour_flag == 0) {
        pen.entry_g = l_pct;
        pen.entry_b = s_pct;
        return;
    }
    // Hue 0 is blue here, 120 red and 240 green, so the angle is turned by two thirds before the
    // usual six-sector split, which starts at red. Subtracting the floor brings it back within one
    // turn.
    float h = static_cast<float>(pen.entry_r) / 360.0f + 0.666666f;
    h -= std::floor(h);
    const float l = static_cast<float>(l_pct) / 100.0f;
    const float s = static_cast<float>(s_pct) / 100.0f;
    const float v = l_pct <= 50 ? l * (1.0f + s) : l + s - l * s;
    const int i = trunc_int(6.0f * h);
    const float f = 6.0f * h - static_cast<float>(i);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - f * s);
    const float t = v * (1.0f - (1.0f - f) * s);
    float rgb[3];
    switch (((i % 6) + 6) % 6 + 1) {
        case 1: rgb[0] = v, rgb[1] = t, rgb[2] = p; break;
        case 2: rgb[0] = q, rgb[1] = v, rgb[2] = p; break;
        case 3: rgb[0] = p, rgb[1] = v, rgb[2] = t; break;
        case 4: rgb[0] = p, rgb[1] = q, rgb[2] = v; break;
        case 5: rgb[0] = t, rgb[1] = p, rgb[2] = v; break;
        default: rgb[0] = v, rgb[1] = p, rgb[2] = q; break;
    }
    // Above 50 the sector formula alone would not reach white for a saturated colour. The blend
    // adds that: at saturation 100, lightness 75 moves halfway to white and 100 all the way. At
    // saturation 0 the weight is 0, as the grey is already right.
    if (l_pct > 50) {
        const float d = std::fabs(s - 1.0f);
        const float sp = std::pow(std::max(1.0f - d * d * d, 0.0f), 0.333333f);
        const float w = static_cast<float>(l_pct - 50) * sp * 2.0f / 100.0f;
        for (float& x : rgb) x = x + (1.0f - x) * w;
    }
    // A tint of 20 raises red by a tenth and lowers green and blue by a tenth. Red is capped
    // because it could otherwise pass 255.
    if (lighting) {
        const float d = static_cast<float>(parameters.warm_tint) / 200.0f;
        rgb[0] = std::min(rgb[0] * (1.0f + d), 1.0f);
        rgb[1] = rgb[1] * (1.0f - d);
        rgb[2] = rgb[2] * (1.0f - d);
    }
    pen.entry_r = trunc_int(rgb[0] * 255.0f);
    pen.entry_g = trunc_int(rgb[1] * 255.0f);
    pen.entry_b = trunc_int(rgb[2] * 255.0f);
}

// Writes one main colour's ramp into the colour_steps entries that follow pen.entry_index, so the
// caller sets that word to the slot just before the ramp. The caller also brackets the calls with
// the on and off services and loads the palette.
void SETHUE(int m, int h, int s) {
    if (device_table.output_class != 2) return;
    const int row = std::clamp(m, 1, kMainColourTable);
    const int steps = parameters.colour_steps;
    for (int k = 1; k <= steps; ++k) {
        // Spreads the steps over ramp positions 0 to 20, leaving out both ends. With 39 steps the
        // first lands on 0.5, halfway between 100 and ramp position 1; with 19 steps each falls on
        // a table position.
        const float x = static_cast<float>(k) / static_cast<float>(steps + 1) * 20.0f;
        const int j = trunc_int(x);
        const int lo = ramp_value(row, j);
        const int hi = j >= kRampLength ? 0 : ramp_value(row, j + 1);
        const int index = pen.entry_index + 1;
        set_entry(index, h, trunc_int(static_cast<float>(hi - lo) * (x - static_cast<float>(j)) +
                                      static_cast<float>(lo) + 0.49f),
                  s);
        HLSRGB();
        GRAFTM(GraphicsService::palette_entry);
        // Restored from the local copy, so the next pass counts on correctly whatever GRAFTM
        // leaves in the word.
        pen.entry_index = index;
    }
}

// Rebuilds the palette from entry 1: white first, then either the main colour ramps or a rainbow,
// then black. Entry 0, the background, is left to GRAG and GRAE. A negative k or a negative screen
// colour code selects the rainbow.
void SETMAP(int k) {
    if (device_table.output_class != 2) return;
    GRAFTM(GraphicsService::on);
    set_entry(1, 0, 100, 0);
    HLSRGB();
    GRAFTM(GraphicsService::palette_entry);
    int index = 1;
    if (k >= 0 && device_table.screen_colour_code >= 0) {
        const int steps = parameters.colour_steps;
        for (int m = 1; m <= parameters.main_colour_count; ++m) {
            // Ramps that would run past the palette are not written.
            if (index + steps > kPaletteEntries - 2) break;
            const int j = main_colour_row(m);
            pen.entry_index = index;
            SETHUE(m, colour_tables.hue[j], colour_tables.saturation[j]);
            index += steps;
        }
    } else {
        // The code packs the lightness swing in its hundreds and the saturation below: 380 means
        // swing 3 and saturation 80. A saturation of 0 is replaced by 80, and the swing stops at
        // 5.
        const int code = std::abs(parameters.rainbow_saturation_code);
        int sat = code % 100;
        if (sat <= 0) sat = 80;
        const int swing = std::min(code / 100, 5);
        const RainbowRun run = rainbow_run(parameters.rainbow_start, parameters.rainbow_end, rainbow_normalised(),
                                           colour_tables.rainbow_direction);
        // Kept for later builds, which reuse this direction when the ends are not to be
        // normalised.
        colour_tables.rainbow_direction = run.direction;
        const int entries = std::min(run.entries(), kMaxRainbowEntries);
        const int half = std::abs(run.end - run.start) / 2 - 1;
        int h = run.start;
        for (int n = 0; n < entries; ++n, h += run.direction) {
            ++index;
            int hue = h % 360;
            if (hue < 0) hue += 360;
            // Lightness falls along the run around 50. With swing 3 and a span of 120 degrees,
            // half is 59 and the value goes from 80 at the first entry to 18 at the last. Very
            // short spans would make half zero or negative, so they use one constant lightness.
            const int light = half > 0 ? trunc_int((10.0f - 20.0f * static_cast<float>(index - 2) /
                                                                static_cast<float>(half)) *
                                                       static_cast<float>(swing) +
                                                   50.0f)
                                       : 50 + 10 * swing;
            set_entry(index, hue, light, sat);
            HLSRGB();
            GRAFTM(GraphicsService::palette_entry);
        }
        // A rainbow has no preset step count; its actual length becomes the step count, which the
        // palette size below and the packed colour code in GRAE rely on.
        parameters.colour_steps = entries;
        parameters.real_step_count = entries + 1;
        parameters.colour_count = entries;
    }
    ++index;
    set_entry(index, 0, 0, 0);
    parameters.palette_size = control_block.rainbow_switch < 0 ? parameters.colour_steps + 1 : index;
    HLSRGB();
    GRAFTM(GraphicsService::palette_entry);
    GRAFTM(GraphicsService::load_palette);
    GRAFTM(GraphicsService::off);
}

// Handles three requests. A p up to 99 sets the shading mode; with the variant flag it switches
// lighting or stores its tuning values; otherwise it lays out ramps (a not negative) or a rainbow
// (a negative). Only the lighting switch and a new screen layout go on to the rebuild at the end.
void GRAE(int& p, int& a, int& b) {
    const bool screen = device_table.output_class == 2;
    if (p <= 99) {
        if (device_table.palette_class == 2) parameters.shading_mode = std::min(std::abs(p), 2);
        else WRITS(kMessageInappropriateDevice);
        return;
    }
    if (command_reader.command_variant_flag != 0) {
        if (!screen) {
            WRITS(kMessageInappropriateDevice);
            return;
        }
        if (command_reader.argument_count < 2 && a < 2) {
            // No argument turns lighting on and one argument turns it off.
            const int lighting = 1 - command_reader.argument_count;
            if (lighting == parameters.lighting_switch) return;
            parameters.lighting_switch = lighting;
            const int32_t code = parameters.background_colour_code;
            // SETMAP starts at entry 1, so the background has to be converted again here under the
            // new lighting. Its code unpacks by thousands: 80050120 is hue 120, lightness 50,
            // saturation 80.
            set_entry(0, code % 1000, (code / 1000) % 1000, code / 1000000);
            HLSRGB();
            GRAFTM(GraphicsService::on);
            GRAFTM(GraphicsService::background);
            GRAFTM(GraphicsService::off);
        } else {
            // These values are just stored, without a rebuild; HLSRGB picks them up at its next
            // conversion with lighting on.
            if (a == 2) {
                parameters.lightness_margin = b;
                if (command_reader.argument_count > 2) parameters.lightness_floor = command_reader.integer_arguments[3];
            } else if (a == 3) {
                parameters.warm_tint = b;
                if (command_reader.argument_count > 2) parameters.saturation_boost = command_reader.integer_arguments[3];
            }
            return;
        }
    } else {
        parameters.lighting_switch = 0;
        if (a >= 0 && !screen) {
            if (device_table.palette_class == 2) WRITS(kMessageInappropriateDevice);
            else parameters.main_colour_count = std::max(b, 1);
            return;
        }
        if (a >= 0) {
            const int steps = a == 0 ? 19 : a;
            // More steps than the palette can hold cannot be laid out.
            if (steps > kMaxPaletteSteps) {
                WRITS(kMessageInappropriateDevice);
                return;
            }
            parameters.rainbow_code = 0;
            parameters.colour_steps = steps;
            // At least 1, because larger step counts were refused above. An omitted colour count
            // takes as many ramps as fit, and a larger request is cut to that number.
            const int most = kMaxPaletteSteps / steps;
            parameters.main_colour_count = std::min(b == 0 ? most : std::max(b, 1), most);
            parameters.real_step_count = steps + 1;
            parameters.colour_count = steps;
            colour_tables.palette_argument = 1;
        } else {
            if (!screen) {
                WRITS(kMessageInappropriateDevice);
                return;
            }
            // A rainbow longer than the palette allows, or one without entries, is refused; so
            // is one whose start or end hue does not fit the three digits of its packed code.
            if (a < -kMaxRainbowHue || b < -kMaxRainbowHue || b > kMaxRainbowHue) {
                WRITS(kMessageInappropriateDevice);
                return;
            }
            // Counted on a trial run before any rainbow parameter is stored, so a refusal leaves
            // the earlier hues in place. The range test above comes first and keeps the negation
            // of a from overflowing.
            const int entries = rainbow_run(-a, b, true, 0).entries();
            if (entries < 1 || entries > kMaxRainbowEntries) {
                WRITS(kMessageInappropriateDevice);
                return;
            }
            colour_tables.palette_argument = a;
            parameters.main_colour_count = 1;
            parameters.rainbow_start = -a;
            parameters.rainbow_end = b;
            // Start 300 and end 60 pack to 300060. The sign of the end hue moves to the whole
            // code, so 60 and -300 give -60300.
            const int magnitude = (-a) * 1000 + std::abs(b);
            parameters.rainbow_code = b < 0 ? -magnitude : magnitude;
        }
        parameters.palette_size = palette_size_for(parameters.colour_steps, parameters.main_colour_count);
    }
    // Rebuild the palette.
    device_table.screen_colour_code = std::abs(device_table.screen_colour_code);
    const int argument = colour_tables.palette_argument;
    // The screen colour code has just been made positive, so the sign of the argument alone picks
    // ramps or rainbow. SETMAP may also change colour_steps, which is why the code is packed after
    // it: 19 steps and 5 colours become 19005.
    SETMAP(argument);
    const int d = std::clamp(std::max(pen.device_code, 1), 1, kDeviceEntries);
    if (d == device_table.screen_device)
        device_table.screen_colour_code = parameters.colour_steps * 1000 + parameters.main_colour_count;
    device_table.entry[d].colour_code = device_table.screen_colour_code;
    // The device entry above keeps the positive code; the negative sign on the live word marks a
    // rainbow, and SETMAP tests for it.
    if (argument < 0) device_table.screen_colour_code = -device_table.screen_colour_code;
}

// Sets the background from three arguments as hue, saturation and lightness, or from fewer as a
// main colour and step. In the second form colour 0 means black for step 0 and white for any other
// step.
void GRAG(int& a, int& b, int& c) {
    pen.entry_index = 0;
    parameters.background_mode = 0;
    int h = 0, l = 0, s = 0;
    if (command_reader.argument_count > 2) {
        h = std::abs(a) % 360;
        s = std::min(std::abs(b), 100);
        l = std::min(std::abs(c), 100);
    } else {
        parameters.background_mode = 1;
        const int steps = std::max(parameters.colour_steps, 1);
        if (a == 0) {
            const int k = std::min(std::abs(b), steps);
            parameters.background_step_code = 1000 * k;
            h = 0;
            s = 0;
            l = b != 0 ? 100 : 0;
        } else {
            // The packed step code keeps the main colour below 1000; the palette index uses the
            // colour folded into the table, so huge arguments cannot overflow either.
            const int m = std::min(a == INT32_MIN ? INT32_MAX : std::abs(a), 999);
            int k = std::min(b == INT32_MIN ? INT32_MAX : std::abs(b), steps);
            a = m;
            b = k;
            parameters.background_step_code = 1000 * k + m;
            // Step 0 asks for the middle of the ramp: with 19 steps it becomes 10. The packed step
            // code above has already kept the 0, while b returns the step used.
            if (k == 0) {
                k = steps / 2 + 1;
                b = k;
            }
            // Maps a step to a ramp position from 1 to 19: with 19 steps, step 1 gives 1, step 10
            // gives 10 and step 19 gives 19.
            const int j = trunc_int(19.0f / static_cast<float>(steps + 1) * static_cast<float>(k) + 1.0f);
            h = colour_tables.hue[main_colour_row(m)];
            s = colour_tables.saturation[main_colour_row(m)];
            l = ramp_value(std::min(m, kMainColourTable), j);
            // The same layout as SETMAP, where entry 1 is white and ramps begin at 2: colour 2,
            // step 3 of 19 is entry 23.
            pen.pen_word = (main_colour_row(m) - 1) * steps + k + 1;
        }
    }
    parameters.background_colour_code = (s * 1000 + l) * 1000 + h;
    set_entry(0, h, l, s);
    HLSRGB();
    // Has to follow HLSRGB, since it averages the converted components.
    parameters.background_brightness = (pen.entry_r + pen.entry_g + pen.entry_b) / 3;
    GRAFTM(GraphicsService::on);
    GRAFTM(GraphicsService::background);
    GRAFTM(GraphicsService::off);
}

// A non-negative m changes a main colour's hue and saturation, or restores the defaults when it is
// the sole argument. With the variant flag new values go to the defaults and the palette stays as
// it is. A negative m sets position h of that colour's lightness ramp to s. The arguments are
// clamped in place, so the caller sees the values used.
void GRAH(int& m, int& h, int& s) {
    const int mains = std::max(parameters.main_colour_count, 1);
    const bool flag = command_reader.command_variant_flag != 0;
    const int args = command_reader.argument_count;
    if (m >= 0) {
        m = std::clamp(m, 1, mains);
        h = std::abs(h) % 360;
        s = std::clamp(s, 0, 100);
        if (s == 0) s = 100;
        // Colours beyond the table have no stored row: there is no default to restore, and a new
        // hue reaches just the palette entries.
        if (m > kMainColourTable) {
            if (args == 1) return;
        } else if (args > 1) {
            if (flag) {
                colour_tables.default_hue[m] = h;
                colour_tables.default_saturation[m] = s;
                return;
            }
            colour_tables.hue[m] = h;
            colour_tables.saturation[m] = s;
        } else {
            if (flag) return;
            colour_tables.hue[m] = colour_tables.default_hue[m];
            colour_tables.saturation[m] = colour_tables.default_saturation[m];
            h = colour_tables.hue[m];
            s = colour_tables.saturation[m];
        }
    } else {
        m = std::clamp(-m, 1, mains);
        const int j = std::clamp(h, 1, kRampLength);
        const int v = std::clamp(s, 1, 99);
        colour_tables.ramp(std::min(m, kMainColourTable), j) = v;
        h = colour_tables.hue[main_colour_row(m)];
        s = colour_tables.saturation[main_colour_row(m)];
    }
    // SETHUE counts on from here: for colour 2 with 19 steps the word is 20 and entries 21 to 39
    // are rewritten.
    pen.entry_index = (m - 1) * parameters.colour_steps + 1;
    GRAFTM(GraphicsService::on);
    SETHUE(m, h, s);
    GRAFTM(GraphicsService::load_palette);
    GRAFTM(GraphicsService::off);
}

// ---- FARBE ---------------------------------------------------------------------------------

namespace {

// Kinds above 4 are bonds, the others atoms. The sign is dropped, and a number outside the table
// gives code 0.
int32_t object_code(int kind, int n) {
    if (n < 1 || n > kAtomLimit) return 0;
    return kind > 4 ? std::abs(bond_table.style_code[n]) : std::abs(atom_table.colour_code[n]);
}

// Depth of an atom in the picture being drawn, before perspective (the depth-cue maps
// are made for that depth).
float atom_depth(int a) {
    if (a < 1 || a > kAtomLimit) return 0.0f;
    return projected_model.depth[a];
}

// Wraps a colour number from 1 upwards into the available ones: with 5 colours, 7 becomes 2 and 5
// stays 5. Zero stays 0.
int fold(int c, const ParameterBlock& words) {
    const int mains = std::max(words.main_colour_count, 1);
    return (c - 1) % mains + 1;
}

// Works out the main colour from the thousands of the object's code and passes it to GRAA. The
// two-colour words are cleared before the early returns, so an object that keeps the current
// colour cannot inherit the second colour of the one before.
void select_object_colour(ColourState& cs, int32_t code, float& cue, const ParameterBlock& words) {
    cs.second_main_colour = 0;
    cs.two_colour_flag = 0;
    cs.wrote(kCarriedSecondColour | kCarriedTwoColourFlag);
    const int32_t mode = words.colour_mode;
    if (mode >= 0 && ((cs.colour_step_switch == 0 && words.colour_cue_mode == 0) ||
                      words.object_colour_switch < 0))
        return;
    if (words.model_code / 10 == 0 && device_table.palette_class == 1 && mode != -2 &&
        words.shading_switch == 0)
        return;
    cs.main_colour_word = code / 1000;
    int32_t current = cs.main_colour_word;
    if (mode >= 0) current = mode;
    if (device_table.shading_units != 0) current = std::min(cs.main_colour_word, 1);
    if (device_table.palette_class == 2) {
        if (current != 0 && current != 100) current = fold(current, words);
    } else {
        int32_t word = cs.main_colour_word == 100 ? 1 : cs.main_colour_word;
        // Two colours share the number as decimal digits: 23 draws first in 3 and then in 2. A
        // second digit of 0 means a single colour.
        if (words.two_colour_switch > 1) {
            current = word % 10;
            cs.second_main_colour = word / 10;
            int32_t& second = cs.second_main_colour;
            if (second > 0) second = fold(second, words);
        } else if (mode < 0 && device_table.shading_units == 0) {
            current = word;  // the grey digit keeps every object on pen 1 (set above)
        }
        if (current > 0) current = fold(current, words);
    }
    cs.current_main_colour = current;
    cs.wrote(kCarriedMainColour);
    GRAA(cs, cue, words);
}

// Acts as a toggle: the first call switches to the second colour and raises the flag, the next one
// just clears it. While the flag is up, shading_parameters returns at once and the first colour's
// shading stays in force.
void second_colour(ColourState& cs, int kind, int n, float& cue, const ParameterBlock& words) {
    cs.read(kCarriedTwoColourFlag);
    if (cs.two_colour_flag != 0) {
        cs.two_colour_flag = 0;
        cs.wrote(kCarriedTwoColourFlag);
        return;
    }
    cs.read(kCarriedSecondColour);
    if (cs.second_main_colour > 0 && words.main_colour_count >= 3) {
        cs.two_colour_flag = 1;
        // The carried main colour is declared as read just where the comparison below uses it;
        // kind 4 overwrites it without looking.
        if (kind != 4) cs.read(kCarriedMainColour);
        if (kind != 4 && cs.second_main_colour <= cs.current_main_colour) RANSTT(cs, n);
        cs.current_main_colour = cs.second_main_colour;
        cs.wrote(kCarriedTwoColourFlag | kCarriedMainColour);
        GRAA(cs, cue, words);
    }
}

// The shading parameters of an object from its shading code, its colour cue and the words
// of shading_key.
void shading_values(ColourState& cs, bool bond, int32_t code, float cc, const ParameterBlock& words) {
    const int light_mode = panel_light.light_mode;
    const int c3 = code % 1000;
    // The lower three digits hold the type and, in steps of 20, three small selectors. Code 3207
    // leaves 207: type 7 and o = 10, so d0 is 1, d1 is 0 and d2 is 1, raised to 2 below.
    int t = std::clamp(c3 % 20, 1, 12);
    if (device_table.shading_units != 0 && !bond) {
        if (t >= 6 && t <= 8) t += 1;
        else if (t >= 3 && t <= 5) t -= 1;
    }
    // A nonzero shading mode uses the second half of the 24-entry tables. Later tests on tm take
    // the type modulo 12, so types 12 and 24 appear there as 0.
    if (words.shading_mode != 0) t += 12;
    const int o = c3 / 20;
    ShadingParameters& sp = cs.shading;
    sp.d0 = o % 3;
    sp.d1 = (o / 3) % 3;
    sp.d2 = o / 9;
    if (sp.d2 != 0) sp.d2 += 1;
    if (bond && words.bond_style_word % 2 == 0) sp.d2 = -1;
    cs.dither_flag = device_table.palette_class > 1 && words.dot_pattern > 1 ? 1 : 0;
    sp.dot_multiplicity = words.shading_mode == 0 ? 2 * sp.d1 : 1;

    float base = kBase[t - 1], diffuse = kDiffuse[t - 1];
    if (device_table.shading_units != 0) {
        int m = code / 1000;
        if (m == 0 || m == 100) m = 1;
        m = (m - 1) % kMainColourTable + 1;
        float g = static_cast<float>(kHueWeight[std::clamp(colour_tables.hue[m] / 20 + 1, 1, 19) - 1]) * 0.15f;
        if (bond) g *= 0.5f;
        // Divides the levels by up to 2.5: hue 180 has weight 10, which gives 1.5, and full
        // saturation adds all of it to 1. A bond gets half the addition, and a grey entry is not
        // changed.
        g = std::sqrt(std::sqrt(static_cast<float>(colour_tables.saturation[m]) / 100.0f)) * g + 1.0f;
        base /= g;
        diffuse /= g;
        if (c3 == 122) {
            base = 0.0f;
            diffuse = kDiffuse[t - 1] * 0.667f;
        }
    }
    sp.base_level = base;
    sp.diffuse_level = words.contrast * diffuse * 1.75f;
    if (bond) {
        sp.diffuse_level *= 1.3f;
        if (words.shading_mode == 0) {
            sp.base_level *= 0.9f;
            sp.diffuse_level *= 1.1f;
        }
    }
    float total = sp.diffuse_level + sp.base_level;
    // The floor keeps the logarithm taken further down finite.
    float e = std::max(words.code37_first, 0.0001f);
    const int tm = t % 12;
    if (light_mode == -2) {
        sp.base_level *= 1.15f;
        if (tm == 1) sp.base_level = 0.1f;
        else if (tm == 2) sp.base_level = 0.0f;
        total = sp.diffuse_level * 1.3f + sp.base_level - (tm == 1 ? 0.1f : 0.0f);
    }
    if (words.shading_mode == 0) {
        if (total < 1.0f) total = ((1.0f - total) * 0.18f + 1.05f) * total;
        if (t == 12) total = sp.base_level * 0.5f + 0.5f;
    } else {
        // Compresses the factor: 1 stays 1 and 10 becomes 2, while 0.1 and less end at the floor.
        e = std::max(std::log10(e) + 1.0f, 0.0001f);
    }
    if (light_mode == 1 || light_mode == -1) {
        sp.base_level = panel_light.fixed_base;
        // The magnitude of fixed_total is base plus diffuse; its sign is a separate switch that
        // sets d1 below. A peak of 0.001 or less falls back to that sum.
        sp.diffuse_level = std::fabs(panel_light.fixed_total) - sp.base_level;
        total = panel_light.fixed_peak > 0.001f ? panel_light.fixed_peak : sp.base_level + sp.diffuse_level;
        sp.d1 = 0;
        if (panel_light.fixed_total < 0.0f) {
            sp.d1 = 1;
            sp.dot_multiplicity = words.shading_mode == 0 ? 3 : 1;
        }
    }
    if (bond) {
        if (tm == 11) total = 0.32f;
        if (words.shading_mode == 0) e *= 1.2f;
    }
    sp.peak_level = e > 1.0f ? total * e : total;
    sp.highlight_level = e * total;
    sp.mean_level = (static_cast<float>(sp.d1 + 1) * sp.base_level + total) / static_cast<float>(sp.d1 + 2);

    // A cue up to 1 scales the levels towards 0. A larger one fades them towards 1 instead: at an
    // effective cue of 2, a level of 0.4 becomes 0.7.
    if (cc <= 1.0f) {
        sp.cue_offset = 0.0f;
        sp.cue_factor = cc;
    } else {
        const float dm = sp.mean_level - 1.0f;
        // Softens the fade, more so the further the mean level is from 1: a mean of 0.5 gives v =
        // 1.875, so a cue of 2 drops to about 1.53. Bonds then get half as much fade again.
        const float v = std::max(dm * dm * 2.7f + 1.2f, 1.0f);
        cc = (cc - 1.0f) / v + 1.0f;
        if (bond) cc = (cc - 1.0f) * 1.5f + 1.0f;
        sp.cue_factor = 1.0f / cc;
        sp.cue_offset = 1.0f - sp.cue_factor;
    }
    sp.base_level = sp.cue_factor * sp.base_level + sp.cue_offset;
    sp.peak_level = sp.cue_factor * sp.peak_level + sp.cue_offset;
    sp.highlight_level = sp.cue_factor * sp.highlight_level + sp.cue_offset;
    // Diffuse is added on top of base, which already carries the offset, so it takes the factor
    // alone.
    sp.diffuse_level = sp.cue_factor * sp.diffuse_level;
    if (cc <= 1.0f) sp.highlight_level *= 0.95f;

    const float denominator = sp.highlight_level * words.highlight_size;
    // From here the two cue words hold something else, the slope and start of a line derived from
    // the highlight level. The level changes above have to be finished first.
    sp.cue_factor = denominator != 0.0f ? (sp.cue_offset - sp.highlight_level) / denominator : 0.0f;
    sp.cue_offset = 1.0f;

    sp.highlight_width = words.code37_second * 0.12f;
    float rim = 0.15f;
    if (sp.base_level > 0.5f) rim -= (sp.base_level - 0.5f) * 0.065f;
    if (t == 12 || t == 24 || light_mode != 0) rim = 0.0f;
    if (words.shading_mode == 0) {
        rim *= 2.0f;
        sp.highlight_width *= 0.7f;
        if (words.shading_switch > 0) {
            sp.highlight_width *= 1.25f;
            if (t > 4 && (light_mode == 0 || light_mode == -2)) {
                const int tt = (t == 10 || t == 12) ? 6 : t;
                // Narrows the highlight as the type rises: type 8 keeps 0.68 of the width. Types
                // 10 and 12 count as 6 and keep 0.84.
                sp.highlight_width *= 1.0f - static_cast<float>(tt - 4) * 0.08f;
            }
        }
    }
    cs.ball_shading.rim_level = 0.93f;
    // The square of 0.93, and the 0.07 in the rim slope below is 1 - 0.93; the three constants
    // have to change together.
    cs.ball_shading.rim_level_squared = 0.8649f;
    sp.step_weight = kStepWeight[t - 1];
    const float g = words.shading_mode == 0 ? 3.0f : 1.0f;
    // With shading mode 0 the limits for d0 of 0, 1 and 2 are 12, 6 and 1; in the other modes they
    // are 4, 2 and 1. A fading cue then pulls the limit towards 1.
    float limit = sp.d0 == 1 ? 2.0f * g : sp.d0 == 2 ? 1.0f : 4.0f * g;
    if (cc > 1.0f) {
        limit = (limit - 1.0f) / std::pow(cc, 1.5f) + 1.0f;
        rim /= std::sqrt(cc);
    }
    sp.density_limit = std::max(words.code35_value * limit, 1.0f);
    sp.density_slope = 0.0f;
    // The slope covers the drop from the limit to 1 over the highlight width. A width near zero
    // leaves it at 0 instead of dividing by almost nothing.
    if (sp.highlight_width > 0.001f) {
        float w = sp.highlight_width * sp.highlight_width;
        if (!bond && words.shading_mode != 0) w *= sp.highlight_width;
        sp.density_slope = (sp.density_limit - 1.0f) / w;
    }
    cs.ball_shading.rim_width = rim;
    cs.ball_shading.rim_slope = (rim * 0.5f) / (0.07f * 0.07f);
}

// Every word shading_values reads, floats by their bits: equal keys give equal values.
struct ShadingKey {
    // A new input to shading_values has to be added here and in shading_key, or the memo would
    // return values worked out for a different setting. Comparing bits lets even a NaN match
    // itself.
    std::array<std::uint32_t, 20> words{};
    bool operator==(const ShadingKey&) const = default;
};

ShadingKey shading_key(bool bond, int32_t code, float cc, const ParameterBlock& words) {
    auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    auto word = [](int32_t v) { return static_cast<std::uint32_t>(v); };
    int32_t hue = 0, saturation = 0;
    // Hue and saturation count just when shading units are on, with the same folding of the colour
    // number as in shading_values. Otherwise they stay 0, so table edits do not cause needless
    // misses.
    if (device_table.shading_units != 0) {
        int m = code / 1000;
        if (m == 0 || m == 100) m = 1;
        m = (m - 1) % kMainColourTable + 1;
        hue = colour_tables.hue[m];
        saturation = colour_tables.saturation[m];
    }
    return ShadingKey{{word(bond ? 1 : 0), word(code), bits(cc), word(panel_light.light_mode), bits(panel_light.fixed_base),
                       bits(panel_light.fixed_total), bits(panel_light.fixed_peak), word(device_table.shading_units),
                       word(device_table.palette_class), word(hue), word(saturation), word(words.shading_mode),
                       word(words.bond_style_word), word(words.dot_pattern), bits(words.contrast),
                       bits(words.code37_first), bits(words.code37_second), word(words.shading_switch),
                       bits(words.highlight_size), bits(words.code35_value)}};
}

// The shading values last worked out on this thread, a few keys at a time: most objects of
// a picture share their shading code and cue with many others. A pure memo of
// shading_values, so whichever thread or drawing context asks gets what the working out
// gives.
struct ShadingMemo {
    // Keeps an unused slot, whose key is all zeros, from passing for a stored result.
    bool valid = false;
    ShadingKey key;
    ShadingParameters shading;
    BallShadingValues ball_shading;
    int32_t dither_flag = 0;
};
constexpr int kShadingMemoSize = 16;
thread_local std::array<ShadingMemo, kShadingMemoSize> shading_memo;

void shading_parameters(ColourState& cs, int kind, int n, int32_t code, float cc, const ParameterBlock& words) {
    cs.read(kCarriedTwoColourFlag);
    if (cs.two_colour_flag != 0) return;
    const bool bond = kind > 4;
    const ShadingKey key = shading_key(bond, code, cc, words);
    // The top 4 bits of the 32-bit product choose one of the 16 slots, so the shift and
    // kShadingMemoSize belong together. Two keys may share a slot; the full comparison detects
    // that and the newer one replaces the older.
    ShadingMemo& memo = shading_memo[((static_cast<std::uint32_t>(code) * 2u + (bond ? 1u : 0u)) * 2654435761u) >> 28];
    if (memo.valid && memo.key == key) {
        cs.shading = memo.shading;
        cs.ball_shading = memo.ball_shading;
        cs.dither_flag = memo.dither_flag;
    } else {
        shading_values(cs, bond, code, cc, words);
        // Stored before the halving below, which depends on the second colour, a word that is not
        // part of the key.
        memo = ShadingMemo{true, key, cs.shading, cs.ball_shading, cs.dither_flag};
    }
    // Runs on a memo hit as well, since it depends on the object number and not on the shading
    // key.
    RANSTT(cs, n);
    ShadingParameters& sp = cs.shading;
    cs.read(kCarriedSecondColour);
    if (cs.second_main_colour > 0) cs.read(kCarriedMainColour);
    if (cs.second_main_colour > 0 && cs.second_main_colour >= cs.current_main_colour) {
        sp.base_level *= 0.5f;
        sp.diffuse_level *= 0.5f;
        sp.peak_level *= 0.5f;
        sp.highlight_level *= 0.5f;
    }
}

}  // namespace

// Clears the calling thread's memo alone; the slots are thread_local, so other threads keep
// theirs.
void forget_shading_memo() {
    for (ShadingMemo& m : shading_memo) m.valid = false;
}

// Sets colour or shading for object n. Kinds 1 and 5 choose the colour, 2 and 6 the shading, and
// 3, 4, 7 and 8 toggle the second colour; 5 and above mean bonds. A negative kind stops after
// working out the depth cue.
void FARBE(ColourState& cs, int kind, int n, const ParameterBlock& words) {
    const int k = std::abs(kind);
    const int32_t code = object_code(k, n);
    cs.colour_cue = words.darkness;
    if (words.colour_cue_mode != 0 || words.density_cue_mode != 0) {
        float z = 0.0f;
        if (k <= 4) {
            z = atom_depth(n);
        } else if (n >= 1 && n <= kAtomLimit) {
            const int32_t bc = bond_table.bond_code[n];
            const float z1 = atom_depth(bond_first_atom(bc)), z2 = atom_depth(bond_second_atom(bc));
            // A negative kind takes the end with the smaller depth, otherwise the midpoint counts:
            // ends at 2 and 6 give 2 or 4.
            z = kind < 0 ? std::min(z1, z2) : (z1 + z2) * 0.5f;
        }
        cs.input_depth = z;
        BROADV(cs, 1, words);
    }
    if (kind < 0) return;
    float cue = cs.colour_cue;
    if (k == 1 || k == 5 || k > 8) {
        select_object_colour(cs, code, cue, words);
    } else if (k == 2 || k == 6) {
        shading_parameters(cs, k, n, code, cue, words);
    } else {
        second_colour(cs, k, n, cue, words);
    }
    cs.colour_cue = cue;
}

// Draws a hue and saturation wheel of radius 200 pixel by pixel, with a ring of degree ticks
// around it. The colour flag is forced on so that HLSRGB delivers R, G, B, and lighting is off so
// that the colours are unadjusted; both settings stay that way afterwards.
void HLSDMO() {
    colour_tables.colour_flag = 1;
    parameters.lighting_switch = 0;
    const int cx = 600, cy = 300;
    const int yw = window_y_max();
    int rows = 0;
    for (int dy = -214; dy <= 214; ++dy) {
        if (++rows % 10 == 0) graphics_update();
        for (int dx = -214; dx <= 214; ++dx) {
            const int d2 = dx * dx + dy * dy;
            // Leaves a thin blank ring between the disc and the ticks, and cuts the square down to
            // a circle.
            if (d2 > 214 * 214 || (d2 > 200 * 200 && d2 < 202 * 202)) continue;
            double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
            if (angle < 0) angle += 2.0 * 3.14159265358979;
            double a = (angle - 3.14159265358979 / 2.0) * 57.2958;
            if (a < 0) a += 360.0;
            // Converts the counter-clockwise angle from the right into a clockwise one from the
            // top: the right becomes 90, and the top comes out as 360.
            a = 360.0 - a;
            std::uint32_t rgb = 0;
            if (d2 > 202 * 202) {
                const int deg = static_cast<int>(std::lround(a));
                const bool on60 = deg % 60 == 0, on10 = deg % 10 == 0;
                // Ticks at multiples of 60 degrees run out to radius 214, the other tens to 208.
                if (!(on60 || (on10 && d2 <= 208 * 208))) continue;
                rgb = RGB(0, 0, 0);
            } else {
                int hue = std::clamp(static_cast<int>(a + 5.0), 0, 360);
                // Bands the wheel into nearest tens of hue and, below, saturation rounded up to
                // twenties: 47 degrees shows as 50, and 41 percent as 60.
                hue = hue / 10 * 10;
                int sat = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(d2)) / 200.0 * 100.0), 0, 100);
                sat = (sat + 19) / 20 * 20;
                set_entry(0, hue, 50, sat);
                HLSRGB();
                rgb = RGB(pen.entry_r, pen.entry_g, pen.entry_b);
            }
            draw_line(cx + dx, yw - (cy + dy), cx + dx, yw - (cy + dy), rgb);
        }
    }
    graphics_update();
}

}  // namespace gittron
