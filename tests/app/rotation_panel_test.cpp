// The rotation panel with the control panel on, driven through the real command reader: a
// NaCl cell drawn, Z M 0, O, then clicks on the rotation panel's fields one at a time. The
// clicks act as the keys do; leaving writes the changed view lines, which replay to the same
// view and parameters in a fresh session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "panel/panel_block.hpp"
#include "panel/rotation_actions.hpp"
#include "panel/rotation_panel.hpp"
#include "panel/panel_services.hpp"
#include "panel/rotation_words.hpp"
#include "platform/headless.hpp"
#include "platform/window.hpp"
#include "shell/graphics_window.hpp"
#include "shell/keyboard.hpp"
#include "support/golden_picture.hpp"
#include "support/png_image.hpp"
#include "tests/app/rotation_session_fixture.hpp"
#include "tests/app/screen_device_setup.hpp"

namespace gittron {
namespace {

using testing_support::Position;

// Inputs fed one at a time whenever the program polls with nothing queued; a click waits
// until the button of the one before has come up.
struct Input {
    bool click = false;
    std::function<void()> feed;
};
std::deque<Input>& pending_inputs() {
    static std::deque<Input> inputs;  // NOLINT: test input queue
    return inputs;
}

void feed_next_input() {
    if (input_may_come() || pending_inputs().empty()) return;
    if (pending_inputs().front().click && keyboard_block.previous_buttons != 0) return;
    auto next = std::move(pending_inputs().front().feed);
    pending_inputs().pop_front();
    next();
}

// Window pixel (x, row from the top) of the middle of rotation-panel field (row r, half
// column c counted from the fifth panel column).
void field_pixel(int r, int c, int& x, int& y) {
    const PanelGeometry& g = panel_block.geometry;
    const PixelBox b = g.box(r, c + 8, c + 8);
    x = (b.left + b.right) / 2;
    y = window_y_max() - (b.bottom + b.top) / 2;
}

class RotationPanel : public testing_support::RotationSession {
protected:
    void SetUp() override {
        RotationSession::SetUp();
        headless::keep_typed_lines_for_line_reads(false);
        close_graphics_window();
        GraphicsWindowSpec spec;
        spec.width = 1216;
        spec.height = 840;
        spec.resizable = true;
        spec.callback = [](const WindowEvent& e) { return CLBACK(e); };
        open_graphics_window(spec);
        testing_support::select_screen_as_at_start_up();
        GRAFTM(GraphicsService::background);
        MOUSEP(0);
        pending_inputs().clear();
        panel_services.idle = feed_next_input;
        headless::set_failure_handler([](const std::string& why) {
            std::fprintf(stderr, "headless failure: %s\n", why.c_str());
            std::abort();
        });
    }
    void TearDown() override {
        headless::set_failure_handler(nullptr);
        panel_services.idle = no_action;
        pending_inputs().clear();
        RotationSession::TearDown();
    }

    static void click(int r, int c, int button = 1) {
        pending_inputs().push_back({true, [=] {
            int x = 0, y = 0;
            field_pixel(r, c, x, y);
            headless::click_mouse(button, x, y);
        }});
    }
    // A click on the slider of row r at position s (0 left end, 1 right end).
    static void slide(int r, float s) {
        pending_inputs().push_back({true, [=] {
            const PanelGeometry& g = panel_block.geometry;
            int x = 0, y = 0;
            field_pixel(r, 11, x, y);
            x = g.x0 + static_cast<int>(std::lround((8.5f + 1.5f * s) * static_cast<float>(g.column_pixels)));
            headless::click_mouse(1, x, y);
        }});
    }
    // The left button pressed on field (r, c) and held; `then` runs once it is down.
    static void press_and_hold(int r, int c, std::function<void()> then) {
        pending_inputs().push_back({true, [=] {
            int x = 0, y = 0;
            field_pixel(r, c, x, y);
            headless::move_mouse(x, y);
            headless::press_mouse(1);
            then();
        }});
    }
    static void leave() { click(4, 18); }
    static void type(const std::string& line) {
        pending_inputs().push_back({false, [=] { headless::type_line(line); }});
    }
    // A line typed at the first poll, from its turn in the queue on, at which `ready` holds.
    static void type_when(std::function<bool()> ready, std::string line) {
        pending_inputs().push_back({false, [=] { type_or_wait(ready, line); }});
    }
    static void type_or_wait(const std::function<bool()>& ready, const std::string& line) {
        if (ready()) {
            headless::type_line(line);
        } else {
            pending_inputs().push_front({false, [=] { type_or_wait(ready, line); }});
        }
    }
    // Something to look at while the program waits for the next input.
    static void look(std::function<void()> f) {
        pending_inputs().push_back({true, [f = std::move(f)] {
            f();
            feed_next_input();
        }});
    }

