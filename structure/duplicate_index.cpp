#include "structure/duplicate_index.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "structure/atom_flags.hpp"

namespace gittron {

namespace {

bool matches(const DuplicateQuery& q, int32_t a) {
    if (a == q.skip_atom) return false;
    if (std::abs(atom_table.element_code[a]) != std::abs(q.element_code)) return false;
    if (q.skip_marked && flag_is_set(atom_table.flag_word[a], kFlagMarker)) return false;
    return std::fabs(atom_table.x[a] - q.x) < kDuplicateTolerance &&
           std::fabs(atom_table.y[a] - q.y) < kDuplicateTolerance &&
           std::fabs(atom_table.z[a] - q.z) < kDuplicateTolerance;
}

}  // namespace

bool duplicate_plain(const DuplicateQuery& q, int32_t first, int32_t last) {
    for (int32_t a = std::max(first, 1); a <= std::min(last, kAtomLimit); ++a) {
        if (matches(q, a)) return true;
    }
    return false;
}

void DuplicateIndex::rebuild(int32_t first, int32_t last) {
    slots_.clear();
    removed_.clear();
    first_ = std::max(first, 1);
    last_ = first_ - 1;
    extend_to(last);
}

void DuplicateIndex::extend_to(int32_t last) {
    last = std::min(last, kAtomLimit);
    // Many atoms at once (a whole-cell packing's copies of one atom): the table slot of an
    // atom a few ahead starts loading while this one is added.
    constexpr int32_t kAhead = 8;
    for (; last_ + kAhead < last; ++last_) {
        const int32_t ahead = last_ + 1 + kAhead;
        prefetch(atom_table.x[ahead], atom_table.y[ahead], atom_table.z[ahead]);
        add(last_ + 1);
    }
    while (last_ < last) add(++last_);
}

int32_t DuplicateIndex::atom_of(int32_t slot) const {
    // A slot after every removed one (most slots, when the blocks removed lie early) needs
    // no search.
    if (removed_.empty() || slot > removed_.back()) return slot - static_cast<int32_t>(removed_.size());
    const auto at = std::lower_bound(removed_.begin(), removed_.end(), slot);
    if (at != removed_.end() && *at == slot) return 0;
    return slot - static_cast<int32_t>(at - removed_.begin());
}

int32_t DuplicateIndex::slot_of(int32_t atom) const {
    // The atom-th slot that is not removed, counting as the atom numbers do.
    int32_t slot = atom;
    for (const int32_t r : removed_) {
        if (r > slot) break;
        ++slot;
    }
    return slot;
}

bool DuplicateIndex::remove_block(int32_t first, int32_t count) {
    if (count <= 0 || first < 1) return true;
    if (first < first_) return false;
    const int32_t last = std::min(first + count - 1, last_);
    if (first > last) return true;  // only atoms after the indexed ones
    // Slots of the block, found before any of them is marked.
    std::vector<int32_t> slots;
    for (int32_t a = first; a <= last; ++a) slots.push_back(slot_of(a));
    const auto before = static_cast<std::ptrdiff_t>(removed_.size());
    removed_.insert(removed_.end(), slots.begin(), slots.end());  // ascending, as the atoms
    std::inplace_merge(removed_.begin(), removed_.begin() + before, removed_.end());
    last_ -= last - first + 1;
    return true;
}

void DuplicateIndex::add(int32_t atom) {
    // Every removed slot lies before the new one.
    const int32_t slot = atom + static_cast<int32_t>(removed_.size());
    slots_.add(slot, atom_table.x[atom], atom_table.y[atom], atom_table.z[atom]);
}

bool DuplicateIndex::has_duplicate(const DuplicateQuery& q, int32_t range_last) const {
    const int32_t last = std::min(range_last, last_);
    return slots_.any_near(q.x, q.y, q.z, [&](int32_t slot) {
        const int32_t a = atom_of(slot);
        return a != 0 && a <= last && matches(q, a);
    });
}

}  // namespace gittron
