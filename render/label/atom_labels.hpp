// Atom labels: the glyphs of a one- or two-line label, their positions and the two
// layouts (side by side, stacked), and drawing a laid-out label through CHARAC.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"

namespace gittron {

struct DrawingContext;

struct OccluderList;

inline constexpr int kLabelGlyphCapacity = 16;
inline constexpr int32_t kGlyphMinus = 30079;
inline constexpr int32_t kGlyphAsterisk = 30104;

// One label, reused for every atom.
struct LabelRecord {
    int32_t draw_mode = 1;           // CHARAC mode: -1 test, -2 fit test only, 1 draw
    int32_t layout = 0;              // 0 side by side, 1 stacked
    float offset_x = 0.0f, offset_y = 0.0f;
    float unit1 = 0.0f, unit2 = 0.0f;
    float side_half_width = 0.0f;
    float rise1 = 0.0f, drop2 = 0.0f, side_drop = 0.0f;
    float box_half_width = 0.0f, box_half_height = 0.0f;
    int32_t first_count = 0;
    int32_t second_first = 0, second_last = -1;  // index range of the second line in `glyphs`
    int32_t number = 0;              // |number| of the second line; 0: none for kinds 1 and 2
    FixedArray<int32_t, kLabelGlyphCapacity> glyphs{};
    FixedArray<float, kLabelGlyphCapacity> positions{};  // x of each glyph centre
    float half_width1 = 0.0f, half_width2 = 0.0f;
    float half_pen_x = 0.0f, half_pen_y = 0.0f;
    float stacked_half_height = 0.0f;
    int32_t descender = 0;
};
extern LabelRecord label_record;

// What the ball drawer hands the layout besides the atom.
struct LabelInputs {
    float size = 0.0f;               // label size after the model, scale and perspective factors
    int32_t line_width_dots = 1;
    float hatch_spacing = 0.0f;      // e
    int32_t value = 0;               // the number for kinds 6 and above (already x 100)
};

// Glyphs, positions and layouts of a label of `kind` (1..15) for `atom`.
void lay_out_label(int32_t kind, int32_t atom, const LabelInputs& in);

// A coordinate or distance as the label shows it: INT(100 v + 0.49 sign(v)).
int32_t label_hundredths(float v);

// Glyph codes of the second line for a number: a minus sign, up to five digits (a number
// of six or more digits shows five '*'), the suffix letter and the group mark.
int append_number_glyphs(int32_t number, int32_t suffix, int32_t group, int32_t* out);

// Draws the laid-out label (kinds 1 and 2 in their layout, kind 3 the first line only,
// kinds 4 and above the second line only) around the current ball.
void INSCHR(DrawingContext& cx, OccluderList& hiding, int32_t kind);

}  // namespace gittron
