// Line edits of the ICSD-style and STN converters: operator lines, star separators and
// the space-group symbol field. Lines are 80 columns (bytes), column 1 first.
#pragma once

#include <string>
#include <vector>

namespace gittron {

inline constexpr std::size_t kRecordSymbolWidth = 20;

struct SpaceGroupField {
    std::string symbol;  // at most 20 characters, trailing blanks removed
    char lattice = ' ';  // the lattice letter, blank when there is none
};

// An ICSD-style operator line: columns 1-4 become " SYM"; ':' ';' and quotes become
// blanks; after that every byte above 128 becomes a blank, and the second of two such
// bytes in a row ends an operator: the first two ends become ';', and with only one or
// two ends on the line the last ';' is blanked again (an operator ends the line).
std::string icsd_operator_line(const std::string& line);

// The operator lines of an ICSD-style file as cards: a line beginning with a blank moves
// one column left, and the first line's columns 5-17 (its identity field) are blanked.
// An operator line left without operators is dropped.
std::vector<std::string> icsd_operator_cards(const std::vector<std::string>& lines);

// An ICSD-style space-group record: the symbol field from column 6 up to a '(' (trailing
// blanks dropped). An 'R' after a '3' (rhombohedral axes) moves to just after the '3';
// "HR" becomes "S"; an 'S' becomes '#' and ends the symbol; 'Z' or an 'H' without 'R'
// ends it. The lattice letter is the last non-blank of symbol positions 1-3.
SpaceGroupField icsd_space_group(const std::string& line);

// An STN space-group record: the symbol in columns 6-14. A '-' after a character moves in
// front of it, an 'R' within four columns after a '3' moves to just after the '3', "HR"
// becomes "S" and 'S' becomes '#'; ';', 'Z' or an 'H' without 'R' ends it. The lattice
// letter is the symbol's first character.
SpaceGroupField stn_space_group(const std::string& line);

// An STN line with its star separators removed: every '*' of columns 3-77 that stands in a
// run of three or more stars (on the line as read) goes, and the line closes up.
std::string without_star_runs(const std::string& line);

}  // namespace gittron
