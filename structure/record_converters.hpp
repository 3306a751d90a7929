// The ICSD-style converter ICSDIN and the STN converter STNIN: files of named records
// (unit 12) rewritten as cards of the program's own data set, in the converters' work file.
//
// Records (the first word, three letters count, either case):
//   TITL  the title: columns 7-66 (STN: 6-65)
//   CELL  the six cell values, each the number after an '=' ("a=5.64 b=5.64 ... gamma=90"),
//         on the record line and the lines after it
//   SGR   the space-group symbol: from column 6 up to a '(' (STN: columns 6-14), see
//         record_symbols.hpp for how it is spelt
//   PARM  the atom list follows (STN: after three heading lines)
// Every other line before the atom list is copied as a comment (ICSD: not PARM lines).
//
// Operators (ICSD): "SYM" in columns 1-3 (or 2-4) opens an operator block; lines whose
// column 2 is blank continue it. Up to three operators per line, each followed by two
// bytes above 128; on the first line columns 6-18 hold the identity and are not read.
// Operators (STN): a line with "X, Y, Z" from column 6 (the identity) opens the block;
// each further line whose columns 1 and 2 are blank holds one operator. Only the last
// block of a file counts.
//
// Atom lines (ICSD): columns 2 and 3 blank, the element in columns 6-8, the atom number,
// then three further items (oxidation state, multiplicity, Wyckoff letter) and x, y, z
// from the sixth item on: "0.25(2)" drops its uncertainty, "1/3" is a fraction. A line
// with a word among its first three coordinates or a coordinate beyond +-3 is dropped; a
// line with columns 2 or 3 not blank ends the list. Atom lines (STN): the element in
// columns 2-4; lines with columns 2 and 3 blank are skipped; an empty line ends the list.
//
// Cards: comments; the header (empty line, TITL, CELL, "ASSM B", "#ASSM I") before the
// first atom; "ATOM" with element, atom number and x, y, z; then either the operator
// cards, "DUP" with the lattice letter (not for P or a missing letter), "SPGR  symops"
// (ICSD: and "#SPGR " with the symbol), or "SPGR  " with the symbol; "STOP".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "structure/foreign_records.hpp"

namespace gittron {

enum class RecordLayout { icsd, stn };

// Converts the lines of a file. Changes no global state; every call starts with no
// lattice letter. Not ok, with one line naming the file, when no atom is found.
ForeignConversion convert_record_file(const std::vector<std::string>& records, RecordLayout layout,
                                      std::string_view file_name);

// The converters as the data-set reader calls them: unit 12 open at its start; see
// run_foreign_conversion for the result.
void ICSDIN();
void STNIN();

}  // namespace gittron
