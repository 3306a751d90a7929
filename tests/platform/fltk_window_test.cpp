// The real FLTK window under an X server (Xvfb in the test scripts): the window shows the
// framebuffer pixel for pixel, and keys sent through XTEST arrive through the poll.
#include <gtest/gtest.h>

#ifdef GITTRON_HAVE_FLTK
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <thread>

#include "platform/dialog.hpp"
#include "platform/headless.hpp"
#include "platform/printer.hpp"
#include "platform/text_viewer.hpp"
#include "platform/window.hpp"

// Font caches that fontconfig and Xft keep for the life of the process are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libXft.so\nleak:libX11.so\n";
}

namespace gittron {
namespace {

class FltkWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("GITTRON_TEST_DISPLAY");
        if (!display || !*display) {
            if (std::getenv("CI")) FAIL() << "GITTRON_TEST_DISPLAY is not set in CI";
            GTEST_SKIP() << "no test display (GITTRON_TEST_DISPLAY unset)";
        }
        headless::reset();
        setenv("DISPLAY", display, 1);
        ASSERT_TRUE(start_window_system()) << "the display " << display << " did not open";
        x_ = XOpenDisplay(display);
        ASSERT_NE(x_, nullptr);
    }
    void TearDown() override {
        if (x_) XCloseDisplay(x_);
        headless::reset();
        unsetenv("DISPLAY");
    }
    // Polls the program's way until done() or a few seconds have passed.
    static bool poll_until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            poll_window();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    Display* x_ = nullptr;
};

TEST_F(FltkWindowTest, WindowShowsTheFramebufferAndKeysArriveThroughThePoll) {
    constexpr int w = 321, h = 203;  // odd sizes on purpose
    int closes = 0;
    GraphicsWindowSpec spec;
    spec.caption = "GITTRON test";
    spec.width = w;
    spec.height = h;
    spec.on_close = [&] {
        ++closes;
        return 1;
    };
    ASSERT_TRUE(open_graphics_window(spec));
    EXPECT_FALSE(window_system_is_headless());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) set_pixel(x, y, RGB(x & 255, y & 255, (x * 7 + y * 3) & 255));
    draw_line(0, 0, w - 1, h - 1, RGB(255, 255, 255));
    set_text_cell(7, 16);
    draw_text("GITTRON 99", 10, 10, RGB(255, 255, 0));
    graphics_update();

    ASSERT_NE(Fl::first_window(), nullptr);
    const Window xid = fl_xid(Fl::first_window());
    const std::uint32_t* fb = region_pixels(1);
    int mismatches = -1;
    const bool same = poll_until([&] {
        graphics_update();
        XImage* img = XGetImage(x_, xid, 0, 0, w, h, AllPlanes, ZPixmap);
        if (!img) return false;
        mismatches = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((XGetPixel(img, x, y) & 0xffffff) != fb[y * w + x]) ++mismatches;
        XDestroyImage(img);
        return mismatches == 0;
    });
    EXPECT_TRUE(same) << mismatches << " pixels differ";

    // Keys through XTEST: the pointer into the window (focus follows it without a window
    // manager), then press and release.
    int wx = 0, wy = 0, ww = 0, wh = 0;
    get_window_location(wx, wy, ww, wh);
    XWarpPointer(x_, None, xid, 0, 0, 0, 0, w / 2, h / 2);
    XSetInputFocus(x_, xid, RevertToParent, CurrentTime);
    XSync(x_, False);
    int settle = 0;
    poll_until([&] { return ++settle > 25; });  // let the focus arrive
    struct { KeySym sym; int code; } keys[] = {{XK_a, 'a'}, {XK_Up, key_up}, {XK_Return, key_enter}};
    for (auto k : keys) {
        const KeyCode code = XKeysymToKeycode(x_, k.sym);
        XTestFakeKeyEvent(x_, code, True, 0);
        XTestFakeKeyEvent(x_, code, False, 0);
        XFlush(x_);
        int got = 0;
        EXPECT_TRUE(poll_until([&] { return (got = GET_WKEY1()) != 0; })) << "key " << k.code << " did not arrive";
        EXPECT_EQ(got, k.code);
    }

    // A click arrives as a latched press.
    XTestFakeMotionEvent(x_, -1, wx + 15, wy + 25, 0);
    XTestFakeButtonEvent(x_, 1, True, 0);
    XTestFakeButtonEvent(x_, 1, False, 0);
    XFlush(x_);
    int mx = 0, my = 0, b = 0;
    EXPECT_TRUE(poll_until([&] {
        GET_MOUSE_POSITION(mx, my, b);
        return b == 1;
    }));
    EXPECT_EQ(mx, 15);
    EXPECT_EQ(my, 25);

    // The close box, as a window manager sends it.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = xid;
    ev.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, xid, False, NoEventMask, &ev);
    XFlush(x_);
    EXPECT_TRUE(poll_until([&] { return closes == 1; }));
    EXPECT_TRUE(graphics_window_is_open());  // the callback kept it
}

