// The tokenizer's items of one line of a foreign structure file, for the converters that
// read their lines as the card reader reads cards (numbers, words of a few letters, and
// the separator that follows each item). The line is tokenized in the card line buffer;
// the card line, the item list and the quoted text are put back afterwards, so a
// conversion leaves the reader's state as it found it.
#pragma once

#include <cstdint>
#include <string>

#include "common/fixed_array.hpp"
#include "shell/tokenizer.hpp"

namespace gittron {

struct LineItems {
    int32_t count = 0;
    FixedArray<double, kMaxItems> values{};
    FixedArray<int32_t, kMaxItems> types{};  // + separator code after a number, - after a word, 0 glued

    double value(int32_t i) const { return i >= 1 && i <= count ? values[i] : 0.0; }
    int32_t type(int32_t i) const { return i >= 1 && i <= count ? types[i] : 0; }
    bool is_word(int32_t i) const { return type(i) < 0; }
    bool is_number(int32_t i) const { return type(i) > 0; }
    // The separator code that follows item i (0 when glued).
    int32_t separator(int32_t i) const { return (type(i) < 0 ? -type(i) : type(i)) % 100; }
    // Word code of item i (value + 0.234, truncated), 0 for numbers.
    int32_t word(int32_t i) const;
};

// Items of an 80-column line from column 1 up to the first ':' or ';' (as the tokenizer
// stops there), with the given letter limit (1-4).
LineItems line_items(const std::string& line, int32_t letter_limit);

// trunc(v) as an integer, saturating far outside the int32 range.
int32_t truncated_int(double v);

}  // namespace gittron
