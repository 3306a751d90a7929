// The CSD-style converter CCSDIN: a file of sections opened by '#' lines (unit 12)
// rewritten as cards of the program's own data set, in the converters' work file.
//
// Sections: "#FORM" (title from columns 8-67), "#CELL" (cell values and the space-group
// symbol), "#ATOM" (atom lines, the first one may follow the section word on its line);
// "#CONN", "#DIAG", "#CRYC", "#BOND", "#SATO", "#MDAT" and "#END " are skipped; a '#' line
// ends the atom list. Lines outside the atom list are copied as comments.
//
// Cell words (two letters count, either case), each followed by its number on the same
// line: a, b, c, alpha, beta, gamma; "sg" followed by the symbol (taken once the next word
// arrives); "origin" followed by 2 marks the second origin choice ('#' after the symbol).
// A cell given as a alone is cubic; b, c and alpha without beta and gamma give 90 degrees.
//
// Atom lines: name, x, y, z; ',' starts an uncertainty ("0.1234,5"), apostrophes in the
// name are dropped. Cards: the header (an empty line, TITL, CELL) before the first atom,
// "AT  " and the atom line, "SPGR  " with the symbol, "STOP".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "structure/foreign_records.hpp"

namespace gittron {

// Converts the lines of a file. Changes no global state. Not ok, with one line naming
// the file, when no atom line is found.
ForeignConversion convert_csd_records(const std::vector<std::string>& records, std::string_view file_name);

// The converter as the data-set reader calls it: unit 12 open at its start; see
// run_foreign_conversion for the result.
void CCSDIN();

}  // namespace gittron
