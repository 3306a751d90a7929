// Bond search: atom pairs by distance under the bond specifications, cell edges between
// unit-cell corners and outlines of corner groups; automatic bonds and bond partners.
#pragma once

#include <cstdint>

namespace gittron {

inline constexpr int32_t kAtomBondStyle = 6004;
inline constexpr float kAtomBondRadius = 0.068f;
inline constexpr float kEdgeRadius = 0.005f;

// 0: search the data set being built (its first atom to the atom count); positive: the
// whole model for missing bonds; negative: the bonds of atom |argument| alone. Appends to
// the bond table. Candidates come from a uniform grid; the pairs are visited in the same
// (first, second) order as the plain scan, so every effect is identical.
void BONDS(int32_t& argument);
// The plain all-pairs scan with the same effects as BONDS (kept as the test oracle).
void bonds_plain_scan(int32_t argument);

// 0: remove all bonds and search again; positive: keep the bonds and add the missing ones;
// negative: search only atoms whose element code is negative (not corners).
void AUTBND(int32_t& argument);
// Bond partners of one atom into the bond partner list (mode > 0 difference vectors,
// 0 unit vectors and distances, < 0 partners and bond numbers only).
void BPART(int32_t& atom, int32_t& mode);
// One step of BPART: bond b, which touches the atom, adds its partner to the list. Callers
// that know an atom's bonds in table order call it for each of them (count cleared first)
// and get the same list as BPART.
void add_bond_partner(int32_t atom, int32_t b, int32_t mode);

}  // namespace gittron
