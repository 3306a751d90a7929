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

void CardDuplicateIndex::rebuild(int32_t first, int32_t last) {
    atoms_.clear();
    first_with_label_.clear();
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
    int32_t& first_label = first_with_label_.insert(label_key(element, atom_table.label_code[atom] % kGroupFactor));
    if (first_label == 0) first_label = atom;
    atoms_.add(atom, atom_table.x[atom], atom_table.y[atom], atom_table.z[atom]);
}

DuplicateAnswer CardDuplicateIndex::query(int32_t element, int32_t label, float x, float y, float z) const {
    DuplicateAnswer a;
    int32_t twin = 0;
    // The label's slot is loaded while the cells are searched.
    const uint64_t label_slot_key = label_key(element, label);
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
