// Duplicate test of a generated position against a range of atoms: an atom of the same
// |element code| within 0.0005 of the position in each of x, y and z. The position hash
// (position_hash.hpp) gives the same answer as the plain scan; it only finds the
// candidates faster.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "structure/position_hash.hpp"

namespace gittron {

struct DuplicateQuery {
    float x = 0, y = 0, z = 0;
    int32_t element_code = 0;
    int32_t skip_atom = 0;         // this atom is never a duplicate partner (0 = none)
    bool skip_marked = false;      // atoms with flag 11 are no duplicate partners
};

// Plain scan over atoms first..last.
bool duplicate_plain(const DuplicateQuery& q, int32_t first, int32_t last);

// Hash grid over a growing range of atoms first..last of the atom table. Positions and
// element codes of indexed atoms must not change while the index is used (rebuild after
// moving atoms). Atoms are held by slot: the atom number they had when they were added;
// removing a block of atoms marks their slots removed, and a slot's atom number is its
// slot less the removed slots before it.
class DuplicateIndex {
public:
    void rebuild(int32_t first, int32_t last);
    // Room for about n atoms, so that the index need not grow while it is filled.
    void reserve(int32_t n) { slots_.reserve(static_cast<std::size_t>(std::max(n, 0))); }
    // Adds atoms up to `last` (atoms after the current last).
    void extend_to(int32_t last);
    // Atoms first..first + count - 1 leave the table and the atoms after them move down by
    // count (as the builder removes a block). False, with nothing changed, when the block
    // starts before the indexed range: the index must then be rebuilt.
    bool remove_block(int32_t first, int32_t count);
    int32_t first() const { return first_; }
    int32_t last() const { return last_; }
    // Same answer as duplicate_plain(q, first, min(last, range_last)).
    bool has_duplicate(const DuplicateQuery& q, int32_t range_last) const;
    // Starts loading the table slot of the cell of a position, for a query made later.
    void prefetch(float x, float y, float z) const {
        if (PositionHash::on_grid(x, y, z)) slots_.prefetch(PositionHash::cell_key(x, y, z));
    }

private:
    void add(int32_t atom);
    // The atom number of a slot; 0 for a removed slot.
    int32_t atom_of(int32_t slot) const;
    int32_t slot_of(int32_t atom) const;
    int32_t first_ = 1;
    int32_t last_ = 0;
    PositionHash slots_;            // the slots by position
    std::vector<int32_t> removed_;  // removed slots, ascending
};

}  // namespace gittron
