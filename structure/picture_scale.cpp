/*
 * Works out the scale factor and origin that place the atom model in the picture window, or in one
 * area of a drawing spread over several. FACBER leads: it saves the scale and origin, turns the
 * atoms through TEMPRO when its mode is positive, and then either keeps a fixed scale or computes
 * a fit from the extents SIZEXY measures. ORGBER serves the fixed scale when a numbered area is
 * asked for. A later FACBER call with mode 2 puts the saved values back. The routines share the
 * scale words, and a refusal shows only in the status word, so callers must test that before using
 * the result.
 */
#include "common/panel_state.hpp"
#include "structure/picture_scale.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/atom_table.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {

constexpr float kRim = 2.0f;              // cm of rim around a multi-area picture
constexpr float kAreaOverlap = 0.1f;      // cm by which neighbouring areas overlap
constexpr float kMaxAreasPerAxis = 1000.0f;
// Infinity loses every comparison for the smallest limit, so an axis marked with it leaves the
// choice to the other one.
constexpr float kUnlimited = std::numeric_limits<float>::infinity();

// Refusals of the fit: the status word makes the caller skip its picture.
void refuse_no_model_extent() {
    show_line(" *** Model has no extent to fit: use a fixed scale factor ***");
    status_word() = kStatusFailed;
}
void refuse_no_window() {
    show_line(" *** Picture window has no extent: nothing is scaled ***");
    status_word() = kStatusFailed;
}

bool tiled() { return panel_state.enhancement_factor != 0; }

// The margins and F are adapted to a replayed window of another size while the window
// adaptation mark is positive and no scale is locked.
bool window_adapted() { return stand_in_parameters.window_adaptation_mark > 0 && scale_words.scale_lock == 0; }

// Derives the plotting values from the current scale and origin, so it has to run after both are
// final.
void set_plot_words() {
    const float ps = device_table.picture_scale;
    colour_tables.plot_scale = scale_factor() * ps;
    colour_tables.plot_origin_x = picture_origin_x() * ps - control_block.plot_shift[0];
    colour_tables.plot_origin_y = picture_origin_y() * ps - control_block.plot_shift[1];
}

// The drawing area asked for by an origin x0 >= 999.9 (1000 + n selects area n).
int area_asked_for(float x0) {
    // The offset lies a little below 999.9 so that rounding in a float cannot drop an area: 1001
    // gives 1.234 and so area 1, while 999.9 and 1000 both give area 0. The negated test also
    // turns a NaN into 0.
    float n = std::trunc(x0 - 999.766f);
    if (!(n >= 0.0f)) n = 0.0f;
    return static_cast<int>(std::min(n, kMaxAreasPerAxis * kMaxAreasPerAxis));
}

// Quarter turns of the picture layout: the tens digit of the orientation code, mod 4.
int quarter_turns(const ParameterBlock& p) {
    const int32_t code = p.label_word_2;
    // INT32_MIN is taken apart because its absolute value does not fit an int32. Otherwise -57
    // gives 57, tens digit 5, and so one quarter turn.
    const int32_t digits = code == INT32_MIN ? 0 : std::abs(code) % 100;
    return (digits / 10) % 4;
}

}  // namespace

// Turns the x and y of the whole atom table in place by quarter turns, or undoes that when k is 2.
// The applied flag makes a repeated call in the same direction do nothing, so the atoms are never
// turned twice. With turn 1 the point (2, 1) becomes (-1, 2), and the undo brings back (2, 1).
void TEMPRO(int k) {
    ScaleWords& s = scale_words;
    AtomTable& a = atom_table;
    const int32_t n = atom_table.count();
    if (k != 2) {
        if (s.page_turn_applied != 0) return;
        const int32_t t = s.page_turn_code;
        for (int32_t i = 1; i <= n; ++i) {
            const float x = a.x[i], y = a.y[i];
            if (t == 1) {
                a.x[i] = -y;
                a.y[i] = x;
            } else if (t == 2) {
                a.x[i] = -x;
                a.y[i] = -y;
            } else if (t == 3) {
                a.x[i] = y;
                a.y[i] = -x;
            }
        }
        // The turn actually applied is kept, so that removing it undoes exactly that turn
        // even when the page turn code changed in between.
        s.page_turn_applied = 1;
        s.applied_turn_code = t;
        return;
    }
    if (s.page_turn_applied == 0) return;
    const int32_t t = s.applied_turn_code;
    for (int32_t i = 1; i <= n; ++i) {
        const float x = a.x[i], y = a.y[i];
        if (t == 1) {
            a.x[i] = y;
            a.y[i] = -x;
        } else if (t == 2) {
            a.x[i] = -x;
            a.y[i] = -y;
        } else if (t == 3) {
            a.x[i] = -y;
            a.y[i] = x;
        }
    }
    s.page_turn_applied = 0;
}

