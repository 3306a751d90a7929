// Fields of the control panel: a coloured body (with the divider strip of an item field),
// a rimmed frame, a shadowed label, a diamond marker. Every one is drawn on the current
// field box of the panel block, in the current field colour and shade.
#pragma once

#include <cstdint>
#include <string_view>

namespace gittron {

// Selects the pen: colour number and a shade 0-1 of its lightness steps.
void SURCOL(int colour, float shade);
// Blanks the title buffer (labels are drawn from it): all of it, or its first 15 columns.
void CLRTXT(int k);
// kind 1 body (style: field style), 2 frame, 3 label (-3 with the dark shadow), 4 diamond,
// 5 colour strip (style: strip row; negative hides it).
void FIELD(int kind, int style);

// Puts text into the title buffer and draws it as a label of the current field.
void field_label(std::string_view text, int kind, int style);

}  // namespace gittron
