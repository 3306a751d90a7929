// The parameter changer: CHAPAR(code) is the one entry through which parameter commands,
// the panel and the rotation mode change atom and bond attributes, the parameter block,
// the element table, device words, and add or delete atoms. |code| = group x 10 + sub;
// the sign selects a variant (code -49: device choice or device-table words).
//
// CHAPAR reads the current command arguments of the command reader: real and integer
// arguments 1-3, the argument count, the operators in front of arguments 1 and 2
// (2 '+', 3 '*', 4 '/'), the command variant flag ('!' behind the command word) and the
// per-command hide mark (selection state 0 none, 1 atoms, 2 bonds, 3 both).
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"

namespace gittron {

// Words the changer keeps between calls.
struct ParameterChangerWords {
    int32_t stored_code67_switch = 0;  // the code-67 switch as code 67 last left it (code 36 restores it)
    int32_t fixed_shadow_latch = 0;    // set by code 54 with i1 > 9, cleared by code 54 with i1 <= 9
};
extern ParameterChangerWords changer_words;

// The atom-name decode words: element code and label code of the name DECDAC decoded, or
// of a name a caller sets before an add-atom code (used once, then cleared).
struct AtomNameWords {
    int32_t element_code = 0;
    int32_t label_code = 0;
    int32_t item_count = 0;  // items of the last atom name read
};
extern AtomNameWords atom_name_words;

// Panel words that the changer writes; kept here until the panel state block carries them.
struct PanelChangerWords {
    int32_t code67_switch = 0;            // 0 off, 1 on, -1 first two values equal, -2 set by code 36
    FixedArray<float, 3> code67_triple{};
    int32_t device_choice = 0;            // integer argument 3 of the device choice
    int32_t black_white = 0;              // 1 when '*' followed an item of the device choice
    int32_t stale = 0;                    // set by every change; the panel painter clears it
};
extern PanelChangerWords panel_changer_words;

// The parameter changer.
void CHAPAR(int code);

// Decodes the atom name held in the quoted-text buffer (e.g. C12'3) into atom_name_words:
// element code and label code; group := the group after an apostrophe, 0 without one, or
// -1 when there is no usable name. The reader's item list and scan column are kept.
void DECDAC(int32_t& group);

// Removes every bond with code 0, moving later bonds down; the cell-edge count and the
// axis bond words follow. An empty list keeps the count 0.
void compact_bonds();

}  // namespace gittron
