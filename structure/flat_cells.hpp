// Flat hash tables for the duplicate tests: a map from 64-bit keys to atom numbers, and
// atoms chained per grid cell. Open addressing in flat arrays, so clearing and refilling
// them allocates nothing once they have grown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gittron {

// Map from 64-bit keys to nonzero values; linear probing, at most three quarters full. A value of 0
// marks an empty slot.
class FlatSlots {
public:
    void clear();  // keeps the arrays
    const int32_t* find(uint64_t key) const;
    int32_t& insert(uint64_t key);  // the key's value, 0 when the key is new
    // Room for n keys without growing (a table grown key by key rehashes itself at every
    // doubling).
    void reserve(std::size_t n);
    // Starts loading the slot where the search for the key begins: a caller that needs
    // several keys asks for all of them first, and their memory loads overlap.
    void prefetch(uint64_t key) const;

private:
    // A key and its value side by side: a probe reads one cache line, not one per array.
    struct Slot {
        uint64_t key = 0;
        int32_t value = 0;
    };
    void grow(std::size_t size);
    // While few keys are held, where they lie: clearing them is cheaper than the whole table
    // (a duplicate index opened and closed for each symmetry operator holds a few atoms).
    static constexpr std::size_t kLoggedSlots = 64;
    void log_slot(std::size_t slot) {
        if (used_ <= kLoggedSlots) logged_[used_ - 1] = static_cast<uint32_t>(slot);
    }
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    uint32_t logged_[kLoggedSlots] = {};  // the slots of the keys while used_ <= kLoggedSlots
};

// Atoms by cell key: the atom added last to each cell, and for each atom the one added
// to its cell before it (0 ends the chain). Each atom is added at most once between clears.
class CellChains {
public:
    void clear() { heads_.clear(); }
    void add(uint64_t key, int32_t atom);
    // Room for atoms 1..n in about as many cells.
    void reserve(std::size_t n) {
        heads_.reserve(n);
        if (previous_.size() < n + 1) previous_.resize(n + 1, 0);
    }
    int32_t last_in(uint64_t key) const {
        const int32_t* head = heads_.find(key);
        return head != nullptr ? *head : 0;
    }
    void prefetch(uint64_t key) const { heads_.prefetch(key); }
    int32_t before(int32_t atom) const { return previous_[static_cast<std::size_t>(atom)]; }

private:
    FlatSlots heads_;
    std::vector<int32_t> previous_;
};

}  // namespace gittron
