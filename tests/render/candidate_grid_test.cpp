// The occluder candidate grid against a scan of every atom: what a query hands out is in
// table order, holds every shown atom of its square or box and none far outside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/build_paths.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"

namespace gittron {
namespace {

struct Atoms {
    std::vector<float> x, y, z, r;
    std::vector<int32_t> colour, element;
};

Atoms random_atoms(int n, unsigned seed, float extent) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-extent, extent), rad(0.2f, 1.9f);
    Atoms a;
    for (int i = 1; i <= n; ++i) {
        a.x.push_back(pos(rng));
        a.y.push_back(pos(rng) * 0.6f);
        a.z.push_back(pos(rng));
        a.r.push_back(rad(rng));
        a.colour.push_back(i % 41 == 0 ? -1 : 1000);
        a.element.push_back(6);
    }
    return a;
}

// Checks one answer: ascending without repeats, every shown atom inside [lo, hi] (less the
// margin) in it, none beyond the margin.
void expect_box_answer(const Atoms& a, const std::vector<int32_t>& got, float lo_x, float hi_x, float lo_y, float hi_y,
                       float margin) {
    EXPECT_TRUE(std::adjacent_find(got.begin(), got.end(), [](int32_t p, int32_t q) { return p >= q; }) == got.end());
    for (int32_t i = 1; i <= static_cast<int32_t>(a.x.size()); ++i) {
        const float x = a.x[i - 1], y = a.y[i - 1];
        const bool listed = std::binary_search(got.begin(), got.end(), i);
        if (a.colour[i - 1] < 0) {
            EXPECT_FALSE(listed) << i;
            continue;
        }
        if (x > lo_x + margin && x < hi_x - margin && y > lo_y + margin && y < hi_y - margin) {
            EXPECT_TRUE(listed) << i;
        }
        if (x < lo_x - margin || x > hi_x + margin || y < lo_y - margin || y > hi_y + margin) {
            EXPECT_FALSE(listed) << i;
        }
    }
}

TEST(OccluderCandidateGridTest, SquaresAndBoxesGiveTheAtomsInsideInTableOrder) {
    for (const auto& [n, seed, extent] : {std::tuple{60, 1u, 5.0f}, {900, 2u, 20.0f}, {3000, 3u, 12.0f}}) {
        const Atoms a = random_atoms(n, seed, extent);
        OccluderCandidateGrid grid;
        grid.build(a.x.data(), a.y.data(), a.r.data(), a.colour.data(), n, false, a.element.data());
        GridScratch scratch;
        std::vector<int32_t> got;
        std::mt19937 rng(seed + 10);
        std::uniform_real_distribution<float> at(-extent * 1.2f, extent * 1.2f), half(0.05f, extent * 0.4f);
        for (int q = 0; q < 60; ++q) {
            const float px = at(rng), py = at(rng), hx = half(rng), hy = half(rng);
            const float margin = 1.0e-3f * (extent + 1.0f);
            grid.candidates_near(px, py, hx, got, scratch);
            expect_box_answer(a, got, px - hx, px + hx, py - hx, py + hx, margin);
            // A box longer one way than the other, as a stick's.
            grid.candidates_in_box(px - hx, px + hx, py - hy, py + hy, got, scratch);
            expect_box_answer(a, got, px - hx, px + hx, py - hy, py + hy, margin);
        }
        // A box over everything takes every shown atom (the marks, not the sort).
        grid.candidates_in_box(-3.0f * extent, 3.0f * extent, -3.0f * extent, 3.0f * extent, got, scratch);
        EXPECT_EQ(got.size(), static_cast<size_t>(std::count_if(a.colour.begin(), a.colour.end(),
                                                                  [](int32_t c) { return c >= 0; })));
        expect_box_answer(a, got, -3.0f * extent, 3.0f * extent, -3.0f * extent, 3.0f * extent, 0.0f);
    }
}

TEST(OccluderCandidateGridTest, CandidateListsSortLikeTheStandardSort) {
    std::mt19937 rng(7);
    for (int n : {0, 1, 2, 5, 16, 31, 32, 33, 80, 400}) {
        std::uniform_int_distribution<int32_t> atom(1, n < 40 ? 50 : 39999);
        std::vector<int32_t> list;
        for (int i = 0; i < n; ++i) list.push_back(atom(rng));
        std::vector<int32_t> expected = list;
        std::sort(expected.begin(), expected.end());
        sort_candidates(list);
        EXPECT_EQ(list, expected) << n;
    }
}

// The box query in no order gives the atoms of the ordered one; a grid with depths hands out
// for a square the shown atoms in front of z within the limit, as a scan of the square's
// answer finds them.
TEST(OccluderCandidateGridTest, UnorderedBoxesAndDepthWindowsHoldTheSameAtoms) {
    for (const auto& [n, seed, extent] : {std::tuple{60, 4u, 5.0f}, {3000, 5u, 12.0f}}) {
        Atoms a = random_atoms(n, seed, extent);
        // Equal depths in a few cells: their atoms stay in table order.
        for (int i = 0; i < n; i += 7) a.z[static_cast<size_t>(i)] = 1.0f;
        OccluderCandidateGrid flat, deep;
        flat.build(a.x.data(), a.y.data(), a.r.data(), a.colour.data(), n, false, a.element.data());
        deep.build(a.x.data(), a.y.data(), a.r.data(), a.colour.data(), n, false, a.element.data(), a.z.data());
        GridScratch scratch;
        std::vector<int32_t> ordered, unordered, in_front;
        std::mt19937 rng(seed + 20);
        std::uniform_real_distribution<float> at(-extent * 1.2f, extent * 1.2f), half(0.05f, extent * 0.4f);
        for (int q = 0; q < 60; ++q) {
            const float px = at(rng), py = at(rng), hx = half(rng), hy = half(rng), z = at(rng), limit = half(rng);
            flat.candidates_in_box(px - hx, px + hx, py - hy, py + hy, ordered, scratch);
            flat.candidates_in_box_unordered(px - hx, px + hx, py - hy, py + hy, unordered);
            std::sort(unordered.begin(), unordered.end());
            EXPECT_EQ(unordered, ordered);
            flat.candidates_near(px, py, hx, ordered, scratch);
            std::vector<int32_t> expected;
            for (const int32_t i : ordered) {
                const float zi = a.z[static_cast<size_t>(i) - 1];
                if (zi > z && zi - z <= limit) expected.push_back(i);
            }
            deep.candidates_in_front(px, py, hx, z, limit, in_front, scratch);
            EXPECT_EQ(in_front, expected);
        }
    }
}

