// A click on the text shown in the graphics window takes a token from it into the input line:
// a page number of a manual page, the number after an arrow "-->", the number of a numbered
// choice, a file name while one is asked for.
#pragma once

#include <cstdint>
#include <string>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

inline constexpr int kTextPickColumns = 78;
inline constexpr int kTextPickRows = 26;

using TextRows = FixedArray<FixedText<kTextPickColumns>, kTextPickRows>;

// The token under column col of row `row` of the text rows (row 1 the top row), given the
// answer kind of the waiting prompt; "" when the click takes nothing.
std::string text_token(const TextRows& rows, int32_t col, int32_t row, int32_t answer_kind);

// SURFTX: the token under text cell (col, row) of the line buffer becomes the message line
// (echoed); result 1 when a token was taken, else 0.
void SURFTX(int32_t col, int32_t row, int32_t& result);

}  // namespace gittron
