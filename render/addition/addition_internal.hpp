// Shared helpers of the 2-D additions: the words prepared for one call, the clip rectangle,
// the colour and the selection.
#pragma once

#include <cstdint>

namespace gittron {

struct DrawingContext;

// The drawing context the 2-D additions draw with (their text and fills): the picture
// passes' own, since the additions draw between the passes on the drawing thread.
DrawingContext& addition_context();

// What one ADDPL call works with, prepared on entry.
struct AdditionCall {
    int mode = 1;
    float line_width = 0.0f;   // cm, as adjusted for the device
    int32_t w = 1;             // line width in device units (at least 1)
    int32_t lines = 1;         // parallel lines of line work
};

// Clip rectangle = picture frame within the drawing limits, times `scale` (1 for cm).
void set_addition_clip(float scale);
// Number of parallel lines of line work: 1, or INT(p + 0.8) when p > 1.
int32_t line_work_lines();
// Selects colour pair 1 while colour groups are on.
void select_addition_colour();
// Atoms are selected by the current command.
bool atoms_selected();
// True when the second command letter is `c`.
bool second_letter_is(char c);

void addition_point_list(const AdditionCall& call);
void addition_text(const AdditionCall& call);

}  // namespace gittron
