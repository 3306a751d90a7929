// The window system: backend choice, the graphics window, keys, mouse and the poll.
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/dialog.hpp"
#include "platform/system_services.hpp"
#include "platform/window_internal.hpp"

#ifdef GITTRON_HAVE_FLTK
#include <X11/Xlib.h>
#endif

namespace gittron {

bool start_window_system() {
    WindowSystem& s = window_system();
    if (s.real) return true;
#ifdef GITTRON_HAVE_FLTK
    // FLTK ends the process when it cannot open a display: try X first.
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        if (Display* d = XOpenDisplay(nullptr)) {
            // The trial connection stays open until FLTK has its own: an X server that resets
            // when its last client leaves (a fresh Xvfb) would refuse FLTK in between.
            const bool opened = fltk_open_display();
            XCloseDisplay(d);
            if (opened) {
                s.real = true;
                return true;
            }
        }
    }
#else
    // A build without the window backend: a display is of no use, and the user is told why.
    const char* display = std::getenv("DISPLAY");
    if (display && *display && !s.headless_build_noted) {
        s.headless_build_noted = true;
        std::cerr << "This build has no window (headless only, built without FLTK): it runs as a batch job "
                     "and reads its command lines from standard input.\n";
    }
#endif
    return false;
}

bool window_system_is_headless() { return !window_system().real; }

namespace {

// A press or release is waiting to be polled, or a button is down.
bool buttons_pending(const WindowSystem& s) {
    return s.buttons_down != 0 || s.buttons_latched != 0 || s.releases_latched != 0;
}

}  // namespace

bool batch_run() {
    const WindowSystem& s = window_system();
    return !s.real && !s.test_mode;
}

bool input_may_come() {
    WindowSystem& s = window_system();
    if (s.real) return true;
    bool typed = !s.typed.empty();
    if (typed && s.lines_for_line_reads && s.typed_line_depth == 0) typed = (s.typed.front() & kRawTypedKey) != 0;
    return !s.events.empty() || !s.keys.empty() || typed || buttons_pending(s);
}

void stop_window_system() {
    WindowSystem& s = window_system();
    while (!s.modeless.empty()) {
        int* control = s.modeless.back().control;
        if (control) *control = 0;
        WINDOW_UPDATE(control);
        if (!s.modeless.empty() && s.modeless.back().control == control) s.modeless.pop_back();
    }
    close_graphics_window();
#ifdef GITTRON_HAVE_FLTK
    if (s.real) fltk_close_display();
#endif
    s.real = false;
}

int screen_width() { return window_system().screen_w; }
int screen_depth() { return window_system().screen_h; }
int graphics_width() { return window_system().graphics_w; }
int graphics_depth() { return window_system().graphics_h; }

// ---- Graphics window --------------------------------------------------------------------

bool open_graphics_window(const GraphicsWindowSpec& spec) {
    WindowSystem& s = window_system();
    if (spec.width <= 0 || spec.height <= 0) return false;
    if (s.window_open) close_graphics_window();
    s.spec = spec;
    s.regions.erase(1);
    s.regions[1];
    resize_window_region(spec.width, spec.height);
    s.graphics_w = window_system().regions[1].width;
    s.graphics_h = window_system().regions[1].height;
    s.window_x = spec.naked ? 0 : (spec.x >= 0 ? spec.x : 1);
    s.window_y = spec.naked ? 0 : (spec.y >= 0 ? spec.y : 20);
    s.window_open = true;
    if (spec.control) *spec.control = 1;
    select_region(1);
#ifdef GITTRON_HAVE_FLTK
    if (s.real) fltk_open_graphics(s.spec);
#endif
    if (s.spec.callback) {
        WindowEvent e;
        e.reason = CallbackReason::resize;
        e.width = s.graphics_w;
        e.height = s.graphics_h;
        ++s.delivering;
        s.spec.callback(e);
        --s.delivering;
    }
    return true;
}

void close_graphics_window() {
    WindowSystem& s = window_system();
    if (!s.window_open) return;
    s.window_open = false;
    if (s.spec.control) *s.spec.control = 0;
#ifdef GITTRON_HAVE_FLTK
    if (s.real) fltk_close_graphics();
#endif
}

bool graphics_window_is_open() { return window_system().window_open; }

void get_window_location(int& x, int& y, int& width, int& height) {
    WindowSystem& s = window_system();
#ifdef GITTRON_HAVE_FLTK
    if (s.real && s.window_open) {
        fltk_window_location(x, y, width, height);
        return;
    }
#endif
    x = s.window_x;
    y = s.window_y;
    width = s.graphics_w;
    height = s.graphics_h;
}

void set_cursor_waiting([[maybe_unused]] bool waiting) {
#ifdef GITTRON_HAVE_FLTK
    if (window_system().real) fltk_cursor_waiting(waiting);
#endif
}

