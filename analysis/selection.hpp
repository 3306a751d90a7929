// Atom selection: the selection expression of a command's arguments (DECAST, with PRESCN
// normalising the item list), range masks (MASKE, APPLMS), saved selections (ABCSAV), the
// cell-outline selection (XUNIT), atom matching, bond choice, the distance search and
// picking with the cursor (FINDA), and the region search (FINDRG).
//
// A selection marks for one command: a selected atom has a negative element code, a
// selected bond a negative bond code; the command reader makes them positive again after
// the command.
#pragma once

#include <cstdint>

namespace gittron {

// Reads the current command's argument items: plain numbers become the command arguments,
// the rest is a selection expression. Mode 0 (command reader) applies the masks and shows
// message 202; mode 1 (parameter page) does neither.
void DECAST(int mode);
// Rewrites the argument items in place: keyword aliases become names and separators, set
// keywords grow into "name = name".
void PRESCN();

// Stores one range mask from the first two real arguments; kind 0 clears all masks,
// 1..18 the property (negative: the mask keeps what lies outside the range).
void MASKE(int kind);
// Applies the masks and the saved-visibility filter to the current marks.
void APPLMS();

// Saves the current selection in slot |code| (1 or 2) of the atom flags and bond kind
// flags; a negative code clears the slot.
void ABCSAV(int code);
// Turns the selection into the cell outline: corners and the edges that start at them.
void XUNIT();

// 1-3 match one atom specification (mark, set A, set B); 4 choose the bonds between set A
// and set B; 5 and 6 search pairs of set A and set B by distance and make new bonds;
// 7-9 pick atoms, bonds, or both with the cursor.
void FINDA(int mode);
// Selects the atoms and bonds inside the region polygon.
void FINDRG();

// The distance search finds its pairs with a grid of cells and a hash of the bonds; with
// plain_scan set it tests every pair and scans the bond table instead (the same results,
// kept as the reference for tests and benchmarks).
struct DistanceSearchSwitch {
    int32_t plain_scan = 0;
};
extern DistanceSearchSwitch distance_search_switch;

}  // namespace gittron
