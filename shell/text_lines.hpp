// Text lines of the graphics window: the line buffer and the text area words,
// WROUT (one message line as a text line) and WRTE (draw a piece of the message line).
// Without a display every text line shown is also written to standard output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

inline constexpr int kLineBufferRows = 26;
inline constexpr int kLineBufferWidth = 78;

struct TextLinesBlock {
    FixedArray<FixedText<kLineBufferWidth>, kLineBufferRows> line_buffer{};
    int32_t next_start_row = 1;       // next row filled before the window exists

    int32_t line_counter = 0;         // text line last written (1-26)
    int32_t text_column_origin = 0;   // first column and row of the text area (cells)
    int32_t text_row_origin = 0;
    int32_t text_column = 0;          // where the next piece of text is drawn (cells)
    int32_t text_row = 0;
    int32_t text_colour = 1;          // palette index of the text colour (background: 0)
    int32_t text_restart_flag = 0;
    int32_t widest_text_column = 0;
    int32_t text_fill_switch = 0;
    float text_page_mark = 0.0f;
    int32_t text_rows = 26;           // number of text rows of the text area
};

extern TextLinesBlock text_lines;

// n >= 0: the message line as one text line (logged while the protocol switch is on);
// n < 0: |n| blank lines.
void WROUT(int n);
// Draws message-line columns m+1 to |len|; m != 0 finishes a line.
void WRTE(int len, int m);

// Puts text into the message line from column 1 (the control column) on.
void set_message_line(std::string_view text);
// Shows text as one line (message line + WROUT(0)).
void show_line(std::string_view text);

// Standard-output echo of a headless run (tests may turn it off and capture it).
void set_text_echo_to_stdout(bool on);
// Every text line shown since the last call (headless runs and tests), in order.
std::string take_shown_text();
void set_keep_shown_text(bool on);

}  // namespace gittron

namespace gittron {
// Ends an open prompt line on standard output with the typed text (called by RDIN).
void echo_typed_line(std::string_view text);
}  // namespace gittron
