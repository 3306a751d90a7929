// Model builder: turns the cards of a structure data set (handed over in the card values)
// into the model: atoms, symmetry copies, unit-cell corners, cell metric, conversion to
// Cartesian coordinates, centring and the bond search at the end of the data set.
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"
#include "common/limits.hpp"
#include "structure/duplicate_index.hpp"

namespace gittron {

inline constexpr float kCornerRadius = 0.02f;
inline constexpr int32_t kCornerColour = -8001;

// Builder-private state kept between PREPA calls of one data set.
struct ModelBuilderState {
    int32_t bonds_given = 0;      // the last atom-or-bond card was a bond card
    // Runs of dropped corner cards: relative position of the run and its length.
    int32_t dropped_records = 0;
    int32_t dropped_run = 0;
    FixedArray<int32_t, kAtomLimit> dropped_position{};
    FixedArray<int32_t, kAtomLimit> dropped_count{};
    FixedArray<int32_t, 4> corner_found{};
    int32_t central_atom = 0;
    int32_t duplicate_grid_open = 0;  // PREHR mode 4 uses the hash grid
    DuplicateIndex duplicate_grid;    // the hash grid over the data set's atoms
};

extern ModelBuilderState model_builder;

// 1 store an atom, 2 symmetry copies, 3 operator in place, 4 cell metric, 5 end of data
// set (negative: appended), 6 packing, 7 corners once, 8 two bonds; 0 and above 8 act as 1.
void PREPA(int32_t& code);
namespace prepa {
inline constexpr int store_atom = 1;
inline constexpr int symmetry_copies = 2;
inline constexpr int operator_in_place = 3;
inline constexpr int cell_metric = 4;
inline constexpr int end_of_data_set = 5;
inline constexpr int packing = 6;
inline constexpr int corners_once = 7;
inline constexpr int two_bonds = 8;
}  // namespace prepa
// Per-atom work on the current atom: 1 operator in place, 2 image into the generated
// position, 3 add a copy there, 4 duplicate test, 5 corners (51-54 corner 1-4 alone),
// 6 remove the removal block; other values act as 1.
void PREHR(int32_t& mode);
namespace prehr {
inline constexpr int operator_in_place = 1;
inline constexpr int image = 2;
inline constexpr int add_copy = 3;
inline constexpr int duplicate_test = 4;
inline constexpr int corners = 5;
inline constexpr int corner_alone = 50;  // + corner number 1-4
inline constexpr int remove_block = 6;
}  // namespace prehr
// Sets the lattice code from a pure centring translation in the card matrix.
void GETLAT();

// While the duplicate grid is open, PREHR mode 4 finds its candidates in a hash grid over
// the atoms from the data set's first atom on (atoms added by mode 3 join it). Open it
// before a run of image tests (symmetry copies, packing) and close it after; moving atoms
// in between (PREHR modes 1 and 6) closes it.
void open_duplicate_grid();
void close_duplicate_grid();
// The open grid over the data set's atoms from its first atom up to the running count (the
// atoms added since the last test join it): what the duplicate test of mode 4 asks.
DuplicateIndex& duplicate_grid_brought_up();

// Called by the reader at the start of every data set (fresh or appended, not the
// fill-gradient continuation): clears the builder's per-data-set state.
void model_begin_data_set();

}  // namespace gittron
