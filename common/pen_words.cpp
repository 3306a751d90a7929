/*
 * Provides the single shared pen block that the header declares extern.
 */
#include "common/pen_words.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(PenWords, pen);

}  // namespace gittron
