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
    std::fill(values_.begin(), values_.end(), 0);
    used_ = 0;
}

const int32_t* FlatSlots::find(uint64_t key) const {
    if (values_.empty()) return nullptr;
    const std::size_t mask = values_.size() - 1;
    for (std::size_t s = slot_of(key, mask);; s = (s + 1) & mask) {
        if (values_[s] == 0) return nullptr;
        if (keys_[s] == key) return &values_[s];
    }
}

void FlatSlots::grow(std::size_t size) {
    std::vector<uint64_t> old_keys = std::move(keys_);
    std::vector<int32_t> old_values = std::move(values_);
    keys_.assign(size, 0);
    values_.assign(size, 0);
    for (std::size_t k = 0; k < old_values.size(); ++k) {
        if (old_values[k] == 0) continue;
        std::size_t s = slot_of(old_keys[k], size - 1);
        while (values_[s] != 0) s = (s + 1) & (size - 1);
        keys_[s] = old_keys[k];
        values_[s] = old_values[k];
    }
}

void FlatSlots::reserve(std::size_t n) {
    std::size_t size = std::max<std::size_t>(1024, values_.size());
    while (2 * n > size) size *= 2;
    if (size > values_.size()) grow(size);
}

int32_t& FlatSlots::insert(uint64_t key) {
    if (2 * (used_ + 1) > values_.size()) grow(std::max<std::size_t>(1024, 2 * values_.size()));
    const std::size_t mask = values_.size() - 1;
    std::size_t s = slot_of(key, mask);
    while (values_[s] != 0 && keys_[s] != key) s = (s + 1) & mask;
    if (values_[s] == 0) {
        keys_[s] = key;
        ++used_;
    }
    return values_[s];
}

void CellChains::add(uint64_t key, int32_t atom) {
    const auto at = static_cast<std::size_t>(atom);
    if (previous_.size() <= at) previous_.resize(at + 1024, 0);
    int32_t& head = heads_.insert(key);
    previous_[at] = head;
    head = atom;
}

}  // namespace gittron
