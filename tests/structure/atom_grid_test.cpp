// The atom grid of the bond search, the distance search and the contact table: every query
// gives exactly the atoms that a scan of the whole list keeps with the same test, for atoms
// far away or not placed, for centres outside the grid, and for reaches from none to
// beyond every coordinate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "structure/atom_grid.hpp"

namespace gittron {
namespace {

// The atoms j > after of the list within reach of atom i along each axis and within reach2.
std::vector<int32_t> scanned(const std::vector<int32_t>& atoms, int32_t i, int32_t after, float reach, float reach2) {
    std::vector<int32_t> out;
    for (int32_t j : atoms) {
        const float dx = atom_table.x[j] - atom_table.x[i], dy = atom_table.y[j] - atom_table.y[i],
                    dz = atom_table.z[j] - atom_table.z[i];
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (j > after && std::fabs(dx) <= reach && std::fabs(dy) <= reach && std::fabs(dz) <= reach && d2 <= reach2) {
            out.push_back(j);
        }
    }
    return out;
}

TEST(AtomGrid, FindsWhatTheScanOfEveryAtomFinds) {
    reset_all_blocks();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> box(-20.0f, 20.0f);
    std::uniform_int_distribution<int> kind(0, 99);
    const int32_t n = 1500;
    for (int32_t a = 1; a <= n; ++a) {
        float x = box(rng), y = box(rng), z = box(rng);
        const int k = kind(rng);
        if (k == 99) x = 1e30f;          // far
        if (k == 98) y = -3e6f;          // far
        if (k == 97) z = std::nanf("");  // not placed
        if (k == 96) x = -kInf;          // not placed
        if (k == 95) {                   // far, but close to each other
            x = 2e6f;
            y = static_cast<float>(a % 3);
        }
        atom_table.x[a] = x;
        atom_table.y[a] = y;
        atom_table.z[a] = z;
    }
    atom_table.atom_count = n;
    // The grid holds every second atom; all are centres.
    std::vector<int32_t> atoms;
    for (int32_t a = 1; a <= n; a += 2) atoms.push_back(a);
    struct Case {
        float reach, reach2;
    };
    const Case cases[] = {{3.0f, kInf}, {3.0f, 4.0f}, {0.0f, kInf}, {0.5f, 0.3f},
                          {1e5f, kInf}, {2e30f, kInf}, {kInf, kInf}, {std::nanf(""), kInf}};
    std::vector<int32_t> room;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reach " << c.reach << " reach2 " << c.reach2);
        const AtomGrid grid(atoms, c.reach);
        int32_t pairs = 0;
        for (int32_t i = 1; i <= n; ++i) {
            for (int32_t after : {0, i}) {
                const auto near = grid.near(i, after, c.reach, c.reach2, room);
                const std::vector<int32_t> got(near.begin(), near.end());
                ASSERT_EQ(got, scanned(atoms, i, after, c.reach, c.reach2)) << "centre " << i << " after " << after;
                pairs += static_cast<int32_t>(std::count_if(got.begin(), got.end(), [&](int32_t j) { return j != i; }));
            }
        }
        if (c.reach > 0.0f) {
            EXPECT_GT(pairs, 10);
        }
    }
}

TEST(AtomGrid, CentresBesideTheGridFindTheAtomsAtItsEnds) {
    // Atoms on a line from 0 to 10 A, centres from 2 A before it to 2 A after it: the centres
    // just past either end lie in no cell of the grid but within the reach of its end atoms.
    reset_all_blocks();
    std::vector<int32_t> atoms;
    int32_t n = 0;
    for (int32_t k = 0; k <= 20; ++k) {
        atom_table.x[++n] = 0.5f * static_cast<float>(k);
        atoms.push_back(n);
    }
    for (int32_t k = -40; k <= 240; ++k) atom_table.x[++n] = 0.05f * static_cast<float>(k);
    atom_table.atom_count = n;
    std::vector<int32_t> room;
    for (const float reach : {0.3f, 1.0f, 1.7f}) {
        const AtomGrid grid(atoms, reach);
        for (int32_t i = 22; i <= n; ++i) {
            const auto near = grid.near(i, 0, reach, AtomGrid::kNoDistanceLimit, room);
            ASSERT_EQ(std::vector<int32_t>(near.begin(), near.end()),
                      scanned(atoms, i, 0, reach, AtomGrid::kNoDistanceLimit))
                << "reach " << reach << " centre at " << atom_table.x[i];
        }
    }
}

TEST(AtomGrid, PairListsGiveWhatTheScanGivesAfterEachAtom) {
    // Random atoms in a box, on a plane and on a line (axes of one cell), with atoms on one
    // spot, and on the points of a lattice (many atoms of equal x in each row of cells, pairs
    // exactly at the reach); the grid holds every atom but every fifth, and each of its atoms
    // is a centre.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> box(-12.0f, 12.0f);
    struct Case {
        const char* shape;
        float reach, reach2;
    };
    const Case cases[] = {{"box", 2.5f, 5.0f}, {"box", 3.0f, kInf}, {"box", 0.0f, kInf}, {"box", 40.0f, kInf},
                          {"box", 1.0f, 1.0f},  // fewer atoms than half the cells
                          {"plane", 1.5f, 2.0f}, {"line", 0.7f, kInf}, {"box", std::nanf(""), kInf},
                          {"lattice", 1.0f, 2.0f}, {"lattice", 2.0f, kInf}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape << " reach " << c.reach << " reach2 " << c.reach2);
        reset_all_blocks();
        const std::string shape = c.shape;
        const int32_t n = 1200;
        for (int32_t a = 1; a <= n; ++a) {
            atom_table.x[a] = a % 97 == 0 ? 1.0f : box(rng);
            atom_table.y[a] = shape == "line" || a % 97 == 0 ? 1.0f : box(rng);
            atom_table.z[a] = shape == "plane" || shape == "line" || a % 97 == 0 ? 1.0f : box(rng);
            if (shape == "lattice") {
                atom_table.x[a] = std::round(atom_table.x[a] / 2.0f);
                atom_table.y[a] = std::round(atom_table.y[a] / 2.0f);
                atom_table.z[a] = std::round(atom_table.z[a] / 2.0f);
            }
        }
        atom_table.atom_count = n;
        std::vector<int32_t> atoms;
        for (int32_t a = 1; a <= n; ++a) {
            if (a % 5 != 0) atoms.push_back(a);
        }
        const AtomGrid grid(atoms, c.reach);
        ASSERT_TRUE(grid.none_far());
        const AtomGrid::PairLists lists = grid.pair_lists(c.reach, c.reach2);
        int32_t pairs = 0;
        for (int32_t i : atoms) {
            const auto after = lists.after(i);
            ASSERT_EQ(std::vector<int32_t>(after.begin(), after.end()), scanned(atoms, i, i, c.reach, c.reach2))
                << "centre " << i;
            pairs += static_cast<int32_t>(after.size());
        }
        EXPECT_TRUE(lists.after(5).empty());  // not in the grid
        EXPECT_TRUE(lists.after(n + 7).empty());
        if (c.reach > 0.0f) {
            EXPECT_GT(pairs, 10);
        }
    }
}

