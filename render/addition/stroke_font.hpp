// The stroke font: CHARAC draws (or tests, or measures) one glyph of the packed stroke-font
// table; VERCHA tests a point against the discs of the balls in front of a labelled ball.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/limits.hpp"
#include "render/picture/renderer_state.hpp"

namespace gittron {

struct DrawingContext;
struct OccluderList;

inline constexpr int kTextOccluderCapacity = 3999;
inline constexpr int kGlyphQuestionMark = 30121;

// Stroke-text parameters, the text occluder list and the scratch points of the tests.
struct StrokeText {
    int32_t glyph_code = 0;        // glyph to draw; the sign is dropped
    int32_t copy_count = 1;        // copies along the glyph's second direction
    float m11 = 1.0f, m12 = 0.0f, m21 = 0.0f, m22 = 1.0f;  // grid -> picture
    float label_dot_shift_x = 0.0f, label_dot_shift_y = 0.0f;
    float base_x = 0.0f, base_y = 0.0f;  // picture position of grid point (0, 0)
    float step_x = 0.0f, step_y = 0.0f;  // copy spacing and stroke sample spacing
    int32_t hidden_count = 0, point_count = 0;
    int32_t fit_result = 0;        // 0 fits, 1 left the fit disc, -1 behind the facing plane
    float fit_radius2 = 0.0f;
    int32_t quarter_turns = 0;
    int32_t slant = 0;             // grid units per glyph height
    int32_t fit_mode = 0;          // 0 on the ball, negative beside it, positive no test
    int32_t turn_switch = 0;       // nonzero: label points turned by the label turn matrix
    // Words of the current ball that only the text drawing reads.
    int32_t line_width_dots = 1;
    float facing_x = 0.0f, facing_y = 0.0f, facing_z = 1.0f, facing_threshold = 0.0f;
    Mat3 label_turn{{{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    // Discs of the balls in front of the labelled ball (picture coordinates).
    int32_t occluder_count = 0;
    FixedArray<float, kTextOccluderCapacity> disc_x{}, disc_y{}, disc_r2{};
    // Points collected (mode -3) or measured (mode -4).
    int32_t scratch_count = 0;
    FixedArray<float, kAtomLimit> scratch_x{}, scratch_y{};
};
extern StrokeText stroke_text;

// mode 0 flat 2-D text; positive: label on the current ball; -1 fit and visibility test;
// -2 fit test only; -3 collect offsets from the ball centre; -4 measure grid points.
// The label modes (positive, -1) test their points against hiding; the others take nullptr.
void CHARAC(DrawingContext& cx, int mode, const OccluderList* hiding);
void VERCHA();

// One decoded grid point of a glyph; pen 1 draws to it, 0 moves to it.
struct GlyphPoint {
    int32_t x = 0, y = 0, pen = 0;
};
inline constexpr int kGlyphPointCapacity = 400;
// Decodes glyph `code` (sign dropped, a missing code gives '?') into points; returns the
// count. The first point keeps its stored pen (CHARAC reverses it).
int decode_glyph(int32_t code, GlyphPoint* points, int capacity);
// True when the table holds a head word for the glyph.
bool glyph_present(int32_t code);

}  // namespace gittron
