/*
 * Runs the start dialog and the dialogs opened from it, which choose the window's size and mode
 * before start-up goes on. Each button callback returns a code that closes or keeps the dialog it
 * belongs to, so a nested dialog decides through its return value whether the start dialog ends
 * too. The choices are left in shell_words; only the wish to quit is handed back directly. The
 * size list and the code that decodes a selection from it depend on the same filter and order.
 */
#include "shell/start_dialog.hpp"

#include <algorithm>
#include <cstdio>

#include "common/control_block.hpp"
#include "platform/dialog.hpp"
#include "platform/record_format.hpp"
#include "platform/window.hpp"
#include "shell/graphics_window.hpp"
#include "shell/sleeper.hpp"
#include "shell/text_lines.hpp"

namespace gittron {

namespace {

constexpr int kBannerRows = 26;
constexpr int kBannerWidth = 50;

// The limits quoted here, 100 for the width and 67 for the height, must agree with the tests on
// the typed values in SETWSZ. The Sleeper dialog opens the same help, hence the last paragraph.
constexpr const char* kWindowSizeHelp =
    "Window Size\n"
    "\n"
    "W and H: type a window width (and height) in pixels. A width of\n"
    "100 or more is used; a height below 67 follows the proportions of\n"
    "the screen.\n"
    "\n"
    "Or select one of the standard window sizes of the list (only when\n"
    "W is zero).\n"
    "\n"
    "\"Set up as for GITTRON97/W##\": the graphics region is 4 pixels\n"
    "narrower and 32 pixels lower than asked, which leaves room for the\n"
    "window frame.\n"
    "\"Window resizable\": the graphics region follows the window when\n"
    "it is resized.\n"
    "\n"
    "The start size may also be set in the file gtn99win.ini of the user\n"
    "folder, or with the switches -w and -h.\n"
    "\n"
    "Sleeper: the time in seconds without keys or mouse buttons after\n"
    "which GITTRON shows its sleep window; 0 = never, -1 = only a small\n"
    "indicator.";

}  // namespace

// The screen's own size comes first, then the standard sizes at least 5 pixels narrower than the
// screen, in table order. On a screen 1280 wide, a standard width of 1275 is still listed and 1276
// is not. SETWSZ relies on this order.
std::vector<std::string> window_size_list() {
    std::vector<std::string> list;
    auto entry = [](int width, int height) {
        // The numbers overwrite fixed columns, width at 0 to 3 and height at 7 to 10, so 1280 by
        // 1024 reads "1280 * 1024 ".
        std::string text = "     *      ";
        const std::string w = RecordWriter().i(4, width).str();
        const std::string h = RecordWriter().i(4, height).str();
        text.replace(0, 4, w);
        text.replace(7, 4, h);
        return text;
    };
    list.push_back(entry(shell_words.screen_width, shell_words.screen_depth));
    for (const auto& size : kStandardSizes) {
        if (size[0] <= shell_words.screen_width - 5) list.push_back(entry(size[0], size[1]));
    }
    return list;
}

// The 0 returned closes the start dialog, and since its quit flag stays false, start-up goes on.
int SETW97() {
    shell_words.window_mode = 0;
    return 0;
}

// Returns 2 so that the dialog whose Help button was pressed stays open.
int WSINFO() {
    Dialog d;
    d.caption("Help").background(RGB(192, 192, 192)).help_view("Help1", kWindowSizeHelp, 48, 22);
    d.menu_item("E&xit", callback_exit());
    d.show();
    return 2;
}

int SETWSZ() {
    ShellWords& s = shell_words;
    // Cleared first, because the return value is taken from it: 0 no size chosen, 1 from the list,
    // 2 typed.
    s.window_size_choice = 0;
    const std::vector<std::string> list = window_size_list();
    // window_mode packs both toggles as 2 * q + r: mode 3 shows both set, mode 2 only the
    // resizable one.
    int r = s.window_mode % 2;
    int q = s.window_mode / 2;
    int typed_width = 0;
    int typed_height = 0;
    int selection = 0;

    Dialog d;
    d.caption("Window Size").style_3d();
    d.text("System resolution is  ").int_display(s.window_width).text(" * ").int_display(s.window_depth).new_line();
    d.new_line().text("Window size as specif. in gtn99win.ini:");
    d.new_line().text("W(ini) = ").int_display(s.start_width).text(";            H(ini) = ").int_display(s.start_height).new_line();
    d.new_line(2).toggle("Set up as for GITTRON97/W##", r);
    d.new_line(2).toggle("Window resizable", q);
    d.new_line(3).text("Specify a window width [and height]:");
    d.new_line().text("W:").int_limits(0, s.screen_width).int_entry(typed_width, 8);
    d.text("    H:").int_limits(0, s.screen_depth).int_entry(typed_height, 8);
    d.new_line(2).text("Or select a standard window size  (valid");
    d.new_line().text("only, if the above specified W value is zero):");
    d.new_line().list_box(list, selection, 10);
    // The gap grows with the list: 6 entries move the buttons 8 lines on.
    d.new_line(static_cast<int>(list.size()) + 2);
    d.button_colour(RGB(160, 220, 190)).initial_focus().centre().default_button("&OK", callback_exit());
    d.text("     ").button_colour(RGB(210, 210, 170)).button("&Help", [] { return WSINFO(); });
    d.text("     ").button_colour(RGB(245, 150, 170)).button("&Quit", callback_exit());
    d.show();

    if (selection >= 1 && selection <= static_cast<int>(list.size())) {
        if (selection == 1) {
            s.start_width = s.screen_width;
            s.start_height = s.screen_depth;
        } else {
            // Counts only the sizes that window_size_list let through, so the position matches the
            // list. Entry 1 is the screen itself, so selection 3 means the second standard size
            // that fits. A change to one filter must be made in the other too.
            int index = 0;
            for (const auto& size : kStandardSizes) {
                if (size[0] > s.screen_width - 5) continue;
                if (++index == selection - 1) {
                    s.start_width = size[0];
                    s.start_height = size[1];
                }
            }
        }
        s.window_size_choice = 1;
    }
    typed_width = std::clamp(typed_width, 0, s.screen_width);
    typed_height = std::clamp(typed_height, 0, s.screen_depth);
    // Comes after the list, so a typed width of 100 or more wins over a selection; a smaller one
    // leaves the selection in force. A typed 800 by 50 is stored as 800 by 0, the height being too
    // small to use.
    if (typed_width > 99) {
        s.start_width = typed_width;
        s.start_height = typed_height > 66 ? typed_height : 0;
        s.window_size_choice = 2;
    }
    // The toggles are stored even when no size was chosen.
    s.window_mode = 2 * std::clamp(q, 0, 1) + std::clamp(r, 0, 1);
    return s.window_size_choice != 0 ? 0 : 2;
}

bool show_start_dialog() {
    bool quit = false;
    Dialog d;
    d.caption("GITTRON 99").background(RGB(210, 220, 235)).fixed_font();
    for (int row = 1; row <= kBannerRows; ++row) {
        const auto& line = text_lines.line_buffer[row];
        // A '$' at position 2 ends the banner early; the line buffer must hold the banner text
        // before this dialog is shown.
        if (line.at(2) == '$') break;
        d.new_line().static_text(line.slice(1, kBannerWidth), 60);
    }
    d.standard_font().new_line(2).centre();
    d.button_colour(RGB(160, 220, 190)).default_button("&Continue", callback_exit());
    d.text("     ").button_colour(RGB(160, 220, 190)).button("&Full screen", [] { return SETW97(); });
    d.button_colour(RGB(210, 210, 170)).button("&Window Size", [] { return SETWSZ(); });
    d.text("     ").button_colour(RGB(210, 210, 170)).button("&Sleeper", [] { return SETSLP(); });
    // Only this button sets quit; the dialog closed in any other way makes the function return
    // true.
    d.text("     ").button_colour(RGB(245, 150, 170)).button("&Quit", [&quit] {
        quit = true;
        return 0;
    });
    d.show();
    return !quit;
}

}  // namespace gittron
