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
constexpr double kCell = 0.02;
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
int64_t cell_of(float v) {
    const double q = static_cast<double>(v) / kCell;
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
    const double q = static_cast<double>(v) / kCell;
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
    first_ = std::max(first, 1);
    last_ = first_ - 1;
    extend_to(last);
}

void DuplicateIndex::extend_to(int32_t last) {
    last = std::min(last, kAtomLimit);
    while (last_ < last) add(++last_);
}

void DuplicateIndex::add(int32_t atom) {
    const float x = atom_table.x[atom], y = atom_table.y[atom], z = atom_table.z[atom];
    if (!fits_grid(x, y, z)) {
        far_.push_back(atom);
        return;
    }
    cells_.add(key_of(cell_of(x), cell_of(y), cell_of(z)), atom);
}

bool DuplicateIndex::has_duplicate(const DuplicateQuery& q, int32_t range_last) const {
    const int32_t last = std::min(range_last, last_);
    for (int32_t a : far_) {
        if (a <= last && matches(q, a)) return true;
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
                for (int32_t a = cells_.last_in(key_of(cx, cy, cz)); a != 0; a = cells_.before(a)) {
                    if (a <= last && matches(q, a)) return true;
                }
            }
        }
    }
    return false;
}

}  // namespace gittron
