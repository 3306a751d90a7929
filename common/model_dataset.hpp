// Data-set block: the words the data-set reader and the model builder share while a
// structure data set is read and turned into the model.
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"

namespace gittron {

inline constexpr int32_t kOperatorListLimit = 200;
inline constexpr int32_t kCyclicListLimit = 5;
inline constexpr int32_t kIdentityOperatorCode = 16484;

// Cell constants and derived values, computed from a, b, c, alpha, beta, gamma.
struct CellMetric {
    float a = 0, b = 0, c = 0;
    float sin_alpha = 0, sin_beta = 0, sin_gamma = 0;
    float cos_alpha = 0, cos_beta = 0, cos_gamma = 0;
    float a2 = 0, b2 = 0, c2 = 0;
    float ab_cos_gamma = 0, ac_cos_beta = 0, bc_cos_alpha = 0;
    float a_star = 0, b_star = 0, c_star = 0;
    float cos_alpha_star = 0, cos_beta_star = 0, cos_gamma_star = 0;
    float volume_factor = 0;
};

struct DataSetBlock {
    // Atom and bond counting while a data set is read.
    int32_t first_atom = 1;             // first atom of the data set being read
    int32_t running_atom_count = 0;     // atoms stored so far
    int32_t running_bond_count = 0;     // bonds stored so far
    int32_t attempted_atom_count = 0;   // atoms the data set tried to add
    int32_t attempted_bond_count = 0;   // bonds tried (bond search and bond cards)
    int32_t corner_count = 0;           // corner pseudo-atoms in the model
    int32_t edge_count = 0;             // cell-edge bonds in the model
    int32_t corner_state = 0;           // 0 none, 1 present, 2 given in this data set

    // Groups of atom labels.
    int32_t current_group = 0;
    int32_t group_step = 0;
    int32_t fixed_group_switch = 0;
    int32_t copy_group = 0;

    int32_t layout_version = 0;         // card layout version: 92, 96 or 0
    int32_t atom_number_factor = 1000;  // bond cards: first x factor + second
    int32_t molecule_number = 1;
    int32_t ionic_switch = 0;
    int32_t marker_flag_selector = 0;   // stored atoms get flag 10 + selector
    int32_t marker_test_switch = 0;     // atoms with flag 11 are no duplicate partners
    int32_t flag16_switch = 0;
    int32_t symmetry_exclusion_switch = 0;
    int32_t symmetry_start_atom = 1;

    int32_t output_switch = 0;          // write the expanded data set
    int32_t saved_output_unit = 0;
    int32_t clear_text_switch = 0;
    int32_t keep_origin_switch = 0;

    int32_t central_atom_word = 0;      // below -1: central-atom mode
    FixedArray<float, 3> centre_point{};
    int32_t transformation_switch = 0;
    FixedArray<float, 9> transformation_matrix{};  // 3x3, row by row
    int32_t packing_argument = 0;

    // Surface cells.
    int32_t surface_mode = 0;
    int32_t surface_cut_word = 0;
    int32_t surface_candidate_count = 0;
    FixedArray2<float, 4, 3> surface_vector{};  // fractional components; 1 and 2 = u, v
    FixedArray<float, 4> surface_length{};      // Angstrom

    int32_t face_count = 0;
    int32_t expand_switch = 0;
    int32_t lattice_code = 1;  // 1 P, 2 I, 3 R obverse, 4 F, 5 A, 6 B, 7 C, 9 R reverse

    CellMetric cell{};

    // PREHR work words.
    FixedArray<float, 3> generated_position{};
    int32_t current_atom = 0;
    int32_t pass_end_atom = 0;
    int32_t not_added_flag = 0;
    int32_t removal_first = 0;
    int32_t removal_count = 0;

    float elapsed_time = 0;
    int32_t duplicate_label_flag = 0;

    // Symmetry operators.
    int32_t operator_code_word = 0;
    int32_t operator_count = 0;
    FixedArray<int32_t, kOperatorListLimit> operator_list{};
    int32_t generator_count = 0;
    int32_t cyclic_count = 0;
    FixedArray<int32_t, kCyclicListLimit> cyclic_list{};
    int32_t error_word = 0;  // 1..5, see the symmetry routines
};

extern DataSetBlock data_set;

}  // namespace gittron
