// Test control of the headless backend: injected input, dialog scripts, file answers,
// kept printer output.
#include "platform/headless.hpp"

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/dialog.hpp"
#include "platform/dialog_state.hpp"
#include "platform/window_internal.hpp"

namespace gittron {

namespace {

// Lets a test drive the program without a display. Scripts and file answers are queued in one
// HeadlessState and taken front first when headless_run_modal or headless_file_dialog runs, while
// keys, mouse and window events go to the window system, either through queue_event or onto its
// typed list. What the program did (captions, file requests, printed pages) collects in the same
// state for the test to read. Mismatches go to headless_failure, which returns if a handler is
// set, so its callers continue to a defined result. reset drops scripts and answers, so it must
// come before they are queued.
struct HeadlessState {
    std::function<void(const std::string&)> failure;
    std::deque<headless::DialogScript> scripts;
    std::vector<std::string> captions;
    std::deque<std::string> file_answers;
    std::vector<headless::FileDialogRequest> file_requests;
    bool printer_available = true;
    std::vector<std::string> printed;
};

// The state is built at the first call and shared by all functions here, so nothing depends on the
// order in which static objects are initialised.
HeadlessState& hs() {
    static HeadlessState state;
    return state;
}

// Drops each ampersand, not just the first, so "&Save && E&xit" and "Save  Exit" compare equal.
std::string without_ampersand(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '&') out += c;
    return out;
}

// The n-th control (1-based) whose kind is one of the two given.
DialogControl* nth_control(Dialog& d, int n, ControlKind a, ControlKind b, std::size_t* index = nullptr) {
    // Only matching controls are counted: with the kinds button, toggle, button, toggle, the 2nd
    // toggle is found at index 3. An n below 1 matches nothing, because the first comparison is
    // already with 1. Callers that want a single kind pass it twice.
    int seen = 0;
    auto& controls = d.state().controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].kind != a && controls[i].kind != b) continue;
        if (++seen == n) {
            if (index) *index = i;
            return &controls[i];
        }
    }
    return nullptr;
}

}  // namespace

void headless_failure(const std::string& message) {
    // With a handler set this returns, so code after a call must cope with the failed condition;
    // without one the process ends here.
    if (hs().failure) {
        hs().failure(message);
        return;
    }
    std::fprintf(stderr, "headless window test failure: %s\n", message.c_str());
    std::abort();
}

