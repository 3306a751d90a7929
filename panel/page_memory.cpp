/*
 * Copies the arguments of a command just read from the shared command_reader into page_memory, so
 * that later readers of that memory find the last values given. The group and letter codes pick
 * one branch, and a command without a branch changes nothing.
 */
#include "panel/page_memory.hpp"

#include <algorithm>

#include "panel/page_catalogue.hpp"
#include "shell/command_reader.hpp"

namespace gittron {

namespace {
// Counts from 1, so 'A' gives 1 and 'D' gives 4; meant for capitals only.
constexpr int32_t code(char c) { return c - 'A' + 1; }
}  // namespace

void remember_page_values(int32_t group_code, int32_t letter_code) {
    const CommandReaderBlock& r = command_reader;
    // A command given without arguments leaves the remembered values as they were.
    if (r.argument_count <= 0) return;
    PageMemory& m = page_memory;
    // Both argument arrays are read from index 1, so i[1] is the first argument.
    const auto& i = r.integer_arguments;
    const auto& a = r.real_arguments;
    const int32_t n = r.argument_count;
    auto is = [&](char g, char l) { return group_code == code(g) && letter_code == code(l); };
    if (is('A', 'D')) {
        // The count selects the form: a single argument is a real value, more are three integer
        // indices.
        if (n == 1) m.direction_real[1] = a[1];
        else for (int k = 1; k <= 3; ++k) m.direction_indices[k] = i[k];
    } else if (is('A', 'F')) {
        for (int k = 1; k <= 3; ++k) m.plane_indices[k] = i[k];
    } else if (is('A', 'H')) {
        for (int k = 1; k <= 3; ++k) m.hydrogen_values[k] = a[k];
    } else if (is('U', 'X')) {
        m.foreign_format = i[1];
    } else if (is('D', 'Z')) {
        m.depth_slab[1] = a[1];
        m.depth_slab[2] = a[2];
    } else if (is('W', 'T') || is('T', 'T') || is('X', 'F') || is('X', 'G') || is('X', 'R') || is('X', 'E')) {
        // All six commands share this one position, so each overwrites what another left.
        m.text_position[1] = a[1];
        m.text_position[2] = a[2];
    } else if (is('X', 'P')) {
        m.pattern_mode = i[1];
        // With the mode alone, the earlier pattern number is kept.
        if (n > 1) m.pattern_number = i[2];
    } else if (is('G', 'D')) {
        // The screen's window size index follows the screen's device number.
        if (i[1] == 1 && n > 1) m.window_size_index = std::clamp(i[2], 0, 8);
    } else if (is('U', 'C') || is('U', 'E') || is('A', 'R') || is('U', 'O') || is('U', 'P') || is('U', 'R') ||
               is('U', 'S') || is('U', 'I')) {
        // The file mode of the command's file category (-5 .. 12 are the modes its page offers).
        m.file_modes[file_category_of(static_cast<char>('A' + group_code - 1), static_cast<char>('A' + letter_code - 1))] =
            std::clamp(i[1], -5, 12);
    }
}

}  // namespace gittron
