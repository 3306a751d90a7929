/*
 * Hashes 64-bit keys into an open-addressed table and builds per-cell atom chains on it. Since 0
 * marks a free slot, whoever calls insert for a new key must store a nonzero value through the
 * returned reference; CellChains does so by writing the atom number as the new head.
 */
#include "structure/flat_cells.hpp"

#include <algorithm>
#include <utility>

namespace gittron {

namespace {

// Every bit of the key reaches the low bits of the slot (keys that pack cell numbers
// differ in their high bits alone).
std::size_t slot_of(uint64_t key, std::size_t mask) {
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    key *= 0xC4CEB9FE1A85EC53ull;
    key ^= key >> 33;
    return static_cast<std::size_t>(key) & mask;
}

}  // namespace

void FlatSlots::clear() {
    if (used_ == 0) return;
    // Up to this count the log names each filled slot, so only those are reset; beyond it the
    // whole table is wiped.
    if (used_ <= kLoggedSlots) {
        for (std::size_t k = 0; k < used_; ++k) slots_[logged_[k]] = Slot{};
    } else {
        std::fill(slots_.begin(), slots_.end(), Slot{});
    }
    used_ = 0;
}

const int32_t* FlatSlots::find(uint64_t key) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    // The load limit leaves free slots, so the probe ends even for an absent key.
    for (std::size_t s = slot_of(key, mask);; s = (s + 1) & mask) {
        if (slots_[s].value == 0) return nullptr;
        if (slots_[s].key == key) return &slots_[s].value;
    }
}

void FlatSlots::prefetch(uint64_t key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[slot_of(key, slots_.size() - 1)]);
}

void FlatSlots::grow(std::size_t size) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{});
    std::size_t moved = 0;
    for (const Slot& slot : old) {
        if (slot.value == 0) continue;
        std::size_t s = slot_of(slot.key, size - 1);
        while (slots_[s].value != 0) s = (s + 1) & (size - 1);
        slots_[s] = slot;
        // Keys land in new slots, so the log is rewritten from its start.
        if (moved < kLoggedSlots) logged_[moved] = static_cast<uint32_t>(s);
        ++moved;
    }
}

void FlatSlots::reserve(std::size_t n) {
    // For n = 1000, 4000 > 3072 doubles 1024 to 2048; the size must stay a power of two for the
    // mask.
    std::size_t size = std::max<std::size_t>(1024, slots_.size());
    while (4 * n > 3 * size) size *= 2;
    if (size > slots_.size()) grow(size);
}

int32_t& FlatSlots::insert(uint64_t key) {
    // Four times the room at each step: a table filled key by key rehashes itself less often.
    if (4 * (used_ + 1) > 3 * slots_.size()) grow(std::max<std::size_t>(1024, 4 * slots_.size()));
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = slot_of(key, mask);
    while (slots_[s].value != 0 && slots_[s].key != key) s = (s + 1) & mask;
    if (slots_[s].value == 0) {
        slots_[s].key = key;
        ++used_;
        log_slot(s);
    }
    return slots_[s].value;
}

void CellChains::add(uint64_t key, int32_t atom) {
    const auto at = static_cast<std::size_t>(atom);
    if (previous_.size() <= at) previous_.resize(at + 1024, 0);
    int32_t& head = heads_.insert(key);
    // Atoms 5 and then 9 in one cell leave head 9, previous_[9] = 5 and previous_[5] = 0.
    previous_[at] = head;
    head = atom;
}

}  // namespace gittron
