// Dialog windows built by a typed builder: one method per window-format code the program
// uses. Values are bound to the caller's variables: entries write them as the user edits,
// and a callback that returns 2 (refresh) shows their current values again.
//
//   int w = 0, h = 0;
//   Dialog d;
//   d.caption("Window Size").style_3d()
//    .text("Specify a window width:").new_line()
//    .int_limits(0, 1600).int_entry(w, 8)
//    .button_colour(RGB(160, 220, 190)).default_button("&OK", callback_exit());
//   d.show();   // modal: returns when the window closed
//
// Callbacks run inside show() (or, for modeless windows, inside later polls); their result
// is 0 close the window, 1 keep it, 2 refresh it. Headless, a test script answers a modal
// dialog (platform/headless.hpp); a batch run presses the default button.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gittron {

class TextArea;

using DialogCallback = std::function<int()>;

// Standard callbacks.
DialogCallback callback_exit();  // "EXIT": closes the window (0)
DialogCallback callback_stop();  // "STOP": ends the program (standard_stop)
// "+": runs the callbacks in order; the last one's result counts, a 0 on the way closes.
DialogCallback callback_chain(std::vector<DialogCallback> callbacks);
inline DialogCallback callback_chain(DialogCallback a, DialogCallback b) {
    return callback_chain(std::vector<DialogCallback>{std::move(a), std::move(b)});
}

// %ww[...] styles.
enum WindowStyle : unsigned {
    style_none = 0,
    style_topmost = 1u << 0,     // [topmost]
    style_naked = 1u << 1,       // [naked]
    style_no_border = 1u << 2,   // [no_border]
    style_no_caption = 1u << 3,  // [NO_CAPTION]
    style_invisible = 1u << 4,   // [INVISIBLE]
};

enum class DialogIcon { none, information, exclamation };  // %si i / !

// What one control of a dialog is (for the headless script and the real backend).
enum class ControlKind {
    text, new_line, int_display, int_entry, text_entry, toggle, list_box, button, edit_box,
    text_area, help_view, menu_item
};

struct DialogControl {
    ControlKind kind = ControlKind::text;
    std::string label;               // text, button label ("&OK"), menu item, help topic
    int width = 0, lines = 0;        // entry width, list lines, text area size
    int* int_value = nullptr;        // int_entry, toggle, list_box selection (1-based, 0 none)
    int int_min = 0, int_max = 0;    // int_entry limits (min > max: none)
    bool has_limits = false;
    int step = 0;                    // int_entry spinner step (0: no spinner)
    std::string* text_value = nullptr;  // text_entry, edit_box
    const std::vector<std::string>* items = nullptr;  // list_box
    TextArea* area = nullptr;        // text_area
    DialogCallback callback;         // button, menu item, edit box
    bool is_default = false;         // button: the default (Enter) button
    bool initial_focus = false;
    bool centred = false, right_justified = false;
    bool fixed_font = false;         // text in the fixed-pitch font (%fn[Courier] .. %sf)
    std::uint32_t colour = 0;        // button colour / text colour
    bool has_colour = false;
    std::string help_text;           // help_view
};

class Dialog {
public:
    Dialog();
    ~Dialog();
    Dialog(Dialog&&) noexcept;
    Dialog& operator=(Dialog&&) noexcept;

    // %ca: caption. caption_bound: taken from the getter now and again at WINDOW_UPDATE(var).
    Dialog& caption(std::string_view text);
    Dialog& caption_bound(const void* variable, std::function<std::string()> text);
    Dialog& background(std::uint32_t rgb);           // %bg
    Dialog& button_colour(std::uint32_t rgb);        // %bc: for the next button
    Dialog& text_colour(std::uint32_t rgb);          // %tc: for the following text
    Dialog& area_background(std::uint32_t rgb);      // %`bg: of the next text area
    Dialog& fixed_font();                            // %fn[Courier]
    Dialog& standard_font();                         // %sf
    Dialog& style_3d();                              // %sy[3D]
    Dialog& window_style(unsigned styles);           // %ww[...]
    Dialog& icon(DialogIcon kind);                   // %si
    Dialog& position(int x, int y);                  // %sp
    Dialog& centre();                                // %cn: next control centred
    Dialog& right_justify();                         // %rj: next control at the right
    Dialog& tab_align();                             // %ta
    Dialog& initial_focus();                         // %if: next control gets the focus

    Dialog& text(std::string_view s);                // static text
    Dialog& static_text(std::string_view s, int width);  // %Nst: text in a field of N columns
    Dialog& new_line(int count = 1);                 // %nl / %2nl
    Dialog& int_display(int value);                  // %wd
    Dialog& int_limits(int min, int max);            // %il: for the next integer entry
    Dialog& spin_step(int step);                     // %dd: next integer entry has a spinner
    Dialog& int_entry(int& value, int width);        // %Nrd
    Dialog& text_entry(std::string& value, int width);  // %Nrs
    Dialog& toggle(std::string_view label, int& value);  // %`rb: a ticked button, value 0/1
    // %N.Mls: list box of items, `lines` visible; selection 1-based, 0 = none.
    Dialog& list_box(const std::vector<std::string>& items, int& selection, int lines);
    Dialog& button(std::string_view label, DialogCallback cb);          // %^bt
    Dialog& default_button(std::string_view label, DialogCallback cb);  // %`^bt
    Dialog& menu_item(std::string_view label, DialogCallback cb);       // %mn
    // %^N.Meb: a small edit box whose callback runs on each key typed into it.
    Dialog& edit_box(std::string& value, int width, int lines, DialogCallback cb);
    // %N.M`eb: the file viewer's text area (platform/text_viewer.hpp).
    Dialog& text_area(TextArea& area, int columns, int lines);
    // %N.Mht: hypertext help of `columns` x `lines` showing topic text (plain or simple HTML).
    Dialog& help_view(std::string_view topic, std::string_view text, int columns, int lines);
    Dialog& startup_callback(DialogCallback cb);     // %sc: runs once when the window opens
    Dialog& close_callback(DialogCallback cb);       // %cc: close box (default: closes)

    // Modal: shows the window and returns when it has closed.
    void show();
    // %lw: modeless. The window stays open after show_modeless returns; the control word is
    // set nonzero while it is open; WINDOW_UPDATE(control) closes it when it is 0. The
    // window layer takes the dialog over: this builder is empty afterwards.
    void show_modeless(int& control);

    // For the backends and the headless script.
    const std::string& caption_text() const;
    const std::vector<DialogControl>& controls() const;
    bool is_open() const;
    // Runs the callback of control `index` (button, menu item, edit box) and applies its
    // result: 0 closes the window, 2 refreshes it. Returns the result (1 when no callback).
    int activate(std::size_t index);
    int press_close_box();  // the close box: the close callback (1 keeps the window open)
    void close();
    void refresh();         // shows the bound values again
    struct State;
    State& state();

private:
    std::unique_ptr<State> state_;
};

// Redisplays what is bound to the variable; closes a modeless window whose control word
// (this variable) is 0.
void WINDOW_UPDATE(const void* variable);

// Modal message window: "%si!text%ta%^bt[OK]" with "EXIT".
void message_box(std::string_view text, DialogIcon icon = DialogIcon::exclamation);

// Modeless windows open now (sleeper indicator and the like).
int modeless_window_count();

}  // namespace gittron
