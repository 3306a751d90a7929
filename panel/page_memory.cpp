#include "panel/page_memory.hpp"

#include "shell/command_reader.hpp"

namespace gittron {

namespace {
constexpr int32_t code(char c) { return c - 'A' + 1; }
}  // namespace

void remember_page_values(int32_t group_code, int32_t letter_code) {
    const CommandReaderBlock& r = command_reader;
    if (r.argument_count <= 0) return;
    PageMemory& m = page_memory;
    const auto& i = r.integer_arguments;
    const auto& a = r.real_arguments;
    const int32_t n = r.argument_count;
    auto is = [&](char g, char l) { return group_code == code(g) && letter_code == code(l); };
    if (is('A', 'D')) {
        if (n == 1) m.direction_real[1] = a[1];
        else for (int k = 1; k <= 3; ++k) m.direction_indices[k] = i[k];
    } else if (is('A', 'E')) {
        for (int k = 1; k <= 3; ++k) m.plane_indices[k] = i[k];
    } else if (is('A', 'H')) {
        for (int k = 1; k <= 3; ++k) m.hydrogen_values[k] = a[k];
    } else if (is('U', 'X')) {
        m.foreign_format = i[1];
    } else if (is('D', 'Z')) {
        m.depth_slab[1] = a[1];
        m.depth_slab[2] = a[2];
    } else if (is('W', 'T') || is('T', 'T') || is('X', 'F') || is('X', 'G') || is('X', 'R') || is('X', 'E')) {
        m.text_position[1] = a[1];
        m.text_position[2] = a[2];
    } else if (is('X', 'P')) {
        m.pattern_mode = i[1];
        if (n > 1) m.pattern_number = i[2];
    }
}

}  // namespace gittron
