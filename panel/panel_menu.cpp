/*
 * Turns the fixed-column lines of the menu file into the group row, the command-file cells and the
 * item rows. load_panel_menu finds the file, reads its lines and passes them to read_menu_layout
 * for groups and cells, then to read_menu_items once per group. Both walk from section line to
 * section line, a line that starts with a dot, and cut their fields with columns and
 * integer_field. No state is kept between calls: the caller owns the lines and results, each
 * reader clears its result first, and warnings are only appended.
 */
#include "panel/panel_menu.hpp"

#include <cstdlib>
#include <fstream>

#include "common/directory_table.hpp"
#include "platform/runtime_units.hpp"
#include "shell/file_manager.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"

namespace gittron {

namespace {

constexpr int kLineWidth = 80;
constexpr int kFirstGroupSection = 2000;
constexpr int kLastCellSection = 49;
constexpr int kHelpEnd = 3900;

// Columns first..first+width-1 (1-based) of a line, blanks past its end.
std::string columns(const std::string& line, int first, int width) {
    // Padding to the full width lets callers index the result, as in [0], without a length check,
    // even for an empty line.
    std::string out(static_cast<std::size_t>(width), ' ');
    for (int i = 0; i < width; ++i) {
        const std::size_t at = static_cast<std::size_t>(first - 1 + i);
        if (at < line.size()) out[static_cast<std::size_t>(i)] = line[at];
    }
    return out;
}

// An integer field: blanks are ignored, a blank field is 0; false when anything else
// than an optional sign and digits stands in it.
bool integer_field(const std::string& line, int first, int width, int32_t& value) {
    // Blanks drop out wherever they stand, so "1 2" reads as 12. On failure value keeps what the
    // caller put there. The widest field read here has nine columns, so the result fits int32_t.
    const std::string field = columns(line, first, width);
    int64_t v = 0;
    int sign = 1;
    bool digits = false;
    for (char c : field) {
        if (c == ' ') continue;
        if ((c == '-' || c == '+') && !digits && sign == 1 && v == 0) {
            if (c == '-') sign = -1;
            continue;
        }
        if (c < '0' || c > '9') return false;
        digits = true;
        v = v * 10 + (c - '0');
    }
    value = static_cast<int32_t>(sign * v);
    return true;
}

bool is_section(const std::string& line) { return !line.empty() && line[0] == '.'; }

// The index counts from 0, the text from 1.
std::string warning(std::size_t index, std::string_view why) {
    return "Menu line " + std::to_string(index + 1) + " skipped: " + std::string(why);
}

struct Section {
    bool valid = false;
    int32_t number = 0;
    std::string code;
    int32_t value = 0;
};

// A section line: (1X,I4,1X,A3,1X,I9).
Section section_line(const std::string& line) {
    Section s;
    // The number stands in columns 2-5, the value in 11-19. A blank number reads as 0 and stays
    // valid here; the callers check its range.
    s.valid = integer_field(line, 2, 4, s.number) && integer_field(line, 11, 9, s.value);
    s.code = columns(line, 7, 3);
    return s;
}

// One group record of a group section, (A9,1X,I9,A2,1X,I5).
void read_group_record(const std::string& line, std::size_t index, int g, std::string& prefix,
                       MenuLayout& layout, MenuWarnings& warnings) {
    const std::string name = columns(line, 1, 9);
    int32_t code = 0;
    int32_t help = 0;
    if (!integer_field(line, 11, 9, code) || !integer_field(line, 23, 5, help)) {
        warnings.push_back(warning(index, "not a group record"));
        return;
    }
    // A named record with code 0 is no command: its first four characters become the prefix of the
    // quick commands after it. The caller holds the prefix, so it carries on into later groups
    // until another such record replaces it.
    if (code == 0 && FixedText<9>(name).length() > 0) {
        prefix = name.substr(0, 4);
        return;
    }
    const char kind = columns(line, 21, 1)[0];
    if (kind != 'G' && kind != 'R') return;
    const std::string text = prefix + " " + name;
    // Code 123 with help 45 gives 3 x 100000 + 45 = 300045, so one number carries both the units
    // digit and the topic.
    const int32_t pointer = (std::abs(code) % 10) * 100000 + help;
    if (kind == 'G') {
        layout.right_quick[g] = text;
        layout.right_help[g] = pointer;
        // The tens digit ends up as a pair of flags: a section value of 1 becomes 11 with a left
        // command, 21 with a right one and 31 with both. The group row tests these to draw its
        // marks.
        layout.group_values[g] += 20;
    } else {
        layout.left_quick[g] = text;
        layout.left_help[g] = pointer;
        layout.group_values[g] += 10;
    }
}

}  // namespace

void read_menu_layout(const std::vector<std::string>& lines, MenuLayout& layout, MenuWarnings& warnings) {
    layout = MenuLayout{};
    std::string prefix(4, ' ');
    std::size_t i = 0;
    while (i < lines.size()) {
        if (!is_section(lines[i])) {
            ++i;
            continue;
        }
        const std::size_t at = i++;
        const Section s = section_line(lines[at]);
        if (!s.valid) {
            warnings.push_back(warning(at, "not a section line"));
            continue;
        }
        if (s.number <= kLastCellSection) {
            // Section 13 is row 1, column 3. Section 30 gives row 3 and is refused before it can
            // index the arrays.
            const int row = s.number / 10;
            const int column = s.number % 10;
            if (row < 1 || row > kCellRows || column < 1 || column > kCellColumns) {
                warnings.push_back(warning(at, "no command-file cell " + std::to_string(s.number)));
                continue;
            }
            int32_t value = 0;
            // The line is tested before it is consumed: when it is itself a section line, i still
            // points at it and the next turn reads it as a section.
            if (i >= lines.size() || is_section(lines[i]) || !integer_field(lines[i], 11, 9, value)) {
                warnings.push_back(warning(at, "command-file cell without its name and value"));
                continue;
            }
            layout.cell_names[row][column] = columns(lines[i], 1, 6);
            layout.cell_values[row][column] = value;
            ++i;
            continue;
        }
        const int g = s.number - kFirstGroupSection;
        // A number of 2020 or more ends the reading, so the answer group and the help sections
        // never enter the layout.
        if (g > kMenuGroups) break;
        if (g < 1) {
            warnings.push_back(warning(at, "no section " + std::to_string(s.number)));
            continue;
        }
        // Groups must follow one another without a gap, because the painter runs from 1 to
        // group_count. With 2001 read, 2003 is refused and its records are passed over as lines
        // outside a section.
        if (g != layout.group_count + 1) {
            warnings.push_back(warning(at, "group " + std::to_string(s.number) + " out of order"));
            continue;
        }
        layout.group_count = g;
        layout.group_codes[g] = s.code;
        layout.group_values[g] = s.value;
        for (; i < lines.size() && !is_section(lines[i]); ++i)
            read_group_record(lines[i], i, g, prefix, layout, warnings);
    }
}

void read_menu_items(const std::vector<std::string>& lines, int g, MenuItems& items, MenuWarnings& warnings) {
    items = MenuItems{};
    if (g < 1 || g > kAnswerGroup) return;
    std::size_t i = 0;
    // When no section matches, i stops at the end of the lines and the next loop has nothing to
    // do, so items stays empty.
    for (; i < lines.size(); ++i) {
        if (!is_section(lines[i])) continue;
        const Section s = section_line(lines[i]);
        if (s.valid && s.number == kFirstGroupSection + g) break;
    }
    for (++i; i < lines.size() && !is_section(lines[i]); ++i) {
        const std::string& line = lines[i];
        // Kept because i may move on to the third text below, while warnings must name the item's
        // own line.
        const std::size_t at = i;
        // The third text stands on a line of its own: column 1 blank, columns 2-16.
        std::string third;
        if (i + 1 < lines.size() && !lines[i + 1].empty() && lines[i + 1][0] == ' ' &&
            FixedText<kLineWidth>(columns(lines[i + 1], 17, kLineWidth - 16)).blank()) {
            // The text line is consumed before the item is checked, so a refused item takes it
            // along and it is not read as an item of its own.
            third = columns(lines[++i], 2, 15);
        }
        MenuItem item;
        if (!integer_field(line, 11, 9, item.code) || !integer_field(line, 23, 5, item.help) || item.code < 0) {
            warnings.push_back(warning(at, "not an item record"));
            continue;
        }
        // Digit 4 names the kind of the item's choice page (a slider page writes slot 6 minus
        // it), digit 5 its number of numeric slots (7 the three-value layout).
        const int32_t page_kind = (item.code / 1000) % 10, slot_count = (item.code / 10000) % 10;
        // Code 31002 has units digit 2, page kind 1 and slot count 3. With units digit 0 the other
        // digits are not checked, since the code is replaced below.
        if (item.code % 10 != 0 && page_kind > 5) {
            warnings.push_back(warning(at, "page kind " + std::to_string(page_kind) + " not from 0 to 5"));
            continue;
        }
        if (item.code % 10 != 0 && slot_count > 7) {
            warnings.push_back(warning(at, "slot count " + std::to_string(slot_count) + " not from 0 to 7"));
            continue;
        }
        if (items.count == kItemRows) {
            warnings.push_back(warning(at, "more than 25 items in the group"));
            continue;
        }
        item.name = columns(line, 1, 9);
        // Units digit 0 means nothing to click: a named row becomes a header (-1), a blank one a
        // gap (0).
        if (item.code % 10 == 0) item.code = item.name.blank() ? 0 : -1;
        const std::string kind = columns(line, 20, 2);
        item.letter = kind[0];
        item.diamond = (kind[1] == 'R' || kind[1] == 'G') ? kind[1] : ' ';
        item.texts[1] = columns(line, 29, 15);
        item.texts[2] = columns(line, 45, 15);
        item.texts[3] = third;
        items.rows[++items.count] = item;
    }
}

std::vector<std::pair<int32_t, int32_t>> help_topic_ranges(const std::vector<std::string>& lines) {
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (const std::string& line : lines) {
        // Sections whose number starts with 2 are skipped as command groups, not help.
        if (!is_section(line) || columns(line, 2, 1)[0] == '2') continue;
        int32_t first = 0;
        int32_t last = 0;
        if (!integer_field(line, 2, 4, first) || !integer_field(line, 7, 4, last)) continue;
        if (first > kHelpEnd) break;
        // A blank or zero last number stands for a single topic.
        ranges.emplace_back(first, last == 0 ? first : last);
    }
    return ranges;
}

bool read_menu_lines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode leaves the carriage return of a CR LF line end in place, and it would count
        // as a column.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kLineWidth) line.resize(kLineWidth);
        lines.push_back(line);
    }
    return true;
}

