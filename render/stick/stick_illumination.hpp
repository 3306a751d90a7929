// Intensity of one point of a stick's surface (STABOB): diffuse light, highlight, edge
// shading and outline emphasis, and whether the point needs the cast-shadow test.
#pragma once

#include <cstdint>

namespace gittron {

struct DrawingContext;

struct StickIllumination {
    // ---- per stick and dash ---------------------------------------------------------------
    float axial_normal[3] = {0, 0, 0};  // axis part of the normal of a tapered stick
    float normal_length = 1.0f;         // |N|
    float reflection[3] = {0, 0, 0};    // second light vector x 2 / |N|^2
    float reflection_offset = 0.0f;     // (second light vector . tilted light) + 1
    int32_t lighting_switch = 1;        // 0: points keep the intensity they have
    int32_t raster_switch = 0;
    int32_t signed_style_code = 0;
    int32_t edge_shading_switch = 0;    // negative: no edge shading
    // ---- per point ---------------------------------------------------------------------------
    float across = 0.0f;                // 0 in the middle of the visible width, 1 at its edges
    int32_t line_counter = 0;
    // ---- results ---------------------------------------------------------------------------
    float intensity = 1.0f;
    int32_t skip_shadow_test = 0;
    float shadow_intensity = 0.0f;
    float mean_intensity = 0.0f;
    float maximum_intensity = 0.0f;
};

// Lights the surface point p whose axis point at the same place is origin, with the stick
// words l and the shading words of the context's colour words.
void STABOB(DrawingContext& cx, StickIllumination& l, int32_t shading_code, const float p[3], const float origin[3]);

}  // namespace gittron
