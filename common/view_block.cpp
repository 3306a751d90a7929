/*
 * Provides the shared work vector and view block declared extern.
 */
#include "common/view_block.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(WorkVector, work_vector);
GITTRON_BLOCK(ViewBlock, view_block);

}  // namespace gittron
