// Element table: 96 elements by atomic number, with the packed symbol code,
// the packed van der Waals / ionic radii and the default colour code.
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"

namespace gittron {

inline constexpr int32_t kElementCount = 96;

struct ElementTable {
    // Symbol letters as character-table codes, first + 100 x second.
    FixedArray<int32_t, kElementCount> symbol_code;
    // sign x (van der Waals radius x 10,000 + ionic radius), radii in thousandths of an Angstrom.
    FixedArray<int32_t, kElementCount> packed_radii;
    // Default colour code (main colour x 1000 + shade).
    FixedArray<int32_t, kElementCount> colour_code;

    ElementTable();
};

extern ElementTable element_table;

// Element code of a symbol of one or two letters ("C", "Na"); 0 for anything else.
int32_t element_code_of_symbol(const char* symbol);

// Van der Waals and ionic radius (Angstrom) of a packed radii word; the ionic radius
// carries the word's sign.
float vdw_radius_of(int32_t packed);
float ionic_radius_of(int32_t packed);

}  // namespace gittron
