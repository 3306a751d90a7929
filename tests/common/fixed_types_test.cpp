/*
 * Checks arrays counted from 1, text of fixed capacity and the reset of global blocks. The sample
 * block is registered through GITTRON_BLOCK, which is how reset_all_blocks finds it. Its member
 * initialisers are the values that the reset has to bring back.
 */
#include <gtest/gtest.h>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {
namespace {

struct SampleBlock {
    int count = 7;
    FixedArray<int, 5> values{{{1, 2, 3, 4, 5}}};
    FixedText<8> name{"ABC"};
};
}  // namespace
GITTRON_BLOCK(SampleBlock, sample_block);

namespace {

TEST(FixedArray, IsOneBased) {
    FixedArray<int, 3> a{};
    a[1] = 10;
    a[3] = 30;
    EXPECT_EQ(a.data()[0], 10);
    EXPECT_EQ(a.data()[2], 30);
    FixedArray2<int, 2, 3> m{};
    m(2, 1) = 5;
    // Row 2, column 1 of 2 by 3 lies at (2 - 1) * 3 + 0 = 3: the last index runs fastest.
    EXPECT_EQ(m.data()[3], 5);
}

#ifdef GITTRON_CHECKED
TEST(FixedArrayDeathTest, OutOfBoundsAborts) {
    FixedArray<int, 3> a{};
    EXPECT_DEATH(a[0] = 1, "outside 1..3");
    EXPECT_DEATH(a[4] = 1, "outside 1..3");
}
#endif

TEST(FixedText, ComparesAsBlankFilled) {
    FixedText<6> t("AB");
    EXPECT_EQ(t.full(), "AB    ");
    EXPECT_EQ(t.length(), 2);
    EXPECT_TRUE(t == "AB");
    EXPECT_TRUE(t == "AB   ");
    EXPECT_FALSE(t == "ABC");
    FixedText<3> u("AB");
    EXPECT_TRUE(t == u);
    t = "ABCDEFGH";  // cut at the capacity
    EXPECT_EQ(t.view(), "ABCDEF");
    EXPECT_FALSE(FixedText<6>::fits("ABCDEFG"));
    EXPECT_TRUE(FixedText<6>::fits("ABCDEF   "));
    EXPECT_EQ(t.slice(2, 4), "BCD");
    // An end beyond the text is cut to its length, so 5 to 99 gives characters 5 and 6.
    EXPECT_EQ(t.slice(5, 99), "EF");
}

TEST(Blocks, ResetAllRestoresInitialValues) {
    sample_block.count = 99;
    sample_block.values[2] = -1;
    sample_block.name = "XYZ";
    reset_all_blocks();
    EXPECT_EQ(sample_block.count, 7);
    EXPECT_EQ(sample_block.values[2], 2);
    EXPECT_TRUE(sample_block.name == "ABC");
}

}  // namespace
}  // namespace gittron
