// The label position word kept per atom: where a label was placed, so that a later picture
// redraws it there. value = (f + 1)·2e8 + j·1e8 + D·1e6 + (dx + 500)·1000 + (dy + 500);
// 0 means no stored position, -1 that no place was found.
#pragma once

#include <cstdint>

namespace gittron {

inline constexpr int32_t kLabelNotPlaced = -1;

struct LabelPosition {
    int32_t fit_mode = 0;       // -1 beside the ball, 0 on it, 1 no fit test
    int32_t layout = 0;         // 0 side by side, 1 stacked
    int32_t half_diagonal = 0;  // half diagonal of the label box x 100, at most 99
    float offset_x = 0.0f, offset_y = 0.0f;  // label centre relative to the ball centre
};

// Offset x 100 rounded half away from zero.
int32_t label_offset_hundredths(float offset);

// Packs a position. The half diagonal field holds two digits: a larger box (labels of
// models drawn small) is stored as 99, so the field never spills into the layout and
// fit digits. Offsets beyond +-4.99 are stored as no offset.
int32_t pack_label_position(int32_t fit_mode, int32_t layout, float half_diagonal, float offset_x, float offset_y);

// Reads a stored word (> 0) back.
LabelPosition unpack_label_position(int32_t word);

// A label offset turned by q quarter turns from the label's own frame into the picture
// (CHARAC turns the whole label about the ball centre), or back.
void turn_label_offset(int32_t q, bool into_picture, float& dx, float& dy);

}  // namespace gittron