void SIZEXY() { SIZEXY(parameters); }

// Measures the atoms whose colour code is not negative and leaves the result in the model extent.
// Scale mode 3 fills only entry 5, a sphere radius about the model origin; other modes fill
// entries 1 to 4 with low x, low y, high x and high y. The mode is read from last_scale_mode,
// which must be set beforehand. After a failure the four edges may cover only part of the atoms.
void SIZEXY(ParameterBlock& p) {
    FixedArray<float, 5>& extent = p.model_extent_xy;
    const AtomTable& a = atom_table;
    status_word() = kStatusOk;
    const bool perspective = p.perspective_flag != 0;
    const float distance = p.viewing_distance;
    // Perspective is refused for atoms nearer the eye than 5 percent of a positive viewing
    // distance, which holds the enlargement to 20 times at most.
    const float z_limit = 0.95f * distance;
    // Without a viewing distance nothing can be put in perspective.
    const bool no_distance = !(distance != 0.0f);
    const int32_t n = atom_table.count();
    bool failed = false;
    if (scale_words.last_scale_mode == 3) {
        float largest = 0.0f;
        for (int32_t i = 1; i <= n; ++i) {
            if (a.colour_code[i] < 0) continue;
            if (perspective && (a.z[i] > z_limit || no_distance)) {
                failed = true;
                break;
            }
            const float d2 = a.x[i] * a.x[i] + a.y[i] * a.y[i] + a.z[i] * a.z[i];
            largest = std::max(largest, d2);
        }
        if (!failed) {
            float radius = std::sqrt(largest);
            if (perspective) {
                if (radius > z_limit || no_distance) {
                    failed = true;
                } else {
                    // A sphere seen from a finite distance looks larger than its radius, by the
                    // factor 1 / sqrt(1 - (r/d)^2). Radius 6 at distance 10 gives 6 / 0.8 = 7.5.
                    // The limit test above keeps the argument of acos below 1.
                    radius = radius / std::sin(std::acos(radius / distance));
                }
            }
            if (!failed) extent[5] = radius;
        }
    } else {
        const int32_t model_units = p.model_code == INT32_MIN ? 0 : std::abs(p.model_code) % 10;
        // A negative x margin acts as a switch here: with no fixed scale and a model code ending
        // in 0, each atom counts with five times its radius.
        const float factor =
            (scale_factor() < kFixedScaleMinimum && scale_words.margin_x < 0.0f && model_units == 0) ? 5.0f : 1.0f;
        // The edges start inverted so that the first counted atom replaces all four; with no
        // counted atom they stay inverted.
        extent[1] = 10000.0f;
        extent[2] = 10000.0f;
        extent[3] = -10000.0f;
        extent[4] = -10000.0f;
        for (int32_t i = 1; i <= n; ++i) {
            if (a.colour_code[i] < 0) continue;
            float x = a.x[i], y = a.y[i], r = a.radius[i];
            if (perspective) {
                // At distance 20 an atom at z = 5 has the divisor 0.75, so x = 3 is drawn at 4.
                // The atom radius grows in the same proportion.
                const float divisor = 1.0f - a.z[i] / distance;
                if (a.z[i] > z_limit || no_distance || !(divisor > 0.0f)) {
                    failed = true;
                    break;
                }
                x /= divisor;
                y /= divisor;
                r /= divisor;
            }
            extent[1] = std::min(extent[1], x - factor * r);
            extent[2] = std::min(extent[2], y - factor * r);
            extent[3] = std::max(extent[3], x + factor * r);
            extent[4] = std::max(extent[4], y + factor * r);
        }
    }
    if (failed) {
        status_word() = kStatusFailed;
        WRITS(scale_words.last_scale_mode == 3 ? kMessageIncreaseViewDistance : kMessageIncreaseViewDistanceOrScale);
    }
}

void ORGBER(int& n) { ORGBER(n, parameters); }

