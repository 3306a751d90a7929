/*
 * Gives data_set, shared by reader and model builder, its GITTRON_BLOCK entry.
 */
#include "common/model_dataset.hpp"

namespace gittron {

GITTRON_BLOCK(DataSetBlock, data_set);

}  // namespace gittron
