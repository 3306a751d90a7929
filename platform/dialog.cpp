// The dialog builder and the running of modal and modeless windows.
#include "platform/dialog.hpp"

#include <algorithm>

#include "platform/dialog_state.hpp"
#include "platform/window_internal.hpp"

namespace gittron {

// Collects a window description call by call, then runs it as a modal or modeless window through
// the real backend, a test script or a plain batch path. Builder methods append controls to the
// dialog's state; some only set a pending option that a later control picks up. Callbacks return
// 0, 1 or 2, and activate turns that into closing, keeping or refreshing. Controls hold pointers
// to the caller's variables, so these must live as long as the window. Open modal dialogs are
// listed by address and modeless ones are owned by the window system; WINDOW_UPDATE searches both.
DialogCallback callback_exit() {
    return [] { return 0; };
}

DialogCallback callback_stop() {
    // The return type is written out because the body has no return statement from which int could
    // be deduced.
    return []() -> int { standard_stop(); };
}

DialogCallback callback_chain(std::vector<DialogCallback> callbacks) {
    return [callbacks = std::move(callbacks)] {
        // An empty callback counts as 1, and so does an empty list. Results 2 then 1 give 1, so a
        // refresh asked for early in the chain is lost; results 1, 0 stop there and give 0, and
        // later callbacks do not run.
        int result = 1;
        for (const DialogCallback& cb : callbacks) {
            result = cb ? cb() : 1;
            if (result == 0) break;
        }
        return result;
    };
}

// Holds plain addresses without ownership. show adds and removes entries, and the destructor and
// both moves keep them valid.
std::vector<Dialog*>& open_dialogs() {
    static std::vector<Dialog*> dialogs;
    return dialogs;
}

Dialog::Dialog() : state_(std::make_unique<State>()) {}
// Removes a dialog that goes away while still listed, for example when a callback throws out of
// show; otherwise WINDOW_UPDATE would follow a dangling pointer.
Dialog::~Dialog() {
    auto& open = open_dialogs();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}
// The list stores addresses, so an entry for the old object must now point to the new one. The old
// object has no state left, and only is_open, destruction or a new assignment may be used on it.
Dialog::Dialog(Dialog&& other) noexcept : state_(std::move(other.state_)) {
    for (Dialog*& d : open_dialogs())
        if (d == &other) d = this;
}
Dialog& Dialog::operator=(Dialog&& other) noexcept {
    state_ = std::move(other.state_);
    for (Dialog*& d : open_dialogs())
        if (d == &other) d = this;
    return *this;
}

Dialog::State& Dialog::state() { return *state_; }

// Creates a control and gives it the pending options. Centring, right justification and focus
// serve one control of whatever kind, a new_line included, so they must be set directly before the
// control they are for. Font and text colour persist. The returned reference is valid only until
// the next add, which may move the vector's elements.
DialogControl& Dialog::State::add(ControlKind kind) {
    DialogControl c;
    c.kind = kind;
    c.centred = next_centre;
    c.right_justified = next_right;
    c.initial_focus = next_focus;
    c.fixed_font = fixed_font;
    next_centre = next_right = next_focus = false;
    if (kind == ControlKind::text && has_text_colour) {
        c.colour = text_colour;
        c.has_colour = true;
    }
    controls.push_back(std::move(c));
    return controls.back();
}

Dialog& Dialog::caption(std::string_view text) {
    state_->caption = std::string(text);
    return *this;
}
// The address only identifies the variable for WINDOW_UPDATE and is not read. The getter runs at
// once and at each refresh, so it overrides a text set later by caption as soon as the window is
// refreshed.
Dialog& Dialog::caption_bound(const void* variable, std::function<std::string()> text) {
    state_->caption_variable = variable;
    state_->caption_getter = std::move(text);
    if (state_->caption_getter) state_->caption = state_->caption_getter();
    return *this;
}
Dialog& Dialog::background(std::uint32_t rgb) {
    state_->background = rgb;
    state_->has_background = true;
    return *this;
}
Dialog& Dialog::button_colour(std::uint32_t rgb) {
    state_->next_button_colour = rgb;
    state_->has_next_button_colour = true;
    return *this;
}
Dialog& Dialog::text_colour(std::uint32_t rgb) {
    state_->text_colour = rgb;
    state_->has_text_colour = true;
    return *this;
}
Dialog& Dialog::area_background(std::uint32_t rgb) {
    state_->next_area_background = rgb;
    state_->has_next_area_background = true;
    return *this;
}
Dialog& Dialog::fixed_font() {
    state_->fixed_font = true;
    return *this;
}
Dialog& Dialog::standard_font() {
    state_->fixed_font = false;
    return *this;
}
Dialog& Dialog::style_3d() {
    state_->style_3d = true;
    return *this;
}
Dialog& Dialog::window_style(unsigned styles) {
    // Styles add up over several calls; there is no way to take one back.
    state_->styles |= styles;
    return *this;
}
Dialog& Dialog::icon(DialogIcon kind) {
    state_->icon = kind;
    return *this;
}
Dialog& Dialog::position(int x, int y) {
    state_->x = x;
    state_->y = y;
    return *this;
}
Dialog& Dialog::centre() {
    state_->next_centre = true;
    return *this;
}
Dialog& Dialog::right_justify() {
    state_->next_right = true;
    return *this;
}
Dialog& Dialog::tab_align() { return *this; }
Dialog& Dialog::initial_focus() {
    state_->next_focus = true;
    return *this;
}

Dialog& Dialog::text(std::string_view s) {
    state_->add(ControlKind::text).label = std::string(s);
    return *this;
}
Dialog& Dialog::static_text(std::string_view s, int width) {
    DialogControl& c = state_->add(ControlKind::text);
    c.label = std::string(s);
    c.width = width;
    return *this;
}
// A count of 0 or less adds nothing.
Dialog& Dialog::new_line(int count) {
    for (int i = 0; i < count; ++i) state_->add(ControlKind::new_line);
    return *this;
}
Dialog& Dialog::int_display(int value) {
    state_->add(ControlKind::int_display).label = std::to_string(value);
    return *this;
}
// Waits for the next int_entry; other controls added in between do not use it up.
Dialog& Dialog::int_limits(int min, int max) {
    state_->next_min = min;
    state_->next_max = max;
    state_->next_limits = true;
    return *this;
}
Dialog& Dialog::spin_step(int step) {
    state_->next_step = step;
    return *this;
}
Dialog& Dialog::int_entry(int& value, int width) {
    State& s = *state_;
    DialogControl& c = s.add(ControlKind::int_entry);
    c.int_value = &value;
    c.width = width;
    c.has_limits = s.next_limits;
    c.int_min = s.next_min;
    c.int_max = s.next_max;
    c.step = s.next_step;
    // Limits and step serve one entry, so the next one starts without them. The old minimum and
    // maximum stay in the state but do not count while has_limits is false.
    s.next_limits = false;
    s.next_step = 0;
    return *this;
}
Dialog& Dialog::text_entry(std::string& value, int width) {
    DialogControl& c = state_->add(ControlKind::text_entry);
    c.text_value = &value;
    c.width = width;
    return *this;
}
Dialog& Dialog::toggle(std::string_view label, int& value) {
    DialogControl& c = state_->add(ControlKind::toggle);
    c.label = std::string(label);
    c.int_value = &value;
    return *this;
}
// Only the address of the items is kept, so the vector must outlive the window; a temporary would
// leave a dangling pointer.
Dialog& Dialog::list_box(const std::vector<std::string>& items, int& selection, int lines) {
    DialogControl& c = state_->add(ControlKind::list_box);
    c.items = &items;
    c.int_value = &selection;
    c.lines = lines;
    return *this;
}

namespace {

Dialog& add_button(Dialog& d, Dialog::State& s, std::string_view label, DialogCallback cb, bool is_default) {
    DialogControl& c = s.add(ControlKind::button);
    c.label = std::string(label);
    c.callback = std::move(cb);
    c.is_default = is_default;
    // The pending colour is used up by the next button of either sort. Menu items leave it
    // waiting.
    if (s.has_next_button_colour) {
        c.colour = s.next_button_colour;
        c.has_colour = true;
        s.has_next_button_colour = false;
    }
    return d;
}

}  // namespace

Dialog& Dialog::button(std::string_view label, DialogCallback cb) {
    return add_button(*this, *state_, label, std::move(cb), false);
}
Dialog& Dialog::default_button(std::string_view label, DialogCallback cb) {
    return add_button(*this, *state_, label, std::move(cb), true);
}
Dialog& Dialog::menu_item(std::string_view label, DialogCallback cb) {
    DialogControl& c = state_->add(ControlKind::menu_item);
    c.label = std::string(label);
    c.callback = std::move(cb);
    return *this;
}
Dialog& Dialog::edit_box(std::string& value, int width, int lines, DialogCallback cb) {
    DialogControl& c = state_->add(ControlKind::edit_box);
    c.text_value = &value;
    c.width = width;
    c.lines = lines;
    c.callback = std::move(cb);
    return *this;
}
Dialog& Dialog::text_area(TextArea& area, int columns, int lines) {
    State& s = *state_;
    DialogControl& c = s.add(ControlKind::text_area);
    c.area = &area;
    c.width = columns;
    c.lines = lines;
    if (s.has_next_area_background) {
        c.colour = s.next_area_background;
        c.has_colour = true;
        s.has_next_area_background = false;
    }
    return *this;
}
// Topic and text are copied, unlike the bound values, so the caller's strings may go away.
Dialog& Dialog::help_view(std::string_view topic, std::string_view text, int columns, int lines) {
    DialogControl& c = state_->add(ControlKind::help_view);
    c.label = std::string(topic);
    c.help_text = std::string(text);
    c.width = columns;
    c.lines = lines;
    return *this;
}
Dialog& Dialog::startup_callback(DialogCallback cb) {
    state_->startup = std::move(cb);
    return *this;
}
Dialog& Dialog::close_callback(DialogCallback cb) {
    state_->on_close = std::move(cb);
    return *this;
}

const std::string& Dialog::caption_text() const { return state_->caption; }
const std::vector<DialogControl>& Dialog::controls() const { return state_->controls; }
// The test for a missing state lets this be asked of a builder that show_modeless has emptied.
bool Dialog::is_open() const { return state_ && state_->open; }

// Does nothing on a window that is not open, so repeated calls are harmless. The control word is
// set to 0 so that the owner of a modeless window can see that it has closed.
void Dialog::close() {
    if (!state_->open) return;
    state_->open = false;
    if (state_->control) *state_->control = 0;
#ifdef GITTRON_HAVE_FLTK
    if (window_system().real) fltk_close_modeless(*this);
#endif
}

void Dialog::refresh() {
    // Reads the caption anew even without a real display, which lets headless runs see the current
    // text.
    if (state_->caption_getter) state_->caption = state_->caption_getter();
#ifdef GITTRON_HAVE_FLTK
    if (window_system().real && state_->open) fltk_refresh(*this);
#endif
}

namespace {

// Results other than 0 and 2 leave the window alone. The result is passed on unchanged for the
// caller to judge.
int apply_result(Dialog& d, int result) {
    if (result == 0)
        d.close();
    else if (result == 2)
        d.refresh();
    return result;
}

}  // namespace

int Dialog::activate(std::size_t index) {
    // A wrong index or a closed window gives 1, the same as a control without a callback, so the
    // result alone does not tell these apart.
    if (index >= state_->controls.size() || !state_->open) return 1;
    DialogCallback cb = state_->controls[index].callback;  // a copy: the callback may rebuild
    if (!cb) return 1;
    return apply_result(*this, cb());
}

// Without a close callback the result is 0 and the window closes. With one, only 1 keeps it open;
// a 2 closes it here, although it means refresh for a button.
int Dialog::press_close_box() {
    if (!state_->open) return 0;
    int result = 0;
    if (state_->on_close) {
        DialogCallback cb = state_->on_close;
        result = cb();
    }
    if (result != 1) close();
    return result;
}

void Dialog::show() {
    WindowSystem& s = window_system();
    State& st = *state_;
    st.open = true;
    st.modal = true;
    // Listed before the startup callback runs, so a WINDOW_UPDATE made there already reaches this
    // dialog.
    open_dialogs().push_back(this);
    if (st.startup) {
        DialogCallback cb = st.startup;
        // A startup result of 0 cancels the window: it is not displayed, and show goes straight to
        // the cleanup.
        if (cb() == 0) st.open = false;
    }
    if (st.open) {
        if (s.real) {
#ifdef GITTRON_HAVE_FLTK
            fltk_run_modal(*this);
#endif
        } else if (s.test_mode) {
            if (!headless_run_modal(*this))
                headless_failure("modal dialog \"" + st.caption + "\" opened without a script");
        } else {
            // A batch run presses the default button, else the close box.
            int result = 1;
            // Only the first default button is pressed.
            for (std::size_t i = 0; i < st.controls.size(); ++i)
                if (st.controls[i].kind == ControlKind::button && st.controls[i].is_default) {
                    result = activate(i);
                    break;
                }
            // A button that returned 1 or 2, or no default button at all, leaves the window open,
            // so the close box follows and its callback gets a chance to run.
            if (result != 0 && st.open) press_close_box();
        }
    }
    // Settles the state whatever happened above; in a batch run a close callback that returns 1
    // cannot keep show from returning.
    st.open = false;
    auto& open = open_dialogs();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

void Dialog::show_modeless(int& control) {
    WindowSystem& s = window_system();
    // Moves the state into a shared object that can outlive the caller's builder. From here on
    // this object has no state, so the code must work through d.
    auto d = std::make_shared<Dialog>(std::move(*this));
    State& st = d->state();
    st.open = true;
    st.modal = false;
    st.control = &control;
    // Set before the startup callback, which can therefore already see the window as open.
    control = 1;
    if (st.startup) {
        DialogCallback cb = st.startup;
        if (cb() == 0) {
            // close also puts the control word back to 0. The dialog is not yet registered, so it
            // is destroyed on return.
            d->close();
            return;
        }
    }
    s.modeless.push_back({&control, d});
#ifdef GITTRON_HAVE_FLTK
    if (s.real) fltk_show_modeless(d);
#endif
}

// The address is the key for everything here. Windows whose control word it is are closed first,
// then the remaining windows that show the variable are refreshed, so a closed window is not
// refreshed needlessly.
void WINDOW_UPDATE(const void* variable) {
    if (!variable) return;
    WindowSystem& s = window_system();
    if (s.window_open && s.spec.control == variable && *s.spec.control == 0) close_graphics_window();
    for (std::size_t i = 0; i < s.modeless.size();) {
        ModelessWindow& m = s.modeless[i];
        if (m.control == variable && *m.control == 0) {
            // This copy keeps the dialog alive: erasing the entry ends the window system's share
            // and makes m invalid.
            auto d = m.dialog;
            s.modeless.erase(s.modeless.begin() + static_cast<std::ptrdiff_t>(i));
            // Detached first, so that close does not write to the caller's word again.
            d->state().control = nullptr;
            d->close();
            // The next entry has moved into position i, so the index must not advance.
            continue;
        }
        ++i;
    }
    // Matches the caption's variable and the number or text of a control. A list box matches by
    // its selection, not by its items, so a changed item list needs an update on the selection.
    auto binds = [variable](Dialog& d) {
        if (d.state().caption_variable == variable) return true;
        for (const DialogControl& c : d.controls())
            if (c.int_value == variable || c.text_value == variable) return true;
        return false;
    };
    // Runs over a copy because a refresh calls the caption getter, which may open or close dialogs
    // and so change the list.
    for (Dialog* d : std::vector<Dialog*>(open_dialogs()))
        if (d->is_open() && binds(*d)) d->refresh();
    // Modeless dialogs are not entered in the open list by show_modeless, so they need their own
    // pass.
    for (auto& m : s.modeless)
        if (m.dialog->is_open() && binds(*m.dialog)) m.dialog->refresh();
}

void message_box(std::string_view text, DialogIcon icon) {
    Dialog d;
    // The button is not marked as default, so a batch run ends the message through the close box.
    d.icon(icon).text(text).tab_align().button("OK", callback_exit());
    d.show();
}

int modeless_window_count() { return static_cast<int>(window_system().modeless.size()); }

}  // namespace gittron
