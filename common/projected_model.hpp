// The model as the picture being drawn sees it: positions, radii and codes of the atoms
// and bonds after the picture set-up (stereo turn, line-width growth, perspective) with
// the picture's hidden marks (negative element, colour and bond codes). The renderer's
// picture set-up fills it from the atom and bond tables for every pass; the drawers and
// the colour service read only this copy, so the atom and bond tables stay untouched
// while a picture is drawn.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/limits.hpp"

namespace gittron {

struct ProjectedModel {
    int32_t atom_count = 0;
    // View frame of the pass (x right, y up, z towards the viewer), perspective applied.
    FixedArray<float, kAtomLimit> x{}, y{}, z{}, radius{};
    // Depth and radius before perspective (equal to z and radius without it).
    FixedArray<float, kAtomLimit> depth{}, plain_radius{};
    // As in the atom table; negative element code: hidden for this picture; negative
    // colour code: not drawn (also an atom too close to the eye).
    FixedArray<int32_t, kAtomLimit> element_code{}, colour_code{};

    int32_t bond_count = 0;
    // As in the bond table; a negative bond code is hidden for this picture, 0 an empty slot.
    FixedArray<int32_t, kAtomLimit> bond_code{}, style_code{};
    FixedArray<float, kAtomLimit> bond_radius{};
};

extern ProjectedModel projected_model;

// Visits the bonds of the copy in order, skipping empty slots (bond code 0).
template <class Visit>
void for_each_projected_bond(Visit&& visit) {
    const int32_t n = projected_model.bond_count;
    for (int32_t b = 1; b <= n; ++b) {
        if (projected_model.bond_code[b] != 0) visit(b);
    }
}

}  // namespace gittron
