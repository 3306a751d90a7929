// The control panel's menu file gtn99.mn0: command-file cells, command groups with their
// quick commands and items, the answer group and the help texts of the panel's fields.
// The readers work on the file's lines and check every number that indexes an array:
// a line that does not fit the layout is skipped with a warning that names it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

inline constexpr int kMenuGroups = 19;         // command groups 1-19 of the group row
inline constexpr int kAnswerGroup = 20;        // opened while a prompt waits
inline constexpr int kFewestMenuGroups = 16;   // fewer leave fixed fields outside the window
inline constexpr int kItemRows = 25;           // rows of the item column
inline constexpr int kCellRows = 2;
inline constexpr int kCellColumns = 7;
inline constexpr int kQuickCommandWidth = 14;  // prefix (4) + blank + name (9)

// What the group row and the command-file cells show: read once per rebuild.
struct MenuLayout {
    int32_t group_count = 0;
    FixedArray<FixedText<3>, kMenuGroups> group_codes{};
    // Units digit: 0 draws the group field dark; +10 with a left, +20 with a right quick command.
    FixedArray<int32_t, kMenuGroups> group_values{};
    FixedArray<FixedText<kQuickCommandWidth>, kMenuGroups> left_quick{};
    FixedArray<FixedText<kQuickCommandWidth>, kMenuGroups> right_quick{};
    // (code mod 10) x 100000 + help number; 0 when the quick command has no help.
    FixedArray<int32_t, kMenuGroups> left_help{};
    FixedArray<int32_t, kMenuGroups> right_help{};
    FixedArray<FixedArray<FixedText<6>, kCellColumns>, kCellRows> cell_names{};
    FixedArray<FixedArray<int32_t, kCellColumns>, kCellRows> cell_values{};
};

// One row of an open group's item column.
struct MenuItem {
    FixedText<9> name;       // label, and the command text it puts into the input line
    int32_t code = 0;        // nine digits d9..d1; -1 a header, 0 an empty row
    char letter = ' ';       // the item's letter in data entry
    char diamond = ' ';      // 'R' left or 'G' right diamond in the item field
    int32_t help = 0;        // help topic
    FixedArray<FixedText<15>, 3> texts{};
};

struct MenuItems {
    int32_t count = 0;
    FixedArray<MenuItem, kItemRows> rows{};
};

// Lines that did not fit, each naming its line number and saying why.
using MenuWarnings = std::vector<std::string>;

// The group sections (up to the first section numbered 2020 or above) and the cells.
void read_menu_layout(const std::vector<std::string>& lines, MenuLayout& layout, MenuWarnings& warnings);

// The item records of group g (1-20); an unknown group gives no items.
void read_menu_items(const std::vector<std::string>& lines, int g, MenuItems& items, MenuWarnings& warnings);

// Topic ranges (first, last) of the help sections, in file order, up to the end mark.
std::vector<std::pair<int32_t, int32_t>> help_topic_ranges(const std::vector<std::string>& lines);

// The menu file's lines (cut at 80 columns); false when it cannot be read.
bool read_menu_lines(const std::string& path, std::vector<std::string>& lines);

// The menu file of the user folder, else the system folder's copy ("" when neither exists).
std::string panel_menu_path();

// Reads the menu file into layout, showing a warning line for each line skipped. A missing
// file (message 330) or one with fewer than 16 groups is refused: false, the panel stays off.
bool load_panel_menu(MenuLayout& layout);

}  // namespace gittron