TEST(AtomGrid, PairListsAreTheSameWithSeveralThreads) {
    // Grids large enough to be searched in slabs: a rock-salt block (full even rows, searched
    // row by row) and random atoms spread thin with a dense lump (searched cell by cell), the
    // grid holding every atom but every seventh. The lists of one thread are the oracle (the
    // test above holds them against the scan).
    std::mt19937 rng(41);
    for (const bool lattice : {true, false}) {
        SCOPED_TRACE(lattice ? "lattice" : "spread");
        reset_all_blocks();
        const int32_t n = 39000;
        std::uniform_real_distribution<float> wide(-300.0f, 300.0f), lump(-8.0f, 8.0f);
        for (int32_t a = 1; a <= n; ++a) {
            if (lattice) {
                const int32_t k = a - 1;
                atom_table.x[a] = 2.82f * static_cast<float>(k % 34);
                atom_table.y[a] = 2.82f * static_cast<float>(k / 34 % 34);
                atom_table.z[a] = 2.82f * static_cast<float>(k / (34 * 34));
            } else {
                std::uniform_real_distribution<float>& d = a % 3 == 0 ? lump : wide;
                atom_table.x[a] = d(rng);
                atom_table.y[a] = d(rng);
                atom_table.z[a] = d(rng);
            }
        }
        atom_table.atom_count = n;
        std::vector<int32_t> atoms;
        for (int32_t a = 1; a <= n; ++a) {
            if (a % 7 != 0) atoms.push_back(a);
        }
        const float reach = 3.2f, reach2 = 9.0f;
        const auto lists_with = [&](int threads) {
            setenv("GITTRON_THREADS", std::to_string(threads).c_str(), 1);
            const AtomGrid grid(atoms, reach);
            const AtomGrid::PairLists lists = grid.pair_lists(reach, reach2);
            unsetenv("GITTRON_THREADS");
            std::vector<std::vector<int32_t>> all;
            for (int32_t i = 1; i <= n + 1; ++i) {
                const auto after = lists.after(i);
                all.emplace_back(after.begin(), after.end());
            }
            return all;
        };
        const auto one = lists_with(1);
        std::size_t pairs = 0;
        for (const auto& l : one) pairs += l.size();
        EXPECT_GT(pairs, static_cast<std::size_t>(n));
        for (const int threads : {2, 3, 4, 8}) EXPECT_EQ(lists_with(threads), one) << threads << " threads";
    }
}

}  // namespace
}  // namespace gittron
