// The input line's echo and the 6-column texts of slot values.
#include <gtest/gtest.h>

#include "common/parameter_block.hpp"
#include "panel/input_line.hpp"
#include "panel_fixture.hpp"
#include "shell/messages.hpp"

namespace gittron {
namespace {

TEST(PanelSlotText, DecimalsFitSixColumnsAfterRounding) {
    struct Case {
        int32_t kind, integer;
        float real;
        bool markers;
        int32_t slot;
        const char* text;
    };
    const Case cases[] = {
        {3, 0, 123.456f, false, 3, "123.46"},
        {3, 0, 0.25f, false, 3, " 0.250"},
        {1, 0, 0.0004f, false, 3, "   0.0"},   // 0.001 would want 7 decimals; the slot allows 1
        {3, 0, -5.0f, false, 3, "-5.000"},
        {3, 0, 99.9996f, false, 3, "100.00"},  // three decimals would need seven columns
        {2, 0, 123456.7f, false, 3, "123456"},
        {2, 0, 1234567.0f, false, 3, "999999"},
        {2, 0, -99999.9f, false, 3, "-99999"},
        {0, 42, 0.0f, false, 3, "    42"},
        {10, -100000, 0.0f, false, 3, "-99999"},  // I6 would give asterisks
        {2, 0, 12.5f, true, 1, ">12.50"},
        {0, 7, 0.0f, true, 2, "<    7"},
        {3, 0, 99.999f, true, 1, ">100.0"},
        {3, 0, 12.5f, true, 4, " 12.50"},        // other slots lose a decimal, no marker
    };
    for (const Case& c : cases) {
        const FixedText<6> text = SURFNO(c.kind, c.integer, c.real, c.markers, c.slot);
        EXPECT_EQ(std::string(text.slice(1, 6)), std::string(c.text) + std::string(6 - std::string(c.text).size(), ' '))
            << c.kind << " " << c.real;
    }
}

using PanelEcho = test::PanelTextTest;

TEST_F(PanelEcho, ALongerEchoOnTheSameRowIsBlankedOnANewRowLeftAlone) {
    message_block.message_line = " ABCDEF";
    SURFWR(7);
    EXPECT_EQ(panel_echo.previous_length, 7);
    message_block.message_line = " XYZDEF";
    SURFWR(4);  // same row: columns 5-7 of the longer echo are blanked
    EXPECT_EQ(message_block.message_line.view(), " XYZ");
    EXPECT_EQ(panel_echo.previous_length, 7);
    message_block.message_line = " XYZDEF";
    parameters.echo_row += 1;
    SURFWR(4);  // a new row: nothing to cover
    EXPECT_EQ(message_block.message_line.view(), " XYZDEF");
    EXPECT_EQ(panel_echo.previous_length, 4);
    message_block.message_line = " AB    ";
    SURFWR(7);  // trailing blanks are cut before the length is taken
    EXPECT_EQ(panel_echo.previous_length, 4);
}

}  // namespace
}  // namespace gittron
