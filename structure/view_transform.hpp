// TRANSF: cell-to-Cartesian conversions on the unit-cell corner pseudo-atoms and the
// alignment of a lattice direction with the viewer.
#pragma once

#include <array>
#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/view_block.hpp"

namespace gittron {

// TRANSF's own words, kept between calls.
struct TransformWords {
    // Corner pseudo-atoms 1 to 4 as last found: P4 is the cell origin, Pk - P4 the edges.
    std::array<Vector3, 4> corner{};
    // Cell edges a, b, c (rows of the cell operator) and the reciprocal vectors a*, b*, c*
    // (rows of the reciprocal operator) of the last set-up.
    std::array<Vector3, 3> edge{};
    std::array<Vector3, 3> reciprocal{};
    int32_t alignment_flag = 0;  // set while the alignment re-runs the set-up after its half turn
};

extern TransformWords transform_words;

// |mode| 1 (and any value outside 2..7) cell set-up from the corners: the cell operator
// goes to the setting matrix and, for mode >= 0, its inverse transposed (rows a*, b*, c*)
// to the card matrix. 2 fractional coordinates of the reference atom (mode > 0) or of the
// reference vector (mode < 0); 3 [u v w] as a view-frame vector; 4 the normal of (h k l);
// 5 the viewing axis in lattice components; 6 the indices of the plane facing the viewer;
// 7 turn the longest projected cell edge along +x (after a half turn about x when the
// reference vector points away from the viewer). Results go to the reference vector.
void TRANSF(int mode);

// The modes of TRANSF.
namespace transf {
inline constexpr int cell_set_up = 1;
inline constexpr int fractional_coordinates = 2;
inline constexpr int lattice_direction = 3;
inline constexpr int plane_normal = 4;
inline constexpr int viewing_axis_in_lattice = 5;
inline constexpr int plane_facing_viewer = 6;
inline constexpr int align_longest_edge = 7;
}  // namespace transf

}  // namespace gittron
