// The on-screen rotation in a real window (Xvfb), driven by xdotool: a held group button
// released and another field clicked at once, Esc during a recorded rotation, and the value
// field of the rotation panel after a change. The window is 1216 x 840 pixels with the
// control panel on, so the rotation panel's half columns are 32 pixels wide and its rows 30.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support/gittron_run.hpp"
#include "e2e/support/xvfb_session.hpp"

namespace gittron::e2e {
namespace {

constexpr const char* kNaCl =
    "TITL NaCl\nCELL 5.64\nATOM Na1 0 0 0\nATOM Cl1 1/2 1/2 1/2\nSPGR F m -3 m\nBDIS Na Cl 2.5 3.0\nEND\n";

// Each test runs on a private Xvfb: the window size and the pixel places need it.
class XvfbRotation : public XvfbRun {
protected:
    void SetUp() override {
        XvfbRun::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!have_program("Xvfb") || !own_.start()) GTEST_SKIP() << "the rotation panel's places need a private Xvfb";
    }

    // Starts the program with the window open, the panel on and the NaCl cell drawn, then
    // types O and waits until the rotation panel has replaced the strip.
    bool start_rotation_of_cell(RunningGittron& program, const std::vector<std::string>& before_o = {}) {
        const std::string& display = own_.display();
        RunOptions options;
        options.files["nacl.dat"] = kNaCl;
        const auto window = open_sized_window(program, display, options, 1216, 840);
        if (!window || !panel_on(display, program)) return false;
        window_ = *window;
        std::vector<std::string> lines = {"U I \"nacl.dat\"", "X"};
        lines.insert(lines.end(), before_o.begin(), before_o.end());
        type_lines(display, lines);
        if (!logged(program, lines.back())) return false;
        return start_rotation(display);
    }

    // Types O and waits until the rotation panel has replaced the strip.
    bool start_rotation(const std::string& display) {
        const auto before = settled_screenshot(display);
        if (!before) return false;
        type_lines(display, {"O"});
        const bool changed = wait_for(
            [&] {
                const auto shot = screenshot(display);
                return shot && shot->pixels != before->pixels;
            },
            60s);
        return changed && settled_screenshot(display).has_value();
    }

    // Screen point of rotation-panel field (row r, half column c counted from the fifth
    // panel column).
    std::pair<int, int> field(int r, int c) const {
        return {window_.x + (c + 8 - 1) * 32 + 16, window_.y + (r - 1) * 30 + 15};
    }
    void click_field(const std::string& display, int r, int c) {
        const auto [x, y] = field(r, c);
        click(display, x, y);
        std::this_thread::sleep_for(300ms);
    }

    // The log holds a line beginning with `start` (waits up to `limit`).
    static bool logged(const RunningGittron& program, const std::string& start, std::chrono::seconds limit = 60s) {
        return wait_for(
            [&] {
                const auto log = log_so_far(program);
                return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
            },
            limit);
    }

    PrivateXvfb own_;
    Rect window_;
};

// The viewing distance's up button held, then released and its reset clicked in one go (the
// loop, busy with the held group, polls only between): the release ends the repeat and the
// reset acts, so leaving writes the distance 0.
TEST_F(XvfbRotation, AReleaseAndAClickBetweenTwoPollsAreBothSeen) {
    const std::string& display = own_.display();
    RunningGittron program;
    ASSERT_TRUE(start_rotation_of_cell(program)) << read_text_file(program.user_folder() / "gtn99.pro");
    const auto [up_x, up_y] = field(2, 13);
    const auto [reset_x, reset_y] = field(2, 16);
    capture({"xdotool", "mousemove", std::to_string(up_x), std::to_string(up_y), "mousedown", "1"}, display);
    std::this_thread::sleep_for(700ms);
    capture({"xdotool", "mouseup", "1", "mousemove", std::to_string(reset_x), std::to_string(reset_y), "click", "1"},
            display);
    std::this_thread::sleep_for(1s);
    capture({"xdotool", "key", "Escape"}, display);
    ASSERT_TRUE(logged(program, "SET View")) << read_text_file(program.user_folder() / "gtn99.pro");
    const auto log = log_so_far(program);
    const auto set = std::find_if(log.rbegin(), log.rend(), [](const std::string& l) { return l.rfind("SET View", 0) == 0; });
    EXPECT_EQ(*set, "SET View     0.00");
    quit(display, program);
}

// A recorded rotation (display state 2, continuous with frame files) turning until Esc: one
// Esc leaves it at once, whatever the program was doing when it came (drawing the step's
// picture, saving its frame or painting the panel), and no frame follows. (Where the Esc
// lands is a matter of timing: as often as not the step's picture takes it.)
TEST_F(XvfbRotation, OneEscLeavesARecordedRotationAtOnce) {
    const std::string& display = own_.display();
    RunningGittron program;
    // Frame files allowed; display state 2: the outlines drawn again at each step.
    ASSERT_TRUE(start_rotation_of_cell(program, {"O S", "O M 2"})) << read_text_file(program.user_folder() / "gtn99.pro");
    click_field(display, 2, 1);  // continuous
    click_field(display, 2, 1);  // continuous with frame files
    click_field(display, 2, 4);  // turn about y until stopped
    const auto frames = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(program.user_folder())) n += e.path().filename().string().rfind("g99__", 0) == 0;
        return n;
    };
    ASSERT_TRUE(wait_for([&] { return frames() >= 5; }, 60s)) << "no frames were recorded";
    capture({"xdotool", "key", "Escape"}, display);
    EXPECT_TRUE(logged(program, "ORN Rot 3", 20s)) << "Esc did not leave the rotation";
    const int after_escape = frames();
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(frames(), after_escape);
    quit(display, program);
}

// In a full-redraw state the darkness stepped down and up again: the row of the up button, the
// value field and the activity cell shows what it showed before, with no trace of the value
// shown between.
TEST_F(XvfbRotation, TheDarknessRowAfterDownAndUpIsTheRowBefore) {
    const std::string& display = own_.display();
    RunningGittron program;
    ASSERT_TRUE(start_rotation_of_cell(program)) << read_text_file(program.user_folder() / "gtn99.pro");
    click_field(display, 4, 2);  // display state 1
    const Rect row{window_.x + (21 - 1) * 32, window_.y + 2 * 30, 4 * 32, 30};
    const auto pixels = [&](const Image& shot) {
        std::vector<std::uint32_t> out;
        for (int y = row.y; y < row.y + row.height; ++y)
            for (int x = row.x; x < row.x + row.width; ++x) out.push_back(shot.at(x, y));
        return out;
    };
    const auto before = settled_screenshot(display);
    ASSERT_TRUE(before.has_value());
    click_field(display, 3, 9);   // darkness down
    ASSERT_TRUE(settled_screenshot(display).has_value());
    click_field(display, 3, 13);  // and up again
    const auto after = settled_screenshot(display);
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(pixels(*after) == pixels(*before)) << "the darkness row keeps a trace of the value shown between";
    capture({"xdotool", "key", "Escape"}, display);
    ASSERT_TRUE(logged(program, "MDF Dark")) << read_text_file(program.user_folder() / "gtn99.pro");
    quit(display, program);
}

}  // namespace
}  // namespace gittron::e2e
