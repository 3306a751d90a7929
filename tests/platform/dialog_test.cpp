// Dialogs answered by scripts: bound values, callback results, standard callbacks,
// modeless windows, the file dialog and the viewer's text area.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "headless_fixture.hpp"
#include "platform/dialog.hpp"
#include "platform/file_dialog.hpp"
#include "platform/text_viewer.hpp"

namespace gittron {
namespace {

using DialogTest = HeadlessTest;

// Thrown by the stop handler in place of ending the program, so that a test can catch it by type.
struct StopCalled {};

// A dialog like the window-size dialog: two limited integer entries, a toggle, a list.
struct SizeDialog {
    // The dialog writes straight into these fields, so a test can preset them before show and read
    // them afterwards.
    int width = 0, height = 0, resizable = 0, selection = 0;
    std::vector<std::string> sizes{"1280 * 1024", "1024 *  768", " 800 *  600"};
    int help_calls = 0, keep_calls = 0, refreshes = 0;
    // Stays at -1 if the OK callback never runs, which no entry within the limits could produce.
    int width_seen_by_ok = -1;

    // Builds a new dialog on each call, with controls bound to the fields, so one object can be
    // shown repeatedly. Limits apply to the entry that follows them: 0 to 1600 for the width, 0 to
    // 1200 for the height. Reading the caption has a side effect: it shows the count and then
    // raises it, so the first caption ends in 0.
    void show() {
        Dialog d;
        d.caption_bound(&refreshes, [this] { return "Window Size " + std::to_string(refreshes++); })
            .style_3d()
            .text("Specify a window width:")
            .new_line()
            .int_limits(0, 1600)
            .int_entry(width, 8)
            .int_limits(0, 1200)
            .int_entry(height, 8)
            .new_line()
            .toggle("Window resizable", resizable)
            .list_box(sizes, selection, 10)
            .button_colour(RGB(160, 220, 190))
            .default_button("&OK",
                             [this] {
                                 // Copies the width at the moment of the press, which tells
                                 // whether the entry was stored before the callback ran.
                                 width_seen_by_ok = width;
                                 return 0;
                             })
            .button("&Help",
                    [this] {
                        ++help_calls;
                        return 2;
                    })
            .button("&Keep", [this] {
                ++keep_calls;
                return 1;
            });
        d.show();
    }
};

TEST_F(DialogTest, ScriptSetsBoundValuesAndCallbackResultsKeepRefreshOrClose) {
    // The script is queued here and played by the next show, so it must be complete before that
    // call. Controls are numbered from 1 within their kind: entry 2 is the height, where 5000 is
    // cut to 1200.
    headless::script_dialog()
        .expect_caption("Window Size 0")
        .set_int(1, 1024)
        .set_int(2, 5000)  // beyond the limit: the largest allowed
        .set_toggle(1, 1)
        .select(1, 2)
        .press("Help")  // 2: refresh, stays open
        .press("&Keep")  // 1: stays open
        .press("OK");    // 0: closes
    SizeDialog sd;
    sd.show();
    // The message is evaluated only when the check fails, and then the list has a first element.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(sd.width, 1024);
    EXPECT_EQ(sd.height, 1200);
    EXPECT_EQ(sd.resizable, 1);
    EXPECT_EQ(sd.selection, 2);
    EXPECT_EQ(sd.help_calls, 1);
    EXPECT_EQ(sd.keep_calls, 1);
    EXPECT_EQ(sd.width_seen_by_ok, 1024);  // entries write through before callbacks run
    // One reading for the opening and one for Help; Keep returned 1 and caused none.
    EXPECT_EQ(sd.refreshes, 2);            // the caption was read again on the refresh only
    EXPECT_EQ(headless::pending_dialog_scripts(), 0u);
}

TEST_F(DialogTest, DefaultButtonAndCloseBox) {
    headless::script_dialog().press_default();
    SizeDialog sd;
    // The script touches no entry, so the preset 77 must reach the callback unchanged.
    sd.width = 77;
    sd.show();
    EXPECT_EQ(sd.width_seen_by_ok, 77);

    int closes = 0;
    // Two steps are needed because the callback returns 1 the first time and 0 the second.
    headless::script_dialog().close_box().close_box();
    Dialog d;
    d.caption("c").close_callback([&] { return ++closes == 1 ? 1 : 0; }).button("x", callback_exit());
    d.show();
    EXPECT_EQ(closes, 2);  // the first result 1 kept it open
    EXPECT_TRUE(failures.empty());
}

// Provokes the mistakes a script can make: none queued, steps that run out while the dialog is
// open, an unknown button and a wrong caption. Each must leave a message instead of passing
// quietly or waiting for input.
TEST_F(DialogTest, ADialogWithoutScriptOrLeftOpenFailsLoudly) {
    SizeDialog sd;
    sd.show();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("without a script"), std::string::npos);
    // Help returns 2, so the script ends with the dialog still showing.
    headless::script_dialog().press("Help");
    sd.show();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[1].find("still open"), std::string::npos);
    headless::script_dialog().press("Nope");
    sd.show();
    EXPECT_NE(failures[2].find("no button"), std::string::npos);
    headless::script_dialog().expect_caption("Other").press("OK");
    sd.show();
    EXPECT_NE(failures.back().find("expected the dialog"), std::string::npos);
    // These failures were wanted, so they are cleared along with the headless state before the
    // test ends.
    failures.clear();
    headless::reset();
}

