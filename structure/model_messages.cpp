/*
 * Sends the text, paging, polling and panel calls of the model code on to the shell, or keeps the
 * lines in a list while capture is on. The switch and the list share one block, captured_lines,
 * which the functions that show text or poll consult first. The progress fraction and the clock
 * reading ignore the switch.
 */
#include "structure/model_messages.hpp"

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/panel_state.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/keyboard.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {
// Lines kept instead of shown while a caller (a test) captures them.
struct Capture {
    bool on = false;
    std::vector<std::string> lines;
};
GITTRON_BLOCK(Capture, captured_lines);
}  // namespace

// Switching either way empties the list, so kept lines must be taken before capture is turned off.
void set_model_output_capture(bool on) {
    captured_lines.on = on;
    captured_lines.lines.clear();
}

std::vector<std::string> take_model_lines() {
    std::vector<std::string> lines;
    // The swap leaves the kept list empty, so a second call returns just the lines shown since.
    lines.swap(captured_lines.lines);
    return lines;
}

void model_make_room(int k) {
    if (!captured_lines.on) hooks.TXTSV(k);
}

void model_show_line(std::string_view record) {
    if (captured_lines.on) {
        captured_lines.lines.emplace_back(record);
        return;
    }
    if (record.empty()) {
        WROUT(-1);
    } else {
        show_line(record);
    }
}

void model_show_blank_lines(int k) {
    if (!captured_lines.on) {
        WROUT(-k);
        return;
    }
    // As WROUT: more than one blank line shows nothing while the text area is on.
    if (k > 1 && shell_words.text_area_switch != 0) return;
    for (int i = 0; i < k; ++i) captured_lines.lines.emplace_back();
}

void model_clear_text() {
    if (!captured_lines.on) hooks.PCERS(0);
}

void model_poll(bool window) {
    if (captured_lines.on) return;
    KEYCHK(key_check::events_then_escape);
    if (window) WINFUN(WindowService::poll_escape);
}

void model_panel_status(int code) {
    if (!captured_lines.on) hooks.SFINTA(code);
}

void model_progress(float fraction) { panel_state.progress_fraction = fraction; }

void model_read_clock() { TIMCHK(0); }

}  // namespace gittron
