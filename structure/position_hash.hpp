// Atoms hashed by position for the duplicate tests, which look for an atom within the
// duplicate tolerance (0.0005) of a position in each of x, y and z: the card reader's atom
// step (card_duplicate_index.hpp) and the test of generated positions (duplicate_index.hpp).
// The two ask different questions of the same cells, so each keeps its own index: the atom
// step wants the first atom of any element but corners at most the tolerance away, and
// whether an atom before it repeats the label; the generated positions want any atom of the
// same |element code| strictly within the tolerance, up to a given atom, skipping marked
// atoms, while blocks of atoms leave the table under the index.
//
// A query visits the entries of the cells that can hold a position within the tolerance,
// and the far entries; the caller's own test decides, so every answer is the plain scan's.
// The cell arithmetic is inline: the duplicate tests ask once per atom read or generated.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "structure/flat_cells.hpp"

namespace gittron {

inline constexpr float kDuplicateTolerance = 0.0005f;

class PositionHash {
public:
    void clear() {
        cells_.clear();
        far_.clear();
    }
    // Room for about n entries, so that the tables need not grow while they are read.
    void reserve(std::size_t n) { cells_.reserve(n); }
    // Adds entry id (1 or more; each at most once between clears) at (x, y, z).
    void add(int32_t id, float x, float y, float z) {
        if (!fits_grid(x, y, z)) {
            far_.push_back(id);
            return;
        }
        cells_.add(key_of(cell_of(x), cell_of(y), cell_of(z)), id);
    }

    // Adds entry id at a position on the grid whose cell_key is `cell` (worked out once by a
    // caller that needed it before).
    void add_to_cell(uint64_t cell, int32_t id) { cells_.add(cell, id); }

    // Calls visit(id) for every entry that may lie within the tolerance of (x, y, z) in each
    // coordinate (with some farther ones), until a call returns true; true when one did.
    template <class Visit>
    bool any_near(float x, float y, float z, Visit&& visit) const {
        // Off the grid, only a far entry can lie that near.
        if (fits_grid(x, y, z) && any_near_cell(x, y, z, [&](uint64_t key) {
                for (int32_t id = cells_.last_in(key); id != 0; id = cells_.before(id)) {
                    if (visit(id)) return true;
                }
                return false;
            })) {
            return true;
        }
        for (const int32_t id : far_) {
            if (visit(id)) return true;
        }
        return false;
    }

    // Whether (x, y, z) lies on the grid; a position off it goes to the far entries.
    static bool on_grid(float x, float y, float z) { return fits_grid(x, y, z); }
    // The key of the cell of a position on the grid.
    static uint64_t cell_key(float x, float y, float z) { return key_of(cell_of(x), cell_of(y), cell_of(z)); }
    // Calls visit(key) for the keys of the cells that any_near searches around a position on
    // the grid, until a call returns true; true when one did.
    template <class Visit>
    static bool any_near_cell(float x, float y, float z, Visit&& visit) {
        int64_t x0, x1, y0, y1, z0, z1;
        duplicate_cells(x, x0, x1);
        duplicate_cells(y, y0, y1);
        duplicate_cells(z, z0, z1);
        for (int64_t cz = z0; cz <= z1; ++cz) {
            for (int64_t cy = y0; cy <= y1; ++cy) {
                for (int64_t cx = x0; cx <= x1; ++cx) {
                    if (visit(key_of(cx, cy, cz))) return true;
                }
            }
        }
        return false;
    }
    bool has_far() const { return !far_.empty(); }
    // Starts loading the table slot of a cell key, for an add made later.
    void prefetch(uint64_t cell) const { cells_.prefetch(cell); }

private:
    // Cells forty times the tolerance: a position and its duplicates mostly share one cell
    // per axis. The search reaches a little beyond the tolerance, so that rounding in the
    // tests and in the bounds below (far smaller than this margin) can never leave a
    // duplicate's cell out. Cell borders lie 0.37 of a cell past the multiples of the cell
    // width, away from the simple fractions (0, 1/2, 1/3, 1/4, 1/6, 1/8 ...) where lattice
    // positions sit, which would otherwise lie on a border and take two cells per axis.
    static constexpr double kCell = 0.02;
    static constexpr double kBorderShift = 0.37;
    static constexpr double kReachInCells = static_cast<double>(kDuplicateTolerance) * 1.001 / kCell;
    // Larger coordinates go to the far list. Floats beyond it lie more than the tolerance
    // apart, so a position off the grid can only be within the tolerance of a far entry.
    static constexpr float kGridLimit = 1.0e6f;

    static bool fits_grid(float x, float y, float z) {
        return std::fabs(x) <= kGridLimit && std::fabs(y) <= kGridLimit && std::fabs(z) <= kGridLimit;
    }
    // A coordinate on the grid in cells.
    // (A product, not a quotient: the same for every caller, monotonic, and within rounding of
    // v / kCell, far inside the margin.)
    static constexpr double kCellsPerUnit = 1.0 / kCell;
    static double in_cells(float v) { return static_cast<double>(v) * kCellsPerUnit - kBorderShift; }
    // floor(in_cells(v)), with a cast and a step down instead of a library call.
    static int64_t cell_of(float v) {
        const double q = in_cells(v);
        int64_t c = static_cast<int64_t>(q);
        if (static_cast<double>(c) > q) --c;
        return c;
    }
    static uint64_t key_of(int64_t cx, int64_t cy, int64_t cz) {
        // 21 bits per axis; far-apart cells may share a key, which only adds candidates.
        const auto part = [](int64_t c) { return static_cast<uint64_t>(c + (int64_t{1} << 30)) & 0x1FFFFFu; };
        return part(cx) | (part(cy) << 21) | (part(cz) << 42);
    }
    // The cells, among c-1..c+1 around the cell c of v, that can hold a coordinate within the
    // tolerance of v: rounding is monotonic, so a duplicate's cell lies between those of
    // v -/+ reach.
    static void duplicate_cells(float v, int64_t& lo, int64_t& hi) {
        const int64_t c = cell_of(v);
        const double q = in_cells(v);
        // floor(a) < c exactly when a < c, and floor(a) > c exactly when a >= c + 1.
        lo = q - kReachInCells < static_cast<double>(c) ? c - 1 : c;
        hi = q + kReachInCells >= static_cast<double>(c + 1) ? c + 1 : c;
    }

    CellChains cells_;          // grid cells and their entries
    std::vector<int32_t> far_;  // entries whose coordinates do not fit the grid
};

}  // namespace gittron