bool headless_run_modal(Dialog& d) {
    HeadlessState& h = hs();
    // Recorded before the script is looked up, so a dialog without a script also appears in
    // dialog_captions.
    h.captions.push_back(d.caption_text());
    // False tells the caller that no script was taken and that the dialog is still as it was.
    if (h.scripts.empty()) return false;
    // The script leaves the queue before its steps run, because a step may open another modal
    // dialog; that nested call must find the next script at the front, not this one again.
    headless::DialogScript script = std::move(h.scripts.front());
    h.scripts.pop_front();
    const std::string where = "dialog \"" + d.caption_text() + "\": ";
    if (script.check_caption && script.caption != d.caption_text())
        headless_failure(where + "expected the dialog \"" + script.caption + "\"");
    for (std::size_t k = 0; k < script.steps.size(); ++k) {
        const auto& step = script.steps[k];
        // Checked before each step, since a press or a run step can close the dialog. If step 2 of
        // 3 closes it, the message names step 3 and the rest is dropped.
        if (!d.is_open()) {
            headless_failure(where + "closed before step " + std::to_string(k + 1) + " of its script");
            return true;
        }
        using S = headless::DialogScript::Step;
        switch (step.kind) {
            case S::set_int: {
                DialogControl* c = nth_control(d, step.index, ControlKind::int_entry, ControlKind::int_entry);
                if (!c) {
                    headless_failure(where + "no integer entry " + std::to_string(step.index));
                    break;
                }
                int v = step.value;
                // std::clamp requires a lower bound not above the upper one, so reversed limits
                // are treated as none. With limits 1 to 10 a scripted 25 is stored as 10, without
                // a failure.
                if (c->has_limits && c->int_min <= c->int_max) v = std::clamp(v, c->int_min, c->int_max);
                *c->int_value = v;
                break;
            }
            case S::set_text: {
                std::size_t index = 0;
                DialogControl* c =
                    nth_control(d, step.index, ControlKind::text_entry, ControlKind::edit_box, &index);
                if (!c) {
                    headless_failure(where + "no text entry " + std::to_string(step.index));
                    break;
                }
                *c->text_value = step.text;
                // Activated after the text is stored, so that whatever the activation runs sees
                // the new text. Plain text entries are only stored. activate takes a position
                // among all controls, which is why nth_control also reports the index.
                if (c->kind == ControlKind::edit_box) d.activate(index);
                break;
            }
            case S::set_toggle: {
                DialogControl* c = nth_control(d, step.index, ControlKind::toggle, ControlKind::toggle);
                if (!c) {
                    headless_failure(where + "no toggle " + std::to_string(step.index));
                    break;
                }
                *c->int_value = step.value ? 1 : 0;
                break;
            }
            case S::select: {
                DialogControl* c = nth_control(d, step.index, ControlKind::list_box, ControlKind::list_box);
                if (!c) {
                    headless_failure(where + "no list box " + std::to_string(step.index));
                    break;
                }
                // Items count from 1 and 0 selects none, so with three items 0 to 3 are accepted
                // and 4 is a failure.
                if (step.value < 0 || step.value > static_cast<int>(c->items->size())) {
                    headless_failure(where + "no list item " + std::to_string(step.value));
                    break;
                }
                *c->int_value = step.value;
                break;
            }
            case S::press: {
                const auto& controls = d.controls();
                std::size_t i = 0;
                // Ampersands are removed on both sides, so a script may write "OK" for "&OK". If
                // several buttons or menu items share a label, the first in control order is
                // pressed.
                for (; i < controls.size(); ++i)
                    if ((controls[i].kind == ControlKind::button || controls[i].kind == ControlKind::menu_item) &&
                        (without_ampersand(controls[i].label) == without_ampersand(step.text)))
                        break;
                if (i == controls.size()) {
                    headless_failure(where + "no button \"" + step.text + "\"");
                    break;
                }
                d.activate(i);
                break;
            }
            case S::press_default: {
                const auto& controls = d.controls();
                std::size_t i = 0;
                for (; i < controls.size(); ++i)
                    if (controls[i].kind == ControlKind::button && controls[i].is_default) break;
                if (i == controls.size()) {
                    headless_failure(where + "no default button");
                    break;
                }
                d.activate(i);
                break;
            }
            case S::close_box:
                d.press_close_box();
                break;
            case S::run:
                // Calling an empty std::function would throw, so a run step without an action does
                // nothing.
                if (step.action) step.action();
                break;
        }
    }
    // Reported first and then closed, so that a handler which returns does not leave the dialog
    // open behind the test.
    if (d.is_open()) {
        headless_failure(where + "still open at the end of its script");
        d.close();
    }
    // True means a script was used up, even if some of its steps failed.
    return true;
}

std::string headless_file_dialog(const std::string& title, const std::string& folder, const std::string& file,
                                 const std::string& f1, const std::string& f2, bool must_exist) {
    HeadlessState& h = hs();
    // Noted before the answer is looked up, so unanswered requests are listed too.
    h.file_requests.push_back({title, folder, file, f1, f2, must_exist});
    if (h.file_answers.empty()) {
        // Outside test mode a missing answer silently counts as a cancel. In test mode the empty
        // path is returned only if the failure handler returns.
        if (window_system().test_mode) headless_failure("file dialog \"" + title + "\" opened without an answer");
        return "";
    }
    std::string answer = std::move(h.file_answers.front());
    h.file_answers.pop_front();
    return answer;
}

void headless_record_print(std::string postscript) { hs().printed.push_back(std::move(postscript)); }
bool headless_printer_available() { return hs().printer_available; }

