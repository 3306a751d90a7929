// The command-file menu: the procedures a system Echo file offers, read from its menu lines.
// A line "Y M" separates sections (pages of the menu); "Y P "name"" names the next entry
// (the parameter word that selects the entry's block); "# $ text" describes the entry
// named last. Nothing of the file runs while its menu is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gittron {

// Reads the menu of the file in command-file cell (row, column) into the panel block's menu:
// the section the menu wants, then the wanted section moves on. row <= 0 reads "$fonts".
// n < 0 reserves entry 3 too. False (message shown) when the file cannot be read.
bool read_command_file_menu(int32_t row, int32_t column, int32_t n);

// The same reading on lines of a file (for tests): fills the panel block's menu.
void read_menu_section(const std::vector<std::string>& lines, int32_t n);

// Path of the file that "$name" runs: the system Echo file of the system folder, else the
// command file name.gtm of the command-file folder.
std::string command_file_path(const std::string& name);

}  // namespace gittron