    // Lines typed before the panel is on, then Z M 0, then the queued inputs, then Q.
    void run(const std::vector<std::string>& typed) {
        type("Q");
        write("gtn99.ini", "Y R\n");
        close_unit(25);
        control_block.next_replay_unit = 25;
        control_block.current_input_unit = control_block.keyboard_unit;
        open_unit(25, path("gtn99.ini").string(), OpenMode::old_file);
        for (const std::string& line : typed) headless::type_line(line);
        headless::type_line("Z M 0");
        READCO();
    }

    // A fresh session: the cell read and drawn, then the lines typed.
    void replay(const std::vector<std::string>& lines) {
        TearDown();
        SetUp();
        std::vector<std::string> typed = {"U I \"nacl.dat\"", "X"};
        typed.insert(typed.end(), lines.begin(), lines.end());
        run(typed);
    }
    // The parameter block equals `want` but for the model extent, which each picture
    // measures afresh.
    static void expect_same_parameters(ParameterBlock want) {
        want.model_extent_xy = parameters.model_extent_xy;
        EXPECT_EQ(std::memcmp(&want, &parameters, sizeof(ParameterBlock)), 0);
    }

    // The lines of the last session after Z M 0, without Q.
    std::vector<std::string> lines_after_panel_on() {
        std::vector<std::string> out;
        bool on = false;
        for (std::string l : log_lines()) {
            while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
            if (l.rfind("# A GITTRON", 0) == 0) on = false;
            if (l == "Z M 0") {
                on = true;
                out.clear();
                continue;
            }
            if (on && l != "Q" && l.rfind("Y Window", 0) != 0) out.push_back(l);
        }
        return out;
    }
};

void expect_positions(const std::vector<Position>& got, const std::vector<Position>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], want[i][k], 1e-4) << "atom " << i + 1;
    }
}

