// Packing with several threads: the duplicate tests of an atom's copies answered ahead on
// worker threads give the tables and lines of the plain scan on one thread; the lookahead
// on its own answers every copy as the plain scan does.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "structure/atom_flags.hpp"
#include "structure/duplicate_index.hpp"
#include "structure/duplicate_lookahead.hpp"
#include "structure/packing.hpp"
#include "tests/structure/packing_support.hpp"

namespace gittron {
namespace {

using namespace packing_test;

// The lines of reading a data set with GITTRON_THREADS at n (unset after).
template <class Read>
auto read_with_threads(int n, Read&& read) {
    setenv("GITTRON_THREADS", std::to_string(n).c_str(), 1);
    auto lines = read();
    unsetenv("GITTRON_THREADS");
    return lines;
}

// Every word of every atom, floats by their bits.
std::vector<std::string> atom_rows() {
    std::vector<std::string> rows;
    const auto bits = [](float f) {
        uint32_t u = 0;
        std::memcpy(&u, &f, sizeof u);
        return std::to_string(u);
    };
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
        rows.push_back(std::to_string(atom_table.element_code[i]) + " " + std::to_string(atom_table.label_code[i]) + " " +
                       std::to_string(atom_table.colour_code[i]) + " " + std::to_string(atom_table.flag_word[i]) + " " +
                       std::to_string(atom_table.label_position[i]) + " " + bits(atom_table.radius[i]) + " " +
                       bits(atom_table.x[i]) + " " + bits(atom_table.y[i]) + " " + bits(atom_table.z[i]) + " " +
                       bits(atom_table.tolerance_factor[i]) + " " + bits(atom_table.element_radius[i]));
    }
    return rows;
}

std::vector<std::string> without_times(std::vector<std::string> lines) {
    std::erase_if(lines, [](const std::string& l) { return l.find("CPU-time") != std::string::npos; });
    return lines;
}

using PackingThreads = PackingReaderTest;

TEST_F(PackingThreads, ThreadedPackingGivesThePlainScansTablesAndLines) {
    const std::string nacl = "CELL 5.64\nATOM NA1 0 0 0\nATOM CL1 0.5 0.5 0.5\nSPGR F m -3 m\n";
    const char* cases[] = {
        "BOX 0 8.5 0 8.5 0 8.5",                   // copies of atoms on cell edges fall on others
        "UC\nBOX -3.3 6.2 -2.7 7.1 -0.5 8",        // atoms wrapped into the box, corners
        "FA C 7",                                  // a form: copies tested against faces
        "CA NA1 22",                               // a sphere about a central atom
        "BOX 0 19.9 0 19.9 0 19.9",                // 64,000 atoms: stops at the atom limit
    };
    for (const char* card : cases) {
        SCOPED_TRACE(card);
        const std::string text = nacl + card + "\nEND\n";
        packing_work.use_duplicate_grid = 0;
        const auto plain_lines = without_times(read(text));
        const auto plain_rows = atom_rows();
        packing_work.use_duplicate_grid = 1;
        ASSERT_GT(plain_lines.size(), 3u);
        for (int threads : {1, 2, 4, 8}) {
            SCOPED_TRACE(threads);
            EXPECT_EQ(without_times(read_with_threads(threads, [&] { return read(text); })), plain_lines);
            EXPECT_EQ(atom_rows(), plain_rows);
        }
    }
}

class LookaheadTest : public ::testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }
};

