/*
 * Fits the rows and samples of a shaded ball to the device raster and decides for one dot at a
 * time whether it is set. ADPBRY and ADPBRX rewrite the row fields of cx.ball in place, the first
 * for the stack of rows, the second for the interval along one row. RANPOS draws a new random
 * value and shifts the three dot points, while DITHER weighs the shade value against a matrix
 * threshold. With renderer.dither_sign at zero DITHER also uses the random value left in the pen
 * inputs, so the last RANDOM call before it affects the result.
 */
#include "render/ball/dot_shading.hpp"

#include <algorithm>
#include <cstdint>

#include "common/parameter_block.hpp"
#include "devices/colour_steps.hpp"
#include "devices/device_layer.hpp"
#include "devices/pen_plot.hpp"
#include "devices/colour_state.hpp"
#include "common/device_coordinates.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/renderer_state.hpp"

namespace gittron {

namespace {

// Holds 1 to 16 once each, so one step of the level adds one dot to the 4 by 4 cell; the 6 by 6
// table does the same with 1 to 36.
constexpr int32_t kDither4[16] = {1, 9, 3, 11, 13, 5, 15, 7, 4, 12, 2, 10, 16, 8, 14, 6};
constexpr int32_t kDither6[36] = {1,  3,  11, 27, 19, 7,  5,  13, 29, 24, 35, 17, 15, 31, 22, 10, 26, 33,
                                  28, 20, 8,  2,  4,  12, 23, 36, 18, 6,  14, 30, 9,  25, 34, 16, 32, 21};
// The values run only from 1 to 17 and repeat, so one step of the level can switch several dots of
// the 8 by 8 cell.
constexpr int32_t kDither8[64] = {2,  4,  10, 14, 16, 13, 8,  4,  6,  8,  12, 9,  7,  11, 12, 10,
                                  17, 13, 11, 5,  3,  5,  9,  14, 15, 16, 7,  3,  1,  3,  7,  16,
                                  17, 14, 9,  5,  3,  5,  11, 13, 6,  10, 12, 11, 7,  9,  12, 8,
                                  2,  4,  8,  13, 16, 14, 10, 4,  1,  2,  6,  17, 15, 17, 6,  2};

// A C++ remainder takes the sign of a, so -1 % 6 is -1; adding m gives 5 and keeps the table index
// in range for negative dot positions.
int32_t positive_mod(int32_t a, int32_t m) {
    const int32_t r = a % m;
    return r < 0 ? r + m : r;
}

// Number of raster cells from i1 to i2; the cells of a far-off object saturate at both
// ends, so the count is formed in 64 bits and kept to the int32 range.
int32_t cells_between(int32_t i1, int32_t i2) {
    const int64_t n = static_cast<int64_t>(i2) - i1 + 1;
    return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

}  // namespace

// The index wraps: 17 reads entry 1 again and 0 reads the last entry.
int32_t dither4(int index) { return kDither4[(index - 1) & 15]; }
int32_t dither6(int index) { return kDither6[positive_mod(index - 1, 36)]; }
int32_t dither8(int index) { return kDither8[(index - 1) & 63]; }

void ADPBRY(DrawingContext& cx, float origin_x, float origin_y) {
    BallGeometry& s = cx.ball;
    const float lw = picture_words().picture_line_width > 0.0f ? picture_words().picture_line_width : 1.0f;
    float ylo = s.row_low, yhi = s.row_high;
    // The added 1 keeps the rows closer than one line width: a height of 10 with width 3 gives 4
    // rows 2.5 apart. This fit stands when the dot pass is off or the scale is not positive.
    int32_t n = saturating_trunc((yhi - ylo) / lw + 1.0f);
    if (n < 1) n = 1;
    s.row_count = n;
    s.row_step = (yhi - ylo) / static_cast<float>(n);
    if (picture_words().dot_pass_switch == 0) return;
    const float scale = plot_scale();
    const int32_t dw = dot_width() > 0 ? dot_width() : 1;
    if (scale <= 0.0f) return;
    const float o = s.row_axis == 2 ? origin_y : origin_x;
    s.row_step = static_cast<float>(dw) / scale;
    // With scale 10, dots 2 wide and origin 0, a low end of 1.27 falls in cell 6, so row_low moves
    // back to 1.2 and the rows lie 0.2 apart.
    const int32_t i1 = int_div(saturating_trunc(ylo * scale + o), dw);
    const int32_t i2 = int_div(saturating_trunc(yhi * scale + o), dw);
    s.row_count = cells_between(i1, i2);
    s.row_low = (static_cast<float>(i1) * static_cast<float>(dw) - o) / scale;
    s.row_tolerance = 0.1f;
}

void ADPBRX(DrawingContext& cx, float origin_x, float origin_y) {
    BallGeometry& s = cx.ball;
    if (picture_words().dot_pass_switch == 0) return;
    const float scale = plot_scale();
    const int32_t dw = dot_width() > 0 ? dot_width() : 1;
    if (scale <= 0.0f) return;
    // Samples run across the stacking direction, so this takes the origin coordinate that ADPBRY
    // leaves out.
    const float o = s.row_axis == 2 ? origin_x : origin_y;
    const int32_t i1 = int_div(saturating_trunc(s.row_left * scale + o), dw);
    const int32_t i2 = int_div(saturating_trunc(s.row_right * scale + o), dw);
    // Cells 6 to 11 give 6 samples but a row length of 5 steps, since both end cells carry a
    // sample.
    s.sample_count = cells_between(i1, i2);
    s.row_length = static_cast<float>(static_cast<int64_t>(i2) - i1) * static_cast<float>(dw) / scale;
    s.row_left = (static_cast<float>(i1) * static_cast<float>(dw) - o) / scale;
    s.row_right = (static_cast<float>(i2) * static_cast<float>(dw) - o) / scale;
    s.sample_step = static_cast<float>(dw) / scale;
    s.column_tolerance = 0.1f;
}

void RANPOS(DrawingContext& cx, ColourState& c, PenPlotInputs& in) {
    BallGeometry& s = cx.ball;
    RANDOM(c, in);
    // The random value stays below 1, so k runs from 0 to 4, and 0 leaves the points unmoved; 0.5
    // gives 2, a shift of +jitter_step_y.
    const int32_t k = saturating_trunc(in.random_value * 4.9999f);
    float dx = 0.0f, dy = 0.0f;
    switch (k) {
        case 1: dx = s.jitter_step_x; break;
        case 2: dy = s.jitter_step_y; break;
        case 3: dx = -s.jitter_step_x; break;
        case 4: dy = -s.jitter_step_y; break;
        default: break;
    }
    // Starting from base_points keeps repeated shifts from adding up, and the shared dx and dy
    // preserve the spacing of the three points.
    for (int i = 0; i < 3; ++i) {
        s.jitter_points[i][0] = s.base_points[i][0] + dx;
        s.jitter_points[i][1] = s.base_points[i][1] + dy;
    }
}

// The factors 17, 37 and 18 are one above the top threshold of their tables, so shade 1 sets the
// dot even with c at 0.9, while shade 0 gives level 1 and sets none. In mode 3, shade 0.5 with c
// at 1 gives level 19, which passes thresholds 1 to 18, half the cell.
void DITHER(ColourState& colours, PenPlotInputs& in, const DotRasterInputs& raster) {
    const float shade = in.shade_value;
    const float c = renderer.dither_sign != 0 ? 1.0f : in.random_value + 0.9f;
    const int32_t x0 = raster.dot_x, y0 = raster.dot_y;
    const int32_t dw = dot_width() > 0 ? dot_width() : 1;
    int32_t level = 0, entry = 0;
    switch (renderer.dither_mode) {
        case 2:
            level = saturating_trunc(shade * 17.0f + c + 0.05f);
            colours.read(kCarriedDitherIndex);
            // This mode goes by a running index, not by the dot position.
            entry = dither4(colours.dither_last_index > 0 ? colours.dither_last_index : 1);
            break;
        case 3:
            level = saturating_trunc(shade * 37.0f + c);
            entry = kDither6[6 * positive_mod(int_div(y0, dw), 6) + positive_mod(int_div(x0, dw), 6)];
            break;
        case 4:
            level = saturating_trunc(shade * 18.0f + c);
            entry = kDither8[8 * positive_mod(int_div(y0, dw), 8) + positive_mod(int_div(x0, dw), 8)];
            break;
        case 5:
            level = saturating_trunc(shade * 17.0f + c);
            // Doubling dw makes one threshold cover two by two dots, a pattern twice as coarse as
            // in modes 3 and 4.
            entry = kDither4[4 * positive_mod(int_div(y0, 2 * dw), 4) + positive_mod(int_div(x0, 2 * dw), 4)];
            break;
        case 6:
            level = saturating_trunc(shade * 37.0f + c);
            entry = kDither6[6 * positive_mod(int_div(y0, 2 * dw), 6) + positive_mod(int_div(x0, 2 * dw), 6)];
            break;
        default:
            level = saturating_trunc(shade * 18.0f + c);
            entry = kDither8[8 * positive_mod(int_div(y0, 2 * dw), 8) + positive_mod(int_div(x0, 2 * dw), 8)];
            break;
    }
    // The flag is only raised here, so a caller that wants a fresh decision must clear it first.
    if (level > entry) in.pen_flag = 1;
}

}  // namespace gittron
