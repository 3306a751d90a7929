// The coordinates kept when a rotation command begins, the view written back as command
// lines, and the names of the frame files of a recorded rotation.
#pragma once

#include <cstdint>
#include <string>

namespace gittron {

// |k| 1 (and 0, above 4): accumulated view transform := identity; 2 keep the coordinates;
// 3 restore them, re-align and apply the transform; 4 write the view lines. -3 applies the
// accumulated view transform to the current coordinates (a replayed view).
void SRCOOR(int k);
// 0 sets up the frame-name base and resets the counter; any other k names the next frame
// file and opens it in the SaveImg category.
void ANIFIL(int k);
// The frame name for counter n of the current base (mol_001 ...).
void frame_name(int32_t n);

// A view line to the log file and, while one is recorded, the Echo file.
void write_view_line(const std::string& line);

// Lattice direction [u v w] towards the viewer, then the longest projected cell edge along x.
void align_on_lattice(int32_t u, int32_t v, int32_t w);

}  // namespace gittron