// The NaCl block of the benchmark (34 atoms a side, 2.82 apart) turned as by ROT Y 25: ROT X 15
// and seen along z, with the radii of its two kinds.
Atoms turned_rock_salt() {
    Atoms a;
    const float ay = 25.0f * 3.14159265f / 180.0f, ax = 15.0f * 3.14159265f / 180.0f;
    for (int i = 0; i < 34; ++i)
        for (int j = 0; j < 34; ++j)
            for (int k = 0; k < 34; ++k) {
                const float x = 2.82f * static_cast<float>(k), y = 2.82f * static_cast<float>(j),
                            z = 2.82f * static_cast<float>(i);
                const float x1 = x * std::cos(ay) + z * std::sin(ay), z1 = -x * std::sin(ay) + z * std::cos(ay);
                const float y2 = y * std::cos(ax) - z1 * std::sin(ax), z2 = y * std::sin(ax) + z1 * std::cos(ax);
                const bool sodium = (i + j + k) % 2 == 0;
                a.x.push_back(x1);
                a.y.push_back(y2);
                a.z.push_back(z2);
                a.r.push_back(sodium ? 1.02f : 1.81f);
                a.colour.push_back(sodium ? 1000 : 2000);
                a.element.push_back(sodium ? 11 : 17);
            }
    return a;
}

// The 22,194 atoms of the protein 4JSV, seen along z; empty when the shared data is missing.
Atoms protein_4jsv() {
    Atoms a;
    std::ifstream in(std::string(GITTRON_SHARED_DATA) + "/pdb/4JSV_22194-atoms.pdb");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("ATOM", 0) != 0 && line.rfind("HETATM", 0) != 0) continue;
        a.x.push_back(std::stof(line.substr(30, 8)));
        a.y.push_back(std::stof(line.substr(38, 8)));
        a.z.push_back(std::stof(line.substr(46, 8)));
        a.r.push_back(line.substr(77, 1) == "C" ? 1.7f : 1.5f);
        a.colour.push_back(a.x.size() % 53 == 0 ? -1 : 1000);
        a.element.push_back(a.x.size() % 97 == 0 ? 1 : 6);  // a few cell corners
    }
    return a;
}

TEST(OccluderCandidateGridTest, RoomMadeOnOneThreadAndBuiltOnAnotherGivesThePlainGrid) {
    // The view grid of a pass with workers: its room made on the drawing thread, built on
    // another; every query answers as the grid built plainly on one thread does.
    const Atoms models[] = {turned_rock_salt(), protein_4jsv()};
    if (models[1].x.size() != 22194 && std::getenv("CI") != nullptr) ADD_FAILURE() << "4JSV missing";
    for (const Atoms& a : models) {
        const int n = static_cast<int>(a.x.size());
        if (n == 0) continue;
        SCOPED_TRACE(testing::Message() << n << " atoms");
        for (const bool corners : {false, true}) {
            OccluderCandidateGrid plain, threaded;
            plain.build(a.x.data(), a.y.data(), a.r.data(), a.colour.data(), n, corners, a.element.data(), a.z.data());
            threaded.reserve(a.x.data(), a.y.data(), a.r.data(), a.colour.data(), n, corners, a.element.data());
            std::thread([&] {
                threaded.build(a.x.data(), a.y.data(), a.r.data(), a.colour.data(), n, corners, a.element.data(),
                               a.z.data());
            }).join();
            EXPECT_EQ(threaded.largest_radius(), plain.largest_radius());
            GridScratch scratch;
            std::vector<int32_t> p, t;
            for (int i = 0; i < n; i += 37) {
                const float x = a.x[static_cast<size_t>(i)], y = a.y[static_cast<size_t>(i)],
                            z = a.z[static_cast<size_t>(i)], h = 3.0f * a.r[static_cast<size_t>(i)];
                plain.candidates(x, y, h, p, scratch);
                threaded.candidates(x, y, h, t, scratch);
                ASSERT_EQ(t, p) << "atom " << i + 1;
                plain.candidates_in_front(x, y, h, z, 2.0f * h, p, scratch);
                threaded.candidates_in_front(x, y, h, z, 2.0f * h, t, scratch);
                ASSERT_EQ(t, p) << "atom " << i + 1;
                plain.candidates_in_box_unordered(x - h, x + 2.0f * h, y - h, y + h, p);
                threaded.candidates_in_box_unordered(x - h, x + 2.0f * h, y - h, y + h, t);
                ASSERT_EQ(t, p) << "atom " << i + 1;
            }
        }
    }
}

}  // namespace
}  // namespace gittron
