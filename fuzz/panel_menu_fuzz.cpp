// Fuzz target of the panel menu reader: the input is a menu file; its layout, the items of
// every group and its help topics are read. Bad numbers must give warnings, never a write
// outside the panel's arrays.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    (void)help_topic_ranges(lines);
    return 0;
}
