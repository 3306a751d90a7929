// Values read from ZPAR and CONN cards meet the bounds the parameter commands put on the
// same words (the reader reaches the changer's rules through the hooks this program installs).
#include <gtest/gtest.h>

#include <string>

#include "common/bond_table.hpp"
#include "common/parameter_block.hpp"
#include "structure/zpar_fields.hpp"
#include "tests/structure/dataset_reader_support.hpp"
#include "tests/support/headless_session.hpp"

namespace gittron {
namespace {

class CardBounds : public testing_support::ReaderTest {
protected:
    // Initial blocks for the next case, with the reader's lines and messages captured again.
    void fresh() {
        reset_all_blocks();
        set_start_up_characters();
        set_model_output_capture(true);
        testing_support::keep_shown_lines();  // messages of the reader (WRITS)
        control_block.current_input_unit = 30;
    }
};

const char* const kAtoms = "CELL 10\nATOM C1 0 0 0 ## 0.3 3001 90064 0 0\nATOM C2 1.5 0 0 ## 0.3 3001 90064 0 0\n";
constexpr const char* kRefused = "Line-width factor above 1000: not taken !!";

// ZPAR 5 fields 1-4 (ball and stick line widths, line-width cue end values) take what B B,
// B S and B W take: a magnitude up to 1000; a larger one leaves the word as it was, with the
// command's message. Other fields are not line widths.
TEST_F(CardBounds, ZparLineWidthsAboveOneThousandAreRefused) {
    const struct {
        int group;
        int field;
        const char* value;
        bool taken;
    } cases[] = {
        {5, 1, "1000", true},      {5, 1, "1000.5", false}, {5, 2, "-1000", true},   {5, 2, "100000", false},
        {5, 3, "-2147483648", false}, {5, 4, "999.9", true}, {5, 4, "1000000000", false},  {5, 5, "5000", true},
        {6, 1, "5000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("ZPAR " + std::to_string(c.group) + " field " + std::to_string(c.field) + " " + c.value);
        fresh();
        std::string card = "ZPAR " + std::to_string(c.group);
        for (int k = 1; k <= zpar_field_count(c.group); ++k) card += k == c.field ? std::string(" ") + c.value : " 7";
        const ZparField f = zpar_field(c.group, c.field);
        ASSERT_NE(f.real, nullptr);
        const float before = *f.real;
        read(std::string(kAtoms) + card + "\nEND\n");
        EXPECT_EQ(shown_.find(kRefused) != std::string::npos, !c.taken) << shown_;
        if (c.taken) {
            EXPECT_FLOAT_EQ(*f.real, std::stof(c.value));
        } else {
            EXPECT_EQ(*f.real, before);
        }
        // The card's other fields are taken either way.
        const int other = c.field == 1 ? 2 : 1;
        EXPECT_FLOAT_EQ(*zpar_field(c.group, other).real, 7.0f);
    }
}

// A CONN card's style code keeps at most main colour 999 (C C), its radius at most 99
// dashes (C T) and a stick radius of 0.001 to 0.5 (C B); signs and shades are kept.
TEST_F(CardBounds, ConnectionStyleAndRadiusAreBoundedAsTheBondCommands) {
    const struct {
        const char* values;
        int32_t style;
        float radius;
    } cases[] = {
        {"6004 3.068", 6004, 3.068f},
        {"2147483648 0.068", 999000, 0.068f},
        {"-1234567 -0.3", -999567, -0.3f},
        {"6004 2147483648", 6004, 99.001f},
        {"6004 -12.25", 6004, -12.25f},
        {"6004 -1000.25", 6004, -99.25f},
        {"6004 0.9", 6004, 0.5f},
        {"6004 0", 6004, 0.001f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        fresh();
        read(std::string(kAtoms) + "CONN 1002 " + c.values + "\nEND\n");
        ASSERT_EQ(bond_table.bond_count, 1);
        EXPECT_EQ(bond_table.style_code[1], c.style);
        EXPECT_NEAR(bond_table.bond_radius[1], c.radius, 1e-5f);
    }
}

}  // namespace
}  // namespace gittron
