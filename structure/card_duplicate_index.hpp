// Duplicate test of the atom step: the first atom of the data set (corners excepted) at
// the position of a new atom card within 0.0005 in x, y and z, and whether an atom before
// it has the same element and label. The position hash (position_hash.hpp) and a label map
// give the same answers as the plain scan in table order; they are rebuilt whenever the
// model builder may have moved or removed atoms. Both are flat tables (flat_cells.hpp).
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "structure/flat_cells.hpp"
#include "structure/position_hash.hpp"

namespace gittron {

struct DuplicateAnswer {
    int32_t position_twin = 0;  // first atom at the same position, 0 none
    bool same_label = false;    // an atom before the twin (or any, without one) repeats the label
};

// The plain scan over atoms first..last (the oracle).
DuplicateAnswer duplicate_scan(int32_t first, int32_t last, int32_t element, int32_t label, float x, float y, float z);

class CardDuplicateIndex {
public:
    void rebuild(int32_t first, int32_t last);
    // Room for about n atoms, so that the tables need not grow while they are read.
    void reserve(int32_t n);
    void add(int32_t atom);  // an atom stored after the last one indexed
    int32_t first() const { return first_; }
    int32_t last() const { return last_; }
    DuplicateAnswer query(int32_t element, int32_t label, float x, float y, float z) const;

private:
    int32_t first_ = 1;
    int32_t last_ = 0;
    PositionHash atoms_;           // the atoms by position
    FlatSlots first_with_label_;   // element and label -> first atom with them
};

// The reader's index, and whether the model builder may have moved atoms since it was built.
struct CardDuplicateState {
    CardDuplicateIndex index;
    bool stale = true;
};

extern CardDuplicateState card_duplicates;

}  // namespace gittron
