// A selection typed into a parameter page previews the average of its atoms; user fields
// defined by the user-field command typed into the command reader.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/device_table.hpp"
#include "panel/page_memory.hpp"
#include "panel/parameter_page.hpp"
#include "shell/command_reader.hpp"
#include "panel/property_ranges.hpp"
#include "panel/user_fields.hpp"
#include "tests/app/command_session_fixture.hpp"
#include "tests/panel/page_fixture.hpp"

namespace gittron::test {
namespace {

// Tests what a parameter page shows in its slots before a command runs. In the first tests a page
// is opened, a typed selection goes through SFELPR, and the slots, the average count and the signs
// of the atom and bond codes are compared. The later tests feed values in through typed commands
// or remember_page_values, then lay a page out with SURFPR and read its slots back. Everything
// passes through shared blocks such as parameter_page, so letters and digits must be set before
// SURFPR is called.
class PagePreviewTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        property_model();
    }
    // A mark is a negative sign on an element or bond code, so one negative entry in either table
    // is enough to fail. Both tables count from 1.
    static bool no_marks() {
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
            if (atom_table.element_code[i] < 0) return false;
        }
        for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
            if (bond_table.bond_code[b] < 0) return false;
        }
        return true;
    }
    static void preview(const char* typed) {
        parameter_page.typed_selection = typed;
        int32_t k = 2;
        SFELPR(k);
    }
};

TEST_F(PagePreviewTest, TypedSelectionShowsItsAverageAndLeavesNoMark) {
    open_page('C', 'R', 1);
    // Set before the preview, so the check below also covers marks that the preview did not make
    // itself.
    bond_table.bond_code[3] = -bond_table.bond_code[3];  // a mark left over
    preview("C1 O2");
    EXPECT_EQ(parameter_page.average_count, 2);
    // The page shows radii times 5: 0.58 * 5 / 2 = 1.45.
    EXPECT_FLOAT_EQ(slot(1).real_value, (0.3f + 0.28f) * 5.0f / 2.0f);
    EXPECT_TRUE(no_marks());

    open_page('C', 'S', 2);  // shades 4 (normal) and 11 (highlight 1 step 2 ... )
    preview("C1 O2");
    // Shades are integers, so the mean drops its fraction: 15 / 2 gives 7.
    EXPECT_EQ(slot(1).integer_value, (4 + 11) / 2);
    EXPECT_TRUE(no_marks());
}

TEST_F(PagePreviewTest, SelectionThatPicksNothingLeavesTheSlots) {
    open_page('C', 'R', 1);
    const float before = slot(1).real_value;
    preview("Xe9");
    EXPECT_EQ(parameter_page.average_count, 0);
    EXPECT_FLOAT_EQ(slot(1).real_value, before);
    EXPECT_TRUE(no_marks());
}

TEST_F(PagePreviewTest, AveragesOnlyOnTheAtomAttributePages) {
    // C1 does pick an atom on the C pages, so a count of 0 here comes from the page and not from
    // the selection.
    open_page('F', 'D', 2);
    const float before = slot(1).real_value;
    preview("C1");
    EXPECT_EQ(parameter_page.average_count, 0);
    EXPECT_FLOAT_EQ(slot(1).real_value, before);
}

class UserFieldCommandTest : public testing_support::CommandSessionFixture {};

TEST_F(UserFieldCommandTest, TheCommandAsksForTheLineOfItsField) {
    // Field 6 is stored at index 2, since the numbers start at 5. The 30 and the 4 lie on either
    // side of the permitted range and come last, so the remembered number must still be 6 after
    // them.
    type_session({"Z M 6 3 7", "\"Dp\" X", "Z M 30", "Z M 4"});
    const UserField& f = user_fields.fields[2];
    EXPECT_EQ(f.defined, 1);
    EXPECT_EQ(f.label.str(), "Dp");
    EXPECT_EQ(f.text.str(), "X");
    EXPECT_EQ(f.colour, 3);
    EXPECT_EQ(f.lightness, 7);
    EXPECT_EQ(user_fields.remembered_number, 6);
    std::string shown;
    for (const auto& l : shown_lines()) shown += l + "\n";
    EXPECT_NE(shown.find("Enter Command Line"), std::string::npos);
    EXPECT_NE(shown.find("User field number not from 5 to 28"), std::string::npos);
}

TEST_F(UserFieldCommandTest, PagesStartFromTheValuesEnteredLast) {
    type_session({"A F 1 -1 2", "T T 3.5 4.5"});
    // The values typed with T T are read back on page X F, while A F keeps its own letters. The
    // third entry is the number of values.
    for (const auto& [first, second, n] : {std::tuple{'A', 'F', 3}, std::tuple{'X', 'F', 2}}) {
        parameter_page.letters[1] = first;
        parameter_page.letters[2] = second;
        parameter_page.digits[5] = n;
        SURFPR(0);
        if (first == 'A') {
            EXPECT_EQ(parameter_page.slots[1].integer_value, 1);
            EXPECT_EQ(parameter_page.slots[2].integer_value, -1);
            EXPECT_EQ(parameter_page.slots[3].integer_value, 2);
        } else {
            EXPECT_FLOAT_EQ(parameter_page.slots[1].real_value, 3.5f);
            EXPECT_FLOAT_EQ(parameter_page.slots[2].real_value, 4.5f);
        }
    }
}

// The screen's window size (G D) and the file mode of each file category are kept where the
// commands run, and their pages start from them.
TEST_F(UserFieldCommandTest, WindowSizeAndFileModesStartTheirPagesFromTheCommandsThatRan) {
    // Puts the arguments where the command reader would leave them, counted from 1, without
    // running a command. Letters are passed as numbers from A = 1, so G D becomes 7 and 4.
    const auto ran = [](char first, char second, std::vector<int32_t> args) {
        CommandReaderBlock& r = command_reader;
        r.argument_count = static_cast<int32_t>(args.size());
        for (std::size_t k = 0; k < args.size(); ++k) r.integer_arguments[static_cast<int>(k) + 1] = args[k];
        remember_page_values(first - 'A' + 1, second - 'A' + 1);
    };
    const auto open = [](char first, char second, int32_t n) {
        parameter_page.letters[1] = first;
        parameter_page.letters[2] = second;
        // The digits are shared between pages, so those of the page opened before are cleared
        // first.
        parameter_page.digits.fill(0);
        parameter_page.digits[5] = n;
        SURFPR(0);
    };
    ran('G', 'D', {1, 3, 0});
    ran('U', 'S', {1});
    ran('U', 'I', {5});
    // Had this call been stored as the screen's size, slot 2 below would show 2 instead of 3.
    ran('G', 'D', {6, 2, 1});  // another device leaves the screen's size alone
    device_table.selected_device = 1;
    open('G', 'D', 3);
    EXPECT_EQ(parameter_page.slots[2].integer_value, 3);
    open('U', 'S', 1);
    EXPECT_EQ(parameter_page.slots[1].integer_value, 1);
    open('U', 'I', 1);
    EXPECT_EQ(parameter_page.slots[1].integer_value, 5);
    open('U', 'O', 1);          // a category no command set yet
    EXPECT_EQ(parameter_page.slots[1].integer_value, 0);
}

}  // namespace
}  // namespace gittron::test