namespace headless {

void reset(int screen_width, int screen_height) {
    stop_window_system();
    WindowSystem& s = window_system();
    // The handler is the one setting that survives a reset: it is copied out before the state is
    // replaced below and then put back.
    auto failure = hs().failure;
    s = WindowSystem();
    ++region_changes;
    // These must follow the assignment of the fresh WindowSystem, which would overwrite them.
    s.test_mode = true;
    s.screen_w = screen_width;
    s.screen_h = screen_height;
    hs() = HeadlessState();
    hs().failure = std::move(failure);
    open_dialogs().clear();
}

bool in_test_mode() { return window_system().test_mode; }

void set_failure_handler(std::function<void(const std::string&)> handler) { hs().failure = std::move(handler); }

void inject_key(int key) { queue_event({PendingEvent::key, key, 0}); }

void inject_keys(std::string_view text) {
    // Reading the bytes as unsigned keeps codes above 127 positive: byte 0xE4 becomes key 228, not
    // -28.
    for (unsigned char c : text) inject_key(c);
}

void type_line(std::string_view text) {
    WindowSystem& s = window_system();
    for (unsigned char c : text) s.typed.push_back(c);
    // Enter is added even for an empty text, which therefore types an empty line.
    s.typed.push_back(key_enter);
}

void type_keys(std::initializer_list<int> keys) {
    WindowSystem& s = window_system();
    // The flag bit sets these keys apart from the keys of a typed line, which are stored without
    // it.
    for (int key : keys) s.typed.push_back(key | kRawTypedKey);
}

void type_click(int button, int x, int y) {
    const int b = button == 2 ? 1 : 0;
    // The click is packed into one int so that it keeps its turn among the typed keys: y in bits 0
    // to 11, x in bits 12 to 23, the button in bit 24. Button 2 at (100, 50) gives 0x1064032 plus
    // the two flags. Higher coordinate bits are cut off, so x = 4096 would become 0.
    window_system().typed.push_back(kTypedClick | kRawTypedKey | (b << 24) | ((x & 0xfff) << 12) | (y & 0xfff));
}

void keep_typed_lines_for_line_reads(bool keep) { window_system().lines_for_line_reads = keep; }

void set_return_held(bool held) { window_system().return_held = held; }
void move_mouse(int x, int y) { queue_event({PendingEvent::move, x, y}); }
// Any button number other than 2 is sent as the left button.
void press_mouse(int button) { queue_event({PendingEvent::press, button == 2 ? 2 : 1, 0}); }
void release_mouse(int button) { queue_event({PendingEvent::release, button == 2 ? 2 : 1, 0}); }

void click_mouse(int button, int x, int y) {
    // The move is queued first, so that the pointer is at (x, y) when the press is handled.
    move_mouse(x, y);
    press_mouse(button);
    release_mouse(button);
}

void inject_resize(int width, int height) { queue_event({PendingEvent::resize, width, height}); }
void inject_close() { queue_event({PendingEvent::close, 0, 0}); }

// A separate flag marks the check, so an empty caption can be expected too; without this call the
// script accepts whatever dialog comes next.
DialogScript& DialogScript::expect_caption(std::string c) {
    caption = std::move(c);
    check_caption = true;
    return *this;
}
DialogScript& DialogScript::set_int(int entry, int value) {
    // Building a script checks nothing: a wrong entry number shows up only when headless_run_modal
    // plays the step.
    steps.push_back({Step::set_int, entry, value, {}, {}});
    return *this;
}
DialogScript& DialogScript::set_text(int entry, std::string value) {
    steps.push_back({Step::set_text, entry, 0, std::move(value), {}});
    return *this;
}
DialogScript& DialogScript::set_toggle(int entry, int value) {
    steps.push_back({Step::set_toggle, entry, value, {}, {}});
    return *this;
}
DialogScript& DialogScript::select(int list, int item) {
    steps.push_back({Step::select, list, item, {}, {}});
    return *this;
}
DialogScript& DialogScript::press(std::string label) {
    steps.push_back({Step::press, 0, 0, std::move(label), {}});
    return *this;
}
DialogScript& DialogScript::press_default() {
    steps.push_back({Step::press_default, 0, 0, {}, {}});
    return *this;
}
DialogScript& DialogScript::close_box() {
    steps.push_back({Step::close_box, 0, 0, {}, {}});
    return *this;
}
DialogScript& DialogScript::run(std::function<void()> step) {
    steps.push_back({Step::run, 0, 0, {}, std::move(step)});
    return *this;
}

DialogScript& script_dialog() {
    // Adding to the end of a deque leaves references to its elements valid, so a script can still
    // be extended after later ones are queued. The reference ends when the dialog takes the script
    // or reset clears the queue.
    hs().scripts.emplace_back();
    return hs().scripts.back();
}

// A script that is being played is no longer counted, as it left the queue when its dialog opened.
std::size_t pending_dialog_scripts() { return hs().scripts.size(); }
const std::vector<std::string>& dialog_captions() { return hs().captions; }

// A queued empty path is an answer like any other: it cancels the file dialog without a failure.
void answer_file_dialog(std::string path) { hs().file_answers.push_back(std::move(path)); }
std::size_t pending_file_answers() { return hs().file_answers.size(); }
const std::vector<FileDialogRequest>& file_dialog_requests() { return hs().file_requests; }

void set_printer_available(bool available) { hs().printer_available = available; }
// This refers to the live list: later prints appear in it and reset empties it.
const std::vector<std::string>& printed_jobs() { return hs().printed; }

int present_count() { return window_system().present_count; }

}  // namespace headless
}  // namespace gittron
