// The card reader's calls into the shell, the model builder, the symmetry routines and
// the space-group look-up, gathered in one place. Lines go through the model builder's
// output functions, so reader and builder lines keep their order (also when captured).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/panel_codes.hpp"

namespace gittron {

enum class CardLineRead { ok, end_of_file, read_error };

// One card line from the card input unit into the card line buffer (WRITS with 2).
CardLineRead read_card_line();
bool card_input_is_keyboard();
bool card_input_is_scratch();

// Lines of the text area.
void reader_make_room(int k);
void reader_show(std::string_view record);  // column 1 is the control column
void reader_blank_lines(int n);             // WROUT with -n
void reader_message(int n);                 // WRITS(n)
void reader_panel_status(int code);         // SFINTA
void reader_clear_text();                   // PCERS(0)
void reader_read_clock();                   // TIMCHK(0)

// Model builder (PREPA); every call but code 1 and 8 may move atoms, so it also tells
// the reader's duplicate index to start afresh.
void reader_prepa(int32_t code);
bool duplicate_index_is_stale();
void set_duplicate_index_stale(bool stale);

// Converter of a foreign input format (1-7) onto the work data-set file; false for any
// other format. The converter sets the status word on failure.
bool run_converter(int32_t input_format);

// Card scratch file.
void scratch_write(std::string_view line);
void scratch_rewind();

}  // namespace gittron
