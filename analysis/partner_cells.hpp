// Atoms sorted into cubic cells at least a search reach wide. The candidates of a centre
// are the atoms of the 27 cells around it, in table order: every atom within the reach of
// the centre is among them, so a search over the candidates visits the same pairs, in the
// same order, as a scan of the whole table that skips the farther atoms.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/atom_table.hpp"

namespace gittron {

class PartnerCells {
public:
    PartnerCells(const std::vector<int32_t>& partners, float reach) {
        if (partners.empty()) return;
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (int32_t a : partners) {
            const double p[3] = {atom_table.x[a], atom_table.y[a], atom_table.z[a]};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        edge_ = std::max(static_cast<double>(reach) * (1.0 + 1.0e-5) + 1.0e-6, 1.0e-3);
        const double cap = 8.0 * static_cast<double>(partners.size()) + 64.0;
        for (;;) {
            double cells = 1.0;
            for (int k = 0; k < 3; ++k) cells *= std::floor((hi[k] - lo[k]) / edge_) + 1.0;
            if (cells <= cap) break;
            edge_ *= 2.0;
        }
        for (int k = 0; k < 3; ++k) {
            origin_[k] = lo[k];
            size_[k] = static_cast<int64_t>((hi[k] - lo[k]) / edge_) + 1;
        }
        // Atoms sorted by cell, in table order within a cell.
        std::vector<std::pair<int64_t, int32_t>> keyed;
        keyed.reserve(partners.size());
        for (int32_t a : partners) keyed.emplace_back(cell_of(a), a);
        std::sort(keyed.begin(), keyed.end());
        first_.assign(static_cast<std::size_t>(size_[0] * size_[1] * size_[2]) + 1, 0);
        atoms_.reserve(keyed.size());
        for (const auto& [cell, atom] : keyed) {
            first_[static_cast<std::size_t>(cell) + 1] += 1;
            atoms_.push_back(atom);
        }
        for (std::size_t c = 1; c < first_.size(); ++c) first_[c] += first_[c - 1];
    }

    // Candidates of centre i (sorted), into out.
    void candidates(int32_t i, std::vector<int32_t>& out) const {
        out.clear();
        if (atoms_.empty()) return;
        int64_t c[3];
        const double p[3] = {atom_table.x[i], atom_table.y[i], atom_table.z[i]};
        for (int k = 0; k < 3; ++k) {
            const double u = std::floor((p[k] - origin_[k]) / edge_);
            if (!(u > -4.0 && u < static_cast<double>(size_[k]) + 4.0)) return;  // far off, or not a number
            c[k] = static_cast<int64_t>(u);
        }
        for (int64_t z = std::max<int64_t>(c[2] - 1, 0); z <= std::min(c[2] + 1, size_[2] - 1); ++z) {
            for (int64_t y = std::max<int64_t>(c[1] - 1, 0); y <= std::min(c[1] + 1, size_[1] - 1); ++y) {
                const int64_t x0 = std::max<int64_t>(c[0] - 1, 0), x1 = std::min(c[0] + 1, size_[0] - 1);
                if (x0 > x1) continue;
                const auto from = first_[static_cast<std::size_t>(index(x0, y, z))];
                const auto to = first_[static_cast<std::size_t>(index(x1, y, z)) + 1];
                out.insert(out.end(), atoms_.begin() + static_cast<std::ptrdiff_t>(from),
                           atoms_.begin() + static_cast<std::ptrdiff_t>(to));
            }
        }
        std::sort(out.begin(), out.end());
    }

private:
    int64_t index(int64_t x, int64_t y, int64_t z) const { return (z * size_[1] + y) * size_[0] + x; }
    int64_t cell_of(int32_t a) const {
        const double p[3] = {atom_table.x[a], atom_table.y[a], atom_table.z[a]};
        int64_t c[3];
        for (int k = 0; k < 3; ++k) {
            c[k] = std::clamp<int64_t>(static_cast<int64_t>((p[k] - origin_[k]) / edge_), 0, size_[k] - 1);
        }
        return index(c[0], c[1], c[2]);
    }

    double edge_ = 1.0;
    double origin_[3] = {0.0, 0.0, 0.0};
    int64_t size_[3] = {1, 1, 1};
    std::vector<std::size_t> first_;
    std::vector<int32_t> atoms_;
};

}  // namespace gittron
