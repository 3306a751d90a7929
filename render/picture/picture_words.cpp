/*
 * Fills the renderer's ObjectShading afresh on each call from the shading and ball-shading words
 * of the given colour words, which it only reads.
 */
#include "render/picture/picture_words.hpp"

#include <algorithm>

#include "devices/colour_state.hpp"

namespace gittron {

ObjectShading current_object_shading(const ColourState& c) {
    const ShadingParameters& shading = c.shading;
    const BallShadingValues& ball_shading = c.ball_shading;
    ObjectShading s;
    s.base = shading.base_level;
    s.factor = shading.diffuse_level;
    // Dark never falls below base + factor: base 0.2, factor 0.7 and peak 0.8 give 0.9, and the
    // shadow value follows it.
    s.dark = std::max(shading.peak_level, s.base + s.factor);
    s.shadow_value = s.dark;
    s.shadow_mode = -1;
    s.shadow_depth_factor = 0.0f;
    s.reflection = shading.highlight_width;
    s.fall_off = shading.density_slope;
    s.highlight_digit = shading.d1;
    s.highlight_exponent = static_cast<float>(shading.d2);
    s.highlight_gap = 1.0f;
    s.rim = ball_shading.rim_width;
    s.rim_fall_off = ball_shading.rim_slope;
    s.rim_offset = ball_shading.rim_level;
    s.rim_threshold = ball_shading.rim_level_squared;
    return s;
}

}  // namespace gittron
