/*
 * Defines the one shared outline polygon through the block macro.
 */
#include "render/outline_polygon.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(OutlinePolygon, outline_polygon);

}  // namespace gittron