// Atoms near the copies' lattice, some within the tolerance and some just beyond, of two
// elements, some marked: every copy's answer is the plain scan's, whoever works it out, and
// the copies made join the index.
TEST_F(LookaheadTest, AnswersAsThePlainScanAndTheCopiesJoinTheIndex) {
    for (const int threads : {2, 4}) {
        for (const bool skip_marked : {false, true}) {
            reset_all_blocks();
            std::mt19937 rng(static_cast<uint32_t>(threads * 2 + (skip_marked ? 1 : 0)));
            std::uniform_int_distribution<int> cell(-1, 10);
            std::uniform_real_distribution<float> jitter(-0.0008f, 0.0008f);
            const float origin[3] = {0.25f, 0.5f, 0.125f};
            const int32_t first = 3, last = 2500;
            for (int32_t a = first; a <= last; ++a) {
                atom_table.element_code[a] = a % 3 == 0 ? 11 : -17;
                atom_table.flag_word[a] = a % 5 == 0 ? with_flag(kDefaultAtomFlags, kFlagMarker, true) : kDefaultAtomFlags;
                atom_table.x[a] = origin[0] + static_cast<float>(cell(rng)) + jitter(rng);
                atom_table.y[a] = origin[1] + static_cast<float>(cell(rng)) + jitter(rng);
                atom_table.z[a] = origin[2] + static_cast<float>(cell(rng)) + (a % 4 == 0 ? 0.0f : jitter(rng));
            }
            DuplicateIndex index;
            index.rebuild(first, last);
            LookaheadUnit unit;
            for (int i = 0; i < 3; ++i) {
                unit.position[i] = origin[i];
                unit.low[i] = -1;
                unit.high[i] = 10;
            }
            unit.element_code = 17;
            unit.skip_marked = skip_marked;
            unit.last = last;
            DuplicateLookahead lookahead;
            lookahead.start(threads, index);
            ASSERT_TRUE(lookahead.running());
            ASSERT_TRUE(lookahead.begin_unit(unit));
            int32_t made = last, duplicates = 0, k = 0;
            for (int32_t u = -1; u <= 10; ++u) {
                for (int32_t v = -1; v <= 10; ++v) {
                    for (int32_t w = -1; w <= 10; ++w, ++k) {
                        const DuplicateQuery q{origin[0] + static_cast<float>(u), origin[1] + static_cast<float>(v),
                                               origin[2] + static_cast<float>(w), 17, 0, skip_marked};
                        const bool plain = duplicate_plain(q, first, last);
                        ASSERT_EQ(lookahead.duplicate(k), plain) << k;
                        duplicates += plain ? 1 : 0;
                        if (plain) continue;
                        ++made;
                        atom_table.element_code[made] = -17;
                        atom_table.flag_word[made] = kDefaultAtomFlags;
                        atom_table.x[made] = q.x;
                        atom_table.y[made] = q.y;
                        atom_table.z[made] = q.z;
                        lookahead.copied(made);
                    }
                }
            }
            lookahead.end_unit();
            EXPECT_GT(duplicates, 50);
            EXPECT_GT(made - last, 500);
            EXPECT_LE(index.last(), made);
            index.extend_to(made);
            // The index over old atoms and copies answers as the plain scan.
            for (int32_t a = first; a <= made; a += 7) {
                const DuplicateQuery q{atom_table.x[a], atom_table.y[a] + 0.0004f, atom_table.z[a], 17, 0, skip_marked};
                ASSERT_EQ(index.has_duplicate(q, made), duplicate_plain(q, first, made)) << a;
            }
        }
    }
}

TEST_F(LookaheadTest, UnitsTooSmallOrTooLargeAreLeftToThePacking) {
    DuplicateIndex index;
    index.rebuild(1, 0);
    DuplicateLookahead one;
    one.start(1, index);
    EXPECT_FALSE(one.running());
    LookaheadUnit unit;
    for (int i = 0; i < 3; ++i) unit.high[i] = 9;
    EXPECT_FALSE(one.begin_unit(unit));
    DuplicateLookahead four;
    four.start(4, index);
    ASSERT_TRUE(four.running());
    unit.high[2] = 3;  // 10 x 10 x 4 copies
    EXPECT_FALSE(four.begin_unit(unit));
    unit.low[0] = unit.low[1] = -40;
    unit.high[0] = unit.high[1] = 40;
    unit.high[2] = 10;  // 81 x 81 x 11 copies
    EXPECT_FALSE(four.begin_unit(unit));
    unit.high[0] = unit.high[1] = unit.high[2] = 9;  // 50 x 10 x 10
    unit.low[1] = unit.low[2] = 0;
    EXPECT_TRUE(four.begin_unit(unit));
    EXPECT_FALSE(four.duplicate(4999));
    four.end_unit();
}

}  // namespace
}  // namespace gittron
