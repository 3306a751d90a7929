// The real window backend: FLTK 1.3 on X11. Region 1 is shown in the graphics window;
// X events become queued window events, delivered at the program's next poll.
#ifdef GITTRON_HAVE_FLTK

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Copy_Surface.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog_state.hpp"
#include "platform/system_services.hpp"
#include "platform/text_viewer.hpp"
#include "platform/window_internal.hpp"

namespace gittron {

namespace {

using Clock = std::chrono::steady_clock;
// Least time between two event checks made by polls. A program that polls in a tight loop thus
// spends little of its time in FLTK; fltk_pump_if_due returns early in between.
constexpr auto pump_interval = std::chrono::milliseconds(2);
// Least time between two repaints made by polls, so at most 50 a second. fltk_wait and
// fltk_confirm_printer do not keep to it: they present pending drawing at once.
constexpr auto present_interval = std::chrono::milliseconds(20);

// Key codes of the program for FLTK's keys; 0 for keys that give none (modifiers).
int translate_key(int k, const char* text, int length) {
    switch (k) {
        case FL_Up: return key_up;
        case FL_Down: return key_down;
        case FL_Left: return key_left;
        case FL_Right: return key_right;
        case FL_Home: return key_home;
        case FL_End: return key_end;
        case FL_Page_Up: return key_page_up;
        case FL_Page_Down: return key_page_down;
        case FL_Insert: return key_insert;
        case FL_Delete: return key_delete;
        case FL_Escape: return key_escape;
        case FL_BackSpace: return key_backspace;
        case FL_Enter:
        case FL_KP_Enter: return key_enter;
        case FL_Tab: return 9;
        default: break;
    }
    // FL_F + n is function key n, so F1 gives key_f1 and F10 gives key_f1 + 9; the program's codes
    // for these keys have to be consecutive. F11 and above go on to the text test below.
    if (k > FL_F && k <= FL_F + 10) return key_f1 + (k - FL_F - 1);
    // FL_KP plus a character is the keypad key of that character. The digits listed here give
    // codes of their own, distinct from the same digits on the main keyboard; the other keypad
    // keys go on and give their text, so keypad 7 gives '7'.
    if (k >= FL_KP && k <= FL_KP_Last) {
        switch (k - FL_KP) {
            case '8': return key_keypad_8;
            case '4': return key_keypad_4;
            case '6': return key_keypad_6;
            case '2': return key_keypad_2;
            case '5': return key_keypad_centre;
            default: break;
        }
    }
    if (length <= 0 || !text) return 0;
    // One UTF-8 character; Latin-1 codes only.
    const auto* u = reinterpret_cast<const unsigned char*>(text);
    // Plain ASCII, control codes included: Ctrl+A arrives as the byte 1 and is returned as 1.
    if (u[0] < 0x80) return u[0];
    // A two-byte sequence: é is C3 A9, so (0x03 << 6) | 0x29 = 192 + 41 = 233. U+0100 (C4 80)
    // gives 256, which is outside Latin-1, and becomes 0. Longer sequences, such as the euro sign,
    // reach the final return 0.
    if ((u[0] & 0xe0) == 0xc0 && length >= 2) {
        const int code = ((u[0] & 0x1f) << 6) | (u[1] & 0x3f);
        return code < 256 ? code : 0;
    }
    return 0;
}

// Joins moves that follow each other into one entry, so that a fast mouse does not fill the queue.
// Only the newest entry is ever changed: once a press or a key follows a move, the next move gets
// an entry of its own and the order of events is kept.
void queue_move(int x, int y) {
    WindowSystem& s = window_system();
    if (!s.events.empty() && s.events.back().kind == PendingEvent::move) {
        s.events.back().a = x;
        s.events.back().b = y;
        return;
    }
    queue_event({PendingEvent::move, x, y});
}

// Region 1, one line at a time, as RGB bytes.
void region_line(void*, int x, int y, int w, uchar* out) {
    WindowSystem& s = window_system();
    auto it = s.regions.find(1);
    // Without region 1, or for a line below its last row, the line is black.
    if (it == s.regions.end() || y >= it->second.height) {
        std::fill_n(out, static_cast<std::size_t>(w) * 3, 0);
        return;
    }
    const Region& r = it->second;
    // Pixels lie row after row, r.width values to a row.
    const std::uint32_t* row = r.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width);
    for (int i = 0; i < w; ++i) {
        const int px = x + i;
        const std::uint32_t c = px < r.width ? row[px] : 0;
        // A pixel holds its colour as 0xRRGGBB: 0xFF8040 gives the bytes 255, 128, 64.
        out[3 * i] = static_cast<uchar>(c >> 16);
        out[3 * i + 1] = static_cast<uchar>(c >> 8);
        out[3 * i + 2] = static_cast<uchar>(c);
    }
}

// Shows region 1 at its top left corner and turns user input into queued events. Its handlers run
// none of the program's code: they queue and return, and the program sees the events when it
// polls.
class GraphicsWindow : public Fl_Window {
public:
    GraphicsWindow(int w, int h, const char* caption) : Fl_Window(w, h, caption) {}

