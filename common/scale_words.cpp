/*
 * Provides the single shared scale block that the header declares extern.
 */
#include "common/scale_words.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(ScaleWords, scale_words);

}  // namespace gittron
