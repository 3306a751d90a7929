// The command-file menu read from a system Echo file: sections, entries and their texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/blocks.hpp"
#include "panel/command_file_menu.hpp"
#include "panel/panel_block.hpp"
#include "panel/panel_help.hpp"

namespace gittron {
namespace {

// Feeds short lists of Echo lines straight to the menu reader and the help reader and checks what
// comes back. The menu reader works on shared state in panel_block.menu: wanted_section picks the
// section before a call, and the call moves it on and sets next_section, so the two reads of the
// first test depend on their order. The help reader returns its lines directly, which is why its
// test runs without this fixture.
class CommandFileMenuTest : public ::testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }
};

TEST_F(CommandFileMenuTest, TwoSectionsAreShownOneAfterTheOther) {
    const std::vector<std::string> lines = {
        "# $ describes the file itself",  // before any name: the reserved entry 2
        "Y P \"first\"", "# $ the first entry", "B T 1 1 0", "Y P",
        "Y M",
        "Y P \"second\"", "# $ the second entry", "Y P",
        "Y P \"-1\"",                      // an else branch names no entry
    };
    CommandFileMenu& m = panel_block.menu;
    m.wanted_section = 0;
    // Names start at entry 3, so a section with one named entry gives a count of 3; "Y M" ends the
    // section.
    read_menu_section(lines, 27);
    ASSERT_EQ(m.count, 3);
    EXPECT_EQ(m.texts[2].view(), " describes the file itself");
    EXPECT_EQ(m.names[3].view(), "first");
    EXPECT_EQ(m.texts[3].view(), " the first entry");
    EXPECT_EQ(m.next_section, 1);
    EXPECT_EQ(m.wanted_section, 1);
    read_menu_section(lines, -27);  // a cell with a value reserves entry 3 too
    ASSERT_EQ(m.count, 4);
    EXPECT_EQ(m.names[4].view(), "second");
    // No section follows, so next_section falls to 0 while wanted_section still moves on to 2.
    EXPECT_EQ(m.next_section, 0);
    EXPECT_EQ(m.wanted_section, 2);
}

TEST_F(CommandFileMenuTest, MoreThanTwentyEntriesStopAtTheTwentieth) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 30; ++i) lines.push_back("Y P \"e" + std::to_string(i) + "\"");
    panel_block.menu.wanted_section = 0;
    read_menu_section(lines, 27);
    EXPECT_EQ(panel_block.menu.count, 20);
    // With entries 1 and 2 reserved, e1 lands in entry 3 and e18 in entry 20; e19 to e30 are
    // dropped.
    EXPECT_EQ(panel_block.menu.names[20].view(), "e18");
}

TEST(PanelHelpText, TopicRangesPartsAndSubstitutions) {
    const std::vector<std::string> lines = {
        ".2001 ALN         1",  // a layout section: passed over
        "A P               1P   3105",
        ".3100 3110",
        "#the group row",
        " Help of ^.",
        ";",
        " second part",
        ".0150",
        " Saved as **** or ####.",
        ".3901",
        " never shown",
    };
    // Topic 3105 is found inside the range 3100 to 3110, and the "#" line supplies the text put in
    // place of "^". The third argument picks a part: -1 all, 0 the text before ";", 1 the text
    // after it.
    EXPECT_EQ(help_text(lines, 3105, -1, 0), (std::vector<std::string>{" Help of the group row.", " second part"}));
    EXPECT_EQ(help_text(lines, 3105, 0, 0), (std::vector<std::string>{" Help of the group row."}));
    EXPECT_EQ(help_text(lines, 3105, 1, 0), (std::vector<std::string>{" second part"}));
    EXPECT_EQ(help_text(lines, 150, -1, 0), (std::vector<std::string>{" Saved as TIFF or ####."}));
    EXPECT_EQ(help_text(lines, 150, -1, 1), (std::vector<std::string>{" Saved as .pcx or ####."}));
    EXPECT_TRUE(help_text(lines, 3901, -1, 0).empty());
    // A long substitution near the end of a line is cut at column 78.
    const std::vector<std::string> wide = {".0100", "#" + std::string(70, 'x'), std::string(20, ' ') + "^ end"};
    const auto shown = help_text(wide, 100, -1, 0);
    ASSERT_EQ(shown.size(), 1u);
    // Unfolded, the line would have 20 + 70 + 4 = 94 characters; the excess is cut off, not
    // wrapped onto a second line.
    EXPECT_EQ(shown[0].size(), 78u);
}

}  // namespace
}  // namespace gittron
