// The tokenizer: splits one line into the item list of numbers and words, each with
// the separators that follow it.
#pragma once

#include <cstdint>
#include <limits>

#include "common/fixed_array.hpp"
#include "shell/character_table.hpp"  // separator codes packed in the item types

namespace gittron {

inline constexpr int kMaxItems = 60;
inline constexpr int kMaxDigits = 9;
inline constexpr int kMaxLetters = 4;
inline constexpr double kWordMark = 0.1;  // a word's value is its word code + 0.1
// Whole numbers: an item written with digits alone keeps the exact value of all its digits,
// up to this limit (more than any reader takes); words and numbers with a point have none.
inline constexpr int64_t kWholeNumberLimit = 999'999'999'999;
inline constexpr int64_t kNotWholeNumber = std::numeric_limits<int64_t>::min();

// The item list. Values are kept in double so that a word code of four letters
// (up to 28282828) stays exact; numbers are computed in single precision.
struct ItemListBlock {
    int32_t item_count = 0;
    FixedArray<double, kMaxItems> item_values{};
    // +packed separator code for a number, -packed code for a word, 0 when the item was
    // ended by a token of the other kind.
    FixedArray<int32_t, kMaxItems> item_types{};
    // The exact value, with its sign, of every item written with digits alone (no point),
    // for readers that need more than single precision (the pair codes of the connection
    // card); kNotWholeNumber for the other items.
    FixedArray<int64_t, kMaxItems> whole_numbers{};
    int32_t scan_column = 1;          // where the next call starts; > 80 when the line is done
    int32_t resume_mode = 0;          // 0, 1 after ';', 2 after ','
    int32_t letter_limit = 2;         // letters kept per word, 1-4
    int32_t comma_statement_flag = 0; // 1: ',' ends a statement
    int32_t navigation_selector = -1; // packed code of the separators before the first item
    int32_t dropped_items = 0;        // items beyond the 60 the list holds (last call)
};

extern ItemListBlock item_list;

// Tokenizes: mode 0 scans the card line buffer from the scan column to column 80 with
// quoted-text detection (the quoted text goes to the quoted-text buffer, flag in the
// quoted-text flag); any other mode scans the quoted-text buffer to column 16.
void INTPRT(int mode);
// INTPRT looking at every column in turn (the test oracle of its faster scan).
void tokenize_column_by_column(int mode);

// Closes the open token of the tokenizer's work state and appends it (1 number, 2 word).
// Only INTPRT calls it.
void STRING(int kind);

// Word code of a text with the given letter limit (first letter in the lowest places).
int32_t word_code(const char* letters, int limit);

// First-letter code of an item value: (integer part of (|value| + 0.234)) mod 100.
int32_t first_letter_code(double value);

}  // namespace gittron