    void draw() override {
        WindowSystem& s = window_system();
        auto it = s.regions.find(1);
        // Region and window can differ in size, as after the user resized the window, so the
        // picture is cut to the smaller of the two in each direction.
        const int rw = it == s.regions.end() ? 0 : std::min(it->second.width, w());
        const int rh = it == s.regions.end() ? 0 : std::min(it->second.height, h());
        if (rw > 0 && rh > 0) fl_draw_image(region_line, nullptr, 0, 0, rw, rh, 3);
        fl_color(FL_BLACK);
        // What the region does not cover is painted black in two strips that do not overlap. For a
        // 640x480 region in a 700x500 window they are 60x500 at x = 640 and 640x20 at y = 480.
        if (rw < w()) fl_rectf(rw, 0, w() - rw, h());
        if (rh < h()) fl_rectf(0, rh, rw, h() - rh);
    }

    int handle(int event) override {
        WindowSystem& s = window_system();
        switch (event) {
            // FLTK gives the keyboard only to a widget that accepts FL_FOCUS, and sends FL_MOVE
            // only to one that accepts FL_ENTER, so these must return 1 although nothing else is
            // done.
            case FL_FOCUS:
            case FL_UNFOCUS:
            case FL_ENTER:
            case FL_LEAVE:
                return 1;
            case FL_SHOW:
                Fl_Window::handle(event);
                take_focus();
                return 1;
            case FL_KEYDOWN:
            case FL_SHORTCUT: {
                const int k = Fl::event_key();
                // Both flags stay set until the key goes up again. fltk_return_held reads
                // return_in_graphics to leave out an Enter that was pressed in this window, which
                // is already in the queue as a key event.
                if (k == FL_Enter || k == FL_KP_Enter) s.return_held = s.return_in_graphics = true;
                const int code = translate_key(k, Fl::event_text(), Fl::event_length());
                // A key without a code queues nothing but still counts as handled, so FLTK does
                // not offer it elsewhere or apply its own meaning, such as Escape closing the
                // window.
                if (code) queue_event({PendingEvent::key, code, 0});
                return 1;
            }
            case FL_KEYUP: {
                const int k = Fl::event_key();
                if (k == FL_Enter || k == FL_KP_Enter) s.return_held = s.return_in_graphics = false;
                return 1;
            }
            case FL_PUSH: {
                take_focus();
                // The position is queued ahead of the press, since the press event carries only
                // the button. A reader of the queue thus knows where the pointer was when the
                // button went down.
                queue_move(Fl::event_x(), Fl::event_y());
                // Left is 1 and right is 2. Other buttons give 0: they queue no press, though
                // their position is still noted.
                const int b = Fl::event_button() == FL_RIGHT_MOUSE ? 2 : Fl::event_button() == FL_LEFT_MOUSE ? 1 : 0;
                if (b) queue_event({PendingEvent::press, b, 0});
                return 1;
            }
            case FL_RELEASE: {
                queue_move(Fl::event_x(), Fl::event_y());
                const int b = Fl::event_button() == FL_RIGHT_MOUSE ? 2 : Fl::event_button() == FL_LEFT_MOUSE ? 1 : 0;
                if (b) queue_event({PendingEvent::release, b, 0});
                return 1;
            }
            case FL_MOVE:
            case FL_DRAG:
                queue_move(Fl::event_x(), Fl::event_y());
                return 1;
            default:
                return Fl_Window::handle(event);
        }
    }