Fl_Window* find_window(const std::string& caption) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->label() && w->label() == caption) return w;
    return nullptr;
}

Fl_Window* test_dialog() { return find_window("Test dialog"); }

template <class W>
W* find_child(Fl_Window* win, const std::string& label = "") {
    for (int i = 0; win && i < win->children(); ++i) {
        auto* w = dynamic_cast<W*>(win->child(i));
        if (w && (label.empty() || (w->label() && w->label() == label))) return w;
    }
    return nullptr;
}

// Sends Return to the modal dialog, as a user would.
void press_return(void* data) {
    auto* x = static_cast<Display*>(data);
    Fl_Window* dialog = test_dialog();
    if (!dialog) return;
    const Window xid = fl_xid(dialog);
    XWarpPointer(x, None, xid, 0, 0, 0, 0, 5, 5);
    XSetInputFocus(x, xid, RevertToParent, CurrentTime);
    const KeyCode code = XKeysymToKeycode(x, XK_Return);
    XTestFakeKeyEvent(x, code, True, 0);
    XTestFakeKeyEvent(x, code, False, 0);
    XFlush(x);
}

// Closes the dialog through its close box when the key never came (the test then fails).
void give_up(void*) {
    if (Fl_Window* dialog = test_dialog()) dialog->do_callback();
}

TEST_F(FltkWindowTest, ModalDialogRunsItsDefaultButtonOnReturn) {
    int ok = 0, other = 0, value = 5;
    std::vector<std::string> items{"one", "two"};
    int selection = 2;
    Dialog d;
    d.caption("Test dialog")
        .text("Value:")
        .int_limits(0, 10)
        .int_entry(value, 6)
        .new_line()
        .list_box(items, selection, 3)
        .button("Other",
                [&] {
                    ++other;
                    return 1;
                })
        .default_button("&OK", [&] {
            ++ok;
            return 0;
        });
    Fl::add_timeout(0.3, press_return, x_);
    Fl::add_timeout(5.0, give_up);
    d.show();
    Fl::remove_timeout(press_return, x_);
    Fl::remove_timeout(give_up);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(selection, 2);
}

// Clicks the middle of a widget with the left button, as a user would (XTEST).
void click_widget(Display* x, Fl_Widget* widget) {
    Fl_Window* win = widget->as_window() ? widget->as_window() : widget->window();
    const int rx = widget->as_window() ? win->x() + win->w() / 2 : win->x() + widget->x() + widget->w() / 2;
    const int ry = widget->as_window() ? win->y() + win->h() / 2 : win->y() + widget->y() + widget->h() / 2;
    XTestFakeMotionEvent(x, -1, rx, ry, 0);
    XTestFakeButtonEvent(x, 1, True, 0);
    XTestFakeButtonEvent(x, 1, False, 0);
    XFlush(x);
}

// The clicks of a user in a modal window without a focused control ("Sleeping test", as the
// sleep window) whose Setup opens a second modal window with a spinner ("Setup test"):
// Setup, the spinner's up arrow, OK.
struct NestedClicks {
    Display* x = nullptr;
    int step = 0;
};

void nested_click(void* data) {
    auto* clicks = static_cast<NestedClicks*>(data);
    Fl_Window* outer = find_window("Sleeping test");
    Fl_Window* inner = find_window("Setup test");
    if (clicks->step == 0 && outer && outer->shown()) {
        click_widget(clicks->x, find_child<Fl_Button>(outer, "Setup"));
        ++clicks->step;
    } else if (clicks->step == 1 && inner && inner->shown()) {
        // The spinner's children: its input field, then the up and the down arrow.
        click_widget(clicks->x, find_child<Fl_Spinner>(inner)->child(1));
        ++clicks->step;
    } else if (clicks->step == 2 && inner) {
        click_widget(clicks->x, find_child<Fl_Button>(inner, "&OK"));
        return;
    }
    Fl::repeat_timeout(0.2, nested_click, data);
}

