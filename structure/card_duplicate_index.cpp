#include "structure/card_duplicate_index.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "structure/atom_flags.hpp"

namespace gittron {

GITTRON_BLOCK(CardDuplicateState, card_duplicates);

namespace {

bool near(int32_t u, float x, float y, float z) {
    return std::fabs(atom_table.x[u] - x) <= kDuplicateTolerance &&
           std::fabs(atom_table.y[u] - y) <= kDuplicateTolerance &&
           std::fabs(atom_table.z[u] - z) <= kDuplicateTolerance;
}

uint64_t label_key(int32_t element, int32_t label) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(element)) << 32) | static_cast<uint32_t>(label);
}

}  // namespace

DuplicateAnswer duplicate_scan(int32_t first, int32_t last, int32_t element, int32_t label, float x, float y, float z) {
    DuplicateAnswer a;
    for (int32_t u = std::max(first, 1); u <= std::min(last, kAtomLimit); ++u) {
        if (std::abs(atom_table.element_code[u]) == 1) continue;
        if (atom_table.element_code[u] == element && atom_table.label_code[u] % kGroupFactor == label) a.same_label = true;
        if (near(u, x, y, z)) {
            a.position_twin = u;
            return a;
        }
    }
    return a;
}

std::size_t CardDuplicateIndex::cell_bit(uint64_t cell) {
    return static_cast<std::size_t>(((cell ^ (cell >> 29)) * 0x9E3779B97F4A7C15ull) >> (64 - kFilterBits));
}

std::size_t CardDuplicateIndex::label_bit(uint64_t label) {
    // The element picks a place, the label counts on from it: atoms read one after another
    // mostly number the atoms of a few elements in turn, and find their bits side by side.
    const uint64_t element = label >> 32;
    return static_cast<std::size_t>(((element * 0x9E3779B97F4A7C15ull) >> 40) + (label & 0xFFFFFFFFu)) &
           ((std::size_t{1} << kFilterBits) - 1);
}

bool CardDuplicateIndex::filter_has(const std::vector<uint64_t>& filter, std::size_t bit) const {
    return !filter.empty() && (filter[bit / 64] >> (bit % 64) & 1u) != 0;
}

void CardDuplicateIndex::filter_set(std::vector<uint64_t>& filter, std::size_t bit) {
    if (filter.empty()) filter.assign((std::size_t{1} << kFilterBits) / 64, 0);
    filter[bit / 64] |= uint64_t{1} << (bit % 64);
    if (set_count_ < kRecordedSets) {
        set_words_[set_count_] = static_cast<uint32_t>(bit / 64) | (&filter == &label_filter_ ? kLabelWord : 0u);
    }
    ++set_count_;
}

void CardDuplicateIndex::clear_filters() {
    // A few bits set (a small model, or one rebuilt often): only their words are cleared.
    if (set_count_ <= kRecordedSets) {
        for (std::size_t k = 0; k < set_count_; ++k) {
            const uint32_t w = set_words_[k];
            ((w & kLabelWord) != 0 ? label_filter_ : cell_filter_)[w & ~kLabelWord] = 0;
        }
    } else {
        std::fill(cell_filter_.begin(), cell_filter_.end(), 0);
        std::fill(label_filter_.begin(), label_filter_.end(), 0);
    }
    set_count_ = 0;
}

void CardDuplicateIndex::insert_label(int32_t atom, uint64_t label) const {
    int32_t& first_label = first_with_label_.insert(label);
    if (first_label == 0) first_label = atom;
}

void CardDuplicateIndex::flush() const {
    for (std::size_t k = 0; k < pending_count_; ++k) {
        const Pending& p = pending_[k];
        insert_label(p.atom, p.label);
        atoms_.add_to_cell(p.cell, p.atom);
    }
    pending_count_ = 0;
}

void CardDuplicateIndex::rebuild(int32_t first, int32_t last) {
    atoms_.clear();
    first_with_label_.clear();
    pending_count_ = 0;
    clear_filters();
    first_ = std::max(first, 1);
    last_ = first_ - 1;
    for (int32_t u = first_; u <= std::min(last, kAtomLimit); ++u) add(u);
}

void CardDuplicateIndex::reserve(int32_t n) {
    const auto atoms = static_cast<std::size_t>(std::clamp(n, 0, kAtomLimit));
    atoms_.reserve(atoms);
    first_with_label_.reserve(atoms);
}

void CardDuplicateIndex::add(int32_t atom) {
    if (atom < 1 || atom > kAtomLimit) return;
    last_ = std::max(last_, atom);
    const int32_t element = atom_table.element_code[atom];
    if (std::abs(element) == 1) return;
    const float x = atom_table.x[atom], y = atom_table.y[atom], z = atom_table.z[atom];
    const uint64_t label = label_key(element, atom_table.label_code[atom] % kGroupFactor);
    filter_set(label_filter_, label_bit(label));
    if (!PositionHash::on_grid(x, y, z)) {
        // Every query looks at the far atoms: they go in at once.
        flush();
        insert_label(atom, label);
        atoms_.add(atom, x, y, z);
        return;
    }
    const uint64_t cell = PositionHash::cell_key(x, y, z);
    filter_set(cell_filter_, cell_bit(cell));
    // The slots the atom goes into are loaded while it waits.
    first_with_label_.prefetch(label);
    atoms_.prefetch(cell);
    if (pending_count_ == kPendingLimit) flush();
    pending_[pending_count_++] = Pending{atom, cell, label};
}

DuplicateAnswer CardDuplicateIndex::query(int32_t element, int32_t label, float x, float y, float z) const {
    DuplicateAnswer a;
    const uint64_t label_slot_key = label_key(element, label);
    // No atom in the cells around the position and none with the label (and no far atom,
    // which every query looks at): nothing to find.
    if (PositionHash::on_grid(x, y, z) && !atoms_.has_far() && !filter_has(label_filter_, label_bit(label_slot_key)) &&
        !PositionHash::any_near_cell(x, y, z, [&](uint64_t key) { return filter_has(cell_filter_, cell_bit(key)); })) {
        return a;
    }
    flush();
    int32_t twin = 0;
    // The label's slot is loaded while the cells are searched.
    first_with_label_.prefetch(label_slot_key);
    atoms_.any_near(x, y, z, [&](int32_t u) {
        if (near(u, x, y, z) && (twin == 0 || u < twin)) twin = u;
        return false;  // the first twin in table order may come later
    });
    a.position_twin = twin;
    const int32_t* first_label = first_with_label_.find(label_slot_key);
    if (first_label != nullptr) a.same_label = twin == 0 || *first_label <= twin;
    return a;
}

}  // namespace gittron
