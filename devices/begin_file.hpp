// Begin files: blocks of lines that a plot file takes in place of its own prologue (the
// first block) and trailer (the second). Comment lines ('#' in column 1 or 2) are skipped;
// a line shorter than 3 characters ends a block; lines are read as 80 columns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gittron {

struct BeginBlock {
    int32_t counted = 0;             // non-comment lines read, the line that ends the block included
    std::vector<std::string> lines;  // the lines to copy, without trailing blanks
};

// Reads the next block from the begin file's unit (nothing when it is not open). A block
// with bytes that are not text (the escape character counts as text when escape_allowed)
// gives message 319 and is taken as no block at all.
BeginBlock read_begin_block(bool escape_allowed);

}  // namespace gittron