// Closes what the clicks did not close (the test then fails): the inner window first.
void close_nested(void*) {
    Fl_Window* inner = find_window("Setup test");
    Fl_Window* outer = find_window("Sleeping test");
    if (inner) inner->do_callback();
    else if (outer) outer->do_callback();
    if (inner || outer) Fl::repeat_timeout(0.5, close_nested);
}

TEST_F(FltkWindowTest, ModalDialogOpenedFromAnotherTakesTheMouse) {
    int seconds = 3, setups = 0, oks = 0;
    Dialog outer;
    outer.caption("Sleeping test").text("sleeping ...     ").button("Wake up", callback_exit());
    outer.text("     ").button("Setup", callback_chain(
                                          [&] {
                                              ++setups;
                                              Dialog inner;
                                              inner.caption("Setup test").text("Seconds").new_line(2);
                                              inner.spin_step(1).int_limits(-1, 1000).int_entry(seconds, 6);
                                              inner.initial_focus().default_button("&OK", [&] {
                                                  ++oks;
                                                  return 0;
                                              });
                                              inner.show();
                                              return 2;
                                          },
                                          callback_exit()));
    NestedClicks clicks{x_};
    Fl::add_timeout(0.3, nested_click, &clicks);
    Fl::add_timeout(8.0, close_nested);
    outer.show();
    Fl::remove_timeout(nested_click, &clicks);
    Fl::remove_timeout(close_nested);
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(seconds, 4) << "the spinner's arrow did not take the click";
    EXPECT_EQ(oks, 1) << "OK did not take the click";
}

// Keys sent through XTEST as a user types them.
void type_keys(Display* x, std::initializer_list<KeySym> keys) {
    for (KeySym sym : keys) {
        const KeyCode code = XKeysymToKeycode(x, sym);
        XTestFakeKeyEvent(x, code, True, 0);
        XTestFakeKeyEvent(x, code, False, 0);
    }
    XSync(x, False);
}

// The printer question: the user goes on typing the next line, then answers with Escape.
struct QuestionKeys {
    Display* x = nullptr;
    int step = 0;
    bool had_the_keyboard = false;
};

void question_keys(void* data) {
    auto* keys = static_cast<QuestionKeys*>(data);
    Fl_Window* question = find_window("GITTRON 99");
    if (keys->step == 0) {
        // Typed on right after the question came: still for the next line.
        type_keys(keys->x, {XK_c, XK_space, XK_Return});
        ++keys->step;
        Fl::repeat_timeout(1.5, question_keys, data);
    } else if (question && question->shown()) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(keys->x, &focus, &revert);
        keys->had_the_keyboard = focus == fl_xid(question);
        type_keys(keys->x, {XK_Escape});
    }
}

void close_question(void*) {
    if (Fl_Window* question = find_window("GITTRON 99")) question->hide();
}

TEST_F(FltkWindowTest, PrinterQuestionTakesTheKeyboardButNoKeyTypedBeforeItCouldBeRead) {
    GraphicsWindowSpec spec;
    spec.caption = "GITTRON keys";
    spec.width = 300;
    spec.height = 200;
    ASSERT_TRUE(open_graphics_window(spec));
    const Window xid = fl_xid(find_window("GITTRON keys"));
    XWarpPointer(x_, None, xid, 0, 0, 0, 0, 150, 100);
    XSetInputFocus(x_, xid, RevertToParent, CurrentTime);
    XSync(x_, False);
    int settle = 0;
    poll_until([&] { return ++settle > 25; });  // let the focus arrive
    // A line typed ahead (the space and Return would press the question's Print button),
    // not yet read by the program when the question opens.
    type_keys(x_, {XK_a, XK_space, XK_Return});
    QuestionKeys keys{x_};
    Fl::add_timeout(0.05, question_keys, &keys);
    Fl::add_timeout(10.0, close_question);
    const bool printing = open_printer(true);
    Fl::remove_timeout(question_keys, &keys);
    Fl::remove_timeout(close_question);
    EXPECT_FALSE(printing) << "a key typed before the question could be read answered Print";
    EXPECT_TRUE(keys.had_the_keyboard) << "the question did not take the keyboard";
    // Every key typed for the next line is there, in its order.
    std::vector<int> typed;
    poll_until([&] {
        for (int key = GET_WKEY1(); key != 0; key = GET_WKEY1()) typed.push_back(key);
        return typed.size() >= 6;
    });
    EXPECT_EQ(typed, (std::vector<int>{'a', ' ', key_enter, 'c', ' ', key_enter}));
    close_printer_only();
    close_graphics_window();
}

