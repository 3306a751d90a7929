/*
 * Gives the palette and the colour tables their separate GITTRON_BLOCK entries.
 */
#include "common/palette.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(PaletteBlock, palette);
GITTRON_BLOCK(ColourTables, colour_tables);

}  // namespace gittron
