#include "structure/model_messages.hpp"

#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/keyboard.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {
struct Capture {
    bool on = false;
    std::vector<std::string> lines;
};
Capture& capture() {
    static Capture c;
    return c;
}
}  // namespace

void set_model_output_capture(bool on) {
    capture().on = on;
    capture().lines.clear();
}

std::vector<std::string> take_model_lines() {
    std::vector<std::string> lines;
    lines.swap(capture().lines);
    return lines;
}

void model_make_room(int k) {
    if (!capture().on) hooks.TXTSV(k);
}

void model_show_line(std::string_view record) {
    if (capture().on) {
        capture().lines.emplace_back(record);
        return;
    }
    if (record.empty()) {
        WROUT(-1);
    } else {
        show_line(record);
    }
}

void model_clear_text() {
    if (!capture().on) hooks.PCERS(0);
}

void model_poll(bool window) {
    if (capture().on) return;
    KEYCHK(2);
    if (window) WINFUN(1);
}

void model_panel_status(int code) {
    if (!capture().on) hooks.SFINTA(code);
}

void model_progress(float) {}

void model_read_clock() { TIMCHK(0); }

}  // namespace gittron
