// Test control of the headless window backend.
//
// Tests call headless::reset() in SetUp: it closes every window, forgets all queued input
// and enters test mode, in which a modal dialog or a file dialog without a scripted answer
// fails loudly (through the failure handler) instead of waiting; so does a typed line read
// when no key, typed line or event is left (the line is then cancelled, as by Esc).
// Injected keys, mouse changes, resizes and closes are delivered at the program's next poll
// (GET_WKEY1, WKEY_WAITING, GET_MOUSE_POSITION, poll_window), so window callbacks run
// inside a platform call as they do with a display.
//
// Outside test mode (a headless program run), typed lines come from standard input (see
// begin_typed_line in platform/window.hpp); at its end the graphics window gets its close
// box; modal dialogs press their default button.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace gittron::headless {

// Closes all windows, clears queues and scripts, sets the screen size, enters test mode.
void reset(int screen_width = 1280, int screen_height = 1024);
bool in_test_mode();

// Failures (dialog without a script, script that does not fit the dialog). The default
// handler prints the message and aborts; a test may collect them instead.
void set_failure_handler(std::function<void(const std::string&)> handler);

// ---- Keys and mouse ----
void inject_key(int key);                // queued at once (several keys may wait together)
void inject_keys(std::string_view text);  // each character queued at once
// Types a line as a person would: one character per poll that found no key waiting,
// then Enter (13).
void type_line(std::string_view text);
// Keys typed after the lines typed so far, one per poll that found no key waiting, without
// Enter; unlike a typed line's keys they reach any key poll (keys of the rotation mode).
void type_keys(std::initializer_list<int> keys);
// true: typed lines reach only reads of a typed line, as a batch run's input does, so that
// key polls of a running command do not take them (default false).
void keep_typed_lines_for_line_reads(bool keep);
// A click (1 left, 2 right) at window pixel (x, y) in turn with the typed keys: it is taken
// by a key poll that found no key waiting once every click before it was read by a mouse
// poll, so that each click ends one wait for a click (x and y below 4096).
void type_click(int button, int x, int y);
void set_return_held(bool held);
void move_mouse(int x, int y);
void press_mouse(int button);            // 1 left, 2 right
void release_mouse(int button);
void click_mouse(int button, int x, int y);  // press and release before the next poll

// ---- Graphics window ----
void inject_resize(int width, int height);
void inject_close();                     // the close box

// ---- Dialogs ----
// Answers the next modal dialog. Each step runs in order; a press runs the button's
// callback, and the dialog must close by the last step (else a failure).
class DialogScript {
public:
    DialogScript& expect_caption(std::string caption);  // checked when the dialog opens
    DialogScript& set_int(int entry, int value);        // n-th integer entry (1-based)
    DialogScript& set_text(int entry, std::string value);  // n-th text entry or edit box
    DialogScript& set_toggle(int entry, int value);     // n-th toggle button
    DialogScript& select(int list, int item);           // n-th list box: item 1-based, 0 none
    DialogScript& press(std::string label);             // button or menu item, '&' ignored
    DialogScript& press_default();                      // Enter: the default button
    DialogScript& close_box();                          // the close box (close callback)
    // Runs an arbitrary step inside the open dialog (e.g. inspect a text area).
    DialogScript& run(std::function<void()> step);

    struct Step {
        enum Kind { set_int, set_text, set_toggle, select, press, press_default, close_box, run } kind;
        int index = 0;
        int value = 0;
        std::string text;
        std::function<void()> action;
    };
    std::string caption;
    bool check_caption = false;
    std::vector<Step> steps;
};
DialogScript& script_dialog();
std::size_t pending_dialog_scripts();
// Captions of the modal dialogs shown so far (since reset).
const std::vector<std::string>& dialog_captions();

// ---- File dialog ----
void answer_file_dialog(std::string path);  // "" = cancel
std::size_t pending_file_answers();
struct FileDialogRequest {
    std::string title, folder, file;
    std::string first_filter, second_filter;  // the patterns
    bool must_exist = false;
};
const std::vector<FileDialogRequest>& file_dialog_requests();

// ---- Printer ----
void set_printer_available(bool available);  // false: open_printer finds none
const std::vector<std::string>& printed_jobs();  // PostScript of each printed page

// ---- Presents of region 1 (how often the program asked for one) ----
int present_count();

}  // namespace gittron::headless
