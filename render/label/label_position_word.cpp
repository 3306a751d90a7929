/*
 * Packs a label placement into one decimal word and reads it back. Offsets are biased by 500 to
 * keep their digits non-negative, and the smallest packed word is 1001, clear of the 0 and -1
 * markers. The quarter-turn helper works on plain offsets, independently of the word.
 */
#include "render/label/label_position_word.hpp"

#include <algorithm>
#include <cmath>

namespace gittron {

int32_t label_offset_hundredths(float offset) {
    const double v = static_cast<double>(offset) * 100.0;
    // The negated comparison also catches NaN, which could not be cast; the result lies outside
    // the packable range.
    if (!(std::fabs(v) < 1.0e6)) return v < 0.0 ? -1000000 : 1000000;
    return static_cast<int32_t>(v < 0.0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

int32_t pack_label_position(int32_t fit_mode, int32_t layout, float half_diagonal, float offset_x, float offset_y) {
    int32_t dx = label_offset_hundredths(offset_x), dy = label_offset_hundredths(offset_y);
    if (std::abs(dx) > 499 || std::abs(dy) > 499) dx = dy = 0;
    const double d = static_cast<double>(half_diagonal) * 100.0;
    const int32_t size = d > 0.0 ? static_cast<int32_t>(std::min(d, 99.0)) : 0;
    const int32_t f = std::clamp(fit_mode, -1, 1);
    // Fit 0, layout 1, half diagonal 0.25 and offset (0.30, -0.12) give 325530488.
    return (f + 1) * 200000000 + (layout != 0 ? 1 : 0) * 100000000 + size * 1000000 + (dx + 500) * 1000 + (dy + 500);
}

LabelPosition unpack_label_position(int32_t word) {
    LabelPosition p;
    if (word <= 0) return p;
    p.fit_mode = word / 200000000 - 1;
    p.layout = (word / 100000000) % 2;
    p.half_diagonal = (word % 100000000) / 1000000;
    p.offset_x = static_cast<float>((word % 1000000) / 1000 - 500) / 100.0f;
    p.offset_y = static_cast<float>(word % 1000 - 500) / 100.0f;
    return p;
}

// The double modulo maps negative turns too: q = -1 acts as 3.
void turn_label_offset(int32_t q, bool into_picture, float& dx, float& dy) {
    const float x = dx, y = dy;
    switch (((q % 4) + 4) % 4) {
        case 1: dx = into_picture ? -y : y; dy = into_picture ? x : -x; break;
        case 2: dx = -x; dy = -y; break;
        case 3: dx = into_picture ? y : -y; dy = into_picture ? -x : x; break;
        default: break;
    }
}

}  // namespace gittron
