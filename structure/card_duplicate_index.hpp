// Duplicate test of the atom step: the first atom of the data set (corners excepted) at
// the position of a new atom card within 0.0005 in x, y and z, and whether an atom before
// it has the same element and label. The position hash (position_hash.hpp) and a label map
// give the same answers as the plain scan in table order; they are rebuilt whenever the
// model builder may have moved or removed atoms. Both are flat tables (flat_cells.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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
    // An atom added but not yet in the tables, with the keys it goes in under (its position
    // lies on the grid).
    struct Pending {
        int32_t atom = 0;
        uint64_t cell = 0;
        uint64_t label = 0;
    };
    static constexpr std::size_t kPendingLimit = 64;
    // One bit per hashed key of a cell that holds an atom, and of a label that an atom
    // carries: a query whose cells and label have no bit set finds nothing, without looking
    // at the tables (which lie far apart in memory). Set for every atom added, pending or not.
    static constexpr int kFilterBits = 19;
    static std::size_t cell_bit(uint64_t cell);
    static std::size_t label_bit(uint64_t label);
    bool filter_has(const std::vector<uint64_t>& filter, std::size_t bit) const;
    void filter_set(std::vector<uint64_t>& filter, std::size_t bit);
    void clear_filters();
    // Puts the pending atoms into the tables, in the order added (the answers are the same
    // as when each went in at once: a query that might see one of them flushes first).
    void flush() const;
    void insert_label(int32_t atom, uint64_t label) const;

    int32_t first_ = 1;
    int32_t last_ = 0;
    // Filled lazily by the const query, hence mutable: what the tables hold plus the pending
    // atoms is what add() was given.
    mutable PositionHash atoms_;          // the atoms by position
    mutable FlatSlots first_with_label_;  // element and label -> first atom with them
    mutable Pending pending_[kPendingLimit];
    mutable std::size_t pending_count_ = 0;
    std::vector<uint64_t> cell_filter_, label_filter_;
    // The words of the first bits set since the filters were cleared (a word of the label
    // filter marked), and how many bits were set.
    static constexpr std::size_t kRecordedSets = 1024;
    static constexpr uint32_t kLabelWord = uint32_t{1} << 31;
    uint32_t set_words_[kRecordedSets] = {};
    std::size_t set_count_ = 0;
};

// The reader's index, and whether the model builder may have moved atoms since it was built.
struct CardDuplicateState {
    CardDuplicateIndex index;
    bool stale = true;
};

extern CardDuplicateState card_duplicates;

}  // namespace gittron
