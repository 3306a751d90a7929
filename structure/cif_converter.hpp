// The CIF converter CIFIN: a crystallographic information file (unit 12) rewritten as
// cards of the program's own data set, in a work file of its own on unit 11.
//
// Cards, in this order: TITL with the formula sum; CELL; one ATOM card per atom row
// with fractional coordinates; then either one SYMM card per operator of the operator
// loop that is not the identity, "SPGR symops" and the symbol as a "#SPGR" comment, or,
// without an operator loop, "SPGR" with the space-group symbol from column 7 ("SPGR
// symops" when the file gives no symmetry at all: P 1); "STOP" last.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "structure/cif_lexer.hpp"

namespace gittron {

inline constexpr std::string_view kCifWarningText = " CIF file probably not OK !!";

struct CifConversion {
    bool ok = false;
    bool warn = false;               // converted past faults of the syntax: give the warning
    std::vector<std::string> cards;  // the data set, "STOP" last (only when ok)
    std::vector<std::string> lines;  // notes and errors to show, in order
};

// Converts the block whose data_ item is items[block_start] (-1: the items before the
// first data_ item). Reads nothing but the items and changes no global state. Faults of
// the syntax are read past (shown first, and warn is set); the atom or operator rows are
// refused when a fault of the syntax stands in them or when they are out of step.
CifConversion convert_cif_block(const std::vector<CifItem>& items, int32_t block_start);

// The block converted when no block is chosen: the first block the menu would list,
// else the first data_ block, else the start of the file (-1).
int32_t default_cif_block(const std::vector<CifItem>& items);

// Lexes a whole text and converts its default block (tests and the fuzz target).
CifConversion convert_cif_text(std::string_view text);

// The converter as the data-set reader calls it: unit 12 open at its start. On success
// the cards are in the work file on unit 11 (ended and rewound), unit 12 is rewound
// and closed, and the status word is unchanged (after faults of the syntax that were
// read past, these and " CIF file probably not OK !!" are shown); on failure nothing is
// written, the reason and the same warning are shown and the status word is 1.
// Refused (status 1, nothing read) while the on-screen rotation mode runs.
void CIFIN();

}  // namespace gittron
