// User fields defined from a typed answer: labels, refusals, rows and shades.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/headless.hpp"
#include "panel/user_fields.hpp"
#include "shell/command_reader.hpp"
#include "tests/panel/panel_fixture.hpp"

namespace gittron::test {
namespace {

// Fields are indexed from 1 but numbered from 5 in the command, so number k is found in field k -
// 4: 6 in field 2, 28 in field 24.
class UserFieldTest : public PanelTextTest {
protected:
    // Defines field number k with the arguments (k, colour, step) and the typed answer.
    static void define(int32_t k, const std::string& answer, int32_t colour = 0, int32_t step = 0) {
        // The arguments and the typed line must both be in place before SFICON runs, because it
        // reads them during the call.
        command_reader.argument_count = 3;
        command_reader.integer_arguments = FixedArray<int32_t, 3>{{k, colour, step}};
        headless::type_line(answer);
        SFICON(k);
    }
    static const UserField& field(int j) { return user_fields.fields[j]; }
};

// Without quotes the label is the first letter of each word and the text is the whole answer; with
// quotes the label is what they enclose and the text is the rest without its leading blanks. All
// answers go to the same field, so the refused ones, which follow defined ones, also show that a
// refusal clears the field.
TEST_F(UserFieldTest, LabelsFromTheWordsOrBetweenQuotes) {
    const std::vector<std::tuple<std::string, bool, std::string, std::string>> cases = {
        {"Draw picture", true, "Dp", "Draw picture"},
        {"  \"XY\" L A", true, "XY", "L A"},
        {"\"X\"   Q", true, "X", "Q"},
        {"X", true, "X", "X"},
        {"\"XYZ\" L A", false, "", ""},
        {"\"\" L A", false, "", ""},
        {"\"XY\"   ", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& [answer, defined, label, text] : cases) {
        define(6, answer, 4, 7);
        EXPECT_EQ(field(2).defined, defined ? 1 : 0) << answer;
        EXPECT_EQ(field(2).label.str(), label) << answer;
        EXPECT_EQ(field(2).text.str(), text) << answer;
        if (defined) {
            EXPECT_EQ(field(2).colour, 4);
            EXPECT_EQ(field(2).lightness, 7);
        }
    }
    EXPECT_EQ(user_fields.remembered_number, 6);
    EXPECT_EQ(user_fields.remembered_colour, 4);
    EXPECT_EQ(user_fields.remembered_step, 7);
}

TEST_F(UserFieldTest, NumbersBelowFiveChangeNothing) {
    SFICON(4);
    EXPECT_EQ(user_fields.remembered_number, 0);
    for (int j = 1; j <= kUserFields; ++j) EXPECT_EQ(field(j).defined, 0);
}

TEST_F(UserFieldTest, NumbersBeyondTheTableAndLongTextsAreRefused) {
    define(28, "L A");
    EXPECT_EQ(field(24).defined, 1);
    // The result is dropped on purpose: the call takes away what define showed, before the refusal
    // of 29 is looked for.
    take_shown_text();
    SFICON(29);
    EXPECT_NE(take_shown_text().find("User field number not from 5 to 28"), std::string::npos);
    EXPECT_EQ(user_fields.remembered_number, 28);

    define(5, "X");
    // One column over the limit of 78. Unlike a bad label, this refusal leaves the earlier "X" in
    // place.
    define(5, std::string(79, 'Y'));
    EXPECT_NE(take_shown_text().find("User field text longer than 78 columns"), std::string::npos);
    EXPECT_EQ(field(1).text.str(), "X");  // the field stays as it was
    define(5, std::string(78, 'Y'));
    EXPECT_EQ(field(1).text.length(), 78);
}

// Field j sits on row j + 4, and the two functions must stay inverses; rows 1 to 4 give 0, which
// is no field.
TEST_F(UserFieldTest, FieldsFillRowsFiveToTwentyEight) {
    EXPECT_EQ(user_field_row(1), 5);
    EXPECT_EQ(user_field_row(kUserFields), 28);
    for (int32_t r = 1; r <= 28; ++r) {
        const int32_t j = user_field_of_row(r);
        if (r < 5) {
            EXPECT_EQ(j, 0);
        } else {
            EXPECT_EQ(user_field_row(j), r);
        }
    }
}

TEST_F(UserFieldTest, ShadeIsTheStepOverTheStepCount) {
    // A field whose lightness was not set gives the middle shade 0.5.
    UserField f;
    EXPECT_FLOAT_EQ(user_field_shade(f, 19), 0.5f);
    f.lightness = 19;
    EXPECT_FLOAT_EQ(user_field_shade(f, 19), 1.0f);
    f.lightness = 5;
    EXPECT_FLOAT_EQ(user_field_shade(f, 20), 0.25f);
}

}  // namespace
}  // namespace gittron::test