    void resize(int x, int y, int w, int h) override {
        // Compared before the base class takes over the new size. FLTK also calls resize() when
        // the window is merely moved, and that must not reach the program as a change of size.
        const bool changed = w != this->w() || h != this->h();
        Fl_Window::resize(x, y, w, h);
        if (changed) queue_event({PendingEvent::resize, w, h});
    }
};

struct Binding;

// The FLTK window of one dialog.
struct FltkDialog {
    Dialog* dialog = nullptr;
    // Members are destroyed in reverse order, so window goes first and takes its widgets with it
    // while the buffers and bindings they point to still exist. Moving window above these two
    // would leave the widgets with dangling pointers.
    std::vector<std::unique_ptr<Fl_Text_Buffer>> buffers;
    std::vector<std::unique_ptr<Binding>> bindings;
    std::unique_ptr<Fl_Window> window;
    std::string caption;
    Fl_Widget* focus = nullptr;  // takes the focus once the window is shown
    // Index of the control to activate, -1 for none. Callbacks set it and serve() takes it. It is
    // a single slot: a second press before serve() runs replaces the first.
    int pending = -1;
    bool close_requested = false;
};

// Ties a widget to its control. FLTK callbacks get a pointer to it as their data and find the
// dialog through owner and the control through index. buffer is set only for text areas, which is
// how sync_from_widgets picks them out.
struct Binding {
    FltkDialog* owner = nullptr;
    std::size_t index = 0;
    Fl_Widget* widget = nullptr;
    Fl_Text_Buffer* buffer = nullptr;
    std::string label;
};

struct FltkState {
    std::unique_ptr<GraphicsWindow> graphics;
    std::string caption;
    Clock::time_point last_pump{}, last_present{};
    // Set while events are handled and callbacks run. A callback may itself poll or wait, and this
    // flag keeps fltk_pump_if_due and fltk_wait from starting a second round inside the first.
    bool pumping = false;
    // Shares ownership of the modeless dialogs, so an open one lives on even if its creator drops
    // it. Closed ones leave the list at the end of serve_modeless.
    std::vector<std::shared_ptr<Dialog>> modeless;
    // The printer question while it is open, and from when its keys are its own.
    Fl_Window* question = nullptr;
    Clock::time_point question_read_from{};
};

FltkState& fs() {
    static FltkState state;
    return state;
}

// Null when the dialog has no window at the moment. The cast from void fits because build() makes
// the object that is stored there.
FltkDialog* backend_of(Dialog& d) { return static_cast<FltkDialog*>(d.state().backend.get()); }

// Copies text, selection and cursor of the text areas into the dialog. The other controls need no
// copying, since value_cb stores their values at each change. It has to run before any of the
// program's callbacks, which would otherwise see old text.
void sync_from_widgets(FltkDialog& fd) {
    for (auto& b : fd.bindings) {
        if (!b->buffer) continue;
        const DialogControl& c = fd.dialog->controls()[b->index];
        auto* editor = static_cast<Fl_Text_Editor*>(b->widget);
        // text() returns a copy made with malloc, hence the free() below.
        char* text = b->buffer->text();
        c.area->set_text(text);
        std::free(text);
        int start = 0, end = 0;
        if (b->buffer->selection_position(&start, &end))
            c.area->set_selection(static_cast<std::size_t>(start), static_cast<std::size_t>(end));
        else
            c.area->set_position(static_cast<std::size_t>(editor->insert_position()));
    }
}

// The opposite direction: shows the program's variables in the widgets, after a callback may have
// changed them. Setting a widget's value this way does not run its callback, so value_cb is not
// triggered by it.
void sync_to_widgets(FltkDialog& fd) {
    Dialog& d = *fd.dialog;
    if (d.caption_text() != fd.caption) {
        fd.caption = d.caption_text();
        fd.window->copy_label(fd.caption.c_str());
    }
    for (auto& b : fd.bindings) {
        const DialogControl& c = d.controls()[b->index];
        switch (c.kind) {
            case ControlKind::int_entry:
                // The casts must match the widgets that build() creates: an entry with a step is
                // an Fl_Spinner, one without is an Fl_Int_Input, which derives from Fl_Input.
                if (c.step)
                    static_cast<Fl_Spinner*>(b->widget)->value(*c.int_value);
                else
                    static_cast<Fl_Input*>(b->widget)->value(std::to_string(*c.int_value).c_str());
                break;
            case ControlKind::text_entry:
            case ControlKind::edit_box:
                static_cast<Fl_Input*>(b->widget)->value(c.text_value->c_str());
                break;
            case ControlKind::toggle:
                static_cast<Fl_Button*>(b->widget)->value(*c.int_value ? 1 : 0);
                break;
            case ControlKind::list_box:
                // Browser lines count from 1 and 0 selects none; the program's variable uses the
                // same numbering.
                static_cast<Fl_Hold_Browser*>(b->widget)->value(*c.int_value);
                break;
            case ControlKind::text_area: {
                auto* editor = static_cast<Fl_Text_Editor*>(b->widget);
                // The text goes first, because the selection and cursor positions set below refer
                // to the new text.
                b->buffer->text(c.area->text().c_str());
                const auto start = static_cast<int>(c.area->selection_start());
                const auto end = static_cast<int>(c.area->selection_end());
                if (end > start) b->buffer->select(start, end);
                editor->insert_position(static_cast<int>(c.area->position()));
                editor->show_insert_position();
                break;
            }
            default:
                break;
        }
    }
}

// Runs what the user asked for in a dialog window: a button, a key in an edit box, the close box.
void serve(FltkDialog& fd) {
    Dialog& d = *fd.dialog;
    if (fd.pending >= 0) {
        const auto index = static_cast<std::size_t>(fd.pending);
        // Cleared before the control is activated: a callback that runs an event loop of its own
        // must not start the same control again, and a press made meanwhile stays noted for the
        // next call.
        fd.pending = -1;
        sync_from_widgets(fd);
        d.activate(index);
        // The callback may have closed the dialog or dropped its window, so the widgets are
        // brought up to date only when both are still there.
        if (d.is_open() && d.state().backend) sync_to_widgets(fd);
    }
    // Tested after the button, so a press and a close request noted in the same round both take
    // effect, unless the button's callback has already closed the dialog.
    if (fd.close_requested && d.is_open()) {
        fd.close_requested = false;
        sync_from_widgets(fd);
        d.press_close_box();
    }
}

// Only notes the press. The program's callback runs later from serve(), outside FLTK's handling of
// the click, so it may close the window without deleting a widget that FLTK is still working on.
void press_cb(Fl_Widget*, void* data) {
    auto* b = static_cast<Binding*>(data);
    b->owner->pending = static_cast<int>(b->index);
}

void value_cb(Fl_Widget* w, void* data) {
    auto* b = static_cast<Binding*>(data);
    const DialogControl& c = b->owner->dialog->controls()[b->index];
    switch (c.kind) {
        case ControlKind::int_entry: {
            // Text that does not start with a number, an empty field included, counts as 0.
            int v = c.step ? static_cast<int>(static_cast<Fl_Spinner*>(w)->value())
                           : std::atoi(static_cast<Fl_Input*>(w)->value());
            // With limits 1 to 99, a typed 150 is stored as 99 and an empty field as 1, while the
            // field goes on showing what was typed until the next sync_to_widgets. The limits are
            // compared first because std::clamp is undefined when the lower one is greater.
            if (c.has_limits && c.int_min <= c.int_max) v = std::clamp(v, c.int_min, c.int_max);
            *c.int_value = v;
            break;
        }
        case ControlKind::text_entry:
            *c.text_value = static_cast<Fl_Input*>(w)->value();
            // Only the stored value is cut; a width of 0 sets no limit.
            if (c.width > 0 && static_cast<int>(c.text_value->size()) > c.width) c.text_value->resize(c.width);
            break;
        case ControlKind::edit_box:
            *c.text_value = static_cast<Fl_Input*>(w)->value();
            // An edit box also activates its control at each change, so the program's callback can
            // follow the typing. A plain text entry just stores its value.
            b->owner->pending = static_cast<int>(b->index);
            break;
        case ControlKind::toggle:
            *c.int_value = static_cast<Fl_Button*>(w)->value() ? 1 : 0;
            break;
        case ControlKind::list_box:
            *c.int_value = static_cast<Fl_Hold_Browser*>(w)->value();
            break;
        default:
            break;
    }
}

// With this callback set, FLTK does not hide the window itself. The request waits for serve(), and
// the dialog decides whether it closes.
void close_box_cb(Fl_Widget*, void* data) { static_cast<FltkDialog*>(data)->close_requested = true; }

Fl_Color fl_rgb(std::uint32_t c) {
    return fl_rgb_color(static_cast<uchar>(red_of(c)), static_cast<uchar>(green_of(c)),
                        static_cast<uchar>(blue_of(c)));
}

// Lays the controls out in lines, as the format codes flow.
std::shared_ptr<FltkDialog> build(Dialog& d) {
    // Shared, so that serve_modeless and fltk_run_modal can hold the window while a callback drops
    // the dialog's own reference to it.
    auto fd = std::make_shared<FltkDialog>();
    fd->dialog = &d;
    Dialog::State& st = d.state();
    fd->caption = st.caption;
    // A window without caption and border (the sleeper indicator) is as small as what it
    // shows: its caller places it by its corner inside the graphics window.
    const bool bare = (st.styles & style_no_caption) && (st.styles & style_no_border);
    const int margin = bare ? 2 : 10, row = 26;
    fl_font(FL_COURIER, 14);
    // Width of one character of the fixed font, at least 7 pixels; entries and lists are sized in
    // multiples of it.
    const int char_w = std::max(static_cast<int>(fl_width("0")), 7);
    const bool has_menu =
        std::any_of(st.controls.begin(), st.controls.end(), [](const DialogControl& c) { return c.kind == ControlKind::menu_item; });
    // A new Fl_Window becomes the current group: widgets created from here to win.end() become its
    // children, and it deletes them. That is why they are made with plain new. The size is a
    // placeholder until all controls are placed.
    fd->window = std::make_unique<Fl_Window>(100, 100);
    Fl_Window& win = *fd->window;
    win.copy_label(fd->caption.c_str());
    if (st.has_background) win.color(fl_rgb(st.background));
    // x and y are where the next control goes, line_h is the height of the tallest control in the
    // line so far, and max_x is the right edge of the widest line. A bare window has no least
    // width.
    int x = margin, y = margin + (has_menu ? 26 : 0), line_h = row, max_x = bare ? 0 : 200;
    Fl_Menu_Bar* menu = nullptr;
    Fl_Widget* focus = nullptr;  // given the focus once the window is complete
    if (has_menu) menu = new Fl_Menu_Bar(0, 0, 100, 26);
    if (st.icon != DialogIcon::none) {
        auto* icon = new Fl_Box(x, y, 24, 24, st.icon == DialogIcon::exclamation ? "!" : "i");
        icon->labelfont(FL_HELVETICA_BOLD);
        icon->labelsize(20);
        icon->labelcolor(st.icon == DialogIcon::exclamation ? FL_RED : FL_BLUE);
        x += 30;
    }
    // Reserves room in the current line and returns the left edge for the control. At x = 10, a
    // control 50 wide and 24 high gets 10, moves x to 64 and raises line_h from 26 to 28.
    auto place = [&](int w, int h) {
        int px = x;
        x += w + 4;
        max_x = std::max(max_x, x);
        line_h = std::max(line_h, h + 4);
        return px;
    };
    for (std::size_t i = 0; i < st.controls.size(); ++i) {
        const DialogControl& c = st.controls[i];
        auto bind = [&](Fl_Widget* w) {
            // Each binding is allocated on its own, so its address, which the widget keeps, stays
            // valid when the vector grows.
            auto b = std::make_unique<Binding>();
            b->owner = fd.get();
            b->index = i;
            b->widget = w;
            w->user_data(b.get());
            fd->bindings.push_back(std::move(b));
            return fd->bindings.back().get();
        };
        switch (c.kind) {
            case ControlKind::new_line:
                // The next line starts below the tallest control of this one; an empty line takes
                // the basic 26 pixels.
                x = margin;
                y += line_h;
                line_h = row;
                break;
            case ControlKind::text:
            case ControlKind::int_display: {
                std::string label = c.label;
                // Short texts are filled with blanks up to the width: "42" with width 5 takes five
                // places, which keeps columns aligned in the fixed font. Longer texts are not cut.
                if (c.width > 0 && static_cast<int>(label.size()) < c.width) label.resize(c.width, ' ');
                const Fl_Font font = c.fixed_font ? FL_COURIER : FL_HELVETICA;
                // fl_width measures in the font set last, so the font must be chosen before the
                // label is measured.
                fl_font(font, 14);
                const int w = static_cast<int>(fl_width(label.c_str())) + 2;
                auto* box = new Fl_Box(place(w, 20), y, w, 22);
                box->copy_label(label.c_str());
                box->labelfont(font);
                box->labelsize(14);
                box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
                if (c.has_colour) box->labelcolor(fl_rgb(c.colour));
                break;
            }
            case ControlKind::int_entry: {
                // Width 5 with characters 8 pixels wide gives 5 * 8 + 12 = 52; the spinner form
                // below adds 20.
                const int w = std::max(c.width, 3) * char_w + 12;
                if (c.step) {
                    auto* sp = new Fl_Spinner(place(w + 20, 22), y, w + 20, 22);
                    sp->type(FL_INT_INPUT);
                    if (c.has_limits) sp->range(c.int_min, c.int_max);
                    sp->step(c.step);
                    sp->value(*c.int_value);
                    // This form of callback() also sets the widget's data, here to null, so bind()
                    // must come after it to put the binding in place.
                    sp->callback(value_cb, nullptr);
                    bind(sp);
                    sp->when(FL_WHEN_CHANGED);
                    if (c.initial_focus) focus = sp;
                } else {
                    auto* in = new Fl_Int_Input(place(w, 22), y, w, 22);
                    in->value(std::to_string(*c.int_value).c_str());
                    in->callback(value_cb);
                    bind(in);
                    // Runs value_cb at each change instead of when the field is left. The
                    // program's variable is then up to date when a button is pressed or Enter is
                    // typed.
                    in->when(FL_WHEN_CHANGED);
                    if (c.initial_focus) focus = in;
                }
                break;
            }
            case ControlKind::text_entry:
            case ControlKind::edit_box: {
                const int w = std::max(c.width, 2) * char_w + 12;
                auto* in = new Fl_Input(place(w, 22), y, w, 22);
                in->value(c.text_value->c_str());
                in->callback(value_cb);
                bind(in);
                in->when(FL_WHEN_CHANGED);
                break;
            }
            case ControlKind::toggle: {
                fl_font(FL_HELVETICA, 14);
                const int w = static_cast<int>(fl_width(c.label.c_str())) + 30;
                auto* rb = new Fl_Round_Button(place(w, 22), y, w, 22);
                rb->copy_label(c.label.c_str());
                // Each toggle goes on and off by itself, although round buttons usually exclude
                // one another.
                rb->type(FL_TOGGLE_BUTTON);
                rb->value(*c.int_value ? 1 : 0);
                rb->callback(value_cb);
                bind(rb);
                break;
            }
            case ControlKind::list_box: {
                // The list is as wide as its longest item, but never narrower than 8 characters.
                std::size_t widest = 8;
                for (const std::string& item : *c.items) widest = std::max(widest, item.size());
                const int w = static_cast<int>(widest) * char_w + 30;
                const int h = std::max(c.lines, 2) * 18 + 6;
                auto* br = new Fl_Hold_Browser(place(w, h), y, w, h);
                br->textfont(FL_COURIER);
                for (const std::string& item : *c.items) br->add(item.c_str());
                br->value(*c.int_value);
                br->callback(value_cb);
                bind(br);
                break;
            }
            case ControlKind::button: {
                fl_font(FL_HELVETICA, 14);
                // The default button needs 20 more pixels for the arrow that Fl_Return_Button
                // draws. That class also answers to the Enter key.
                const int w = static_cast<int>(fl_width(c.label.c_str())) + 24 + (c.is_default ? 20 : 0);
                Fl_Button* bt = c.is_default ? new Fl_Return_Button(place(w, 24), y, w, 24)
                                             : new Fl_Button(place(w, 24), y, w, 24);
                bt->copy_label(c.label.c_str());
                if (c.has_colour) bt->color(fl_rgb(c.colour));
                bt->callback(press_cb);
                bind(bt);
                // The default button gets the focus only when no entry has claimed it. An entry
                // with initial_focus takes it either way, even when it comes later in the list.
                if (c.is_default && !focus) focus = bt;
                break;
            }
            case ControlKind::menu_item: {
                // All items share the one menu bar, so the binding that counts is the one handed
                // to add() with the item; the data that bind() sets on the bar itself is
                // overwritten by each further item.
                Binding* b = bind(menu);
                b->label = c.label;
                menu->add(c.label.c_str(), 0, press_cb, b);
                break;
            }
            case ControlKind::text_area: {
                const int w = std::max(c.width, 10) * 8 + 24, h = std::max(c.lines, 3) * 16 + 24;
                // Fl_Text_Editor does not own its buffer, so the dialog keeps it. Moving the
                // unique_ptr into the list below leaves the buffer at its address, and the
                // pointers held by the editor and the binding stay valid.
                auto buffer = std::make_unique<Fl_Text_Buffer>();
                auto* ed = new Fl_Text_Editor(place(w, h), y, w, h);
                ed->buffer(buffer.get());
                ed->textfont(FL_COURIER);
                ed->textsize(13);
                if (c.has_colour) ed->color(fl_rgb(c.colour));
                Binding* b = bind(ed);
                b->buffer = buffer.get();
                fd->buffers.push_back(std::move(buffer));
                break;
            }
            case ControlKind::help_view: {
                // Shows text only, so it gets no binding: nothing is read back from it or written
                // to it later.
                const int w = std::max(c.width, 10) * 8 + 20, h = std::max(c.lines, 3) * 16 + 10;
                auto* hv = new Fl_Help_View(place(w, h), y, w, h);
                hv->value(c.help_text.c_str());
                break;
            }
        }
    }
    // Ends the group, so that widgets made later do not land in this window.
    win.end();
    const int width = max_x + margin, height = y + line_h + margin;
    win.resizable(nullptr);  // children keep their places when the window takes its size
    win.size(width, height);
    if (menu) menu->size(width, 26);
    // A negative coordinate, the default of -1, leaves the placing to the system.
    if (st.x >= 0 && st.y >= 0) win.position(st.x, st.y);
    if (st.styles & (style_no_border | style_naked | style_no_caption)) win.border(0);
    win.callback(close_box_cb, fd.get());
    // The focus is given only after show(): taking it now would make the X window at once,
    // before a modal dialog is marked modal, and FLTK would go on sending every click to the
    // modal window shown before (a dialog opened from another ignored the mouse).
    fd->focus = focus;
    // Fills the text areas, which have been created empty, and shows the other values once more.
    sync_to_widgets(*fd);
    return fd;
}

// Shows the window of a dialog (not an invisible one) and gives its first control the focus.
void show_window(FltkDialog& fd, bool invisible) {
    if (invisible) return;
    fd.window->show();
    if (fd.focus) fd.focus->take_focus();
}

// Runs what the user asked for in the modeless windows (buttons, keys in edit boxes).
void serve_modeless(FltkState& f) {
    // A callback may open another modeless dialog, which appends to this very list. Hence the
    // index instead of an iterator, the size read anew each turn, and the copied pointer.
    for (std::size_t i = 0; i < f.modeless.size(); ++i) {
        std::shared_ptr<Dialog> d = f.modeless[i];
        // Held while serving: a callback may close this very window.
        std::shared_ptr<void> keep = d->state().backend;
        if (FltkDialog* fd = static_cast<FltkDialog*>(keep.get())) serve(*fd);
    }
    // Closed dialogs are taken out only after the loop, so that no index shifts while dialogs are
    // being served.
    f.modeless.erase(std::remove_if(f.modeless.begin(), f.modeless.end(),
                                    [](const std::shared_ptr<Dialog>& d) { return !d->is_open(); }),
                     f.modeless.end());
}

}  // namespace

