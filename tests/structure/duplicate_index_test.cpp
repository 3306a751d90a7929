#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "structure/atom_flags.hpp"
#include "structure/duplicate_index.hpp"
#include "tests/structure/border_positions.hpp"

namespace gittron {
namespace {

class DuplicateIndexTest : public ::testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }
};

TEST_F(DuplicateIndexTest, FindsOnlyTheSameElementWithinTheTolerance) {
    atom_table.element_code[1] = 3;
    atom_table.x[1] = 0.25f;
    atom_table.y[1] = 0.5f;
    atom_table.z[1] = 0.75f;
    atom_table.flag_word[1] = kDefaultAtomFlags;
    DuplicateIndex index;
    index.rebuild(1, 1);
    struct Case {
        float x, y, z;
        int32_t element;
        bool duplicate;
    };
    const Case cases[] = {
        {0.25f, 0.5f, 0.75f, 3, true},        {0.2504f, 0.4996f, 0.7504f, -3, true},
        {0.2506f, 0.5f, 0.75f, 3, false},     {0.25f, 0.5f, 0.75f, 15, false},
        {0.25f, 0.5f, 0.7494f, 3, false},     {1e30f, 0.5f, 0.75f, 3, false},
    };
    for (const Case& c : cases) {
        const DuplicateQuery q{c.x, c.y, c.z, c.element, 0, false};
        EXPECT_EQ(index.has_duplicate(q, 1), c.duplicate) << c.x << " " << c.z;
        EXPECT_EQ(duplicate_plain(q, 1, 1), c.duplicate);
    }
    DuplicateQuery self{0.25f, 0.5f, 0.75f, 3, 1, false};
    EXPECT_FALSE(index.has_duplicate(self, 1));
    atom_table.flag_word[1] = with_flag(kDefaultAtomFlags, kFlagMarker, true);
    index.rebuild(1, 1);
    EXPECT_FALSE(index.has_duplicate(DuplicateQuery{0.25f, 0.5f, 0.75f, 3, 0, true}, 1));
    EXPECT_TRUE(index.has_duplicate(DuplicateQuery{0.25f, 0.5f, 0.75f, 3, 0, false}, 1));
}

TEST_F(DuplicateIndexTest, GrowingIndexAnswersAsThePlainScan) {
    // A symmetry-copy style run: each new position is tested against the atoms so far and
    // added when it is new, in the same order; both ways give the same atom table.
    for (uint32_t seed : {7u, 8u}) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> pick(0, 99);
        std::uniform_real_distribution<float> frac(-0.1f, 1.1f);
        std::uniform_real_distribution<float> jitter(-0.0007f, 0.0007f);
        const int32_t first = 5;
        DuplicateIndex index;
        index.rebuild(first, first - 1);
        int32_t count = first - 1;
        int32_t plain_agrees = 0;
        for (int step = 0; step < 6000; ++step) {
            DuplicateQuery q;
            const int k = pick(rng);
            if (count >= first && k < 50) {
                std::uniform_int_distribution<int32_t> earlier(first, count);
                const int32_t e = earlier(rng);
                q.x = atom_table.x[e] + jitter(rng);
                q.y = atom_table.y[e] + (k < 25 ? 0.0f : jitter(rng));
                q.z = atom_table.z[e];
                q.element_code = atom_table.element_code[e] * (k % 2 == 0 ? 1 : -1);
                q.skip_atom = k < 10 ? e : 0;
            } else {
                q.x = k == 99 ? std::nanf("") : frac(rng);
                q.y = k == 98 ? 4e7f : frac(rng);
                q.z = frac(rng);
                q.element_code = 3 + k % 3;
            }
            q.skip_marked = seed == 8;
            // Pass end below the last atom now and then, as the builder's passes do.
            const int32_t range_last = k % 7 == 0 ? std::max(first - 1, count - 3) : count;
            const bool grid = index.has_duplicate(q, range_last);
            const bool plain = duplicate_plain(q, first, range_last);
            ASSERT_EQ(grid, plain) << "step " << step;
            plain_agrees += grid ? 1 : 0;
            if (!grid && count < kAtomLimit) {
                ++count;
                atom_table.element_code[count] = std::abs(q.element_code);
                atom_table.flag_word[count] = kDefaultAtomFlags + (k % 4 == 0 ? 1024 : 0);
                atom_table.x[count] = q.x;
                atom_table.y[count] = q.y;
                atom_table.z[count] = q.z;
                index.extend_to(count);
            }
        }
        EXPECT_GT(plain_agrees, 500);
        EXPECT_GT(count, 2000);
    }
}

