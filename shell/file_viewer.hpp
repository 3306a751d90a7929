// The file viewer and the services on the requested file name: SEDIT(0) shows the file in
// the viewer window (or hands it to the external editor of the settings file), SEDIT(1)
// copies it byte for byte to the printer port of the current plot device, SEDIT(2)
// erases it. The viewer's own buttons run EDTBGN, EDTOPN, EDTTOP, EDTBOT, EDTFND and
// EDTFNX; the rest is the text area's standard behaviour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/fixed_text.hpp"

namespace gittron {

class TextArea;

struct FileViewerState {
    int32_t category = 0;                 // file category whose file the viewer shows
    FixedText<80> filter_pattern;         // folder of the requested name, '*', extension

    // Printer copy.
    int32_t stage = 0;                    // 0 size, 1 open file, 2 open port, 3 copy, 5 close port, 6 close file
    int64_t file_size = 0;
    int64_t bytes_copied = 0;
    int64_t progress_step = 0;            // bytes per progress point; 0 without progress display
    int32_t progress_counter = 0;
    int32_t error_code = 0;               // run-time error code of the last file operation
};

extern FileViewerState file_viewer;

void SEDIT(int k);

// SEDIT(1): the requested file to the printer port of the current plot device, with a
// progress display for files above 20,000 bytes; Esc cancels. Failures write
// "# printer error: NERR, IERR = stage error" to the log file.
void copy_to_printer_port();

// The viewer (the k <= 0 branch of WINFLE): returns when the window has closed, at once
// after the external editor has returned, or after "File could not be created".
void view_file();

// The filter pattern of a file name: its folder (up to the last '/'), '*', and its
// extension from the last '.' of the base name on; without the folder when that does not
// fit the 80 columns.
std::string filter_pattern_of(std::string_view name);

// Callbacks of the viewer's buttons.
int EDTBGN(TextArea& area);
int EDTOPN();
int EDTTOP(TextArea& area);
int EDTBOT(TextArea& area);
int EDTFND(TextArea& area);
int EDTFNX(TextArea& area);

}  // namespace gittron