using testing_support::turned;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// Display state 0: every field of the left block, the groups of magnification, viewing
// distance and step, a help click, and the fields this state refuses.
TEST_F(RotationPanel, EveryFieldOfTheLineDrawingActsAsItsKeyDoes) {
    RotationWords& w = rotation_words;
    std::vector<Position> start, after_quarter, before_stop_click;
    float base = 0.0f, extent = 0.0f, scale = 0.0f;
    std::vector<std::string> help;
    type("O");
    look([&] {
        start = positions();
        base = w.base_step;
        EXPECT_FLOAT_EQ(base, 0.5f * static_cast<float>(kDegree));
        EXPECT_EQ(rotation_panel_memory.value_texts[4].str(), " 0.50");  // painted from the live value
    });
    click(1, 1);  // next motion mode: step (no shift without a fixed magnification)
    look([&] { EXPECT_EQ(w.motion_mode % 10, kMotionStep); });
    click(1, 3);  // a quarter turn about x, negative
    look([&] { after_quarter = positions(); });
    click(1, 1);
    look([&] { EXPECT_EQ(w.motion_mode % 10, kMotionRotate); });
    click(2, 1);  // continuous
    look([&] { EXPECT_EQ(w.continuous_mode, 1); });
    click(2, 4);  // turn about y, positive, until stopped
    look([&] { EXPECT_NEAR(w.step_angle, base, 1e-7); });
    click(1, 2);  // faster: refused while moving
    look([&] {
        EXPECT_FLOAT_EQ(w.base_step, base);
        before_stop_click = positions();
    });
    click(2, 3);  // stop
    look([&] {
        EXPECT_FLOAT_EQ(w.step_angle, 0.0f);
        EXPECT_NE(positions(), after_quarter);
    });
    click(1, 2);  // faster
    look([&] { EXPECT_FLOAT_EQ(w.base_step, 2.0f * base); });
    click(3, 4);  // slower
    look([&] { EXPECT_FLOAT_EQ(w.base_step, base); });
    click(2, 1);  // continuous off: frame recording is not offered in this state
    look([&] { EXPECT_EQ(w.continuous_mode, 0); });
    click(3, 2);  // without continuous mode a direction turns while the button is down
    look([&] { EXPECT_FLOAT_EQ(w.step_angle, 0.0f); });
    click(1, 5);  // sequence variants: not in this state
    click(2, 5);
    click(3, 5);  // quick view: refused in this state
    look([&] {
        EXPECT_EQ(w.sequence_variant, 0);
        EXPECT_EQ(w.quick_view_state, 0);
    });
    click(4, 1);  // discs on, then off
    look([&] { EXPECT_EQ(w.disc_mode, 1); });
    click(4, 1);
    look([&] { EXPECT_EQ(w.disc_mode, 0); });
    click(3, 1);  // back to the start view
    look([&] { expect_positions(positions(), start); });
    // Magnification: up from the fitted value, the slider's middle (1.0), reset (automatic).
    look([&] { scale = scale_factor(); });
    click(1, 13);
    look([&] {
        EXPECT_GT(parameters.magnification_flag, 0);
        EXPECT_NEAR(scale_factor(), scale + 0.05f, 1e-4);
    });
    slide(1, 0.5f);
    look([&] { EXPECT_NEAR(scale_factor(), 1.0f, 1e-4); });
    click(1, 16);
    look([&] { EXPECT_LE(parameters.magnification_flag, 0); });
    // Viewing distance: up from 0 is held off the model (the bell) at the nearest distance
    // the picture's scale takes, slider, down, reset.
    click(2, 13);
    look([&] {
        extent = parameters.model_extent_xy[5];
        EXPECT_NEAR(parameters.viewing_distance, extent / 0.95f, 1e-4);
    });
    slide(2, 0.5f);
    look([&] { EXPECT_NEAR(parameters.viewing_distance, std::pow(10.0f, 1.5f), 1e-3); });
    click(2, 9);
    look([&] {
        EXPECT_NEAR(parameters.viewing_distance, std::pow(10.0f, 1.5f) - 0.5f, 1e-3);
        EXPECT_EQ(rotation_panel_memory.value_texts[2].str(), " 31.1");
    });
    click(2, 16);
    look([&] { EXPECT_EQ(parameters.perspective_flag, 0); });
    // Step: up doubles, down halves; with no speed asked for, the slider's three quarters
    // is ten degrees and the reset one degree.
    click(4, 13);
    look([&] { EXPECT_FLOAT_EQ(w.base_step, 2.0f * base); });
    click(4, 9);
    look([&] { EXPECT_FLOAT_EQ(w.base_step, base); });
    slide(4, 0.75f);
    look([&] {
        EXPECT_NEAR(w.base_step, 10.0 * kDegree, 1e-6);
        EXPECT_EQ(rotation_panel_memory.value_texts[4].str(), " 10.0");
    });
    click(4, 16);
    look([&] {
        EXPECT_NEAR(w.base_step, kDegree, 1e-7);
        set_keep_shown_text(true);
    });
    click(2, 4, 2);  // help, and no turn
    look([&] {
        help = shown_lines();
        set_keep_shown_text(false);
        EXPECT_FLOAT_EQ(w.step_angle, 0.0f);
    });
    click(3, 16);  // darkness and the switches: refused in this state
    click(1, 18);
    look([&] { EXPECT_EQ(w.change_flags[kChangeDarkness] + w.change_flags[kChangeModel], 0); });
    // z negative, x positive, z positive, y negative: one step of one degree each, the
    // release stopping it.
    for (const auto& [r, c] : {std::pair{3, 2}, std::pair{3, 3}, std::pair{1, 4}, std::pair{2, 2}}) click(r, c);
    leave();
    run({"U I \"nacl.dat\"", "X"});

    std::vector<Position> want;
    for (Position p : start) {
        p = turned(p, 3, -kDegree);
        p = turned(p, 1, kDegree);
        p = turned(p, 3, kDegree);
        want.push_back(turned(p, 2, -kDegree));
    }
    expect_positions(positions(), want);
    bool help_shown = false;
    for (const std::string& l : help) help_shown = help_shown || l.find("Turns about y, positive") != std::string::npos;
    EXPECT_TRUE(help_shown);

    // Exactly the changed lines, in order: magnification, distance, then the view.
    const std::vector<std::string> lines = lines_after_panel_on();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "MGN Modl   0.00");
    EXPECT_EQ(lines[1], "SET View     0.00");
    for (int i = 2; i < 5; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)].rfind("ORN Rot " + std::to_string(i - 1), 0), 0u);

    // A fresh session typing those lines reaches the same view and parameter block.
    const std::vector<Position> reached = positions();
    ParameterBlock reached_parameters = parameters;
    replay(lines);
    expect_positions(positions(), reached);
    // SET View 0 switches perspective off and, as the command does, leaves the doubled
    // distance of the last one, which only perspective reads.
    reached_parameters.double_viewing_distance = parameters.double_viewing_distance;
    expect_same_parameters(reached_parameters);
}