bool fltk_open_display() {
    fl_open_display();
    if (!fl_display) return false;
    // FLTK takes this choice only before the first window is shown.
    Fl::visual(FL_RGB);
    WindowSystem& s = window_system();
    s.screen_w = Fl::w();
    s.screen_h = Fl::h();
    return true;
}

void fltk_close_display() {
    FltkState& f = fs();
    for (auto& d : f.modeless)
        if (FltkDialog* fd = backend_of(*d)) fd->window->hide();
    f.modeless.clear();
    f.graphics.reset();
    // Lets FLTK carry out the hiding before the caller goes on.
    Fl::check();
}

void fltk_open_graphics(const GraphicsWindowSpec& spec) {
    FltkState& f = fs();
    // Fl_Window keeps the pointer it gets as a label and makes no copy, so the text must live as
    // long as the window.
    f.caption = spec.caption;
    f.graphics = std::make_unique<GraphicsWindow>(spec.width, spec.height, f.caption.c_str());
    GraphicsWindow& w = *f.graphics;
    // The window is the current group from its construction on; without this, widgets created
    // later would become its children.
    w.end();
    if (spec.naked) {
        w.border(0);
        w.position(0, 0);
    } else if (spec.x >= 0 && spec.y >= 0) {
        w.position(spec.x, spec.y);
    }
    if (spec.resizable)
        w.resizable(&w);
    else
        w.size_range(spec.width, spec.height, spec.width, spec.height);
    w.callback([](Fl_Widget*, void*) {
        // The close box (Escape keys are taken by handle() and never reach here).
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
        queue_event({PendingEvent::close, 0, 0});
    });
    w.show();
    // Waits for the window to appear, in up to 200 steps of 0.01 s, about two seconds at most,
    // before it asks for the keyboard.
    for (int i = 0; i < 200 && !w.visible(); ++i) Fl::wait(0.01);
    w.take_focus();
    Fl::flush();
    f.last_present = Clock::now();
}