// Places area n of a picture that may need several windows, and records the picture size, the area
// count and two alternative scale factors. It reads the scale but does not change it; n is lowered
// to the area count if it is larger.
void ORGBER(int& n, ParameterBlock& p) {
    ScaleWords& s = scale_words;
    const float lo[2] = {p.window_x_lo, p.window_y_lo};
    const float hi[2] = {p.window_x_hi, p.window_y_hi};
    if (n == 0) {
        picture_origin_x() = (lo[0] + hi[0]) / 2.0f;
        picture_origin_y() = (lo[1] + hi[1]) / 2.0f;
        // Area 0 also replaces the saved origin, so a later restore by FACBER returns to the
        // window centre and not to the area mark the caller had put in the origin.
        s.saved_origin_x = picture_origin_x();
        s.saved_origin_y = picture_origin_y();
        return;
    }
    // With the automatic flag set, the extents of an earlier measurement are used again, and the
    // call ends once the picture size is recorded.
    if (s.automatic_scale_flag == 0) SIZEXY(p);
    const FixedArray<float, 5>& e = p.model_extent_xy;
    const float f = scale_factor();
    const float low[2] = {e[1], e[2]};
    const float high[2] = {e[3], e[4]};
    float size[2];
    for (int i = 0; i < 2; ++i) size[i] = (high[i] - low[i]) * f + kRim;
    s.picture_size_x = size[0];
    s.picture_size_y = size[1];
    if (s.automatic_scale_flag != 0) return;

    float window[2], ratio[2], same[2], fewer[2];
    int32_t areas[2];
    for (int i = 0; i < 2; ++i) {
        window[i] = hi[i] - lo[i];
        if (!(window[i] > 0.0f) || !std::isfinite(window[i])) {
            refuse_no_window();
            return;
        }
        ratio[i] = std::clamp(size[i] / window[i], -kMaxAreasPerAxis, kMaxAreasPerAxis);
        // A NaN passes through std::clamp unchanged, so it is caught here. The cap of 1000 per
        // axis also keeps the product of the two area counts within int32.
        if (!std::isfinite(ratio[i])) ratio[i] = kMaxAreasPerAxis;
        const float whole = std::trunc(ratio[i]);
        // A model without width on this axis sets no limit to the scale.
        const float model_width = size[i] - kRim;
        // These are the scale changes at which the picture just fills the whole number of areas
        // below, or the next one up. With a window of 20 and a model 44 wide, the size is 46 and
        // the ratio 2.3: two areas need 38 / 44 = 0.864, three allow 58 / 44 = 1.318.
        fewer[i] = model_width != 0.0f ? (whole * window[i] - kRim) / model_width : kUnlimited;
        same[i] = model_width != 0.0f ? ((whole + 1.0f) * window[i] - kRim) / model_width : kUnlimited;
        // An excess of up to about one hundredth of a window does not open another area: a ratio
        // of 2.3 gives 3 areas, 2.005 gives 2.
        areas[i] = static_cast<int32_t>(std::trunc(ratio[i] + 0.99f));
    }
    const int overflow = (ratio[0] > 1.0f ? 1 : 0) + (ratio[1] > 1.0f ? 2 : 0);
    float fewer_factor = 0.0f;
    if (overflow != 0) {
        // When both axes overflow, saving areas on either one lowers the count, so the axis that
        // needs the smaller reduction is taken. The factor that keeps the count must suit both
        // axes, hence the minimum below.
        const int j = overflow == 1 ? 0 : overflow == 2 ? 1 : (fewer[0] < fewer[1] ? 1 : 0);
        fewer_factor = fewer[j] * f * 0.99f;
    }
    float same_factor = std::min(same[0], same[1]) * f * 0.99f;
    s.fewer_count_factor = std::isfinite(fewer_factor) ? fewer_factor : 0.0f;
    s.same_count_factor = std::isfinite(same_factor) ? same_factor : 0.0f;

    float origin[2];
    for (int i = 0; i < 2; ++i) {
        // The model is centred on the whole block of areas and shifted so that the window shows
        // the block's low x, low y corner, which is area 1.
        origin[i] = (lo[i] + hi[i]) / 2.0f + static_cast<float>(areas[i] - 1) * window[i] / 2.0f -
                    (low[i] + high[i]) * f / 2.0f;
    }
    s.area_count = areas[0] * areas[1];
    if (n > s.area_count) n = s.area_count;
    picture_origin_x() = origin[0];
    picture_origin_y() = origin[1];
    if (overflow == 0) return;

    // Areas run left to right on the first row, right to left on the second, and so on.
    int32_t count = 0;
    for (int32_t row = 1; row <= areas[1]; ++row) {
        const float direction = row % 2 == 1 ? 1.0f : -1.0f;
        // Only y changes between rows, so a row begins in the column where the previous one ended.
        // With three columns, area 4 lies above area 3. Each step is 0.1 cm less than the window.
        if (row > 1) picture_origin_y() -= window[1] - kAreaOverlap;
        for (int32_t column = 1; column <= areas[0]; ++column) {
            if (column > 1) picture_origin_x() -= direction * (window[0] - kAreaOverlap);
            ++count;
            if (count == n) return;
        }
    }
}

