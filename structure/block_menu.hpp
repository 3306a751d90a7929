// The data-block menu of foreign files with several data blocks (MLDATS).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "structure/cif_lexer.hpp"

namespace gittron {

inline constexpr int32_t kMaxDataBlocks = 500;
inline constexpr int kBlockMenuKindCif = 6;

struct DataBlockEntry {
    int32_t position = 0;  // position of the block's data_ item in the item stream (from 1)
    std::string name;      // first 20 characters of the block name
};

// The blocks of the item stream that the menu offers: every data_ item except a block
// named global; at most 500 (further blocks replace the 500th entry).
std::vector<DataBlockEntry> list_data_blocks(const std::vector<CifItem>& items);

// kind 6 looks for CIF data blocks (other kinds find none). skip := the position of the
// chosen block's data_ item, or 0 (the first listed block, else the start of the file).
// With two or more blocks the list is shown and the user types a block number; with
// one block skip is its position.
void MLDATS(int kind, const std::vector<CifItem>& items, int32_t& skip);

}  // namespace gittron
