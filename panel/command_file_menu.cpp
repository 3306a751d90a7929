/*
 * Finds the file behind a "$name" command and turns one section of its menu lines into the panel
 * block's menu. read_command_file_menu picks the name from the clicked cell, resolves it with
 * command_file_path and loads the lines; read_menu_section then scans them from the top. The
 * section to show is carried between calls in wanted_section, which each scan moves on, so
 * repeated calls page through the file.
 */
#include "panel/command_file_menu.hpp"

#include <cctype>
#include <fstream>

#include "common/directory_table.hpp"
#include "panel/panel_block.hpp"
#include "platform/runtime_units.hpp"
#include "shell/messages.hpp"

namespace gittron {

namespace {

constexpr int kMaxLines = 10000;

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Blank-separated words of a line; a quoted text is one word with its quotes.
std::vector<std::string> words_of(const std::string& line) {
    // A colon separates words only in front of them, not inside one. The line Y P "ab cd" gives
    // three words, and a quote that is not closed takes the rest of the line.
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == ':' || line[i] == ',')) ++i;
        if (i >= line.size()) break;
        const std::size_t start = i;
        if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            i = end == std::string::npos ? line.size() : end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != ',') ++i;
        }
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool is_word(const std::string& w) {
    const char c = upper(w[0]);
    return (c >= 'A' && c <= 'Z') || c == '#' || c == '$';
}

}  // namespace

// The name ends at its first blank. The system file is looked up in lower case and wins over a
// user's file, whose name keeps its case; an empty result means neither exists.
std::string command_file_path(const std::string& name) {
    std::string word;
    for (char c : name) {
        if (c == ' ') break;
        word += c;
    }
    std::string lower = "$";
    for (char c : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string system = std::string(directory_table.folder(kSystemFolder)) + lower;
    if (file_exists(system)) return system;
    // The user's own files of this kind are command files of the command-file folder.
    const std::string own = std::string(directory_table.folder(kCommandFolder)) + word + ".gtm";
    return file_exists(own) ? own : std::string();
}

void read_menu_section(const std::vector<std::string>& lines, int32_t n) {
    CommandFileMenu& m = panel_block.menu;
    // Entry 1 is left alone because the caller has already put the file name there.
    for (int i = 2; i <= kCommandMenuEntries; ++i) {
        m.names[i].assign("");
        m.texts[i].assign("");
    }
    // The count is raised before a name is stored, so the first entry read becomes number 3, or
    // number 4 when n is negative.
    m.count = n < 0 ? 3 : 2;
    m.next_section = 0;
    m.current_section = 0;
    int read = 0;
    for (const std::string& raw : lines) {
        if (++read > kMaxLines) break;
        std::string line = raw.substr(0, std::min<std::size_t>(raw.size(), 80));
        const std::vector<std::string> w = words_of(line);
        if (w.size() < 2 || !is_word(w[0]) || !is_word(w[1])) continue;
        const char a = upper(w[0][0]), b = upper(w[1][0]);
        if (a == 'Y' && b == 'M') {
            // Lines before the first "Y M" are section 0. If section 0 is wanted, that line sets
            // next_section, moves current_section to 1 and ends the scan.
            if (m.current_section == m.wanted_section) m.next_section = 1;
            m.current_section += 1;
            if (m.next_section != 0) break;
            continue;
        }
        if (m.current_section != m.wanted_section) continue;
        if (a == 'Y' && b == 'P') {
            if (w.size() > 3 || w.size() < 3 || w[2].size() < 2 || w[2][0] != '"') continue;
            // Takes off the opening quote, and the closing one only if it is there.
            std::string name = w[2].substr(1, w[2].size() - (w[2].back() == '"' ? 2 : 1));
            if (name == "-1") continue;
            if (m.count >= kCommandMenuShown) break;
            m.names[++m.count].assign(name.substr(0, 6));
        } else if (a == '#' && b == '$') {
            const std::size_t dollar = line.find('$');
            std::string text = line.substr(dollar + 1);
            m.texts[m.count].assign(text.substr(0, 72));
        }
    }
    // A scan that ended without a closing "Y M" still counts its section as done, so
    // wanted_section moves past it.
    if (m.next_section == 0) m.current_section += 1;
    m.wanted_section = m.current_section;
}

bool read_command_file_menu(int32_t row, int32_t column, int32_t n) {
    CommandFileMenu& m = panel_block.menu;
    std::string name = "fonts";
    if (row >= 1 && row <= kCellRows && column >= 1 && column <= kCellColumns) {
        name = std::string(panel_block.layout.cell_names[row][column].view());
        m.row = row;
        m.column = column;
    } else {
        m.row = m.column = 0;
    }
    m.names[1].assign(name);
    const std::string path = command_file_path(name);
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    // On failure the cell and entry 1 are already set, but the other entries and wanted_section
    // keep their values.
    if (path.empty() || !in) {
        show_file_message(kMessageFileNotFound, "$" + name);
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so the carriage return of a CR LF line end has to be
        // removed here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    read_menu_section(lines, n);
    return true;
}

}  // namespace gittron