// The full-redraw display states: darkness, the three switches, quick view and the sequence
// variants, which the line drawing refuses; the display-state fields; back to the line
// drawing and out. A status value of 999 repaints the whole panel, 155 one cell.
TEST_F(RotationPanel, FullRedrawStatesTakeDarknessSwitchesQuickViewAndVariants) {
    RotationWords& w = rotation_words;
    int32_t model_units = 0, cell_mode = 0;
    std::vector<std::uint32_t> full;
    PixelBox quick_cell;
    int changed_outside = 0, changed_inside = 0;
    type("O");
    look([&] {
        model_units = parameters.model_code % 10;
        cell_mode = parameters.cell_display_mode;
    });
    click(4, 2);  // display state 1
    look([&] { EXPECT_EQ(display_state(), 1); });
    click(3, 9);  // darkness down: a white background
    look([&] {
        EXPECT_NEAR(parameters.colour_cue_b, 0.9f, 1e-6);
        EXPECT_EQ(parameters.background_brightness, 255);
    });
    click(3, 16);  // reset: black again
    look([&] {
        EXPECT_NEAR(parameters.colour_cue_b, 1.0f, 1e-6);
        EXPECT_EQ(parameters.background_brightness, 0);
    });
    click(1, 18);  // ball / cups
    click(2, 18);  // cell display
    click(3, 18);  // stereo on and off again
    click(3, 18);
    look([&] {
        EXPECT_NE(parameters.model_code % 10, model_units);
        EXPECT_NE(parameters.cell_display_mode != 0, cell_mode != 0);
        EXPECT_EQ(parameters.stereo_code, 0);
    });
    click(3, 5);  // quick view on
    look([&] {
        EXPECT_EQ(w.quick_view_state, 1);
        EXPECT_FLOAT_EQ(parameters.stick_line_width, 1.001f);
        // 999 paints everything; 155 then changes only row 3 cell 5 ("1" becomes "n").
        panel_status_value() = 999;
        CHRMEN(1);
        const std::uint32_t* p = region_pixels(1);
        full.assign(p, p + static_cast<std::size_t>(region_width(1)) * region_height(1));
        w.quick_view_state = 2;
        panel_status_value() = 155;
        CHRMEN(1);
        w.quick_view_state = 1;
        quick_cell = panel_block.geometry.box(3, 13, 13);
        const int width = region_width(1), height = region_height(1);
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                const std::size_t i = static_cast<std::size_t>(row) * width + x;
                if (region_pixels(1)[i] == full[i]) continue;
                const bool inside = quick_cell.contains(x, height - 1 - row);
                (inside ? changed_inside : changed_outside) += 1;
            }
        }
    });
    click(3, 5);  // quick view off: the line widths come back
    look([&] {
        EXPECT_EQ(w.quick_view_state, 2);
        EXPECT_NE(parameters.stick_line_width, 1.001f);
    });
    click(1, 5);  // non-H atoms
    look([&] { EXPECT_EQ(w.sequence_variant, 1); });
    click(2, 5);  // group $ atoms, then none
    look([&] { EXPECT_EQ(w.sequence_variant, 2); });
    click(2, 5);
    look([&] { EXPECT_EQ(w.sequence_variant, 0); });
    click(4, 3);
    look([&] { EXPECT_EQ(display_state(), 2); });
    click(4, 4);
    look([&] { EXPECT_EQ(display_state(), 3); });
    click(4, 5);  // a command file without a Command-category name: state 1
    look([&] { EXPECT_EQ(display_state(), 1); });
    click(4, 1);  // the line drawing again
    look([&] { EXPECT_EQ(display_state(), 0); });
    leave();
    run({"U I \"nacl.dat\"", "X"});

    EXPECT_GT(changed_inside, 0);
    EXPECT_EQ(changed_outside, 0);
    const std::vector<std::string> lines = lines_after_panel_on();
    const std::vector<std::string> want = {"MDF Dark 1.00  1.00", model_units == 0 ? "GEN Cups" : "GEN Ball",
                                           cell_mode == 0 ? "GEN Unit 0" : "GEN Unit 1", "GEN View 0"};
    EXPECT_EQ(lines, want);

    // Display state 3 drew its steps: its step line shades the picture (G S).
    ParameterBlock reached_parameters = parameters;
    EXPECT_GT(reached_parameters.shading_switch, 0);
    replay(lines);
    // The step lines of the full-redraw states run unlogged, as every queued line does: the
    // shading they switched and the light frame of their shaded pictures are not part of the
    // written view.
    reached_parameters.shading_switch = parameters.shading_switch;
    reached_parameters.light_matrix = parameters.light_matrix;
    expect_same_parameters(reached_parameters);
}