void fltk_close_graphics() {
    FltkState& f = fs();
    if (f.graphics) f.graphics->hide();
    f.graphics.reset();
    Fl::check();
}

void fltk_present_now() {
    FltkState& f = fs();
    WindowSystem& s = window_system();
    if (f.graphics && f.graphics->shown()) {
        // The region's pixels change without FLTK knowing, so the whole window is marked for
        // drawing.
        f.graphics->damage(FL_DAMAGE_ALL);
        f.graphics->redraw();
        Fl::flush();
    }
    // Cleared even when there was no window to draw in, so that the same request is not served
    // again at the next poll.
    s.dirty = false;
    s.present_wanted = false;
    ++s.present_count;
    f.last_present = Clock::now();
}

void fltk_pump_if_due() {
    FltkState& f = fs();
    WindowSystem& s = window_system();
    const Clock::time_point now = Clock::now();
    // Nothing is handled when the last check was too recent or when this poll comes from a
    // callback that is itself run by a check.
    if (!f.pumping && now - f.last_pump >= pump_interval) {
        f.pumping = true;
        f.last_pump = now;
        Fl::check();
        // Buttons and keys of modeless windows run their callbacks here, on the poll.
        serve_modeless(f);
        f.pumping = false;
    }
    // Stands outside the test above on purpose: a callback that draws and polls still gets its
    // picture on the screen.
    if ((s.dirty || s.present_wanted) && f.graphics && now - f.last_present >= present_interval) fltk_present_now();
}

