// The bounds of the words the parameter commands set, one rule per word. The parameter
// changer applies them to typed values; the data-set reader applies them to the same words
// read from cards (the ZPAR and CONN cards, through the hooks of shell/hooks.hpp), so a word
// holds the same values whichever path sets it.
#pragma once

#include <cstdint>

namespace gittron {

// A stick is drawn with at most 1000 lines (its line count follows the factor), and a
// ball with as many outline copies as its factor: a factor beyond that cannot be drawn and
// would walk billions of lines, so it is refused.
inline constexpr float kWidestLineFactor = 1000.0f;

// Whether a line-width factor (of balls, of sticks, or a line-width depth-cue end value) is
// taken: its magnitude is at most 1000 (not a number is refused too).
bool line_width_factor_fits(float factor);

// The main colour of a colour code or bond style code: min(|main|, 999).
inline constexpr int64_t kLargestMainColour = 999;
int64_t bounded_main_colour(int64_t main);

// A bond style code (main colour x 1000 + shade) with its main colour bounded, its shade and
// sign kept.
int32_t bounded_style_code(int32_t style);

// The stick style count, the whole part of a bond radius: the number of dashes its stick is
// drawn in. Every dash is drawn like a stick of its own (filled with a thousand lines when
// the radius is negative), so a picture's work grows with the count: it has at most two
// digits, as the bond radius field of a written data set (F7.3) holds it with either sign.
inline constexpr float kLargestStickStyleCount = 99.0f;
float bounded_stick_style_count(float count);  // within -99 .. 99

// The stick radius, the fraction of a bond radius: within 0.001 .. 0.5.
float bounded_stick_radius(float fraction);

// A bond radius with its stick style count and its stick radius bounded, its sign kept.
float bounded_bond_radius(float radius);

// Whether field `field` of the ZPAR card of group `group` takes `value`: false, with the
// message the command that sets the same word gives (344), when that command refuses it.
bool zpar_value_taken(int group, int field, float value);

}  // namespace gittron
