// Small models for the stick tests: atoms and bonds put straight into the tables.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"

namespace gittron::test {

// Atom i with the given element and colour codes, labelled by its number; the atom count
// grows to take it.
inline void put_model_atom(int32_t i, int32_t element, int32_t colour, float x, float y, float z, float r) {
    atom_table.atom_count = std::max(atom_table.atom_count, i);
    atom_table.element_code[i] = element;
    atom_table.label_code[i] = i;
    atom_table.colour_code[i] = colour;
    atom_table.x[i] = x;
    atom_table.y[i] = y;
    atom_table.z[i] = z;
    atom_table.radius[i] = r;
}

// An atom of element `element` (carbon by default) with a colour from its number.
inline void put_atom(int i, float x, float y, float z, float r, int32_t element = 6) {
    put_model_atom(i, element, 1000 * (1 + i % 5) + 5, x, y, z, r);
}

// A bond between atoms a and b; returns its number.
inline int32_t put_bond(int32_t a, int32_t b, float radius, int32_t style = 1000) {
    const int32_t k = ++bond_table.bond_count;
    bond_table.bond_code[k] = make_bond_code(a, b);
    bond_table.style_code[k] = style;
    bond_table.bond_radius[k] = radius;
    return k;
}

}  // namespace gittron::test
