/*
 * Gives parameters, which its header declares extern, its GITTRON_BLOCK entry.
 */
#include "common/parameter_block.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(ParameterBlock, parameters);

}  // namespace gittron