void fltk_wait(double seconds) {
    FltkState& f = fs();
    WindowSystem& s = window_system();
    // Called from a callback, this returns at once without sleeping.
    if (f.pumping) return;
    // What was drawn is shown before the program sleeps: nothing else would show it.
    if ((s.dirty || s.present_wanted) && f.graphics) fltk_present_now();
    f.pumping = true;
    // Comes back early when an event arrives, so the caller cannot count on the full time having
    // passed. Negative times become 0, which handles only what is already there.
    Fl::wait(std::max(seconds, 0.0));
    f.last_pump = Clock::now();
    serve_modeless(f);
    f.pumping = false;
}

bool fltk_return_held() {
    // An Enter pressed in the graphics window does not count, so this tells of one held down in
    // another window, such as a dialog.
    return (Fl::event_key(FL_Enter) || Fl::event_key(FL_KP_Enter)) && !window_system().return_in_graphics;
}

void fltk_set_mouse(int x, int y) {
    FltkState& f = fs();
    if (!f.graphics || !f.graphics->shown()) return;
    // With the graphics window as the target, x and y count from its top left corner. The flush
    // below sends the request now instead of with the next one.
    XWarpPointer(fl_display, None, fl_xid(f.graphics.get()), 0, 0, 0, 0, x, y);
    XFlush(fl_display);
}

