// One data block of a lexed CIF: its tag-value pairs and its loops. Faults of the syntax
// (a value without a tag, a tag without a value, a loop whose last row is incomplete) are
// read past and listed, so that a fault in items nobody uses costs nothing but a note.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "structure/cif_lexer.hpp"

namespace gittron {

struct CifLoop {
    std::vector<int32_t> tags;    // item indices (0-based) of the loop's tags
    std::vector<int32_t> values;  // item indices of its values, row by row (complete rows only)
    int32_t given_values = 0;     // values in the file, those of an incomplete row included
    // A value count that is no multiple of the columns: the line of the incomplete last
    // row, or, when the rows do not keep the layout of the first row (a value missing or
    // extra before the end), the line of the first row out of step.
    int32_t fault_line = 0;
    // The rows as read do not stand where the file's lines put them: the count fault above,
    // or, with a whole count, a row that starts in the middle of a line where the rows
    // start lines and the lines do not hold whole rows (fault_line names its line then).
    bool out_of_step = false;
    int32_t out_of_step_row = 0;  // that row, from 1
    CifLexFault lexed_fault = CifLexFault::none;  // the first value the lexer read past a fault in
    int32_t lexed_fault_line = 0;
    int32_t faults = 0;  // faults read past in the loop
    bool incomplete() const { return given_values != static_cast<int32_t>(values.size()); }
    int32_t rows() const { return tags.empty() ? 0 : static_cast<int32_t>(values.size() / tags.size()); }
};

struct CifFault {
    int32_t line = 0;
    std::string text;
    int32_t loop = -1;  // index of the loop it concerns in the block's loops, or -1
};

// Faults kept with their text; further ones are only counted.
inline constexpr std::size_t kCifFaultsKept = 5;

struct CifBlock {
    std::string name;
    std::vector<std::pair<int32_t, int32_t>> pairs;  // tag item, value item
    std::vector<CifLoop> loops;
    std::vector<CifFault> faults;  // the first faults read past, in file order
    int32_t fault_count = 0;       // all faults read past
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

// Text of a loop's fault: "loop of _atom_site_label: 34 values for 4 columns", or for a whole
// count out of step "loop of _atom_site_label: row 3 starts within a line".
std::string cif_loop_fault_text(const std::vector<CifItem>& items, const CifLoop& loop);

// Reads the block whose data_ item stands at index start (-1: the items from the
// start of the file up to the first data_ item) up to the next data_ or global_
// item, reading past every fault of the syntax (listed in the block's faults): a value
// without a tag is skipped, a tag without a value has none, a loop keeps its complete rows.
CifBlock read_cif_block(const std::vector<CifItem>& items, int32_t start);

}  // namespace gittron
