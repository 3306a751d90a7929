// The flood fill through bonds of FICOGR for callers that run it many times: the bonds of
// every atom listed once, and the fill from a given list of seeds.
#pragma once

#include <cstdint>
#include <vector>

namespace gittron {

using BondLists = std::vector<std::vector<int32_t>>;

// The bonds (numbers) of every atom, from the bond table as it stands.
BondLists bonds_by_atom();
// FICOGR(code) through the lists, with the seeds given (atoms whose label code is below 1,
// in increasing order); the atoms that join are appended to reached in the order they join.
// Of the label codes left negative, only those of the bonded partners met are made
// positive again: a caller that had other negative label codes clears them itself.
void flood_fill_from(const BondLists& lists, int code, const std::vector<int32_t>& seeds, std::vector<int32_t>& reached);

}  // namespace gittron