TEST_F(DialogTest, StandardCallbacks) {
    int a = 0, b = 0;
    EXPECT_EQ(callback_exit()(), 0);
    // The comma expression counts the call and then yields the result. The first callback gives 1,
    // so the second runs and its 2 becomes the result of the chain.
    auto chain = callback_chain([&] { return ++a, 1; }, [&] { return ++b, 2; });
    EXPECT_EQ(chain(), 2);
    EXPECT_EQ(a + b, 2);
    // A first result of 0 ends the chain, so b keeps its value of 1.
    auto stops_early = callback_chain([&] { return ++a, 0; }, [&] { return ++b, 2; });
    EXPECT_EQ(stops_early(), 0);
    EXPECT_EQ(b, 1);
    set_stop_handler([] { throw StopCalled{}; });
    EXPECT_THROW(callback_stop()(), StopCalled);
    // Takes the throwing handler away so that it cannot reach later tests.
    set_stop_handler(nullptr);
}

// Scripts are taken in the order in which dialogs open: the outer one takes the first, and its
// Find button opens the inner one, which takes the second.
TEST_F(DialogTest, NestedDialogsTakeTheNextScripts) {
    std::string find = "old";
    headless::script_dialog().expect_caption("outer").press("Find").press("Quit");
    headless::script_dialog().expect_caption("please specify string").set_text(1, "needle").press("OK");
    Dialog outer;
    outer.caption("outer")
        .button("Find",
                [&] {
                    Dialog inner;
                    inner.caption("please specify string").text_entry(find, 20).button("OK", callback_exit());
                    inner.show();
                    // Returning 1 keeps the outer dialog open for the Quit step that follows.
                    return 1;
                })
        .button("Quit", callback_exit());
    outer.show();
    EXPECT_EQ(find, "needle");
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(headless::dialog_captions(), (std::vector<std::string>{"outer", "please specify string"}));
}

// The caller's variable controls the window: show_modeless sets it to 1 and returns, and the
// window goes only when WINDOW_UPDATE finds it at 0. Setting it to 0 alone closes nothing.
TEST_F(DialogTest, ModelessWindowClosesThroughItsControlWord) {
    int control = 0;
    std::string box;
    int key_calls = 0;
    Dialog d;
    d.window_style(style_no_caption | style_no_border).text("... zzZZ").position(10, 20).edit_box(box, 2, 2, [&] {
        ++key_calls;
        return 2;
    });
    d.show_modeless(control);
    EXPECT_EQ(control, 1);
    EXPECT_EQ(modeless_window_count(), 1);
    WINDOW_UPDATE(&control);  // still nonzero: stays
    EXPECT_EQ(modeless_window_count(), 1);
    control = 0;
    WINDOW_UPDATE(&control);
    EXPECT_EQ(modeless_window_count(), 0);
}

