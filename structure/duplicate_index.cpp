#include "structure/duplicate_index.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "structure/atom_flags.hpp"

namespace gittron {

namespace {

// Cells forty times the tolerance: a position and its duplicates mostly share one cell per
// axis. The search reaches a little beyond the tolerance, so that rounding in the test and
// in the bounds below (far smaller than this margin) can never leave a duplicate's cell out.
// Cell borders lie 0.37 of a cell past the multiples of the cell width, away from the
// simple fractions (0, 1/2, 1/3, 1/4, 1/6, 1/8 ...) where lattice positions sit, which
// would otherwise lie on a border and take two cells per axis.
constexpr double kCell = 0.02;
constexpr double kBorderShift = 0.37;
constexpr double kReachInCells = static_cast<double>(kDuplicateTolerance) * 1.001 / kCell;
constexpr float kGridLimit = 1.0e6f;     // larger coordinates go to the far list

bool matches(const DuplicateQuery& q, int32_t a) {
    if (a == q.skip_atom) return false;
    if (std::abs(atom_table.element_code[a]) != std::abs(q.element_code)) return false;
    if (q.skip_marked && flag_is_set(atom_table.flag_word[a], kFlagMarker)) return false;
    return std::fabs(atom_table.x[a] - q.x) < kDuplicateTolerance &&
           std::fabs(atom_table.y[a] - q.y) < kDuplicateTolerance &&
           std::fabs(atom_table.z[a] - q.z) < kDuplicateTolerance;
}

bool fits_grid(float x, float y, float z) {
    return std::fabs(x) <= kGridLimit && std::fabs(y) <= kGridLimit && std::fabs(z) <= kGridLimit;
}

// floor(v / cell) of a coordinate on the grid (a cast and a step down instead of a
// library call).
double in_cells(float v) { return static_cast<double>(v) / kCell - kBorderShift; }

int64_t cell_of(float v) {
    const double q = in_cells(v);
    int64_t c = static_cast<int64_t>(q);
    if (static_cast<double>(c) > q) --c;
    return c;
}

uint64_t key_of(int64_t cx, int64_t cy, int64_t cz) {
    // 21 bits per axis; far-apart cells may share a key, which only adds candidates.
    const auto part = [](int64_t c) { return static_cast<uint64_t>(c + (int64_t{1} << 30)) & 0x1FFFFFu; };
    return part(cx) | (part(cy) << 21) | (part(cz) << 42);
}

// The cells, among c-1..c+1, that can hold a coordinate within the tolerance of v (whose
// cell is c): rounding is monotonic, so a duplicate's cell lies between those of v -/+ reach.
void duplicate_cells(float v, int64_t c, int64_t& lo, int64_t& hi) {
    const double q = in_cells(v);
    // floor(a) < c exactly when a < c, and floor(a) > c exactly when a >= c + 1.
    lo = q - kReachInCells < static_cast<double>(c) ? c - 1 : c;
    hi = q + kReachInCells >= static_cast<double>(c + 1) ? c + 1 : c;
}

}  // namespace

bool duplicate_plain(const DuplicateQuery& q, int32_t first, int32_t last) {
    for (int32_t a = std::max(first, 1); a <= std::min(last, kAtomLimit); ++a) {
        if (matches(q, a)) return true;
    }
    return false;
}

void DuplicateIndex::rebuild(int32_t first, int32_t last) {
    cells_.clear();
    far_.clear();
    removed_.clear();
    first_ = std::max(first, 1);
    last_ = first_ - 1;
    extend_to(last);
}

void DuplicateIndex::extend_to(int32_t last) {
    last = std::min(last, kAtomLimit);
    while (last_ < last) add(++last_);
}

int32_t DuplicateIndex::atom_of(int32_t slot) const {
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
    const float x = atom_table.x[atom], y = atom_table.y[atom], z = atom_table.z[atom];
    // Every removed slot lies before the new one.
    const int32_t slot = atom + static_cast<int32_t>(removed_.size());
    if (!fits_grid(x, y, z)) {
        far_.push_back(slot);
        return;
    }
    cells_.add(key_of(cell_of(x), cell_of(y), cell_of(z)), slot);
}

bool DuplicateIndex::has_duplicate(const DuplicateQuery& q, int32_t range_last) const {
    const int32_t last = std::min(range_last, last_);
    const auto hit = [&](int32_t slot) {
        const int32_t a = removed_.empty() ? slot : atom_of(slot);
        return a != 0 && a <= last && matches(q, a);
    };
    for (int32_t s : far_) {
        if (hit(s)) return true;
    }
    if (!fits_grid(q.x, q.y, q.z)) {
        // Such a position can only lie within the tolerance of another far atom.
        return false;
    }
    int64_t x0, x1, y0, y1, z0, z1;
    duplicate_cells(q.x, cell_of(q.x), x0, x1);
    duplicate_cells(q.y, cell_of(q.y), y0, y1);
    duplicate_cells(q.z, cell_of(q.z), z0, z1);
    for (int64_t cz = z0; cz <= z1; ++cz) {
        for (int64_t cy = y0; cy <= y1; ++cy) {
            for (int64_t cx = x0; cx <= x1; ++cx) {
                for (int32_t s = cells_.last_in(key_of(cx, cy, cz)); s != 0; s = cells_.before(s)) {
                    if (hit(s)) return true;
                }
            }
        }
    }
    return false;
}

}  // namespace gittron
