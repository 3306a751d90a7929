// Words of the selection reader (DECAST and FINDA): the two ends of the atom specification
// being read, the directions, the counts of marked atoms and bonds, and accessors for the
// command words a selection reads and sets (its state, stop flag, negation and
// command-form flags live with the command arguments).
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "shell/command_reader.hpp"

namespace gittron {

// Special atom names of a specification.
inline constexpr int32_t kNumberName = 27;  // '#': atoms by number (or by group)
inline constexpr int32_t kDollarName = 28;  // '$': atoms whose flag word is negative
inline constexpr int32_t kCornerName = 1;   // cell-corner pseudo atoms

// One end of an atom specification: name code and group x 1,000,000 + suffix letter x
// 10,000 + serial (each part 0 when not given).
struct SpecificationEnd {
    int32_t name = 0;
    int32_t number = 0;
};

struct SelectionReaderWords {
    SpecificationEnd first_end;
    SpecificationEnd second_end;
    int32_t current_end = 1;          // the end a group or suffix part goes to
    int32_t name_specifications = 0;  // ends of the current group that compare names
    int32_t direction = 1;            // +1 select, -1 deselect (inside brackets)
    int32_t group_direction = 1;      // direction of the group being read
    int32_t pending_group = 0;        // a group is read and not yet matched
    int32_t set_mode = 1;             // 2 while the previous group is the first half of a pair
    int32_t quote_flag = 0;
    int32_t selected_atoms = 0;
    int32_t selected_bonds = 0;
    int32_t expression = 0;           // 1 once the arguments held a selection expression
    int32_t syntax_error = 0;         // message number of a syntax error of the expression
};

extern SelectionReaderWords selection_reader;

// Selection state of the current command: 0 none, 1 atoms, 2 bonds, 3 both.
inline int32_t& selection_state() { return command_reader.hide_mark; }
// Stop flag: the expression selected nothing, the command does nothing.
inline int32_t& selection_stop_flag() { return command_reader.no_selection_flag; }
// A minus sign on a command word inverts the selection (and the mask direction).
inline int32_t negation_flag() { return command_reader.negated_word_flag; }
// '!' in the expression: matched atoms are also kept in the found-atom list.
inline int32_t& command_form_flag() { return command_reader.command_variant_flag; }

}  // namespace gittron
