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
// Cells forty times the tolerance: a position and its twins mostly share one cell per axis.
constexpr double kCell = 0.02;
constexpr double kGridLimit = 1.0e8;   // cell numbers beyond this go to the far list
// The search reaches a little beyond the tolerance, so that rounding in the twin test and
// in the bounds below (far smaller than this margin on the grid) can never leave a twin's
// cell out.
constexpr double kReach = static_cast<double>(kTolerance) * 1.001;

bool near(int32_t u, float x, float y, float z) {
    return std::fabs(atom_table.x[u] - x) <= kTolerance && std::fabs(atom_table.y[u] - y) <= kTolerance &&
           std::fabs(atom_table.z[u] - z) <= kTolerance;
}

// floor(v / cell), when it lies within the grid (a cast and a step down instead of a
// library call).
bool cell_of(float v, int64_t& c) {
    const double q = static_cast<double>(v) / kCell;
    if (!(std::fabs(q) <= kGridLimit + 1.0)) return false;  // also NaN
    int64_t t = static_cast<int64_t>(q);
    if (static_cast<double>(t) > q) --t;
    if (t > static_cast<int64_t>(kGridLimit) || t < -static_cast<int64_t>(kGridLimit)) return false;
    c = t;
    return true;
}

uint64_t key_of(int64_t cx, int64_t cy, int64_t cz) {
    uint64_t h = static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(cz) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return h;
}

// The cells, among c-1..c+1, that can hold a coordinate within the tolerance of v (whose
// cell is c): rounding is monotonic, so a twin's cell lies between those of v -/+ reach.
void twin_cells(float v, int64_t c, int64_t& lo, int64_t& hi) {
    const double q = static_cast<double>(v) / kCell;
    constexpr double kReachInCells = kReach / kCell;
    // floor(a) < c exactly when a < c, and floor(a) > c exactly when a >= c + 1.
    lo = q - kReachInCells < static_cast<double>(c) ? c - 1 : c;
    hi = q + kReachInCells >= static_cast<double>(c + 1) ? c + 1 : c;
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
    cells_.clear();
    first_with_label_.clear();
    far_.clear();
    first_ = std::max(first, 1);
    last_ = first_ - 1;
    for (int32_t u = first_; u <= std::min(last, kAtomLimit); ++u) add(u);
}

void CardDuplicateIndex::reserve(int32_t n) {
    const auto atoms = static_cast<std::size_t>(std::clamp(n, 0, kAtomLimit));
    cells_.reserve(atoms);
    first_with_label_.reserve(atoms);
}

void CardDuplicateIndex::add(int32_t atom) {
    if (atom < 1 || atom > kAtomLimit) return;
    last_ = std::max(last_, atom);
    const int32_t element = atom_table.element_code[atom];
    if (std::abs(element) == 1) return;
    int32_t& first_label = first_with_label_.insert(label_key(element, atom_table.label_code[atom] % kGroupFactor));
    if (first_label == 0) first_label = atom;
    int64_t cx = 0, cy = 0, cz = 0;
    if (cell_of(atom_table.x[atom], cx) && cell_of(atom_table.y[atom], cy) && cell_of(atom_table.z[atom], cz)) {
        cells_.add(key_of(cx, cy, cz), atom);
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
    // The label's slot is loaded while the cells are searched.
    const uint64_t label_slot_key = label_key(element, label);
    first_with_label_.prefetch(label_slot_key);
    int64_t cx = 0, cy = 0, cz = 0;
    if (cell_of(x, cx) && cell_of(y, cy) && cell_of(z, cz)) {
        int64_t x0, x1, y0, y1, z0, z1;
        twin_cells(x, cx, x0, x1);
        twin_cells(y, cy, y0, y1);
        twin_cells(z, cz, z0, z1);
        for (int64_t i = x0; i <= x1; ++i) {
            for (int64_t j = y0; j <= y1; ++j) {
                for (int64_t k = z0; k <= z1; ++k) {
                    for (int32_t u = cells_.last_in(key_of(i, j, k)); u != 0; u = cells_.before(u)) consider(u);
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
    const int32_t* first_label = first_with_label_.find(label_slot_key);
    if (first_label != nullptr) a.same_label = twin == 0 || *first_label <= twin;
    return a;
}

}  // namespace gittron