TEST_F(DialogTest, FileDialogAnswersComeFromTheList) {
    headless::answer_file_dialog("/tmp/a.dat");
    // An empty answer plays the part of a cancelled dialog.
    headless::answer_file_dialog("");
    const FileFilter data{"InpData", "*.dat"}, any{"Any", "*.*"};
    EXPECT_EQ(GET_FILTERED_FILE("/data", "/data", "a.dat", data, any, true), "/tmp/a.dat");
    EXPECT_EQ(GET_FILTERED_FILE("/data", "/data", "", data, any, false), "");
    ASSERT_EQ(headless::file_dialog_requests().size(), 2u);
    EXPECT_EQ(headless::file_dialog_requests()[0].first_filter, "*.dat");
    EXPECT_TRUE(headless::file_dialog_requests()[0].must_exist);
    EXPECT_TRUE(failures.empty());
    // Both answers are used up, so this call returns an empty name and records a failure.
    EXPECT_EQ(GET_FILTERED_FILE("t", "", "", data, any, true), "");
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(DialogTest, TextAreaFindsCutsPastesAndSaves) {
    const std::string path = ::testing::TempDir() + "viewer_test.txt";
    {
        std::ofstream(path) << "alpha beta\nbeta gamma\n";
    }
    TextArea area;
    ASSERT_TRUE(area.open_edit_file(path));
    // Positions count from 1 and 0 means not found. With alpha in 1 to 5 and a blank in 6, the
    // first beta is at 7; the line feed is 11, so the second is at 12.
    EXPECT_EQ(area.find_edit_string("beta"), 7u);
    EXPECT_EQ(area.find_edit_string("beta"), 7u);  // found again in place
    // A search starts at the current position, so it must be moved off the first match before the
    // next can be found.
    area.advance_edit_buffer(2);
    EXPECT_EQ(area.find_edit_string("beta"), 12u);
    EXPECT_EQ(area.find_edit_string("delta"), 0u);
    area.move_bof();
    // move_bof goes to the end of the text, and the search does not wrap round to the start.
    EXPECT_EQ(area.find_edit_string("alpha"), 0u);
    area.move_tof();
    EXPECT_EQ(area.find_edit_string("alpha"), 1u);
    area.cut();  // the selected "alpha"
    EXPECT_EQ(area.text(), " beta\nbeta gamma\n");
    area.move_bof();
    area.paste();
    // The paste lands after the last line feed, where move_bof put the position.
    EXPECT_EQ(area.text(), " beta\nbeta gamma\nalpha");
    area.select_all();
    area.copy();
    EXPECT_EQ(text_clipboard(), area.text());
    // The standard Save, Save As and Open through the file dialog.
    std::string name = path;
    // Pads the name with blanks to a fixed width of 164; saving must ignore the padding, and the
    // calls that replace the name must keep that width.
    name.resize(164, ' ');
    EXPECT_EQ(edit_file_save(area, "*.txt", name), 1);
    const std::string other = ::testing::TempDir() + "viewer_test2.txt";
    headless::answer_file_dialog(other);
    EXPECT_EQ(edit_file_save_as(area, "*.txt", name), 1);
    EXPECT_EQ(name.size(), 164u);
    EXPECT_EQ(name.substr(0, other.size()), other);
    TextArea again;
    headless::answer_file_dialog(path);
    EXPECT_EQ(edit_file_open(again, "*.txt", name), 1);
    // Reads back from disk what the first save wrote, through a second area that shares nothing
    // with the first.
    EXPECT_EQ(again.text(), " beta\nbeta gamma\nalpha");
    headless::answer_file_dialog("");  // cancelled: nothing changes
    EXPECT_EQ(edit_file_open(again, "*.txt", name), 1);
    // The name still begins with the path of the last successful open, as the cancelled one left
    // it alone.
    EXPECT_EQ(name.substr(0, path.size()), path);
    std::remove(path.c_str());
    std::remove(other.c_str());
}

TEST_F(DialogTest, TextAreaDialogRunsItsStartupCallback) {
    TextArea area;
    // The check runs inside show, not while the script is being queued. It finds "x" only if the
    // startup callback has run before the first script step.
    headless::script_dialog().run([&] { EXPECT_EQ(area.text(), "x"); }).press("Quit");
    Dialog d;
    d.window_style(style_topmost)
        .caption("file")
        .area_background(RGB(200, 200, 220))
        .text_area(area, 75, 20)
        .button("Quit", callback_exit())
        .startup_callback([&] {
            area.set_text("x");
            return 1;
        });
    d.show();
    EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace gittron
