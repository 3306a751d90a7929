/*
 * Sets up the BallWords structure as the block named ball_words.
 */
#include "render/picture/ball_words.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(BallWords, ball_words);

}  // namespace gittron
