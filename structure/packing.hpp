// Packing: fills a region of the crystal with whole-cell translated copies of the data
// set's atoms, atom by atom or molecule by molecule. The region is a box in fractional
// coordinates (card values 1-6), cut by the faces of the face list and by a sphere when
// they are given. Coordinates are fractional (packing runs before the data set's end).
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"

namespace gittron {

// Box limits and atom coordinates beyond this many cells are refused: a float keeps a
// coordinate of 4096 cells to within the duplicate tolerance, and no model of 39,999 atoms
// reaches that far.
inline constexpr float kPackingCoordinateLimit = 4096.0f;
// Trial positions (atoms of the data set x cells of the box) above this are refused.
inline constexpr double kPackingTrialLimit = 1.0e8;

// Work words of the packing.
struct PackingWork {
    FixedArray<float, 3> cell_position{};   // P: the current atom or molecule centre, in the box
    FixedArray<float, 3> trial_position{};  // Q = P + (u, v, w)
    FixedArray<int32_t, 3> range_low{};     // whole-cell ranges
    FixedArray<int32_t, 3> range_high{};
    FixedArray<int32_t, 3> translation{};   // Q - P of the copy CELLHR makes
    int32_t range_first = 0;                // atom range of the current atom or molecule
    int32_t range_count = 0;
    int32_t molecule_key = 0;
    int32_t estimate = 0;                   // estimated copies (for the progress display)
    int32_t progress_step = 0;              // 0: no progress display
    int32_t made = 0;                       // copies tried so far
    int32_t last_progress = 0;
    int32_t stopped = 0;                    // 1: stopped by the user or by the atom limit
    int32_t use_duplicate_grid = 1;         // 0: plain duplicate scan (test oracle, benchmark)
};

extern PackingWork packing_work;

// Packs atoms one by one (argument 0) or molecules as wholes (not 0).
void CELLS(int32_t& packing_argument);
// Copies the atom range of the current atom or molecule by the translation Q - P.
void CELLHR();

// Estimated copies of a box: atoms of the data set x the box volume in cells.
double packing_estimate(const float* box);
// True when the box (x min, x max, y min, y max, z min, z max) and the data set's atoms
// are fit for packing: finite, within kPackingCoordinateLimit cells, and at most
// kPackingTrialLimit trial positions.
bool packing_input_is_sane(const float* box);

}  // namespace gittron
