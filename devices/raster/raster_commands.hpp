// The raster-file commands of the command language: save the picture ("USE Savefl"),
// restore a picture, and merge the tiles of a Resolution Enhancement.
#pragma once

#include <cstdint>

namespace gittron {

// "U S": argument < 0 reports the SaveImg name; 4 nothing; 5 the clipboard; 9 only keeps
// the option word; otherwise the file is asked for, opened and written (SAVRES).
void save_picture_command(int32_t argument);
// "U R": as the save, for the RestImg file (4 and 14 do nothing).
void restore_picture_command(int32_t argument);
// "Y J": asks for the target name and merges the tiles (MERGER).
void merge_tiles_command();

}  // namespace gittron
