// Every line the model builder and the bond search show, and their polling, clock and
// progress calls, go through these few functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/panel_codes.hpp"

namespace gittron {

// Makes room in the text area (TXTSV with k).
void model_make_room(int k);
// Shows one record as a text line (column 1 is the control column); an empty record
// shows a blank line.
void model_show_line(std::string_view record);
// Shows k blank lines (WROUT with -k): none for k above 1 while the text area is on.
void model_show_blank_lines(int k);
// Clears the text area (PCERS with 0).
void model_clear_text();
// Polls the keyboard for Esc (may set the status word) and, with window true, the window.
void model_poll(bool window);
// Control-panel status code and progress fraction of a long operation.
void model_panel_status(int code);
void model_progress(float fraction);
// Reads the clock into the control block (TIMCHK).
void model_read_clock();

// Tests: keep the shown lines instead of showing them, and skip paging, polling and the
// panel. take_model_lines() returns and forgets the kept lines.
void set_model_output_capture(bool on);
std::vector<std::string> take_model_lines();

}  // namespace gittron