// In continuous mode a group button keeps acting after its click until a second click in
// its row; in the step mode "faster" aligns on the first lattice direction; the leave field
// of the third panel column ends the mode too.
TEST_F(RotationPanel, ContinuousGroupRepeatsUntilClickedAgainAndStepModeAligns) {
    RotationWords& w = rotation_words;
    float base = 0.0f, repeating = 0.0f, stopped = 0.0f;
    type("O");
    click(2, 1);  // continuous
    look([&] { base = w.base_step; });
    click(4, 13);  // step up, repeating
    look([&] {
        repeating = w.base_step;
        EXPECT_GE(repeating, 2.0f * base);
        EXPECT_EQ(w.held_group, 4);
    });
    click(4, 13);  // the second click stops it
    look([&] {
        stopped = w.base_step;
        EXPECT_GT(stopped, repeating);  // it went on doubling until then
        EXPECT_EQ(w.held_group, 0);
    });
    click(2, 14);  // the value field does nothing
    look([&] { EXPECT_FLOAT_EQ(w.base_step, stopped); });
    click(2, 1);  // continuous off
    click(1, 1);  // step mode
    click(1, 2);  // align on the first lattice direction
    look([&] {
        EXPECT_EQ(w.aligned_direction_code, 100);
        EXPECT_EQ(w.motion_mode % 10, kMotionStep);
    });
    click(4, -3);  // row 4 of the third panel column
    run({"U I \"nacl.dat\"", "X"});
    EXPECT_EQ(rotation_mode_state(), 0);
    const std::vector<std::string> lines = lines_after_panel_on();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "ALN Dir ! -1  0  0");
}

// A group button held, then released and another field clicked, all between two polls of
// the loop (the loop was busy): the release ends the group's repeat and the click acts.
int release_phase = 0;  // 1: once the group is held, the next poll finds the release and the click
void release_and_click_reset() {
    if (release_phase != 1 || rotation_words.held_group != 4) {
        feed_next_input();
        return;
    }
    release_phase = 2;
    headless::release_mouse(1);
    int x = 0, y = 0;
    field_pixel(4, 16, x, y);
    headless::click_mouse(1, x, y);
}

