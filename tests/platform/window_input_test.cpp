// Keys, mouse, resize and close delivered inside the program's polls (headless backend).
#include <gtest/gtest.h>

#include <string>

#include "headless_fixture.hpp"
#include "platform/dialog.hpp"

namespace gittron {
namespace {

using WindowInputTest = HeadlessTest;

// The program's key poll: a key counts only when no other waits behind it.
int key_alone() {
    int key = GET_WKEY1();
    if (key != 0)
        while (GET_WKEY1() != 0) key = 0;
    return key;
}

TEST_F(WindowInputTest, InjectedKeysArriveAtTheNextPollWithTheirCallback) {
    open_window(100, 80);
    events.clear();
    headless::inject_key('a');
    headless::inject_key(key_up);
    EXPECT_TRUE(events.empty());  // nothing happens until the program polls
    EXPECT_TRUE(WKEY_WAITING());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].reason, CallbackReason::key_down);
    EXPECT_EQ(events[0].key, 'a');
    EXPECT_EQ(GET_WKEY1(), 'a');
    EXPECT_EQ(GET_WKEY1(), 328);
    EXPECT_EQ(GET_WKEY1(), 0);
    EXPECT_FALSE(WKEY_WAITING());
    // Keys fed by the program queue behind, without a callback.
    FEED_WKEYBOARD(13);
    EXPECT_EQ(GET_WKEY1(), 13);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(WindowInputTest, TwoKeysWaitingTogetherAreDrainedButTypedLinesArriveOneByOne) {
    open_window(100, 80);
    headless::inject_keys("xy");
    EXPECT_EQ(key_alone(), 0);
    headless::type_line("ab");
    std::string got;
    for (int i = 0; i < 10 && got.size() < 3; ++i)
        if (int k = key_alone()) got += static_cast<char>(k);
    EXPECT_EQ(got, "ab\r");
}

// A test that reads a typed line when nothing is left to type would wait forever: the read
// is reported as a failure and the line cancelled. Polls outside a line read stay quiet.
TEST_F(WindowInputTest, TypedLineReadWithNoInputLeftFailsAndIsCancelled) {
    open_window(100, 80);
    EXPECT_EQ(GET_WKEY1(), 0);
    headless::type_line("q");
    // Reads one line as the program does, key by key up to Enter or Esc; the keys it got.
    const auto read_line = [] {
        std::string got;
        begin_typed_line();
        for (int i = 0; i < 10 && (got.empty() || got.back() >= ' '); ++i)
            if (int k = GET_WKEY1()) got += static_cast<char>(k);
        end_typed_line();
        return got;
    };
    EXPECT_EQ(read_line(), "q\r");
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(read_line(), "\x1b");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "a typed line is read with no input left");
    EXPECT_EQ(GET_WKEY1(), 0);
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(WindowInputTest, ResizeIsDeliveredInsideAPollWithTheNewSize) {
    open_window(100, 80);
    ASSERT_EQ(events.size(), 1u);  // the first call, on opening
    EXPECT_EQ(events[0].reason, CallbackReason::resize);
    set_pixel(5, 5, RGB(7, 7, 7));
    headless::inject_resize(160, 40);
    EXPECT_EQ(graphics_width(), 100);
    events.clear();
    int x, y, b;
    GET_MOUSE_POSITION(x, y, b);  // any poll delivers it
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].reason, CallbackReason::resize);
    EXPECT_EQ(events[0].width, 160);
    EXPECT_EQ(events[0].height, 40);
    EXPECT_EQ(graphics_width(), 160);
    EXPECT_EQ(graphics_depth(), 40);
    EXPECT_EQ(get_pixel(5, 5), 0x070707);  // the picture's top-left part stays
    EXPECT_EQ(get_pixel(150, 30), 0);
    EXPECT_LT(get_pixel(150, 50), 0);
    // Minimised: size 0, the framebuffer kept.
    headless::inject_resize(0, 0);
    poll_window();
    EXPECT_EQ(events.back().width, 0);
    EXPECT_EQ(graphics_width(), 0);
    EXPECT_EQ(get_pixel(5, 5), 0x070707);
}

TEST_F(WindowInputTest, CallbackMayDrawAndPollWithoutRecursion) {
    GraphicsWindowSpec spec;
    spec.width = 50;
    spec.height = 50;
    int calls = 0;
    spec.callback = [&](const WindowEvent& e) {
        ++calls;
        if (e.reason == CallbackReason::resize) {
            fill_rect(0, 0, 4, 4, RGB(1, 0, 0));
            poll_window();
            GET_WKEY1();
        }
        return 2;
    };
    ASSERT_TRUE(open_graphics_window(spec));
    headless::inject_resize(60, 60);
    headless::inject_key('k');
    poll_window();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(get_pixel(0, 0), 0x010000);
}

TEST_F(WindowInputTest, MouseClickBetweenPollsIsLatchedOnce) {
    open_window(100, 80);
    headless::click_mouse(1, 10, 20);
    int x = -1, y = -1, b = -1;
    GET_MOUSE_POSITION(x, y, b);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(events.back().reason, CallbackReason::mouse_left);
    GET_MOUSE_POSITION(x, y, b);
    EXPECT_EQ(b, 0);
    // Held right button stays reported until released.
    headless::press_mouse(2);
    GET_MOUSE_POSITION(x, y, b);
    EXPECT_EQ(b, 2);
    GET_MOUSE_POSITION(x, y, b);
    EXPECT_EQ(b, 2);
    headless::release_mouse(2);
    GET_MOUSE_POSITION(x, y, b);
    EXPECT_EQ(b, 0);
    SET_MOUSE_POSITION(33, 44);
    GET_MOUSE_POSITION(x, y, b);
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 44);
}

TEST_F(WindowInputTest, ReturnHeldAndCloseBox) {
    int closes = 0, keep = 1, control = 0;
    GraphicsWindowSpec spec;
    spec.width = 20;
    spec.height = 20;
    spec.control = &control;
    spec.on_close = [&] {
        ++closes;
        return keep;
    };
    ASSERT_TRUE(open_graphics_window(spec));
    EXPECT_EQ(control, 1);
    EXPECT_FALSE(return_key_held());
    headless::set_return_held(true);
    EXPECT_TRUE(return_key_held());
    headless::inject_close();
    poll_window();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(graphics_window_is_open());  // 1 keeps it
    keep = 0;
    headless::inject_close();
    poll_window();
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(graphics_window_is_open());
    EXPECT_EQ(control, 0);
}

TEST_F(WindowInputTest, ControlWordAndUpdateCloseTheWindow) {
    int control = 0;
    GraphicsWindowSpec spec;
    spec.control = &control;
    ASSERT_TRUE(open_graphics_window(spec));
    EXPECT_TRUE(graphics_window_is_open());
    control = 0;
    WINDOW_UPDATE(&control);
    EXPECT_FALSE(graphics_window_is_open());
}

TEST_F(WindowInputTest, PresentsAreCountedHeadless) {
    open_window(10, 10);
    const int before = headless::present_count();
    graphics_update();
    EXPECT_EQ(headless::present_count(), before + 1);
    EXPECT_TRUE(window_system_is_headless());
    EXPECT_EQ(screen_width(), 1280);
    EXPECT_EQ(screen_depth(), 1024);
}

}  // namespace
}  // namespace gittron
