// The panel menu file: the shipped data/gtn99.mn0 against the command table and its own
// help topics, and the reader's answers to menus that do not fit the layout.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/directory_table.hpp"
#include "panel/panel_menu.hpp"
#include "panel_fixture.hpp"
#include "shell/command_table.hpp"

namespace gittron {
namespace {

std::vector<std::string> shipped_menu() {
    std::vector<std::string> lines;
    EXPECT_TRUE(read_menu_lines(std::string(GITTRON_SOURCE_DATA) + "/gtn99.mn0", lines));
    return lines;
}

bool topic_exists(const std::vector<std::pair<int32_t, int32_t>>& ranges, int32_t topic) {
    for (const auto& [first, last] : ranges)
        if (topic >= first && topic <= last) return true;
    return false;
}

// The command an item or quick command puts into the input line: the first letters of its
// first two words, as the command reader takes them.
const CommandEntry* command_of(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (c == ' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (words.empty()) return nullptr;
    const char group = words[0][0];
    const char letter = words.size() > 1 ? words[1][0] : '\0';
    for (const CommandEntry& e : command_table())
        if (e.group == group && e.letter == letter) return &e;
    return nullptr;
}

TEST(PanelMenuFile, ShippedMenuNamesTableCommandsAndHasEveryHelpTopic) {
    const std::vector<std::string> lines = shipped_menu();
    MenuLayout layout;
    MenuWarnings warnings;
    read_menu_layout(lines, layout, warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    ASSERT_EQ(layout.group_count, kMenuGroups);
    const auto topics = help_topic_ranges(lines);

    for (int g = 1; g <= kMenuGroups; ++g) {
        for (const auto* quick : {&layout.left_quick[g], &layout.right_quick[g]}) {
            if (quick->blank()) continue;
            EXPECT_NE(command_of(std::string(quick->view())), nullptr) << "group " << g << ": " << quick->view();
        }
        for (int32_t pointer : {layout.left_help[g], layout.right_help[g]})
            if (pointer != 0) {
                EXPECT_TRUE(topic_exists(topics, pointer % 100000)) << pointer;
            }
        MenuItems items;
        read_menu_items(lines, g, items, warnings);
        EXPECT_TRUE(warnings.empty());
        EXPECT_GT(items.count, 0) << "group " << g;
        for (int i = 1; i <= items.count; ++i) {
            const MenuItem& item = items.rows[i];
            if (item.code <= 0) continue;
            const std::string name(item.name.view());
            const CommandEntry* entry = command_of(name);
            ASSERT_NE(entry, nullptr) << "group " << g << " item " << name;
            // The item's letter is blank or the mark its command takes behind its words. In data
            // entry it goes in place of the blank after the name and blanks the name's last
            // character: the second word has a character to spare.
            if (item.letter != ' ') {
                EXPECT_TRUE(item.letter == '!' || item.letter == '+') << name;
                const std::size_t second = name.find_first_not_of(' ', name.find(' '));
                ASSERT_NE(second, std::string::npos) << name;
                EXPECT_GE(name.find_last_not_of(' ') - second, 1u) << name;
            }
            EXPECT_TRUE(topic_exists(topics, item.help)) << name << " help " << item.help;
        }
    }
    MenuItems answers;
    read_menu_items(lines, kAnswerGroup, answers, warnings);
    EXPECT_GT(answers.count, 0);
    for (int i = 1; i <= answers.count; ++i) {
        if (answers.rows[i].code <= 0) continue;  // the empty first row
        EXPECT_TRUE(topic_exists(topics, answers.rows[i].help));
    }
    // The fixed fields of rows 1-4 and the rotation panel.
    for (int32_t topic : {3100, 3138, 3201, 3306, 3441, 3500, 3510, 3723, 3753})
        EXPECT_TRUE(topic_exists(topics, topic)) << topic;
    // The command-file cells name system Echo files that ship with the program.
    for (int r = 1; r <= kCellRows; ++r)
        for (int c = 1; c <= kCellColumns; ++c) {
            const auto& name = layout.cell_names[r][c];
            if (name.blank()) continue;
            const std::string file = std::string(GITTRON_SOURCE_DATA) + "/$" + std::string(name.view());
            EXPECT_TRUE(std::filesystem::exists(file)) << file;
        }
}

// Builds a menu of n groups with an optional extra body.
std::vector<std::string> menu_of(int groups, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> lines = {" a menu"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    for (int g = 1; g <= groups; ++g) {
        char section[48];
        std::snprintf(section, sizeof section, ".%4d G%02d %9d", 2000 + g, g, 1);
        lines.push_back(section);
        lines.push_back("X Q               1Q   1001");
    }
    lines.push_back(".2020 ANS         1");
    return lines;
}

TEST(PanelMenuFile, GroupRecordsGiveQuickCommandsPrefixesAndValues) {
    const std::vector<std::string> lines = {
        ".2001 ROT         1",
        "X Q               1QR  1001",  // before any prefix: blank prefix
        "ROT               0       0",   // sets the prefix of what follows
        "X 30              3 G  1002",
        "R X               1X   1003",  // neither R nor G: not a quick command
        ".2002 SET         0",
        "S V               1VG  1004",  // the prefix carries into the next group
        ".2020 ANS         1",
        ".2003 LAT         1",          // after the end of the layout: not read
    };
    MenuLayout layout;
    MenuWarnings warnings;
    read_menu_layout(lines, layout, warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(layout.group_count, 2);
    EXPECT_EQ(layout.group_codes[1].view(), "ROT");
    EXPECT_EQ(layout.group_values[1], 31);  // 1 + 10 (left) + 20 (right)
    EXPECT_EQ(layout.left_quick[1].view(), "     X Q");
    EXPECT_EQ(layout.right_quick[1].view(), "ROT  X 30");
    EXPECT_EQ(layout.left_help[1], 100000 + 1001);
    EXPECT_EQ(layout.right_help[1], 300000 + 1002);
    EXPECT_EQ(layout.group_values[2], 20);
    EXPECT_EQ(layout.right_quick[2].view(), "ROT  S V");
}

TEST(PanelMenuFile, NumbersOutsideTheLayoutAreSkippedWithAWarningNamingTheLine) {
    const std::vector<std::string> lines = menu_of(2, {
        ".  11 CMF         0", "fonts             3",   // fine: row 1, column 1
        ".  18 CMF         0", "patt              0",   // column 8
        ".  31 CMF         0", "reset             0",   // row 3
        ".  27 CMF         0",                          // no record follows
        ".1999 BAD         1", "Y P               1P   1001",  // group 0 or below
        ".20x1 BAD         1",                          // not a number
    });
    MenuLayout layout;
    MenuWarnings warnings;
    read_menu_layout(lines, layout, warnings);
    EXPECT_EQ(layout.group_count, 2);
    EXPECT_EQ(layout.cell_names[1][1].view(), "fonts");
    EXPECT_EQ(layout.cell_values[1][1], 3);
    ASSERT_EQ(warnings.size(), 5u);
    EXPECT_EQ(warnings[0], "Menu line 4 skipped: no command-file cell 18");
    EXPECT_EQ(warnings[1], "Menu line 6 skipped: no command-file cell 31");
    EXPECT_EQ(warnings[2], "Menu line 8 skipped: command-file cell without its name and value");
    EXPECT_EQ(warnings[3], "Menu line 9 skipped: no section 1999");
    EXPECT_EQ(warnings[4], "Menu line 11 skipped: not a section line");

    // A repeated or missing group number would leave a column empty.
    std::vector<std::string> twice = menu_of(2);
    twice.insert(twice.begin() + 3, ".2001 AGN         1");
    read_menu_layout(twice, layout, warnings = {});
    EXPECT_EQ(layout.group_count, 2);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Menu line 4 skipped: group 2001 out of order");
}

TEST(PanelMenuFile, ItemsHeadersThirdTextsAndTwentyFiveRows) {
    std::vector<std::string> lines = {
        ".2003 COL         1",
        "Colours           0       0",                                      // header
        "                  0       0",                                      // empty row
        "C C         5100021CG  1082 main colour     of atoms       ",
        " and bonds",                                                      // third text
        "C R               1R   1081",
        ".2020 ANS         1",
    };
    MenuItems items;
    MenuWarnings warnings;
    read_menu_items(lines, 3, items, warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(items.count, 4);
    EXPECT_EQ(items.rows[1].code, -1);
    EXPECT_EQ(items.rows[2].code, 0);
    const MenuItem& c = items.rows[3];
    EXPECT_EQ(c.code, 5100021);
    EXPECT_EQ(c.letter, 'C');
    EXPECT_EQ(c.diamond, 'G');
    EXPECT_EQ(c.help, 1082);
    EXPECT_EQ(c.texts[1].view(), "main colour");
    EXPECT_EQ(c.texts[2].view(), "of atoms");
    EXPECT_EQ(c.texts[3].view(), "and bonds");
    EXPECT_EQ(items.rows[4].name.view(), "C R");  // the continuation was not an item

    // The item column holds 25 rows; the 26th is skipped with a warning.
    std::vector<std::string> many = {".2001 ALN         1"};
    for (int i = 0; i < 26; ++i) many.push_back("A P               1P   1001");
    read_menu_items(many, 1, items, warnings);
    EXPECT_EQ(items.count, kItemRows);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Menu line 27 skipped: more than 25 items in the group");
    read_menu_items(many, 21, items, warnings);
    EXPECT_EQ(items.count, 0);
}

// Item records whose digits would index the page's arrays outside their sizes are skipped,
// each with a warning naming its line; the records around them are read.
TEST(PanelMenuFile, ItemRecordsThatDoNotFitThePageAreSkipped) {
    const struct {
        const char* record;
        const char* warning;
    } kBad[] = {
        {"A B            6003B   1002", "page kind 6 not from 0 to 5"},
        {"A B            9001B   1002", "page kind 9 not from 0 to 5"},
        {"A B           80003B   1002", "slot count 8 not from 0 to 7"},
        {"A B          990001B   1002", "slot count 9 not from 0 to 7"},
        {"A B          12x45 B   1002", "not an item record"},
        {"A B             -5 B   1002", "not an item record"},
    };
    for (const auto& bad : kBad) {
        const std::vector<std::string> lines = {".2001 ALN         1", "A P           70003P   1001", bad.record,
                                                "A Q            5003Q   1003", ".2020 ANS         1"};
        MenuItems items;
        MenuWarnings warnings;
        read_menu_items(lines, 1, items, warnings);
        ASSERT_EQ(warnings.size(), 1u) << bad.record;
        EXPECT_EQ(warnings[0], std::string("Menu line 3 skipped: ") + bad.warning);
        ASSERT_EQ(items.count, 2) << bad.record;
        EXPECT_EQ(items.rows[1].code, 70003);
        EXPECT_EQ(items.rows[2].code, 5003);
    }
}

class PanelMenuLoad : public test::PanelTextTest {
protected:
    void SetUp() override {
        PanelTextTest::SetUp();
        root_ = std::filesystem::temp_directory_path() / ("gittron_panel_menu_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        for (int row : {kSystemFolder, kUserFolder}) {
            const std::string path = (root_ / (row == kSystemFolder ? "sys" : "user")).string() + "/";
            std::filesystem::create_directories(path);
            directory_table.rows[row] = path;
            directory_table.lengths[row] = static_cast<int32_t>(path.size());
        }
    }
    void TearDown() override {
        std::filesystem::remove_all(root_);
        PanelTextTest::TearDown();
    }
    void write(const char* folder, const std::vector<std::string>& lines) {
        std::ofstream out(root_ / folder / "gtn99.mn0");
        for (const auto& l : lines) out << l << "\n";
    }
    std::filesystem::path root_;
};

TEST_F(PanelMenuLoad, UserMenuFirstThenSystemCopyAndBadFilesRefused) {
    MenuLayout layout;
    EXPECT_FALSE(load_panel_menu(layout));
    EXPECT_NE(take_shown_text().find("gtn99.mn0"), std::string::npos);

    write("sys", menu_of(19));
    EXPECT_TRUE(load_panel_menu(layout));
    EXPECT_EQ(layout.group_count, 19);

    write("user", menu_of(16, {".  18 CMF         0", "patt              0"}));
    take_shown_text();
    EXPECT_TRUE(load_panel_menu(layout));
    EXPECT_EQ(layout.group_count, 16);
    EXPECT_NE(take_shown_text().find("Menu line 2 skipped"), std::string::npos);

    // Item records are checked when the menu is loaded, for every group.
    std::vector<std::string> items = menu_of(16);
    items.insert(items.begin() + 3, "A B            7003B   1002");  // in group 1
    write("user", items);
    take_shown_text();
    EXPECT_TRUE(load_panel_menu(layout));
    EXPECT_NE(take_shown_text().find("Menu line 4 skipped: page kind 7 not from 0 to 5"), std::string::npos);

    // Without groups (or with too few for the fixed fields) there is no panel.
    for (int groups : {0, 15}) {
        write("user", menu_of(groups));
        take_shown_text();
        EXPECT_FALSE(load_panel_menu(layout)) << groups;
        EXPECT_EQ(layout.group_count, 0);
        EXPECT_NE(take_shown_text().find("No control panel"), std::string::npos);
    }
}

}  // namespace
}  // namespace gittron
