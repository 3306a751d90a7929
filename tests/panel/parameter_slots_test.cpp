// Stepping the numeric slots of a parameter page: limits, wrap-around, digit-coded values
// (whose skipped digits are skipped in the direction of the step) and the fast arrows.
#include <gtest/gtest.h>

#include "common/blocks.hpp"
#include "panel/panel_block.hpp"
#include "panel/parameter_slots.hpp"

namespace gittron {
namespace {

class SlotSteps : public ::testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }
    static ParameterSlot& slot(int s) { return parameter_page.slots[s]; }
};

TEST_F(SlotSteps, IntegerRulesStepAndNeverStick) {
    struct Case {
        int32_t kind, slot1, value, code;
        float min, max;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 0, 5, 2, 0, 10, 6},      // plain step up
        {0, 0, 10, 2, 0, 10, 10},    // held at the maximum
        {10, 0, 4, 2, 0, 4, 0},      // wraps round to the minimum
        {10, 0, 0, -2, 0, 4, 4},     // and back to the maximum
        {40, 4, 13, -2, 0, 99, 11},  // units 2 and 4 are skipped downwards too
        {40, 4, 11, 2, 0, 99, 13},
        {40, 4, 15, -2, 0, 99, 13},
        {40, 0, 14, 2, 0, 99, 20},   // units above 4 carry into the tens
        {40, 0, 20, -2, 0, 99, 14},
        {60, 0, 21, -2, 0, 99, 15},  // units 0 are skipped
        {60, 0, 15, 2, 0, 99, 21},
        {70, 0, 10, 2, 0, 200, 61},  // 11-60 and 71-120 never show
        {70, 0, 61, -2, 0, 200, 10},
        {70, 0, 70, 2, 0, 200, 121},
        {70, 0, 121, -2, 0, 200, 70},
    };
    for (const Case& c : cases) {
        SetUp();
        slot(1).integer_value = c.slot1;
        ParameterSlot& s = slot(2);
        s.kind = c.kind;
        s.min = c.min;
        s.max = c.max;
        s.integer_value = c.value;
        step_slot(c.code);
        EXPECT_EQ(s.integer_value, c.expected) << "kind " << c.kind << " value " << c.value << " code " << c.code;
    }
    // Stepping down through a digit-coded value reaches the bottom instead of coming back.
    SetUp();
    slot(1).integer_value = 4;
    slot(2) = ParameterSlot{0, 0.0f, 40, 0.0f, 99.0f, 1.0f, 10};
    slot(2).integer_value = 13;
    for (int32_t expected : {11, 10, 3, 1, 0}) {
        step_slot(-2);
        EXPECT_EQ(slot(2).integer_value, expected);
    }
}

TEST_F(SlotSteps, RealSlotsFastArrowsAndTheirFactors) {
    ParameterSlot& s = slot(1);
    s.kind = 2;
    s.step = 0.05f;
    s.max = 5.0f;
    s.real_value = 1.0f;
    s.fast_factor = 20;
    step_slot(11);                      // fast up: 1.0 + 20 x 0.05
    EXPECT_NEAR(s.real_value, 2.0f, 1e-5f);
    step_slot(-1);
    EXPECT_NEAR(s.real_value, 1.95f, 1e-5f);
    EXPECT_EQ(parameter_page.texts[1].view(), "  1.95");
    step_slot(101);                     // the slider only redraws
    EXPECT_NEAR(s.real_value, 1.95f, 1e-5f);
}

TEST_F(SlotSteps, SlotBlocksOfEveryPageSize) {
    int32_t row = 0, start = 0;
    ASSERT_TRUE(slot_position(6, 2, row, start));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(start, 15);
    ASSERT_TRUE(slot_position(5, 4, row, start));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(start, 43);
    EXPECT_FALSE(slot_position(3, 4, row, start));
    EXPECT_EQ(slot_action(1, 2, 15), -11);
    EXPECT_EQ(slot_action(1, 2, 16), -1);
    EXPECT_EQ(slot_action(1, 2, 20), 101);
    EXPECT_EQ(slot_action(1, 2, 23), 1);
    EXPECT_EQ(slot_action(1, 2, 24), 11);
    EXPECT_EQ(slot_action(1, 2, 29), 0);  // no second slot
    EXPECT_EQ(slot_action(6, 3, 52), 16);
}

}  // namespace
}  // namespace gittron
