#include "structure/card_duplicate_index.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "structure/atom_flags.hpp"

namespace gittron {

GITTRON_BLOCK(CardDuplicateState, card_duplicates);

namespace {

constexpr float kTolerance = 0.0005f;
constexpr double kCell = 0.001;        // twice the tolerance: twins lie in neighbouring cells
constexpr double kGridLimit = 1.0e9;   // cell numbers beyond this go to the far list

bool near(int32_t u, float x, float y, float z) {
    return std::fabs(atom_table.x[u] - x) <= kTolerance && std::fabs(atom_table.y[u] - y) <= kTolerance &&
           std::fabs(atom_table.z[u] - z) <= kTolerance;
}

bool cell_of(float v, int64_t& c) {
    const double q = std::floor(static_cast<double>(v) / kCell);
    if (!std::isfinite(q) || std::fabs(q) > kGridLimit) return false;
    c = static_cast<int64_t>(q);
    return true;
}

uint64_t key_of(int64_t cx, int64_t cy, int64_t cz) {
    uint64_t h = static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(cz) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return h;
}

// The cells, among c-1..c+1, that can hold a coordinate within the tolerance of v (whose
// cell is c): rounding is monotonic, so a twin's cell lies between those of v -/+ tolerance.
void twin_cells(float v, int64_t c, int64_t& lo, int64_t& hi) {
    lo = c - 1;
    hi = c + 1;
    const double low = std::floor((static_cast<double>(v) - static_cast<double>(kTolerance)) / kCell);
    const double high = std::floor((static_cast<double>(v) + static_cast<double>(kTolerance)) / kCell);
    if (std::isfinite(low) && low >= static_cast<double>(lo) && low <= static_cast<double>(hi)) lo = static_cast<int64_t>(low);
    if (std::isfinite(high) && high >= static_cast<double>(lo) && high <= static_cast<double>(hi)) hi = static_cast<int64_t>(high);
}

int64_t label_key(int32_t element, int32_t label) {
    return static_cast<int64_t>(element) * 4294967296LL + static_cast<int64_t>(static_cast<uint32_t>(label));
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
    cells_.clear();
    first_with_label_.clear();
    far_.clear();
    first_ = std::max(first, 1);
    last_ = first_ - 1;
    for (int32_t u = first_; u <= std::min(last, kAtomLimit); ++u) add(u);
}

void CardDuplicateIndex::add(int32_t atom) {
    if (atom < 1 || atom > kAtomLimit) return;
    last_ = std::max(last_, atom);
    const int32_t element = atom_table.element_code[atom];
    if (std::abs(element) == 1) return;
    first_with_label_.try_emplace(label_key(element, atom_table.label_code[atom] % kGroupFactor), atom);
    int64_t cx = 0, cy = 0, cz = 0;
    if (cell_of(atom_table.x[atom], cx) && cell_of(atom_table.y[atom], cy) && cell_of(atom_table.z[atom], cz)) {
        cells_[key_of(cx, cy, cz)].push_back(atom);
    } else {
        far_.push_back(atom);
    }
}

DuplicateAnswer CardDuplicateIndex::query(int32_t element, int32_t label, float x, float y, float z) const {
    DuplicateAnswer a;
    int32_t twin = 0;
    auto consider = [&](int32_t u) {
        if (near(u, x, y, z) && (twin == 0 || u < twin)) twin = u;
    };
    int64_t cx = 0, cy = 0, cz = 0;
    if (cell_of(x, cx) && cell_of(y, cy) && cell_of(z, cz)) {
        int64_t x0, x1, y0, y1, z0, z1;
        twin_cells(x, cx, x0, x1);
        twin_cells(y, cy, y0, y1);
        twin_cells(z, cz, z0, z1);
        for (int64_t i = x0; i <= x1; ++i) {
            for (int64_t j = y0; j <= y1; ++j) {
                for (int64_t k = z0; k <= z1; ++k) {
                    const auto it = cells_.find(key_of(i, j, k));
                    if (it == cells_.end()) continue;
                    for (int32_t u : it->second) consider(u);
                }
            }
        }
        for (int32_t u : far_) consider(u);
    } else {
        // A position off the grid is compared with every atom.
        for (int32_t u = first_; u <= last_; ++u) {
            if (std::abs(atom_table.element_code[u]) != 1) consider(u);
        }
    }
    a.position_twin = twin;
    const auto it = first_with_label_.find(label_key(element, label));
    if (it != first_with_label_.end()) a.same_label = twin == 0 || it->second <= twin;
    return a;
}

}  // namespace gittron
