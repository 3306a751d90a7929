// The neighbour listings: short contacts (NEIGHB modes 0-2), bonded partners with the bond
// angles at each centre (mode 3 and above), and ligands in a local frame (DRILL).
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"

namespace gittron {

inline constexpr int32_t kNeighbourRadiusTypes = 20;

struct NeighbourWords {
    // Van der Waals radii by element code, built once per listing (up to 20 types).
    int32_t radius_count = 0;
    FixedArray<int32_t, kNeighbourRadiusTypes> radius_element{};
    FixedArray<float, kNeighbourRadiusTypes> radius{};
    // 1: find pairs and bond partners by scanning the whole atom and bond tables (the
    // oracle of the cell grid and the per-atom bond lists); 0: the fast forms.
    int32_t plain_scan = 0;
};

extern NeighbourWords neighbour_words;

// mode 0 all short contacts, 1 and 2 only non-bonded ones (default factors 0.85 and 0.7);
// 3 and above the bonded partners of every centre with the angles between them. Reads real
// argument 1 (factor) and integer arguments 1 and 2 (no pauses / no angles, own radii).
void NEIGHB(int32_t mode);

// The ligands of every centre in a frame fixed by its first bonds.
void DRILL();

}  // namespace gittron
