/*
 * Shows messages as text lines in the graphics window, with a log and a standard-output copy
 * beside it. A caller fills the shared message line, and WROUT counts the line, logs it, has WRTE
 * draw it, echoes it and clears the message line for the next caller. Until the window is ready,
 * WRTE collects lines in the line buffer instead of drawing. Column 1 of the message line is a
 * control column, so finished lines are drawn and echoed from column 2.
 */
#include "shell/text_lines.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/palette.hpp"
#include "platform/window.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"

namespace gittron {

GITTRON_BLOCK(TextLinesBlock, text_lines);

namespace {

// Copy of the shown lines for a headless run's standard output (and for tests).
struct ShownText {
    // Takes effect only when the window system is headless; `keep` below works with a display as
    // well.
    bool to_stdout = true;
    bool keep = false;
    bool prompt_open = false;  // a prompt was written without its line end
    // Grows while `keep` is on, until take_shown_text swaps it out.
    std::string kept;
};
GITTRON_BLOCK(ShownText, shown);

void emit(std::string_view text, bool line_end) {
    if (shown.keep) {
        shown.kept.append(text);
        if (line_end) shown.kept.push_back('\n');
    }
    if (shown.to_stdout && window_system_is_headless()) {
        if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
        if (line_end) std::fputc('\n', stdout);
        // An open prompt has no line end, so a line-buffered stream could hold it back while the
        // program waits for the answer.
        std::fflush(stdout);
    }
}

// At the end of the program an open prompt line gets its line end.
void close_open_prompt() {
    // Written directly and not through emit, so the kept text does not gain this line end.
    if (shown.prompt_open && shown.to_stdout && window_system_is_headless()) std::fputc('\n', stdout);
    shown.prompt_open = false;
    std::fflush(stdout);
}

// Writes a shown line to standard output: a prompt (ending in '>') stays open so that the
// typed answer follows it on the same line.
void echo_shown_line(std::string_view text) {
    // A prompt that got no typed answer is ended first, so the new line does not run on behind it.
    if (shown.prompt_open) emit("", true);
    shown.prompt_open = false;
    if (!text.empty() && text.back() == '>') {
        emit(text, false);
        emit(" ", false);
        shown.prompt_open = true;
        // A static local is initialised once, so the exit handler is registered at the first
        // prompt and not again.
        static const bool registered = std::atexit(close_open_prompt) == 0;
        (void)registered;
    } else {
        emit(text, true);
    }
}

bool window_ready() { return shell_words.text_area_switch != 0 && shell_words.input_enable != 0; }

std::uint32_t palette_colour(int32_t index) {
    // An index outside the palette falls back to entry 0, the background colour. The packed table
    // counts from 1, hence the +1 below.
    if (index < 0 || index >= kPaletteEntries) index = 0;
    return static_cast<std::uint32_t>(palette.packed[index + 1]);
}

}  // namespace

void set_text_echo_to_stdout(bool on) { shown.to_stdout = on; }
void set_keep_shown_text(bool on) { shown.keep = on; }
std::string take_shown_text() {
    std::string out;
    out.swap(shown.kept);
    return out;
}

// Typed input that ends a prompt line on standard output (called by RDIN).
void echo_typed_line(std::string_view text) {
    if (!window_ready()) return;
    if (!shown.prompt_open) {
        emit(text, true);
        return;
    }
    emit(text, true);
    shown.prompt_open = false;
}

void set_message_line(std::string_view text) {
    message_block.message_line.assign(text);
}

void show_line(std::string_view text) {
    set_message_line(text);
    WROUT(0);
}

void WRTE(int len, int m) {
    len = std::abs(len);
    if (!window_ready()) {
        // Rows past the last one are dropped silently. The stored text includes column 1.
        if (text_lines.next_start_row <= kLineBufferRows) {
            text_lines.line_buffer[text_lines.next_start_row].assign(message_block.message_line.slice(1, 78));
            text_lines.next_start_row += 1;
        }
        return;
    }
    TextLinesBlock& t = text_lines;
    // A pending restart takes up the whole call: the counter and position go back to the first row
    // and nothing is drawn.
    if (m != 0 || t.text_restart_flag != 0) {
        t.text_column = t.text_column_origin;
        if (t.text_restart_flag != 0) {
            t.text_restart_flag = 0;
            t.line_counter = 1;
            t.text_row = t.text_row_origin;
            return;
        }
        t.text_row = t.text_row_origin + t.line_counter - 1;
    }
    const int cw = std::max<int>(text_cell.width, 1);
    const int ch = std::max<int>(text_cell.height, 1);
    const int x_offset = static_cast<int>(control_block.text_offset_x);
    const int y_offset = static_cast<int>(control_block.text_offset_y);
    const int x0 = t.text_column * cw;
    const int y0 = t.text_row * ch;
    // At least one column is drawn, even for a blank line: len 1 with m 1 becomes 2.
    len = std::min(std::max(len, m + 1), kMessageLineWidth);
    if (!(t.text_fill_switch != 0 && m != 0)) {
        int left = x0;
        if (m == 0 && t.text_column != t.text_column_origin) left = x0 - cw + 1;
        left = std::max(left - 2, 0) - x_offset;
        // Column just past the text: len 20, m 1 and text column 0 give 19, matching the 19
        // characters of columns 2 to 20 drawn below.
        const int columns = len - m + t.text_column;
        t.widest_text_column = std::max(t.widest_text_column, columns);
        const int right = cw * columns - x_offset + 2;
        const int top = std::max(y0 - 1, 0) + y_offset;
        const int bottom = y_offset + y0 + ch - 1;
        fill_rect(left, top, right, bottom, palette_colour(0));
    }
    if (shell_words.text_area_switch == 1) hooks.TCOLRS(m);
    const std::string_view text = message_block.message_line.slice(m + 1, len);
    draw_text(text, x0 - x_offset, y_offset + y0 + shell_words.font_scaled * ch, palette_colour(t.text_colour));
    hooks.TCOLRS(0);
    if (m != 0) {
        if (t.line_counter >= 1 && t.line_counter <= kLineBufferRows) {
            t.line_buffer[t.line_counter].assign(message_block.message_line.slice(2, 79));
        }
        // After a prompt the next piece, drawn with m = 0, starts one cell past the '>': with
        // origin 0 and len 20 the text fills cells 0 to 18 and the answer starts at cell 20.
        if (message_block.message_line.at(len) == '>') t.text_column = t.text_column_origin + len;
    }
}

void WROUT(int n) {
    TextLinesBlock& t = text_lines;
    const bool area = shell_words.text_area_switch != 0;
    if (area && t.line_counter > 25) hooks.TXTWDW(1);
    if (t.line_counter <= 1) t.text_page_mark = 0.0f;
    int lines = 1;
    if (n < 0) {
        // With the text area on, a request for several blank lines returns here, leaving the
        // message line as it was.
        if (area && n < -1) return;
        lines = -n;
        message_block.message_line.clear();
    }
    for (int i = 0; i < lines; ++i) {
        bool dropped = false;
        if (area) {
            if (control_block.screen_output_level < 2) t.line_counter += 1;
            // At counter 26 the hook above is called first. If the counter is still 26 afterwards,
            // this line becomes 27 and is neither logged nor drawn.
            if (t.line_counter > kLineBufferRows) dropped = true;
        }
        // Position of the last nonblank among the first 78 columns, 0 when all are blank: " AB"
        // gives 3.
        int used = message_block.message_line.slice(1, 78).find_last_not_of(' ') == std::string_view::npos
                       ? 0
                       : static_cast<int>(message_block.message_line.slice(1, 78).find_last_not_of(' ')) + 1;
        if (n < 0 || used == 0) used = 1;
        if (!dropped) {
            // Logging does not depend on the output level, so a line kept off the screen can still
            // reach the log.
            if (control_block.protocol_switch != 0) write_log_line(message_block.message_line.slice(1, used));
            if (control_block.screen_output_level <= 1) {
                WRTE(used, 1);
                if (window_ready()) echo_shown_line(message_block.message_line.slice(2, used));
            }
        } else if (window_ready() && control_block.screen_output_level <= 1) {
            // Past the last text row nothing is drawn; a headless run still shows the line.
            echo_shown_line(message_block.message_line.slice(2, used));
        }
        message_block.message_line.clear();
    }
}

}  // namespace gittron
