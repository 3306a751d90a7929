/*
 * Holds the shared control_block and shell_words, starting from their header defaults.
 */
#include "common/control_block.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(ControlBlock, control_block);
GITTRON_BLOCK(ShellWords, shell_words);

}  // namespace gittron