std::string panel_menu_path() {
    for (int folder : {kUserFolder, kSystemFolder}) {
        const std::string name = fixed_file_name(folder, "mn0");
        if (file_exists(name)) return name;
    }
    return {};
}

bool load_panel_menu(MenuLayout& layout) {
    // Cleared here and again when the file is refused, so a failed load leaves group_count at 0.
    layout = MenuLayout{};
    const std::string path = panel_menu_path();
    std::vector<std::string> lines;
    if (path.empty() || !read_menu_lines(path, lines)) {
        show_file_message(kMessageFileNotFound, path.empty() ? fixed_file_name(kUserFolder, "mn0") : path);
        return false;
    }
    MenuWarnings warnings;
    read_menu_layout(lines, layout, warnings);
    // The items are read again whenever a group opens; their faults are told once, here.
    MenuItems items;
    for (int g = 1; g <= layout.group_count; ++g) read_menu_items(lines, g, items, warnings);
    read_menu_items(lines, kAnswerGroup, items, warnings);
    for (const std::string& w : warnings) show_line(" " + w);
    if (layout.group_count < kFewestMenuGroups) {
        show_line(" No control panel: the menu file has " + std::to_string(layout.group_count) +
                  " command groups, 16 needed");
        layout = MenuLayout{};
        return false;
    }
    return true;
}

}  // namespace gittron