// What the program drew shows while it sleeps waiting for an event: polls present at most
// every 20 ms, and none comes while the program sleeps.
struct DrawnCheck {
    Display* x = nullptr;
    Window xid = 0;
    int width = 0, height = 0;
    int checks = 0, mismatches = -1;
};

void check_drawn(void* data) {
    auto* check = static_cast<DrawnCheck*>(data);
    if (check->checks++ > 0) return;
    XImage* img = XGetImage(check->x, check->xid, 0, 0, check->width, check->height, AllPlanes, ZPixmap);
    if (!img) return;
    const std::uint32_t* fb = region_pixels(1);
    check->mismatches = 0;
    for (int y = 0; y < check->height; ++y)
        for (int x = 0; x < check->width; ++x)
            if ((XGetPixel(img, x, y) & 0xffffff) != fb[y * check->width + x]) ++check->mismatches;
    XDestroyImage(img);
}

TEST_F(FltkWindowTest, WaitingForEventsShowsWhatWasDrawnFirst) {
    GraphicsWindowSpec spec;
    spec.caption = "GITTRON wait";
    spec.width = 160;
    spec.height = 90;
    ASSERT_TRUE(open_graphics_window(spec));
    set_text_cell(7, 16);
    draw_text("# ab", 0, 0, RGB(255, 255, 0));
    int settle = 0;
    poll_until([&] { return ++settle > 50; });  // shown, and the last present is old
    draw_text("# abc", 0, 20, RGB(255, 255, 0));
    DrawnCheck check{x_, fl_xid(find_window("GITTRON wait")), spec.width, spec.height};
    Fl::add_timeout(0.5, check_drawn, &check);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (check.checks == 0 && std::chrono::steady_clock::now() < end) wait_for_window_events(2.0);
    Fl::remove_timeout(check_drawn, &check);
    EXPECT_EQ(check.mismatches, 0) << "the window did not show what was drawn before the wait";
    close_graphics_window();
}

// The viewer's text area: the user's typing reaches the callbacks, and a search made by a
// callback shows as the editor's selection.
struct ViewerSteps {
    int step = 0;
    bool selection_shown = false;
};

void viewer_step(void* data) {
    auto* steps = static_cast<ViewerSteps*>(data);
    Fl_Window* win = find_window("viewer");
    auto* editor = find_child<Fl_Text_Editor>(win);
    if (!editor) return Fl::repeat_timeout(0.05, viewer_step, data);
    switch (steps->step++) {
        case 0:
            editor->buffer()->append("typed\n");  // as if typed by the user
            find_child<Fl_Button>(win, "Find")->do_callback();
            break;
        case 1: {
            int start = 0, end = 0;
            steps->selection_shown =
                editor->buffer()->selection_position(&start, &end) && start == 9 && end == 12;
            find_child<Fl_Button>(win, "Quit")->do_callback();
            return;
        }
    }
    Fl::repeat_timeout(0.1, viewer_step, data);
}

TEST_F(FltkWindowTest, TextAreaSyncsWithTheEditor) {
    TextArea area;
    std::string seen;
    ViewerSteps steps;
    Dialog d;
    d.caption("viewer")
        .button("Find",
                [&] {
                    seen = area.text();
                    area.move_tof();
                    area.find_edit_string("two");
                    return 1;
                })
        .button("Quit", callback_exit())
        .new_line()
        .text_area(area, 40, 5)
        .startup_callback([&] {
            area.set_text("line one two\n");
            return 1;
        });
    Fl::add_timeout(0.3, viewer_step, &steps);
    Fl::add_timeout(5.0, [](void*) {
        if (Fl_Window* w = find_window("viewer")) w->do_callback();
    });
    d.show();
    Fl::remove_timeout(viewer_step, &steps);
    EXPECT_EQ(seen, "line one two\ntyped\n");
    EXPECT_TRUE(steps.selection_shown);
}

}  // namespace
}  // namespace gittron

#endif  // GITTRON_HAVE_FLTK
