// Scale words of the picture layout: what FACBER saves and restores around every
// picture, the automatic-scale and lock words, the margins, and the layout words that
// ORGBER leaves for the scale listing. The scale factor F (cm per Angstrom) and the
// picture origin (x0, y0 in cm) themselves are control-block words, reached through
// scale_factor() and picture_origin_x() / picture_origin_y().
#pragma once

#include <cstdint>

#include "common/control_block.hpp"

namespace gittron {

// F >= this is a fixed scale; below it a request for automatic scaling.
inline constexpr float kFixedScaleMinimum = 0.001f;
// An origin x0 at or above this asks for a drawing area of a multi-area picture.
inline constexpr float kAreaOriginMark = 999.9f;

struct ScaleWords {
    // F, x0, y0 as they were when the last compute call began; FACBER(2) restores them.
    float saved_scale = 0.0f;
    float saved_origin_x = 0.0f;
    float saved_origin_y = 0.0f;
    // 1 when the scale in use was computed (or is a locked computed scale), 0 when it is
    // the user's fixed factor.
    int32_t automatic_scale_flag = 0;
    // 0 free; 1 a computed scale is locked; -1 the same while the second half of a
    // stereo pair is drawn.
    int32_t scale_lock = 0;
    float lock_origin_x = 0.0f;  // the origin kept when the scale was locked
    float lock_origin_y = 0.0f;
    // cm kept free at each side by automatic scaling (absolute values are used); a
    // negative x margin also makes SIZEXY allow for full-size balls.
    float margin_x = 1.0f;
    float margin_y = 1.0f;
    int32_t last_scale_mode = 0;  // |mode| of the last FACBER call

    // Layout words of ORGBER for the scale listing.
    float picture_size_x = 0.0f;      // cm: the model's extent times F plus 2 cm
    float picture_size_y = 0.0f;
    float same_count_factor = 0.0f;   // largest F needing no more drawing areas than now
    float fewer_count_factor = 0.0f;  // largest F for one area less (0: one area suffices)
    int32_t area_count = 0;           // number of drawing areas

    // TEMPRO: 1 while the page turn is applied to the atoms, and the turn applied.
    int32_t page_turn_applied = 0;
    int32_t applied_turn_code = 0;

    // Panel words the layout reads (tile size of a Resolution Enhancement in cm, page
    // turn code 0..3); kept here until the panel state block carries them.
    float tile_width = 0.0f;
    float tile_height = 0.0f;
    int32_t page_turn_code = 0;
};

extern ScaleWords scale_words;

inline float& scale_factor() { return control_block.model_scale_factor; }
inline float& picture_origin_x() { return control_block.picture_origin[0]; }
inline float& picture_origin_y() { return control_block.picture_origin[1]; }

}  // namespace gittron
