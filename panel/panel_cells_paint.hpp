// Paints the panels that are lists of fields (the rotation panel, the phases of long
// operations in the status row, the user fields) with the panel's field routines.
#pragma once

#include <vector>

#include "panel/rotation_panel.hpp"

namespace gittron {

void paint_cells(const std::vector<PanelCell>& cells);
// Painter action 7: the rotation panel for the panel status value, from the rotation words
// and the display parameters' values.
void paint_rotation_panel();
// The part of the strip the rotation panel covered, in the window's background colour:
// the normal fields painted back over it leave margins between them.
void clear_rotation_panel();
// Painter action 28 for the user fields (status value -99) and the phases of long
// operations (status values from 30 on); false leaves the status value to the status row.
bool paint_status_cells();

}  // namespace gittron