void graphics_update() {
    WindowSystem& s = window_system();
    if (s.real) {
        s.present_wanted = true;
#ifdef GITTRON_HAVE_FLTK
        fltk_pump_if_due();
#endif
        return;
    }
    ++s.present_count;
    s.dirty = false;
}

// ---- Events -----------------------------------------------------------------------------

void queue_event(PendingEvent e) {
    WindowSystem& s = window_system();
    s.events.push_back(e);
    s.events_pending = true;
}

namespace {

void run_window_callback(const WindowEvent& e) {
    WindowSystem& s = window_system();
    if (s.window_open && s.spec.callback) s.spec.callback(e);
}

void deliver_one(const PendingEvent& e) {
    WindowSystem& s = window_system();
    switch (e.kind) {
        case PendingEvent::key: {
            s.keys.push_back(e.a);
            WindowEvent w;
            w.reason = CallbackReason::key_down;
            w.key = e.a;
            run_window_callback(w);
            break;
        }
        case PendingEvent::move:
            s.mouse_x = e.a;
            s.mouse_y = e.b;
            break;
        case PendingEvent::press: {
            s.buttons_down |= e.a;
            s.buttons_latched |= e.a;
            WindowEvent w;
            w.reason = e.a == 2 ? CallbackReason::mouse_right : CallbackReason::mouse_left;
            w.x = s.mouse_x;
            w.y = s.mouse_y;
            run_window_callback(w);
            break;
        }
        case PendingEvent::release:
            s.buttons_down &= ~e.a;
            // A release after a reported press is reported even when the button is pressed
            // again before the next poll (that press follows at the poll after).
            s.releases_latched |= e.a & s.buttons_reported;
            break;
        case PendingEvent::resize: {
            if (!s.window_open) break;
            s.graphics_w = e.a > 0 && e.b > 0 ? e.a : 0;
            s.graphics_h = e.a > 0 && e.b > 0 ? e.b : 0;
            if (s.graphics_w > 0) {
                resize_window_region(e.a, e.b);
                s.graphics_w = s.regions[1].width;
                s.graphics_h = s.regions[1].height;
            }
            WindowEvent w;
            w.reason = CallbackReason::resize;
            w.width = s.graphics_w;
            w.height = s.graphics_h;
            run_window_callback(w);
            break;
        }
        case PendingEvent::close: {
            if (!s.window_open) {
                // End of batch input with no window to close: nothing else can end the run.
                if (!s.test_mode && !s.real) standard_stop();
                break;
            }
            int result = s.spec.on_close ? s.spec.on_close() : 0;
            if (result != 1) close_graphics_window();
            break;
        }
    }
}

// Batch runs: the next line of standard input becomes typed keys, then Enter.
void read_standard_input_line(WindowSystem& s) {
    std::string line;
    if (!std::getline(std::cin, line) || stop_signal() != 0) {
        // The end of input first cancels the line being typed; the next read ends the run.
        s.stdin_done = true;
        s.typed.push_back(key_escape);
        return;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (unsigned char c : line) s.typed.push_back(c);
    s.typed.push_back(key_enter);
}

// Paced input reaches the queue one key at a time, only after a read found no key waiting,
// so that a reader that drains the queue behind each key sees every key alone.
void take_paced_key(WindowSystem& s) {
    if (!s.previous_read_empty) return;
    if (s.typed.empty() && !s.test_mode && (!s.real || s.stop_noted) && s.typed_line_depth > 0) {
        if (!s.stdin_done) {
            read_standard_input_line(s);
        } else if (!s.stdin_close_sent) {
            s.stdin_close_sent = true;
            queue_event({PendingEvent::close, 0, 0});
        }
        if (s.events_pending) deliver_events();
    }
    if (!s.typed.empty()) {
        const int key = s.typed.front();
        const bool raw = (key & kRawTypedKey) != 0;
        if (!raw && s.lines_for_line_reads && s.typed_line_depth == 0) return;
        if ((key & kTypedClick) != 0) {
            // A click waits until the one before was read.
            if (buttons_pending(s)) return;
            s.typed.pop_front();
            const int button = (key >> 24) & 1 ? 2 : 1;
            queue_event({PendingEvent::move, (key >> 12) & 0xfff, key & 0xfff});
            queue_event({PendingEvent::press, button, 0});
            queue_event({PendingEvent::release, button, 0});
            deliver_events();
            return;
        }
        s.keys.push_back(key & ~kRawTypedKey);
        s.typed.pop_front();
    }
}

// A test reads a typed line, and no key, typed line, event or click not yet taken is left
// that could end it (the control panel ends a line with a click).
bool typed_line_read_in_vain(const WindowSystem& s) {
    return s.test_mode && !s.real && s.typed_line_depth > 0 && !s.typed_line_cancelled && s.keys.empty() &&
           s.typed.empty() && s.events.empty() && !buttons_pending(s);
}

// A stop signal ends the run as the end of a batch run's input does: the work under way
// stops as Esc stops it, no further line is read, and the next line read closes the window
// (with a real window too), which finishes the program's files.
[[gnu::noinline]] void note_stop(WindowSystem& s) {
    s.stop_noted = true;
    s.typed.clear();
    s.keys.clear();
    s.keys.push_back(key_escape);
    s.stdin_done = true;
}

[[gnu::always_inline]] inline void take_stop_signal(WindowSystem& s) {
    if (s.stop_noted || s.test_mode || stop_signal() == 0) return;
    note_stop(s);
}

}  // namespace

void deliver_events() {
    WindowSystem& s = window_system();
    if (s.delivering) return;
    ++s.delivering;
    while (!s.events.empty()) {
        PendingEvent e = s.events.front();
        s.events.pop_front();
        deliver_one(e);
    }
    s.events_pending = false;
    --s.delivering;
}

namespace {

// poll_window on the state at hand.
[[gnu::always_inline]] inline void poll(WindowSystem& s) {
    take_stop_signal(s);
#ifdef GITTRON_HAVE_FLTK
    if (s.real) fltk_pump_if_due();
#endif
    if (s.events_pending) deliver_events();
}

}  // namespace

void poll_window() { poll(window_system()); }

void wait_for_window_events([[maybe_unused]] double seconds) {
    WindowSystem& s = window_system();
#ifdef GITTRON_HAVE_FLTK
    if (s.real && !s.events_pending && s.keys.empty()) fltk_wait(seconds);
#endif
    if (s.events_pending) deliver_events();
}

// ---- Keys and mouse ---------------------------------------------------------------------

int GET_WKEY1() {
    poll_window();
    WindowSystem& s = window_system();
    if (s.keys.empty()) take_paced_key(s);
    if (s.keys.empty() && typed_line_read_in_vain(s)) {
        // Nothing queued can end the line: a test would wait forever. The failure is
        // reported and the line cancelled, as the end of a batch run's input cancels it.
        s.typed_line_cancelled = true;
        headless_failure("a typed line is read with no input left");
        s.keys.push_back(key_escape);
    }
    if (s.keys.empty()) {
        s.previous_read_empty = true;
        return 0;
    }
    int key = s.keys.front();
    s.keys.pop_front();
    s.previous_read_empty = false;
    return key;
}

bool WKEY_WAITING() {
    poll_window();
    WindowSystem& s = window_system();
    if (s.keys.empty()) take_paced_key(s);
    if (s.keys.empty()) {
        s.previous_read_empty = true;
        return false;
    }
    return true;
}

void FEED_WKEYBOARD(int key) { window_system().keys.push_back(key); }

namespace {

[[gnu::noinline]] bool take_queued_key(WindowSystem& s, int key) {
    for (auto it = s.keys.begin(); it != s.keys.end(); ++it) {
        if (*it == key) {
            s.keys.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace

bool take_waiting_key(int key) {
    WindowSystem& s = window_system();
    poll(s);
    // The Esc poll of the drawers finds the queue empty nearly always.
    return !s.keys.empty() && take_queued_key(s, key);
}

bool return_key_held() {
    poll_window();
    WindowSystem& s = window_system();
#ifdef GITTRON_HAVE_FLTK
    if (s.real) return fltk_return_held();
#endif
    return s.return_held && !s.return_in_graphics;
}

void GET_MOUSE_POSITION(int& x, int& y, int& buttons) {
    poll_window();
    WindowSystem& s = window_system();
    x = s.mouse_x;
    y = s.mouse_y;
    int b = 0;
    if (s.releases_latched != 0) {
        // First the release of a button reported down; a press since then comes next.
        b = s.buttons_reported & ~s.releases_latched;
        s.releases_latched = 0;
    } else {
        b = s.buttons_down | s.buttons_latched;
        s.buttons_latched = 0;
    }
    s.buttons_reported = b;
    buttons = (b & 1) ? 1 : (b & 2) ? 2 : 0;
}

void SET_MOUSE_POSITION(int x, int y) {
    WindowSystem& s = window_system();
    s.mouse_x = x;
    s.mouse_y = y;
#ifdef GITTRON_HAVE_FLTK
    if (s.real) fltk_set_mouse(x, y);
#endif
}

void begin_typed_line() {
    WindowSystem& s = window_system();
    ++s.typed_line_depth;
    s.typed_line_cancelled = false;
}

void end_typed_line() {
    WindowSystem& s = window_system();
    if (s.typed_line_depth > 0) --s.typed_line_depth;
}

void set_stop_handler(std::function<void()> stop) { window_system().stop_handler = std::move(stop); }

void standard_stop() {
    WindowSystem& s = window_system();
    if (s.stop_handler) {
        auto handler = s.stop_handler;
        handler();
    }
    std::exit(0);
}

}  // namespace gittron