void FACBER(int mode) { FACBER(mode, parameters); }

// Sets scale, origin and plot words for a picture; the absolute mode is 2 to restore, 3 to fit at
// any orientation, and otherwise an ordinary fit. A negative mode leaves the page turn alone. Each
// setup should be followed by a restore before the next one, or the fitted scale would be saved as
// if the user had given it. After a refusal under a positive mode the atoms are still turned until
// a positive restore.
void FACBER(int mode, ParameterBlock& p) {
    ScaleWords& s = scale_words;
    const int m = mode == INT32_MIN ? 1 : std::abs(mode);
    s.last_scale_mode = m;
    if (m == 2) {
        scale_factor() = s.saved_scale;
        picture_origin_x() = s.saved_origin_x;
        picture_origin_y() = s.saved_origin_y;
        if (mode > 0) TEMPRO(2);
        set_plot_words();
        return;
    }

    // Cleared first, because ORGBER measures the model and places an area only while this flag is
    // 0.
    s.automatic_scale_flag = 0;
    status_word() = kStatusOk;
    s.saved_scale = scale_factor();
    s.saved_origin_x = picture_origin_x();
    s.saved_origin_y = picture_origin_y();
    if (mode > 0) TEMPRO(1);
    if (m == 3) {
        SIZEXY(p);
        if (status_word() != kStatusOk) return;
    }
    const float f = scale_factor();
    const PictureFrame& frame = device_table.frame;
    const float column = static_cast<float>(panel_state.tile_column);
    const float row = static_cast<float>(panel_state.tile_row);

    // A scale the user fixed (or a locked computed scale) is kept.
    if (f >= kFixedScaleMinimum && s.scale_lock >= 0) {
        if (s.scale_lock > 0) s.automatic_scale_flag = 1;
        if (window_adapted()) scale_factor() = p.frame_fit_x * f;
        if (picture_origin_x() < kAreaOriginMark) {
            if (tiled()) {
                picture_origin_x() = frame.centre_x - column * s.tile_width;
                picture_origin_y() = frame.centre_y - row * s.tile_height;
            }
        } else {
            int area = area_asked_for(picture_origin_x());
            ORGBER(area, p);
            if (status_word() != kStatusOk) {
                // ORGBER can have moved the origin although the measurement inside it failed, so
                // the values from entry are put back.
                scale_factor() = s.saved_scale;
                picture_origin_x() = s.saved_origin_x;
                picture_origin_y() = s.saved_origin_y;
                return;
            }
        }
        set_plot_words();
        return;
    }

    // Automatic scaling into the window less the margins.
    s.automatic_scale_flag = 1;
    const bool frame_window = tiled() && m != 3;
    const float lo[2] = {frame_window ? frame.lower_left_x : p.window_x_lo,
                         frame_window ? frame.lower_left_y : p.window_y_lo};
    const float hi[2] = {frame_window ? frame.upper_right_x : p.window_x_hi,
                         frame_window ? frame.upper_right_y : p.window_y_hi};
    if (!(hi[0] > lo[0]) || !(hi[1] > lo[1])) {
        refuse_no_window();
        return;
    }
    float margin[2] = {s.margin_x, s.margin_y};
    if (window_adapted()) {
        margin[0] *= p.frame_fit_x;
        margin[1] *= p.frame_fit_y;
    }
    // The sign of the x margin has served its purpose in SIZEXY; from here only the widths count.
    margin[0] = std::fabs(margin[0]);
    margin[1] = std::fabs(margin[1]);
    float lower[2], upper[2];
    for (int i = 0; i < 2; ++i) {
        lower[i] = lo[i] + margin[i];
        upper[i] = hi[i] - margin[i];
    }

    if (m == 3) {
        // Fit at any orientation: the bounding sphere into the half widths of the window.
        const float x0 = (lower[0] + upper[0]) / 2.0f;
        const float y0 = (lower[1] + upper[1]) / 2.0f;
        const float radius = p.model_extent_xy[5];
        if (!(radius > 0.0f)) {
            refuse_no_model_extent();
            return;
        }
        // The margins cancel out in the centre, and the half widths run to the full window edge,
        // so margins do not shrink this fit. Half widths 10 and 8 with radius 4 give the scale 2.
        const float fitted = std::min(hi[0] - x0, hi[1] - y0) / radius;
        if (!(fitted > 0.0f) || !std::isfinite(fitted)) {
            refuse_no_window();
            return;
        }
        scale_factor() = fitted;
        picture_origin_x() = x0;
        picture_origin_y() = y0;
        set_plot_words();
        return;
    }

    // Halves of a stereo pair: the window is split across the layout's horizontal axis
    // (vertical axis after an odd number of quarter turns).
    const int q = quarter_turns(p);
    const int k = q % 2 == 0 ? 0 : 1;
    const float middle = (lo[k] + hi[k]) / 2.0f;
    const int32_t stereo = p.stereo_code;
    // Two or more quarter turns reverse the direction of the split axis, so the sign of the stereo
    // code picks the opposite half. For an unturned window from 0 to 20 with margin 1, a negative
    // code leaves 11 to 19.
    const bool upper_half = (q <= 1) ? stereo < 0 : stereo > 0;
    const bool lower_half = (q <= 1) ? stereo > 0 : stereo < 0;
    if (upper_half) lower[k] = middle + margin[k];
    if (lower_half) upper[k] = middle - margin[k];

    bool about_origin = false;
    if (s.scale_lock >= 0) {
        SIZEXY(p);
        if (status_word() != kStatusOk) return;
        about_origin = f < -kFixedScaleMinimum;
    }
    const FixedArray<float, 5>& e = p.model_extent_xy;
    const float low[2] = {e[1], e[2]};
    const float high[2] = {e[3], e[4]};
    float fitted;
    float x0, y0;
    if (!about_origin) {
        // Fit and place; an axis without width sets no limit.
        float ratio[2];
        for (int i = 0; i < 2; ++i) {
            const float width = high[i] - low[i];
            ratio[i] = width != 0.0f ? (upper[i] - lower[i]) / width : kUnlimited;
        }
        if (ratio[0] == kUnlimited && ratio[1] == kUnlimited) {
            refuse_no_model_extent();
            return;
        }
        const int t = ratio[1] < ratio[0] ? 1 : 0;
        const int o = 1 - t;
        fitted = std::max(ratio[t], 0.01f);
        // The tighter axis fixes the scale and the other is centred in its spare room. If 18 by 10
        // is free for a 6 by 5 model, the ratios are 3 and 2; scale 2 uses 12 of the 18, so the
        // lower x edge moves up by 3.
        lower[o] = lower[o] + ((upper[o] - lower[o]) - (high[o] - low[o]) * fitted) / 2.0f;
        // The origin is where model point (0, 0) lands, so the scaled low edge is taken off to put
        // that edge on the lower limit.
        x0 = lower[0] - low[0] * fitted;
        y0 = lower[1] - low[1] * fitted;
    } else {
        // Fit about the origin (centred in the window for F >= -1.001); an extent edge at
        // 0 puts no limit on its side.
        if (f >= -1.001f) {
            x0 = (lower[0] + upper[0]) / 2.0f;
            y0 = (lower[1] + upper[1]) / 2.0f;
        } else {
            x0 = picture_origin_x();
            y0 = picture_origin_y();
        }
        const float origin[2] = {x0, y0};
        float smallest = kUnlimited;
        for (int i = 0; i < 2; ++i) {
            // Each edge limits the scale by the room on its own side of the origin. With the
            // origin at 10, limits 1 and 19 and a model from -3 to 6, the sides allow 3 and 1.5,
            // so 1.5 is kept.
            if (low[i] != 0.0f) smallest = std::min(smallest, (lower[i] - origin[i]) / low[i]);
            if (high[i] != 0.0f) smallest = std::min(smallest, (upper[i] - origin[i]) / high[i]);
        }
        if (smallest == kUnlimited) {
            refuse_no_model_extent();
            return;
        }
        fitted = std::max(smallest, 0.01f);
    }
    if (tiled()) {
        if (s.scale_lock >= 0) {
            // The centre is stored before the tile shift, because the fixed-scale branch subtracts
            // the shift from it again for each tile.
            device_table.frame.centre_x = x0;
            device_table.frame.centre_y = y0;
        }
        x0 -= column * s.tile_width;
        y0 -= row * s.tile_height;
    }
    scale_factor() = fitted;
    picture_origin_x() = x0;
    picture_origin_y() = y0;
    set_plot_words();
}

}  // namespace gittron
