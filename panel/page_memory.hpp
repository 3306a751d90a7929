// Values the parameter pages start from where no command handler keeps them: the panel
// remembers the last values entered for those commands here, and the ranges of the atom
// properties over the model.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"

namespace gittron {

struct PageMemory {
    // 1 once the formula shown on the key grid must be recomputed; -1 set by the pages of
    // commands that change the atom list.
    int32_t panel_stale = 0;

    FixedArray<float, 1> direction_real{{1.0f}};            // direction command, one value
    FixedArray<int32_t, 3> direction_indices{{0, 0, 1}};    // direction command, three indices
    FixedArray<float, 4> hydrogen_values{{1.0f, 0.0f, 0.0f, 0.0f}};
    FixedArray<int32_t, 3> plane_indices{{1, 0, 0}};        // lattice plane h k l
    int32_t foreign_format = 1;                             // foreign structure file format
    int32_t window_size_index = 1;                          // screen window size choice
    FixedArray<int32_t, 2> page_cells{{1, 1}};              // columns and rows of page cells
    FixedArray<float, 2> depth_slab{{0.0f, 0.0f}};
    int32_t page_cell_flag = 0;                             // page cells are on
    FixedArray<int32_t, 9> file_modes{};                    // per file category: -1 prefix/suffix, 0 file
    FixedArray<float, 2> text_position{{0.0f, 0.0f}};       // x y (cm) of texts and point lists
    int32_t pattern_mode = 0;
    int32_t pattern_number = 1;
    // Display state and sequence variant of the on-screen rotation, shown by its page.
    int32_t display_state = 0;
    int32_t sequence_variant = 0;

    // Ranges of the atom property of the last atom-property page.
    int32_t integer_low = 10000, integer_high = -10000;
    float real_low = 10000.0f, real_high = -10000.0f;
};
extern PageMemory page_memory;

// After a command ran: keeps the arguments of the commands whose pages start from the
// values entered last (letters as character-table codes, arguments from the command).
void remember_page_values(int32_t group_code, int32_t letter_code);

}  // namespace gittron
