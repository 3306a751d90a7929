// The PDB converter PDBIN: a Protein Data Bank coordinate file (unit 12) rewritten as
// cards of the program's own data set, in the converters' work file on unit 11.
//
// Cards: "REM " and columns 7-80 of every AUTHOR and CRYST1 record; before the first
// atom "TITL" with the last COMPND text, "CELL" (no numbers: Cartesian coordinates) and
// "ASSU B"; "GRUP" with the residue number whenever it changes; one ATOM card per ATOM
// and HETATM record (two-character name, serial per name, x, y, z); "END" last.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "structure/foreign_records.hpp"

namespace gittron {

inline constexpr int32_t kPdbMaxNames = 24;
inline constexpr int32_t kPdbMaxSerial = 9999;
inline constexpr int32_t kPdbMaxGroup = 2140;   // group x 1,000,000 stays within int32

using PdbConversion = ForeignConversion;

// Converts the records of a PDB file. Changes no global state: every conversion starts
// with no group card written.
PdbConversion convert_pdb_records(const std::vector<std::string>& records);
ForeignCardConversion convert_pdb_views(std::span<const std::string_view> records);
PdbConversion convert_pdb_text(std::string_view text);

// The two-character name of an atom record (80 columns, blank-padded): the element of
// columns 77-78 when they hold letters (and blanks) only, else columns 13-14 (" A" read
// as "AX"), with leading non-letters and anything after the letters dropped; "" when no
// letter is left.
std::string pdb_atom_name(std::string_view record);

// The converter as the data-set reader calls it: unit 12 open at its start. On success
// the cards are in the work file on unit 11 (ended and rewound), unit 12 is rewound and
// closed and the status word is unchanged; on a read error or a bad number field the
// line is named, nothing is written and the status word is 1.
void PDBIN();

}  // namespace gittron