TEST_F(RotationPanel, AReleaseFollowedByAClickBeforeTheNextPollEndsTheHeldGroup) {
    RotationWords& w = rotation_words;
    panel_services.idle = release_and_click_reset;
    release_phase = 0;
    type("O");
    press_and_hold(4, 13, [] { release_phase = 1; });  // the step's up button
    look([&] {
        EXPECT_EQ(release_phase, 2);
        EXPECT_EQ(w.held_group, 0) << "the release was not seen";
        // The reset acted: one degree a step, as no speed was asked for.
        EXPECT_NEAR(w.base_step, kDegree, 1e-7);
    });
    leave();
    run({"U I \"nacl.dat\"", "X"});
    EXPECT_EQ(rotation_mode_state(), 0);
}

// Esc typed while a held group repeats: the group row's repaint draws its labels, whose Esc
// polls take the key; the rotation ends all the same.
int escape_phase = 0;  // 1: Esc comes at the next poll; 2: then the button comes up
void escape_while_held() {
    if (escape_phase == 1) {
        escape_phase = 2;
        headless::inject_key(27);
        return;
    }
    if (escape_phase == 2) {
        escape_phase = 3;
        headless::release_mouse(1);
        return;
    }
    feed_next_input();
}

TEST_F(RotationPanel, EscWhileAGroupRepeatsLeavesTheRotation) {
    panel_services.idle = escape_while_held;
    escape_phase = 0;
    type("O");
    press_and_hold(2, 13, [] { escape_phase = 1; });  // the viewing distance's up button
    pending_inputs().push_back({true, [] {
                                    const bool left = rotation_words.motion_axis == 4;
                                    EXPECT_TRUE(left) << "Esc did not leave the rotation";
                                    if (!left) {
                                        int x = 0, y = 0;
                                        field_pixel(4, 18, x, y);
                                        headless::click_mouse(1, x, y);
                                    } else {
                                        feed_next_input();
                                    }
                                }});
    run({"U I \"nacl.dat\"", "X"});
    EXPECT_EQ(rotation_mode_state(), 0);
}

// The viewing distance stepped up from none in the line drawing is held off the model (the
// bell); the next rotation then starts with it: the picture's scale accepts that distance.
TEST_F(RotationPanel, TheDistanceHeldOffTheModelLetsTheNextRotationStart) {
    int steps_before = 0;
    std::vector<std::string> said;
    type("O");
    click(2, 13);  // the viewing distance up from none
    look([&] { EXPECT_GT(parameters.viewing_distance, 0.0f); });
    leave();
    type_when(
        [&] {
            set_keep_shown_text(true);
            steps_before = rotation_words.steps_drawn;
            return true;
        },
        "O");
    look([&] {
        said = shown_lines();
        set_keep_shown_text(false);
        EXPECT_GT(rotation_words.steps_drawn, steps_before) << "the second rotation drew nothing";
    });
    leave();
    run({"U I \"nacl.dat\"", "X"});
    for (const std::string& l : said) EXPECT_EQ(l.find("Increase view distance"), std::string::npos) << l;
}

// The disc switch (row 4 cell 1 in the line drawing) repaints row 4 and also the two cells
// whose colour follows the disc mode (row 2 cell 3, row 3 cell 4): they then look as a full
// repaint paints them, with discs on and off.
TEST_F(RotationPanel, TheDiscSwitchRepaintsTheCellsThatShowTheDiscMode) {
    std::vector<int> differing;
    const auto compare_with_full_repaint = [&] {
        const int width = region_width(1), height = region_height(1);
        const std::uint32_t* p = region_pixels(1);
        const std::vector<std::uint32_t> shown(p, p + static_cast<std::size_t>(width) * height);
        panel_status_value() = 999;
        CHRMEN(1);
        const PixelBox cells[2] = {panel_block.geometry.box(2, 11, 11), panel_block.geometry.box(3, 12, 12)};
        int n = 0;
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                const std::size_t i = static_cast<std::size_t>(row) * width + x;
                const bool inside = cells[0].contains(x, height - 1 - row) || cells[1].contains(x, height - 1 - row);
                n += inside && shown[i] != region_pixels(1)[i] ? 1 : 0;
            }
        }
        differing.push_back(n);
    };
    type("O");
    click(4, 1);  // discs on
    look(compare_with_full_repaint);
    click(4, 1);  // discs off
    look(compare_with_full_repaint);
    leave();
    run({"U I \"nacl.dat\"", "X"});
    EXPECT_EQ(differing, (std::vector<int>{0, 0}));
}

