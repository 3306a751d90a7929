#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "structure/card_duplicate_index.hpp"
#include "tests/structure/border_positions.hpp"

namespace gittron {
namespace {

using Draw = std::uniform_int_distribution<int>;

// A lattice coordinate with jitter around the tolerance (the site drawn first).
float jittered(std::mt19937& rng, Draw& site, Draw& jitter) {
    const int s = site(rng);
    const int j = jitter(rng);
    return s * 0.01f + j * 0.0001f;
}

// Random atoms on a coarse lattice with jitter around the tolerance, so that many queries
// have twins, several candidates and repeated labels.
void random_model(std::mt19937& rng, int32_t n) {
    Draw site(0, 30), element(0, 5), label(0, 20), jitter(-8, 8);
    const int32_t elements[] = {1, 3, 8, -3, 15, 114};
    atom_table.atom_count = n;
    for (int32_t i = 1; i <= n; ++i) {
        atom_table.element_code[i] = elements[element(rng)];
        atom_table.label_code[i] = label(rng) + (i % 3) * 1000000;
        atom_table.x[i] = jittered(rng, site, jitter);
        atom_table.y[i] = jittered(rng, site, jitter);
        atom_table.z[i] = (i % 2) * 0.5f + jitter(rng) * 0.0001f;
    }
}

TEST(CardDuplicateIndex, SameAnswersAsThePlainScan) {
    std::mt19937 rng(99);
    for (int round = 0; round < 4; ++round) {
        reset_all_blocks();
        const int32_t n = 3000;
        random_model(rng, n);
        const int32_t first = 1 + round * 100;
        CardDuplicateIndex index;
        // Room taken before the atoms come, or once half of them are in (the tables then
        // rehash what they hold): the answers do not depend on it.
        if (round == 1) index.reserve(n);
        index.rebuild(first, n / 2);
        if (round == 2) index.reserve(2 * n);
        for (int32_t a = n / 2 + 1; a <= n; ++a) index.add(a);
        Draw site(0, 30), element(0, 5), label(0, 20), jitter(-8, 8);
        const int32_t elements[] = {1, 3, 8, -3, 15, 114};
        int twins = 0, labels = 0;
        for (int q = 0; q < 4000; ++q) {
            const int32_t e = elements[element(rng)], l = label(rng);
            const float x = jittered(rng, site, jitter);
            const float y = jittered(rng, site, jitter);
            const float z = (q % 2) * 0.5f + jitter(rng) * 0.0001f;
            const DuplicateAnswer plain = duplicate_scan(first, n, e, l, x, y, z);
            const DuplicateAnswer fast = index.query(e, l, x, y, z);
            ASSERT_EQ(fast.position_twin, plain.position_twin) << q;
            ASSERT_EQ(fast.same_label, plain.same_label) << q;
            twins += plain.position_twin != 0 ? 1 : 0;
            labels += plain.same_label ? 1 : 0;
        }
        EXPECT_GT(twins, 100);
        EXPECT_GT(labels, 100);
    }
}

// Positions a tolerance apart, give or take a rounding step, around grid-cell borders far
// from the origin and on both sides of zero: every twin found by the scan is found by the index.
TEST(CardDuplicateIndex, TwinsAtTheToleranceAcrossCellBorders) {
    // The cell borders lie 0.0074 past the multiples of 0.02; the offsets reach both those
    // and the multiples themselves.
    const float offsets[] = {0.0f, -0.0105f, 0.02f, -3.7f, 1234.5f, -98765.43f, 2.5e6f, 0.0074f, -0.0126f, 12.3474f};
    for (const float offset : offsets) {
        reset_all_blocks();
        BorderPositions positions(offset, 7);
        const int32_t n = 2000;
        atom_table.atom_count = n;
        for (int32_t i = 1; i <= n; ++i) {
            atom_table.element_code[i] = 8;
            atom_table.x[i] = positions.next();
            atom_table.y[i] = positions.next();
            atom_table.z[i] = positions.layer(i, false);
        }
        CardDuplicateIndex index;
        index.rebuild(1, n);
        int twins = 0;
        for (int q = 0; q < 3000; ++q) {
            const float x = positions.next();
            const float y = positions.next();
            const float z = positions.layer(q, true);
            const DuplicateAnswer plain = duplicate_scan(1, n, 8, 0, x, y, z);
            ASSERT_EQ(index.query(8, 0, x, y, z).position_twin, plain.position_twin) << offset << " " << q;
            twins += plain.position_twin != 0 ? 1 : 0;
        }
        EXPECT_GT(twins, 300) << offset;
    }
}

TEST(CardDuplicateIndex, FarAndNonFinitePositions) {
    reset_all_blocks();
    atom_table.atom_count = 3;
    atom_table.element_code[1] = 3;
    atom_table.x[1] = 1.0e30f;
    atom_table.element_code[2] = 3;
    atom_table.x[2] = 0.25f;
    atom_table.element_code[3] = 8;
    atom_table.x[3] = 1.0e30f;
    CardDuplicateIndex index;
    index.rebuild(1, 3);
    EXPECT_EQ(index.query(3, 0, 1.0e30f, 0, 0).position_twin, duplicate_scan(1, 3, 3, 0, 1.0e30f, 0, 0).position_twin);
    EXPECT_EQ(index.query(3, 0, 0.2502f, 0, 0).position_twin, 2);
    EXPECT_EQ(index.query(3, 0, 0.2506f, 0, 0).position_twin, 0);
}

// As the card reader uses it: each new atom asked about, then added, in a model spread thin
// (most queries find nothing near and no label), with some twins, repeated labels and, in
// the later rounds, atoms far out; every answer is the plain scan's.
TEST(CardDuplicateIndex, QueriesBetweenAddsAnswerAsThePlainScan) {
    std::mt19937 rng(5);
    for (int round = 0; round < 3; ++round) {
        reset_all_blocks();
        const int32_t n = 2500;
        Draw coordinate(0, 400000), element(0, 5), label(0, 3000), pick(0, 99);
        const int32_t elements[] = {1, 3, 8, -3, 15, 114};
        atom_table.atom_count = n;
        for (int32_t i = 1; i <= n; ++i) {
            const int k = pick(rng);
            const int32_t earlier = i > 1 ? 1 + static_cast<int32_t>(pick(rng)) * (i - 1) / 100 : 1;
            atom_table.element_code[i] = elements[element(rng)];
            atom_table.label_code[i] = k < 10 && i > 1 ? atom_table.label_code[earlier] : label(rng);
            atom_table.x[i] = coordinate(rng) * 0.001f;
            atom_table.y[i] = coordinate(rng) * 0.001f;
            atom_table.z[i] = coordinate(rng) * 0.001f;
            if (k >= 95 && i > 1) {  // on an earlier atom, give or take the tolerance
                atom_table.x[i] = atom_table.x[earlier] + (k - 97) * 0.0003f;
                atom_table.y[i] = atom_table.y[earlier];
                atom_table.z[i] = atom_table.z[earlier];
            }
            if (round > 0 && k == 50) atom_table.x[i] = round == 1 ? 2.0e6f : std::nanf("");
        }
        CardDuplicateIndex index;
        index.rebuild(1, 0);
        int twins = 0, labels = 0;
        for (int32_t i = 1; i <= n; ++i) {
            const int32_t e = atom_table.element_code[i], l = atom_table.label_code[i];
            const float x = atom_table.x[i], y = atom_table.y[i], z = atom_table.z[i];
            const DuplicateAnswer plain = duplicate_scan(1, i - 1, e, l, x, y, z);
            const DuplicateAnswer fast = index.query(e, l, x, y, z);
            ASSERT_EQ(fast.position_twin, plain.position_twin) << "round " << round << " atom " << i;
            ASSERT_EQ(fast.same_label, plain.same_label) << "round " << round << " atom " << i;
            twins += plain.position_twin != 0 ? 1 : 0;
            labels += plain.same_label ? 1 : 0;
            index.add(i);
        }
        EXPECT_GT(twins, 20);
        EXPECT_GT(labels, 100);
    }
}

}  // namespace
}  // namespace gittron
