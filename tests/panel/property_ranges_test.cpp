// Ranges of atom and bond properties over the model: the limits of the atom-property pages.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/parameter_block.hpp"
#include "panel/page_memory.hpp"
#include "panel/property_ranges.hpp"
#include "tests/panel/page_fixture.hpp"

namespace gittron::test {
namespace {

// Opens atom and bond property pages on the model built by property_model() and checks the limits
// and start values that their slots receive. Tests that need other data change the shared tables
// before opening a page. The last test calls SFELPR directly and reads the bounds from
// page_memory.
class PropertyRangeTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        property_model();
    }
};

TEST_F(PropertyRangeTest, RadiusPageTakesTheModelsRangeFiveTimesForBalls) {
    open_page('F', 'D', 2);
    EXPECT_FLOAT_EQ(slot(1).min, 1.3f);
    EXPECT_FLOAT_EQ(slot(1).max, 1.5f);
    EXPECT_FLOAT_EQ(slot(2).real_value, 1.4f);
    // Model code 1 divides the radii by five: 1.3 / 5 = 0.26 and 1.5 / 5 = 0.3.
    parameters.model_code = 1;
    open_page('F', 'D', 2);
    EXPECT_FLOAT_EQ(slot(1).min, 0.26f);
    EXPECT_FLOAT_EQ(slot(1).max, 0.3f);
}

TEST_F(PropertyRangeTest, BondRangesSkipDeletedBonds) {
    open_page('F', 'N', 2);
    EXPECT_FLOAT_EQ(slot(1).min, 1.2f);
    EXPECT_FLOAT_EQ(slot(1).max, 1.6f);
    open_page('F', 'M', 2);
    EXPECT_NEAR(slot(1).min, 0.068f, 1e-6);
    EXPECT_NEAR(slot(1).max, 0.15f, 1e-6);
    EXPECT_EQ(slot(1).kind, 3);
}

TEST_F(PropertyRangeTest, IntegerRangesOfShadeGroupAndNumber) {
    open_page('F', 'C', 2);  // shades 4, 11, 1
    EXPECT_EQ(slot(1).kind, 10);
    EXPECT_FLOAT_EQ(slot(1).min, 1.0f);
    EXPECT_FLOAT_EQ(slot(1).max, 11.0f);
    // The start value is the middle of the limits, (1 + 11) / 2 = 6, not the mean of the three
    // shades.
    EXPECT_EQ(slot(1).integer_value, 6);
    // One code supplies both maxima below: 3 from the millions for F E, 12 from the low digits for
    // F A.
    atom_table.label_code[4] = 3000000 + 12;
    open_page('F', 'E', 2);
    EXPECT_FLOAT_EQ(slot(2).max, 3.0f);
    open_page('F', 'A', 2);
    EXPECT_FLOAT_EQ(slot(2).max, 12.0f);
}

TEST_F(PropertyRangeTest, OnlyCornersLeaveTheRangeEmpty) {
    atom_table.atom_count = 0;
    corner(1, 0, 0, 0);
    corner(2, 1, 0, 0);
    // Letters are stored as alphabet positions, set by hand here because open_page is not used.
    parameter_page.letters[1] = 6;  // F C
    parameter_page.letters[2] = 3;
    int32_t k = 1;
    SFELPR(k);
    // Low above high marks a range that no atom has narrowed.
    EXPECT_EQ(page_memory.integer_low, 10000);
    EXPECT_EQ(page_memory.integer_high, -10000);
}

}  // namespace
}  // namespace gittron::test