// The darkness stepped down and up again in a full-redraw state: its row (the up button, the
// value field and the activity cell) then looks as a full repaint paints it, with no trace of
// the value shown before.
TEST_F(RotationPanel, TheValueRowAfterAChangeIsTheRowAFullRepaintPaints) {
    int differing = -1;
    const auto compare_with_full_repaint = [&] {
        const int width = region_width(1), height = region_height(1);
        const std::vector<std::uint32_t> shown(region_pixels(1), region_pixels(1) + static_cast<std::size_t>(width) * height);
        panel_status_value() = 999;
        CHRMEN(1);
        const PixelBox row = panel_block.geometry.box(3, 21, 24);
        differing = 0;
        for (int r = 0; r < height; ++r) {
            for (int x = 0; x < width; ++x) {
                const std::size_t i = static_cast<std::size_t>(r) * width + x;
                differing += row.contains(x, height - 1 - r) && shown[i] != region_pixels(1)[i] ? 1 : 0;
            }
        }
    };
    type("O");
    click(4, 2);  // display state 1
    click(3, 9);  // darkness down
    click(3, 13);  // and up again
    look(compare_with_full_repaint);
    click(4, 1);
    leave();
    run({"U I \"nacl.dat\"", "X"});
    EXPECT_EQ(differing, 0);
}

// Labels drawn while the rotation panel is painted, with the pixels each changed.
struct DrawnLabel {
    std::string text;
    std::vector<std::pair<int, int>> pixels;  // x, y upwards
};
std::vector<DrawnLabel>& drawn_labels() {
    static std::vector<DrawnLabel> labels;  // NOLINT: test capture
    return labels;
}
void (*real_draw_text)(int32_t, int32_t, const char*, int32_t) = nullptr;
void draw_text_recorded(int32_t x, int32_t y, const char* text, int32_t length) {
    const int width = region_width(1), height = region_height(1);
    const std::vector<std::uint32_t> before(region_pixels(1), region_pixels(1) + static_cast<std::size_t>(width) * height);
    real_draw_text(x, y, text, length);
    DrawnLabel l{std::string(text, static_cast<std::size_t>(length)), {}};
    for (int r = 0; r < height; ++r) {
        for (int px = 0; px < width; ++px) {
            const std::size_t i = static_cast<std::size_t>(r) * width + px;
            if (before[i] != region_pixels(1)[i]) l.pixels.emplace_back(px, height - 1 - r);
        }
    }
    drawn_labels().push_back(std::move(l));
}

// Each label of the rotation panel is centred in its field: the disc cell's "D_1_" (a D with
// a subscript 1) and the value texts (an at sign, five characters, two at signs: fixed pitch)
// draw no pixel outside their fields.
TEST_F(RotationPanel, TheDiscLabelAndTheValuesStayInsideTheirFields) {
    std::vector<DrawnLabel> labels;
    type("O");
    look([&] {
        real_draw_text = panel_services.draw_text;
        panel_services.draw_text = draw_text_recorded;
        drawn_labels().clear();
        panel_status_value() = 999;
        CHRMEN(1);
        panel_services.draw_text = real_draw_text;
        labels = drawn_labels();
    });
    leave();
    run({"U I \"nacl.dat\"", "X"});
    const PanelGeometry& g = panel_block.geometry;
    int values = 0, discs = 0;
    for (const DrawnLabel& l : labels) {
        std::vector<PixelBox> fields;
        if (l.text == "D_1_") {
            ++discs;
            fields.push_back(g.box(4, 9, 9));
        } else if (!l.text.empty() && l.text[0] == '@') {
            ++values;
            for (int r = 1; r <= 4; ++r) fields.push_back(g.box(r, 22, 23));
        } else {
            continue;
        }
        int outside = 0;
        for (const std::pair<int, int>& p : l.pixels) {
            outside += std::none_of(fields.begin(), fields.end(), [&p](const PixelBox& b) { return b.contains(p.first, p.second); }) ? 1 : 0;
        }
        EXPECT_FALSE(l.pixels.empty()) << l.text;
        EXPECT_EQ(outside, 0) << "pixels of \"" << l.text << "\" outside its field";
    }
    EXPECT_EQ(discs, 2);  // shadow and face
    EXPECT_EQ(values, 8);
}

