// Helpers of the packing tests: the reader fixture with the system folder set (for the
// space-group file), and an independent expansion of atoms by a space group's operators
// taken from the checked-in operator lists.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/directory_table.hpp"
#include "common/model_dataset.hpp"
#include "tests/structure/dataset_reader_support.hpp"
#include "tests/structure/space_group_support.hpp"
#include "tests/support/headless_session.hpp"

namespace gittron::packing_test {

using Position = std::array<double, 3>;

class PackingReaderTest : public testing_support::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        testing_support::use_source_system_folder();
    }

    // Atoms (not corners) of the model, and corners.
    static int atoms_without_corners() {
        int n = 0;
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) n += std::abs(atom_table.element_code[i]) != 1 ? 1 : 0;
        return n;
    }
    static int corners() { return atom_table.atom_count - atoms_without_corners(); }
};

// An operator code of the operator lists: nine rotation entries as base-3 digits (row by
// row, first entry lowest), then the translations in 24ths (x lowest).
inline std::array<double, 12> decode(int32_t code) {
    std::array<double, 12> m{};
    int32_t rot = code % 19683;
    for (int k = 0; k < 9; ++k) {
        m[static_cast<std::size_t>(k / 3 * 4 + k % 3)] = rot % 3 - 1;
        rot /= 3;
    }
    int32_t t = code / 19683;
    for (int r = 0; r < 3; ++r) {
        m[static_cast<std::size_t>(4 * r + 3)] = (t % 24) / 24.0;
        t /= 24;
    }
    return m;
}

inline double wrap01(double v) { return v - std::floor(v + 1e-9); }

// The distinct images in the cell [0, 1) of the given atoms under the group of a symbol
// (its name without blanks in the operator lists).
inline std::vector<Position> cell_images(const std::string& symbol, const std::vector<Position>& atoms) {
    const auto& table = space_group_test::oracle();
    const auto it = table.find(symbol);
    if (it == table.end()) {
        ADD_FAILURE() << "no operator list for " << symbol;
        return {};
    }
    std::vector<Position> out;
    for (const Position& a : atoms) {
        for (const int32_t code : it->second.codes) {
            const auto m = decode(code);
            Position p{};
            for (int r = 0; r < 3; ++r) {
                const std::size_t b = static_cast<std::size_t>(4 * r);
                p[static_cast<std::size_t>(r)] = wrap01(m[b] * a[0] + m[b + 1] * a[1] + m[b + 2] * a[2] + m[b + 3]);
            }
            bool seen = false;
            for (const Position& q : out) {
                bool same = true;
                for (int r = 0; r < 3; ++r) {
                    double d = std::fabs(q[static_cast<std::size_t>(r)] - p[static_cast<std::size_t>(r)]);
                    d = std::min(d, 1.0 - d);
                    same = same && d < 1e-4;
                }
                seen = seen || same;
            }
            if (!seen) out.push_back(p);
        }
    }
    return out;
}

// Images of cell positions by whole cells that lie in the box lo..hi on every axis.
inline int count_in_box(const std::vector<Position>& cell, double lo, double hi) {
    int n = 0;
    for (const Position& p : cell) {
        int per_axis[3] = {0, 0, 0};
        for (int r = 0; r < 3; ++r) {
            for (int t = -3; t <= 3; ++t) {
                const double v = p[static_cast<std::size_t>(r)] + t;
                if (v >= lo && v <= hi) ++per_axis[r];
            }
        }
        n += per_axis[0] * per_axis[1] * per_axis[2];
    }
    return n;
}

inline std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace gittron::packing_test
