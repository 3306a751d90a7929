/*
 * Keeps the list of global data blocks and resets them in the order they registered.
 */
#include "common/blocks.hpp"

#include <vector>

namespace gittron {

namespace {
// Created on first use, because blocks in other source files register during static
// initialisation, in no fixed order between files.
std::vector<BlockInfo>& registry() {
    static std::vector<BlockInfo> blocks;
    return blocks;
}
}  // namespace

bool register_block(const BlockInfo& block) {
    registry().push_back(block);
    return true;
}

std::span<const BlockInfo> registered_blocks() { return registry(); }

void reset_all_blocks() {
    for (const BlockInfo& block : registry()) block.reset();
}

}  // namespace gittron
