/*
 * Gives the shared group_weights table its GITTRON_BLOCK entry.
 */
#include "common/group_weights.hpp"

namespace gittron {

GITTRON_BLOCK(GroupWeights, group_weights);

}  // namespace gittron