// The strip above the picture area, top row first, where `keep` holds (x, y upwards).
template <class Keep>
std::vector<std::uint32_t> strip_pixels(Keep keep) {
    const PanelGeometry& g = panel_block.geometry;
    const std::uint32_t* p = region_pixels(1);
    std::vector<std::uint32_t> out;
    for (int row = 0; p != nullptr && row < graphics_depth(); ++row) {
        const int y_up = window_y_max() - row;
        if (y_up <= g.picture_bottom) break;
        for (int x = 0; x < graphics_width(); ++x) {
            if (keep(x, y_up)) out.push_back(p[static_cast<std::size_t>(row) * graphics_width() + x] & 0xFFFFFFu);
        }
    }
    return out;
}

// Leaving the on-screen rotation paints the normal strip back as it stood before: no margin
// keeps the rotation panel's background and no trace of its separators or labels stays. (The
// status row shows the state the panel returns to; its first answer keys are left out.)
TEST_F(RotationPanel, TheStripAfterTheRotationIsTheStripBeforeIt) {
    static std::vector<std::uint32_t> before, after;
    const auto not_answer_keys = [](int x, int y_up) {
        const PixelBox keys = panel_block.geometry.box(4, 5, 8);
        return !(x >= keys.left && x <= keys.right && y_up >= keys.bottom && y_up <= keys.top);
    };
    // The strip is taken once the panel stands, right before O is typed, and again when
    // the next line is asked for after the rotation.
    type_when(
        [=] {
            if (panel_state.panel_active != 1) return false;
            before = strip_pixels(not_answer_keys);
            return true;
        },
        "O");
    leave();
    pending_inputs().push_back({false, [=] {
                                    after = strip_pixels(not_answer_keys);
                                    headless::type_line("Q");
                                }});
    run({"U I \"nacl.dat\"", "X"});
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.size(), after.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < before.size(); ++i) differing += before[i] != after[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "pixels of the strip that the rotation panel left behind";
}

// The rotation panel as it looks: a window of 1216 x 840 opened as start-up opens it, Z M 0,
// the NaCl cell read and drawn, the text area cleared of the drawing time (P C), then O. The
// framebuffer is taken while the line drawing waits for its first key or click, which is
// what a screenshot of the real window shows then (GITTRON_UPDATE_GOLDEN=1 writes the
// reviewed picture).
class RotationPanelGolden : public RotationPanel {
protected:
    void SetUp() override {
        RotationPanel::SetUp();
        testing_support::open_window_as_at_start_up(1220, 872);
        ASSERT_EQ(graphics_width(), 1216);
        ASSERT_EQ(graphics_depth(), 840);
        GRAFTM(GraphicsService::background);
        MOUSEP(0);
    }
};

TEST_F(RotationPanelGolden, ThePanelOfTheLineDrawingMatchesTheReviewedPicture) {
    static test::RgbImage now;
    now = {};
    for (const char* line : {"U I \"nacl.dat\"", "X", "O Y 3 20"}) type(line);
    // The next lines only once the twenty steps are done: typed earlier, they would reach
    // the rotation's key polls and stop it.
    const auto turned = [this] {
        const std::vector<std::string> lines = log_lines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("ORN Rot 3", 0) == 0; });
    };
    for (const char* line : {"P C", "O"}) type_when(turned, line);
    // The window right of the item column (two columns of 64 pixels), which shows the
    // shipped menu's items and not the rotation.
    look([] {
        const int left = 128;
        now.width = graphics_width() - left;
        now.height = graphics_depth();
        const std::uint32_t* p = region_pixels(1);
        for (int row = 0; row < now.height; ++row) {
            for (int x = left; x < graphics_width(); ++x) now.pixels.push_back(p[static_cast<std::size_t>(row) * graphics_width() + x] & 0xFFFFFFu);
        }
    });
    leave();
    run({});
    EXPECT_EQ(rotation_mode_state(), 0);
    ASSERT_EQ(now.pixels.size(), (1216u - 128u) * 840u);
    test::expect_golden_picture(now, "rotation_panel_wire_nacl.png");
}

}  // namespace
}  // namespace gittron