void fltk_window_location(int& x, int& y, int& w, int& h) {
    FltkState& f = fs();
    if (!f.graphics) {
        x = y = w = h = 0;
        return;
    }
    x = f.graphics->x();
    y = f.graphics->y();
    w = f.graphics->w();
    h = f.graphics->h();
}

void fltk_cursor_waiting(bool waiting) {
    FltkState& f = fs();
    if (f.graphics) f.graphics->cursor(waiting ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
    // Shows the new pointer at once; a program that starts a long computation next may not poll
    // for a while.
    Fl::flush();
}

void fltk_run_modal(Dialog& d) {
    std::shared_ptr<FltkDialog> fd = build(d);
    d.state().backend = fd;
    Fl_Window& win = *fd->window;
    // Has to come before the window is shown, as FLTK reads it when it makes the X window.
    win.set_modal();
    show_window(*fd, (d.state().styles & style_invisible) != 0);
    bool stop_taken = false;
    // The loop ends when the dialog is closed, whoever closes it: a button's callback run by
    // serve(), the close box or the stop signal.
    while (d.is_open()) {
        Fl::wait(0.02);
        serve(*fd);
        // A stop signal closes the dialog as its close box does, once; the program then
        // stops at its next poll.
        if (d.is_open() && !stop_taken && stop_signal() != 0) {
            stop_taken = true;
            d.press_close_box();
            continue;
        }
        // A window that vanished without its close box being used counts as closed by the user. An
        // invisible dialog is left out, since its window is never shown.
        if (d.is_open() && !win.shown() && !(d.state().styles & style_invisible)) {
            d.press_close_box();
            if (d.is_open()) win.show();  // the close callback kept it
        }
        // Keeps the graphics window painted and the modeless dialogs served while this one is
        // open.
        fltk_pump_if_due();
    }
    win.hide();
    Fl::check();
    d.state().backend.reset();
}

void fltk_show_modeless(const std::shared_ptr<Dialog>& d) {
    std::shared_ptr<FltkDialog> fd = build(*d);
    d->state().backend = fd;
    show_window(*fd, (d->state().styles & style_invisible) != 0);
    fs().modeless.push_back(d);
    Fl::check();
}

void fltk_close_modeless(Dialog& d) {
    FltkDialog* fd = backend_of(d);
    if (!fd) return;
    fd->window->hide();
    // The window of a modal dialog is only hidden here: fltk_run_modal is still in its loop and
    // drops the reference at its end. A modeless window is released now, unless serve_modeless is
    // holding it.
    if (!d.state().modal) d.state().backend.reset();
}

void fltk_refresh(Dialog& d) {
    if (FltkDialog* fd = backend_of(d)) sync_to_widgets(*fd);
}

std::string fltk_file_dialog(const std::string& title, const std::string& folder, const std::string& file,
                             const std::string& f1_name, const std::string& f1, const std::string& f2_name,
                             const std::string& f2, bool must_exist) {
    Fl_Native_File_Chooser chooser;
    chooser.title(title.c_str());
    chooser.type(must_exist ? Fl_Native_File_Chooser::BROWSE_FILE : Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
    // FLTK wants name, tab and pattern for each filter, with a newline between filters: "InpData",
    // tab, "*.dat", newline, then the second pair.
    const std::string filter = f1_name + "\t" + f1 + "\n" + f2_name + "\t" + f2;
    chooser.filter(filter.c_str());
    if (!folder.empty()) chooser.directory(folder.c_str());
    if (!file.empty()) chooser.preset_file(file.c_str());
    // show() gives 0 only for a choice made; cancelling and failing both end as the empty string.
    if (chooser.show() != 0 || !chooser.filename()) return "";
    return chooser.filename();
}

namespace {

// The printer question while it is open. Keys typed before it appeared are typed for the
// next line: those that X sent to another window before the question took the keyboard,
// and those that came within a moment after it was drawn, before anyone could read it (the
// question opens at once after the line that selects the printer). They go to the graphics
// window's queue, in their order; none reaches the question's buttons.
constexpr auto question_unread = std::chrono::milliseconds(500);

int question_dispatch(int event, Fl_Window* window) {
    FltkState& f = fs();
    const bool key = event == FL_KEYDOWN || event == FL_KEYUP || event == FL_SHORTCUT;
    if (key && f.question != nullptr && (window != f.question || Clock::now() < f.question_read_from)) {
        // Passed straight to the handler, so the key joins the queue as if typed there. Without a
        // graphics window it is swallowed.
        return f.graphics ? f.graphics->handle(event) : 1;
    }
    // The standard handling. Fl::handle would call the installed dispatch function, this one,
    // again.
    return Fl::handle_(event, window);
}

void answer_print(Fl_Widget* button, void* answer) {
    *static_cast<bool*>(answer) = true;
    // Hiding the window is what ends the waiting loop in fltk_confirm_printer; the answer must be
    // stored by then.
    button->window()->hide();
}

// Leaves the answer at its initial false.
void answer_cancel(Fl_Widget* button, void*) { button->window()->hide(); }

}  // namespace

bool fltk_confirm_printer() {
    FltkState& f = fs();
    WindowSystem& s = window_system();
    if ((s.dirty || s.present_wanted) && f.graphics) fltk_present_now();
    bool print = false;
    Fl_Window question(320, 90, "GITTRON 99");
    auto* text = new Fl_Box(10, 10, 300, 30, "Print on the default printer (lp)?");
    text->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    auto* cancel = new Fl_Button(120, 55, 90, 25, "Cancel");
    cancel->shortcut(FL_Escape);
    cancel->callback(answer_cancel);
    auto* yes = new Fl_Return_Button(220, 55, 90, 25, "Print");
    yes->callback(answer_print, &print);
    question.end();
    question.set_modal();
    question.callback([](Fl_Widget* window, void*) { window->hide(); });  // the close box: Cancel
    // Under the pointer, as message boxes open.
    question.hotspot(yes);
    // Remembers who has the keyboard before the question takes it, for the return at the end.
    Window before = 0;
    int revert = 0;
    XGetInputFocus(fl_display, &before, &revert);
    f.question = &question;
    // Until the question is on the screen no key belongs to it, however long that takes; the real
    // time is set once it has been drawn.
    f.question_read_from = Clock::time_point::max();
    const Fl_Event_Dispatch kept = Fl::event_dispatch();
    Fl::event_dispatch(question_dispatch);
    // The question may be opened from a callback, when the flag is already set, so its old value
    // is kept and put back instead of being cleared.
    const bool pumping = f.pumping;
    f.pumping = true;
    question.show();
    // The question takes the keyboard once it is on the screen: a user types the answer
    // wherever the pointer is.
    question.wait_for_expose();
    // X refuses the keyboard to a window that is not yet viewable, hence the wait above.
    XSetInputFocus(fl_display, fl_xid(&question), RevertToParent, CurrentTime);
    yes->take_focus();
    f.question_read_from = Clock::now() + question_unread;
    while (question.shown()) Fl::wait();
    f.pumping = pumping;
    // The dispatch is restored and the pointer cleared before question goes out of scope, since
    // both refer to a window that lives only in this function.
    Fl::event_dispatch(kept);
    f.question = nullptr;
    // The keyboard goes back to the graphics window when it had it.
    if (f.graphics && f.graphics->shown() && (before == fl_xid(f.graphics.get()) || before == PointerRoot)) {
        // PointerRoot means that the keyboard follows the pointer, and that mode is restored as
        // such. If another window had the keyboard, it is not given back here.
        XSetInputFocus(fl_display, before == PointerRoot ? PointerRoot : before, RevertToParent, CurrentTime);
    }
    Fl::check();
    return print;
}

void fltk_picture_to_clipboard(int w, int h, const std::vector<std::uint32_t>& pixels) {
    // Three bytes a pixel, in the order red, green, blue. pixels must not hold more than w * h
    // values, as the loop runs over all of them.
    std::vector<uchar> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = static_cast<uchar>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uchar>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uchar>(pixels[i]);
    }
    auto surface = std::make_unique<Fl_Copy_Surface>(w, h);
    // From here on drawing calls go to the copy surface instead of a window.
    surface->set_current();
    fl_draw_image(rgb.data(), 0, 0, w, h, 3);
    surface.reset();  // puts the picture on the clipboard
    // Turns drawing back to the screen; the windows would otherwise have no valid surface to paint
    // on.
    Fl_Display_Device::display_device()->set_current();
}

}  // namespace gittron

#endif  // GITTRON_HAVE_FLTK
