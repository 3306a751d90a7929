/*
 * Provides the single shared picture copy that the header declares extern.
 */
#include "common/projected_model.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(ProjectedModel, projected_model);

}  // namespace gittron
