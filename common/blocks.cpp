#include "common/blocks.hpp"

#include <vector>

namespace gittron {

namespace {
std::vector<BlockReset>& registry() {
    static std::vector<BlockReset> resets;
    return resets;
}
}  // namespace

bool register_block(BlockReset reset) {
    registry().push_back(reset);
    return true;
}

void reset_all_blocks() {
    for (BlockReset reset : registry()) reset();
}

}  // namespace gittron
