// Registry of the global data blocks, so that reset_all_blocks() puts every block
// back to its initial values (tests call it in SetUp).
//
// Define each block once, in a .cpp of its owning folder:
//     GITTRON_BLOCK(ControlBlock, control_block);
// and declare it in its header:
//     extern ControlBlock control_block;
#pragma once

#include <cstddef>
#include <memory>
#include <span>

namespace gittron {

using BlockReset = void (*)();

// A registered block: how to reset it, and where it lives (for the tests that check which
// blocks a pass writes).
struct BlockInfo {
    BlockReset reset = nullptr;
    const void* address = nullptr;
    std::size_t size = 0;
    const char* name = "";
    const char* file = "";  // the source file that defines it
};

// Adds a block; called from static initialisers of the block definitions.
bool register_block(const BlockInfo& block);

// Every block registered so far.
std::span<const BlockInfo> registered_blocks();

// Puts every registered block back to its initial values.
void reset_all_blocks();

// Re-initialises one block in place (blocks can be too large for the stack).
template <class T>
void reinitialise(T& block) {
    std::destroy_at(&block);
    std::construct_at(&block);
}

}  // namespace gittron

#define GITTRON_BLOCK_CAT2(a, b) a##b
#define GITTRON_BLOCK_CAT(a, b) GITTRON_BLOCK_CAT2(a, b)
#define GITTRON_BLOCK(Type, name)                                                              \
    Type name;                                                                                 \
    [[maybe_unused]] static const bool GITTRON_BLOCK_CAT(registered_, name) =                  \
        ::gittron::register_block({[] { ::gittron::reinitialise(name); }, &name, sizeof(name), #name, __FILE__})