// An index rebuilt over and over after its atoms moved (as each symmetry operator's pass
// opens and closes it), holding a few atoms or many, before and after its table grew: no
// atom of an earlier build is found, every atom of the current one is.
TEST_F(DuplicateIndexTest, RebuildsForgetTheAtomsOfEarlierBuilds) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> frac(0.0f, 1.0f);
    DuplicateIndex index;
    for (int32_t count : {3, 60, 64, 65, 2, 3000, 1, 64, 5}) {
        std::vector<float> old_x;
        for (int32_t a = 1; a <= 3000; ++a) old_x.push_back(atom_table.x[a]);
        for (int32_t a = 1; a <= count; ++a) {
            atom_table.element_code[a] = 3;
            atom_table.flag_word[a] = kDefaultAtomFlags;
            atom_table.x[a] = frac(rng);
            atom_table.y[a] = 0.5f;
            atom_table.z[a] = 0.25f;
        }
        index.rebuild(1, count);
        for (int32_t a = 1; a <= 3000; ++a) {
            const DuplicateQuery moved{old_x[static_cast<std::size_t>(a - 1)], 0.5f, 0.25f, 3, 0, false};
            ASSERT_EQ(index.has_duplicate(moved, count), duplicate_plain(moved, 1, count)) << count << " " << a;
            if (a > count) continue;
            const DuplicateQuery here{atom_table.x[a], 0.5f, 0.25f, 3, 0, false};
            ASSERT_TRUE(index.has_duplicate(here, count)) << count << " " << a;
        }
    }
}

// Positions a tolerance apart, give or take a rounding step, around grid-cell borders far
// from the origin and on both sides of zero: the index answers as the plain scan.
TEST_F(DuplicateIndexTest, PositionsAtTheToleranceAcrossCellBorders) {
    // The grid's cell borders lie 0.0074 past the multiples of 0.02; the offsets reach
    // both those and the multiples themselves.
    const float offsets[] = {0.0f, -0.0105f, 0.02f, -3.7f, 1234.5f, -98765.43f, 2.5e5f, 0.0074f, -0.0126f, 12.3474f};
    for (const float offset : offsets) {
        reset_all_blocks();
        BorderPositions positions(offset, 11);
        const int32_t n = 1500;
        for (int32_t a = 1; a <= n; ++a) {
            atom_table.element_code[a] = 3;
            atom_table.flag_word[a] = kDefaultAtomFlags;
            atom_table.x[a] = positions.next();
            atom_table.y[a] = positions.next();
            atom_table.z[a] = positions.layer(a, false);
        }
        DuplicateIndex index;
        index.rebuild(1, n);
        int found = 0;
        for (int k = 0; k < 3000; ++k) {
            DuplicateQuery q;
            q.x = positions.next();
            q.y = positions.next();
            q.z = positions.layer(k, true);
            q.element_code = 3;
            const bool plain = duplicate_plain(q, 1, n);
            ASSERT_EQ(index.has_duplicate(q, n), plain) << offset << " " << k;
            found += plain ? 1 : 0;
        }
        EXPECT_GT(found, 300) << offset;
    }
}

// Blocks removed as the builder removes them (the atoms after a block move down): the index
// follows the renumbering and answers as the plain scan over the table as it is then.
TEST_F(DuplicateIndexTest, RemovedBlocksFollowTheTable) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_real_distribution<float> frac(0.0f, 2.0f);
    const int32_t first = 3;
    DuplicateIndex index;
    index.rebuild(first, first - 1);
    int32_t count = first - 1;
    int32_t removals = 0, found = 0;
    const auto remove = [&](int32_t f, int32_t m) {
        ASSERT_TRUE(index.remove_block(f, m));
        for (int32_t a = f; a + m <= count; ++a) atom_table.copy_atom(a, a + m);
        count -= m;
        ++removals;
    };
    for (int step = 0; step < 4000; ++step) {
        const int k = pick(rng);
        if (count >= first + 4 && k < 6) {
            // A block somewhere in the indexed atoms, now and then running past the last one.
            std::uniform_int_distribution<int32_t> at(first, count);
            const int32_t f = at(rng);
            const int32_t m = std::min(1 + k % 3, count - f + 1);
            remove(f, m);
            if (k == 0) index.extend_to(count);
            continue;
        }
        DuplicateQuery q;
        if (count >= first && k < 55) {
            std::uniform_int_distribution<int32_t> earlier(first, count);
            const int32_t e = earlier(rng);
            q.x = atom_table.x[e];
            q.y = atom_table.y[e] + (k < 30 ? 0.0f : 0.0004f);
            q.z = atom_table.z[e];
            q.element_code = atom_table.element_code[e];
        } else {
            // Lattice-like positions: multiples of 1/8 and, now and then, far off the grid.
            q.x = std::round(frac(rng) * 8.0f) / 8.0f;
            q.y = k == 99 ? 3e7f : std::round(frac(rng) * 8.0f) / 8.0f;
            q.z = std::round(frac(rng) * 8.0f) / 8.0f;
            q.element_code = 3 + k % 2;
        }
        index.extend_to(count);
        const int32_t range_last = k % 5 == 0 ? std::max(first - 1, count - 2) : count;
        const bool plain = duplicate_plain(q, first, range_last);
        ASSERT_EQ(index.has_duplicate(q, range_last), plain) << "step " << step;
        found += plain ? 1 : 0;
        if (!plain && count < kAtomLimit) {
            ++count;
            atom_table.element_code[count] = q.element_code;
            atom_table.flag_word[count] = kDefaultAtomFlags;
            atom_table.x[count] = q.x;
            atom_table.y[count] = q.y;
            atom_table.z[count] = q.z;
        }
    }
    EXPECT_GT(removals, 100);
    EXPECT_GT(found, 1000);
    EXPECT_GT(count, 300);
    // A block before the indexed atoms renumbers them all: the index asks for a rebuild.
    EXPECT_FALSE(index.remove_block(first - 1, 1));
}

}  // namespace
}  // namespace gittron
