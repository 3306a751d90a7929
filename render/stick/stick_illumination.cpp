/*
 * Lights one surface point of a stick. The normal is the axial part set per dash plus the vector
 * from the axis to the point; its angles to the light and the second light give the intensity,
 * which edge shading and outline emphasis then change. The per-dash words of l must be filled
 * before the first call. The maximum is carried from call to call until the caller resets it.
 */
#include "render/stick/stick_illumination.hpp"

#include <algorithm>
#include <cmath>

#include "common/blocks.hpp"
#include "common/parameter_block.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/renderer_state.hpp"

namespace gittron {

void STABOB(DrawingContext& cx, StickIllumination& l, int32_t shading_code, const float p[3], const float origin[3]) {
    const ShadingParameters& sp = cx.colour.shading;
    const ParameterBlock& pb = picture_words();
    const BallGeometry& s = cx.ball;
    float n[3];
    for (int i = 0; i < 3; ++i) n[i] = l.axial_normal[i] + p[i] - origin[i];
    const float t = n[0] * s.tilted_light_matrix(3, 1) + n[1] * s.tilted_light_matrix(3, 2) +
                    n[2] * s.tilted_light_matrix(3, 3);
    const float a = sp.diffuse_level, b = sp.base_level;
    float value = l.intensity;
    l.skip_shadow_test = 0;
    bool plain = false;
    if (t < -1.0E-4f) {
        // Facing away from the light.
        value = sp.peak_level;
        l.skip_shadow_test = 1;
        if (l.lighting_switch == 0) {
            l.intensity = value;
            l.maximum_intensity = std::max(l.maximum_intensity, value);
            return;
        }
    } else {
        if (l.lighting_switch == 0) return;
        const float c = n[0] * s.tilted_light[1] + n[1] * s.tilted_light[2] + n[2] * s.tilted_light[3];
        const float length = l.normal_length > 1.0E-12f ? l.normal_length : 1.0E-12f;
        float r = std::fabs(1.0f - c / length);
        if (sp.d1 != 0) r = std::pow(r, pb.code37_first + 1.0f);
        value = a * r + b;
        if (l.signed_style_code < 0) {
            plain = true;
        } else {
            const float rn = l.reflection[0] * n[0] + l.reflection[1] * n[1] + l.reflection[2] * n[2];
            // The bracket is 1 minus the product of the mirrored light and the second light, so q
            // is largest where the two agree; a negative q leaves the diffuse value as it is.
            const float q = sp.highlight_level - (l.reflection_offset - rn * c);
            if (q >= 0.0f) value = value / (q * q * sp.cue_factor + 1.0f);
        }
    }
    if (!plain) {
        if (l.edge_shading_switch < 0) {
            l.shadow_intensity = sp.mean_level;
        } else {
            const float m = (b - 0.3f) * 0.14f;
            const float f = shading_code == 0 ? 0.5f : 0.22f;
            // With b = 0.3 and contrast 1, m is 0 and g runs from 0.9 in the middle to 1.4 at the
            // edge, or to 1.12 for a nonzero shading code.
            const float g = (1.0f - m) * pb.contrast * f * l.across + m + 0.9f;
            value = g * value;
            l.shadow_intensity = g * sp.mean_level;
        }
        if (l.skip_shadow_test == 0 && l.shadow_intensity < value) l.skip_shadow_test = 1 - pb.shadow_only_switch;
        l.mean_intensity = (sp.peak_level + 2.0f * b) / 3.0f;
        if (l.raster_switch < 1 && pb.shading_switch >= 0 && l.line_counter < pb.outline_line_count)
            value = (1.0f - value) * pb.outline_emphasis + value;
    }
    l.intensity = value;
    l.maximum_intensity = std::max(l.maximum_intensity, value);
}

}  // namespace gittron
