/*
 * Turns the depth of a ColourState into line width, colour cue and shading density.
 * prepare_depth_cue_channel has to run first for a channel: it leaves slope and offset in the
 * parameter words and the thresholds in depth_cue_block, and BROADV feeds both to channel_value.
 */
#include "devices/depth_cue.hpp"

#include <cmath>
#include <cstdlib>

#include "common/blocks.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_state.hpp"
#include "common/device_coordinates.hpp"

namespace gittron {

GITTRON_BLOCK(DepthCueBlock, depth_cue_block);

namespace {

// Mode 1 is a straight line. The other modes follow half a cosine wave from b at t = 0 to a at t =
// pi, with the mean of both halfway; from mode 3 on, depths outside low and high hold the end
// value.
float channel_value(int32_t mode, float slope, float offset, float a, float b, float low, float high, float depth) {
    const float t = slope * depth + offset;
    if (mode == 1) return t;
    float result = (a + b - (a - b) * std::cos(t)) * 0.5f;
    if (mode >= 3) {
        if (depth < low) result = b;
        if (depth > high) result = a;
    }
    return result;
}

}  // namespace

void BROADV(ColourState& cs, int k, const ParameterBlock& p) {
    const DepthCueBlock& c = depth_cue_block;
    const float depth = cs.input_depth;
    if (k == 0) {
        // Mode 0 counts as linear here, so the line width is written even with its channel off,
        // unlike the two channels below.
        cs.line_width = channel_value(c.line_width_mode == 0 ? 1 : c.line_width_mode, p.line_width_cue_slope,
                                     p.line_width_cue_offset, p.line_width_cue_a, p.line_width_cue_b,
                                     c.line_width_low, c.line_width_high, depth);
        return;
    }
    if (c.colour_mode != 0) {
        cs.colour_cue = channel_value(c.colour_mode, p.colour_cue_slope, p.colour_cue_offset, p.colour_cue_a,
                                             p.colour_cue_b, c.colour_low, c.colour_high, depth);
    }
    if (c.density_mode != 0) {
        const float v = channel_value(c.density_mode, p.density_cue_slope, p.density_cue_offset, p.density_cue_a,
                                      p.density_cue_b, c.density_low, c.density_high, depth);
        int32_t d = saturating_trunc(v + 0.1f);
        // Even densities drop to the odd number below: 6 becomes 5, and 0 stays 0. The 0.1 added
        // before truncation lets 6.95 count as 7.
        if (d % 2 == 0) d = d - 1 > 0 ? d - 1 : 0;
        cs.picture_shading_density = d;
    }
}

void prepare_depth_cue_channel(int channel, int32_t mode, float lo, float hi, ParameterBlock& p) {
    DepthCueBlock& c = depth_cue_block;
    // Equal limits would divide by zero: widen them as the automatic range is widened.
    if (hi - lo < 0.1f) {
        hi += 1.0f;
        lo -= 1.0f;
    }
    float a = 0, b = 0;
    float *slope = nullptr, *offset = nullptr, *low = nullptr, *high = nullptr;
    switch (channel) {
        case 0:
            a = p.line_width_cue_a; b = p.line_width_cue_b;
            slope = &p.line_width_cue_slope; offset = &p.line_width_cue_offset;
            low = &c.line_width_low; high = &c.line_width_high;
            break;
        case 1:
            a = p.colour_cue_a; b = p.colour_cue_b;
            slope = &p.colour_cue_slope; offset = &p.colour_cue_offset;
            low = &c.colour_low; high = &c.colour_high;
            break;
        default:
            a = p.density_cue_a; b = p.density_cue_b;
            slope = &p.density_cue_slope; offset = &p.density_cue_offset;
            low = &c.density_low; high = &c.density_high;
            break;
    }
    const int32_t m = std::abs(mode);
    // The line gives b at lo and a at hi: for 10 to 20 with a = 3 and b = 1, slope 0.2 and offset
    // -1 turn depth 15 into 2.
    if (m == 1) {
        *slope = (a - b) / (hi - lo);
        *offset = b - *slope * lo;
        *low = lo;
        *high = hi;
        return;
    }
    float l = lo, h = hi;
    // Modes 3, 4 and 5 squeeze the change into the middle half, lower half or upper half: 0 to 100
    // becomes 25 to 75, 0 to 50 or 50 to 100.
    if (m == 3) {
        l = lo + (hi - lo) * 0.25f;
        h = hi - (hi - lo) * 0.25f;
    } else if (m == 4) {
        h = (lo + hi) * 0.5f;
    } else if (m == 5) {
        l = (lo + hi) * 0.5f;
    }
    *low = l;
    *high = h;
    *slope = 3.1415927f / (h - l);
    *offset = -*slope * l;
}

}  // namespace gittron
