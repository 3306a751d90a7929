/*
 * Gives file_name_block, which its header only declares extern, its GITTRON_BLOCK entry.
 */
#include "common/file_name_block.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(FileNameBlock, file_name_block);

}  // namespace gittron
