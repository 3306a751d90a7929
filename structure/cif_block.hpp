// One data block of a lexed CIF: its tag-value pairs and its loops, with the rules of
// the syntax checked (every tag has a value, every loop row is complete).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "structure/cif_lexer.hpp"

namespace gittron {

struct CifLoop {
    std::vector<int32_t> tags;    // item indices (0-based) of the loop's tags
    std::vector<int32_t> values;  // item indices of its values, row by row
    int32_t rows() const { return tags.empty() ? 0 : static_cast<int32_t>(values.size() / tags.size()); }
};

struct CifBlock {
    std::string name;
    std::vector<std::pair<int32_t, int32_t>> pairs;  // tag item, value item
    std::vector<CifLoop> loops;
};

// Tag key: lower case, with a '.' (the DDLm spelling "_cell.length_a") read as '_'.
std::string cif_tag_key(std::string_view tag);

class CifBlockView {
public:
    CifBlockView(const std::vector<CifItem>& items, const CifBlock& block);

    // Item index of the value of a single tag (not in a loop), or -1.
    int32_t value_of(std::string_view key) const;
    // Loop holding the tag and the tag's column (0-based); nullptr when none.
    const CifLoop* loop_of(std::string_view key, int32_t& column) const;
    // Column of a tag in a loop, or -1.
    int32_t column_of(const CifLoop& loop, std::string_view key) const;
    const CifItem& item(int32_t index) const { return items_[static_cast<std::size_t>(index)]; }
    const CifBlock& block() const { return block_; }

private:
    const std::vector<CifItem>& items_;
    const CifBlock& block_;
};

// Reads the block whose data_ item stands at index start (-1: the items from the
// start of the file up to the first data_ item) up to the next data_ or global_
// item. False with a message text and its line when the block breaks the syntax.
bool read_cif_block(const std::vector<CifItem>& items, int32_t start, CifBlock& block, std::string& error,
                    int32_t& error_line);

}  // namespace gittron
