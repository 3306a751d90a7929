// Surface cells: the periodicity of a lattice plane (hkl) seen as a surface. SRFPER finds
// two short lattice vectors in the plane that span its primitive two-dimensional cell
// (centring translations included), reports them with their angle and the plane normal,
// and appends four side faces that bound the slab along the two vectors. Face 1 is the
// plane, face 2 its opposite; the face list slots 3-6 hold the slab limits in surface cells.
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"

namespace gittron {

inline constexpr float kSurfaceDroppedLength = 100000000.0f;

struct SurfaceCellState {
    FixedArray<int32_t, 3> plane{};          // H: face 1's indices over their common divisor
    FixedArray<int32_t, 3> intercepts{};     // W
    FixedArray<int32_t, 3> work{};           // V, handed to SRFPHR
    FixedArray2<int32_t, 9, 3> candidate{};  // C1..C9 (C1, C2 later the integer surface vectors)
    FixedArray<float, 9> candidate_length{}; // squared, later plain metric lengths
    FixedArray<int32_t, 3> order{};          // the three shortest candidates
    FixedArray<int32_t, 3> translation{};    // T, in sixths of a cell
    FixedArray<int32_t, 3> first_translation{};
    int32_t have_first_translation = 0;
    FixedArray<float, 3> normal{};           // w: direct-space components of the plane normal
    float spacing = 0.0f;                    // d_hkl, Angstrom
    FixedArray<int32_t, 3> normal_indices{}; // W': the normal as small integers
    int32_t factor = 1;                      // 6 when centring candidates were added
};

extern SurfaceCellState surface_cell;

// Builds the surface cell of face 1; setting switch not 0: a setting transformation applies.
void SRFPER(int32_t& setting_switch);
// Divides the work vector V (its first n components decide) by their largest common divisor.
void SRFPHR(int32_t& n);
// Adds the centring translations of the lattice code that lie in the plane as candidates.
void SRFCNT(int32_t& setting_switch);
// Tests the variants of one centring translation (in sixths); may add one candidate.
void SRFCHR(int32_t& t1, int32_t& t2, int32_t& t3, int32_t& setting_switch);
// The plane normal w = G* H and the plane spacing d_hkl.
void SRFPRP();

// Metric length of a fractional vector.
float surface_metric_length(float x, float y, float z);

}  // namespace gittron
