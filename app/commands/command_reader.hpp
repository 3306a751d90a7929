// The command reader: READCO, the program's main loop, with its line sources (pending
// command buffer, kept rest, Writing text file, Echo file or keyboard), tokenizing,
// command letters and arguments, and dispatch on the first letter. Its block is
// shell/command_reader.hpp.
#pragma once

#include "shell/command_reader.hpp"

namespace gittron {

// The main loop; returns when the quit command runs.
void READCO();

// Data-line mode: reads the next line of the Writing text file (unit 11) into the title
// buffer (a line ending in the continuation character goes on in the next record, up to
// 160 columns) and runs the W group's text-line command on it; at the end of the file
// data-line mode ends. Always false (no command line to tokenize).
bool draw_next_data_line();

}  // namespace gittron
