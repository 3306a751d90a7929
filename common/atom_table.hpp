// The model's atom table: per-atom arrays of capacity 39,999 (1-based).
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"
#include "common/limits.hpp"

namespace gittron {

struct AtomTable {
    int32_t atom_count = 0;
    // Element letters packed in base 100 (first letter lowest); 1 = unit-cell corner;
    // negative while the atom is a copy made during the current data set.
    FixedArray<int32_t, kAtomLimit> element_code{};
    // group x 1,000,000 + suffix letter x 10,000 + serial.
    FixedArray<int32_t, kAtomLimit> label_code{};
    // main colour x 1000 + shade; negative = not drawn.
    FixedArray<int32_t, kAtomLimit> colour_code{};
    // 90,000 + flag bits; sign = group-$ membership.
    FixedArray<int32_t, kAtomLimit> flag_word{};
    // Packed label placement; 0 = automatic.
    FixedArray<int32_t, kAtomLimit> label_position{};
    FixedArray<float, kAtomLimit> radius{};
    FixedArray<float, kAtomLimit> x{};
    FixedArray<float, kAtomLimit> y{};
    FixedArray<float, kAtomLimit> z{};
    // Model-building work arrays (bond tolerance factor and signed element radius of the
    // bond criterion).
    FixedArray<float, kAtomLimit> tolerance_factor{};
    FixedArray<float, kAtomLimit> element_radius{};

    // The number of atoms, kept within the table's capacity.
    int32_t count() const { return std::clamp(atom_count, 0, kAtomLimit); }

    // Copies every word of atom `from` onto atom `to`.
    void copy_atom(int32_t to, int32_t from) {
        element_code[to] = element_code[from];
        label_code[to] = label_code[from];
        colour_code[to] = colour_code[from];
        flag_word[to] = flag_word[from];
        label_position[to] = label_position[from];
        radius[to] = radius[from];
        x[to] = x[from];
        y[to] = y[from];
        z[to] = z[from];
        tolerance_factor[to] = tolerance_factor[from];
        element_radius[to] = element_radius[from];
    }
};

extern AtomTable atom_table;

// A selection marks atom set B by adding this to the absolute element code (keeping the sign).
inline constexpr int32_t kSetBMark = 100000000;

// Number of atoms in use, bounded by the table's capacity.
inline int32_t atoms_in_use() {
    return atom_table.count();
}

// The element code of an atom without the selection sign and without a set-B mark, so that
// element tests (hydrogen, carbon, corner) hold while a selection is being made.
inline int32_t element_of(int32_t atom) {
    const int64_t code = atom_table.element_code[atom];
    return static_cast<int32_t>((code < 0 ? -code : code) % kSetBMark);
}

}  // namespace gittron
