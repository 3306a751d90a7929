/*
 * Lets the user set an idle time and shows what follows from it: a modal sleep window, or a small
 * indicator at the lower edge of the graphics window. The setting lives in shell_words as a state,
 * a time and an idle limit, which are written together in one function. Opening and closing the
 * indicator share a flag there and a block holding the two window controls.
 */
#include "shell/sleeper.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "platform/dialog.hpp"
#include "platform/window.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/start_dialog.hpp"

namespace gittron {

namespace {

// The sleeper indicator's two small windows: the "... zzZZ" label and the invisible edit
// box that takes the next key.
struct SleeperIndicator {
    int32_t label_control = 0;
    int32_t box_control = 0;
    std::string box_text;
};
GITTRON_BLOCK(SleeperIndicator, sleeper_indicator);

}  // namespace

// The state tells the non-positive settings apart: 0 s gives state -1, while -1 s gives state -2
// with time and limit at -1000. For 30 s the state is 0 and both are 30000. The clamp also bounds
// the product at 1000000.
void apply_sleeper_seconds(int32_t seconds) {
    seconds = std::clamp(seconds, -1, 1000);
    shell_words.sleeper_state = seconds <= 0 ? seconds - 1 : 0;
    shell_words.sleeper_time = seconds * 1000;
    shell_words.idle_limit = shell_words.sleeper_time;
}

int SETSLP() {
    // Indicator mode survives the round trip: its stored -1000 divides back to -1.
    int seconds = shell_words.sleeper_time / 1000;
    Dialog d;
    d.caption("GITTRON 99 Sleeper").style_3d();
    d.text("Set the time [in sec] after which").new_line().text("GITTRON starts").text(" to sleep (0 = never)");
    d.new_line(2).text("       ").spin_step(1).centre().int_limits(-1, 1000).int_entry(seconds, 6);
    d.text("     ").button_colour(RGB(210, 210, 170)).button("&Help", [] { return WSINFO(); });
    d.button_colour(RGB(160, 220, 190)).text("    ").initial_focus().default_button("&OK", callback_exit());
    d.show();
    apply_sleeper_seconds(seconds);
    return 2;
}

void show_sleep_window() {
    Dialog d;
    d.caption("GITTRON 99").window_style(style_topmost).background(RGB(0, 0, 64));
    d.button_colour(RGB(160, 220, 190)).text_colour(RGB(128, 128, 128)).text("sleeping ...     ");
    d.text_colour(RGB(0, 0, 0)).button("Wake up", callback_exit());
    d.text("     ").button_colour(RGB(210, 210, 170));
    d.button("Setup", callback_chain([] { return SETSLP(); }, callback_exit()));
    d.show();
}

void show_sleeper_indicator() {
    ShellWords& s = shell_words;
    // Not while the on-screen rotation turns: only while its step word is (nearly) 0.
    if (s.sleeper_state != -2 || std::fabs(hooks.rotation_step_word()) > 0.0001f || s.indicator_suppression != 0) return;
    // A second pair of windows would overwrite the controls that close_sleeper_indicator needs for
    // the first.
    if (s.indicator_control != 0) return;  // already shown
    int x = 0, y = 0, width = 0, height = 0;
    get_window_location(x, y, width, height);
    Dialog label;
    // Placed from the lower right corner: a window at (100, 50) of 800 x 600 puts the label at
    // (833, 615).
    label.window_style(style_no_caption | style_no_border).text("... zzZZ").position(x + width - 67, y + height - 35);
    label.show_modeless(sleeper_indicator.label_control);
    Dialog box;
    box.window_style(style_no_caption | style_no_border | style_invisible).position(x + 10, y + height - 50);
    // The modeless box outlives this function, so its text is kept in the block and not in a
    // local. A key reaches CLBACK as a key-down event.
    box.edit_box(sleeper_indicator.box_text, 2, 2, [] {
        WindowEvent event;
        event.reason = CallbackReason::key_down;
        return CLBACK(event);
    });
    box.show_modeless(sleeper_indicator.box_control);
    s.indicator_control = 1;
}

void close_sleeper_indicator() {
    if (shell_words.indicator_control == 0) return;
    shell_words.indicator_control = 0;
    // WINDOW_UPDATE is given the address of each control, so the zeros must be stored before the
    // two calls.
    sleeper_indicator.label_control = 0;
    sleeper_indicator.box_control = 0;
    WINDOW_UPDATE(&sleeper_indicator.label_control);
    WINDOW_UPDATE(&sleeper_indicator.box_control);
}

}  // namespace gittron
