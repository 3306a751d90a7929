// The control panel's light levels that FARBE reads.
#pragma once

#include <cstdint>

namespace gittron {

// Light mode and the three fixed levels of the control panel that FARBE reads.
struct PanelLightWords {
    int32_t light_mode = 0;
    float fixed_base = 0.0f;
    float fixed_total = 0.0f;
    float fixed_peak = 0.0f;
};
extern PanelLightWords panel_light;

}  // namespace gittron
