// Fuzz target of the panel's readers of files: the input is read as a menu file (its layout,
// the items of every group, its help topics and texts) and as a command file whose menu the
// panel lists. Bad numbers must give warnings, never a write outside the panel's arrays.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "panel/command_file_menu.hpp"
#include "panel/panel_block.hpp"
#include "panel/panel_help.hpp"
#include "panel/panel_menu.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gittron;
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            lines.emplace_back();
        } else if (lines.back().size() < 80) {
            lines.back().push_back(c);
        }
    }
    MenuLayout layout;
    MenuWarnings warnings;
    read_menu_layout(lines, layout, warnings);
    MenuItems items;
    for (int g = 0; g <= kAnswerGroup + 1; ++g) read_menu_items(lines, g, items, warnings);
    for (const auto& [first, last] : help_topic_ranges(lines)) {
        (void)help_text(lines, first, -1, 0);
        (void)help_text(lines, last, 1, 1);
    }
    for (int32_t wanted = 0; wanted < 3; ++wanted) {
        panel_block.menu.wanted_section = wanted;
        read_menu_section(lines, wanted == 1 ? -27 : 27);
    }
    return 0;
}
