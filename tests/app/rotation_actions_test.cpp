// The rotation mode's action dispatcher and display parameters on a drawn NaCl cell, and
// the faults of the rotation mode that are mended: each case shows the sound behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "common/bond_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "devices/device_layer.hpp"
#include "devices/segment_clip.hpp"
#include "panel/display_parameters.hpp"
#include "panel/frame_files.hpp"
#include "panel/rotation_actions.hpp"
#include "panel/rotation_loop.hpp"
#include "panel/rotation_words.hpp"
#include "platform/window.hpp"
#include "support/golden_picture.hpp"
#include "support/png_image.hpp"
#include "tests/app/rotation_session_fixture.hpp"
#include "tests/app/screen_device_setup.hpp"

namespace gittron {
namespace {

using testing_support::Position;
using testing_support::RotationSession;
using testing_support::turned;

constexpr float kPi = 3.1415927f;

// The picture of the last run's last step, as the rotation left it on the screen.
std::vector<std::uint32_t>& last_picture() {
    static std::vector<std::uint32_t> picture;  // NOLINT: test capture
    return picture;
}
void capture_picture() {
    const std::uint32_t* p = region_pixels(1);
    last_picture().assign(p, p + static_cast<std::size_t>(region_width(1)) * region_height(1));
}

// Visits the pixels of the picture area of the last run: visit(x, screen row, rgb).
template <class Visit>
void for_picture_pixels(Visit&& visit) {
    const int w = region_width(1), h = region_height(1);
    const std::uint32_t* pixels = last_picture().data();
    if (last_picture().size() != static_cast<std::size_t>(w) * h) return;
    for (int row = 0; row < h; ++row) {
        const int y = h - 1 - row;
        for (int x = 0; x < w; ++x) {
            if (x < clip_rectangle.low_x || x > clip_rectangle.high_x || y < clip_rectangle.low_y || y > clip_rectangle.high_y) continue;
            visit(x, row, pixels[row * w + x]);
        }
    }
}

class RotationActions : public RotationSession {
protected:
    void TearDown() override {
        rotation_hooks.run_drawn = no_action;
        RotationSession::TearDown();
    }
    void SetUp() override {
        RotationSession::SetUp();
        rotation_hooks.run_drawn = capture_picture;
        session({"U I \"nacl.dat\"", "X"});
    }
    // ARRDEC on one action code, with the loop's words as a run left them.
    int32_t act(int32_t code) {
        rotation_words.repeat_flag = 1;
        control_block.status = code;
        ARRDEC();
        return control_block.status;
    }
    std::vector<std::string> view_lines() {
        last_lines_.clear();
        float out = 0.0f;
        const std::size_t before = log_lines().size();
        ANIPAR(92, out);
        const std::vector<std::string> all = log_lines();
        for (std::size_t i = before; i < all.size(); ++i) last_lines_.push_back(all[i]);
        return last_lines_;
    }
    std::vector<std::string> last_lines_;
};

// What one action code does to the motion and speed words. With no input left to wait
// for, an action that stops the motion leaves the mode (status 1).
TEST_F(RotationActions, ActionCodesSetTheMotionWords) {
    struct Case {
        const char* what;
        int32_t code;
        int32_t axis_before;
        float step_before;
        int32_t previous_action;
        int32_t status_after;
        int32_t axis_after;
        float step_after;
        float base_after;
    };
    const float b = 0.1f;
    const Case cases[] = {
        {"same way doubles", 2, 2, b, 2, 141, 2, 2 * b, b},
        {"opposite way stops", 3, 2, b, 3, 1, 2, 0.0f, b},
        {"new axis starts at the base step", 4, 2, 2 * b, 4, 141, 1, b, b},
        {"keypad 4 turns about z", 6, 1, 0.0f, 6, 141, 3, b, b},
        {"a click keeps its code", 5, 1, 0.0f, 0, 5, 1, -b, b},
        {"faster doubles the base only", 8, 2, b, 8, 141, 2, b, 2 * b},
        {"slower halves the base only", 9, 2, b, 9, 141, 2, b, b / 2},
        {"stop", 10, 2, b, 10, 1, 2, 0.0f, b},
        {"blank leaves", 12, 2, b, 12, 12, 2, b, b},
        {"m leaves", 13, 2, b, 13, 13, 2, b, b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rotation_words.motion_mode = kMotionRotate;
        rotation_words.motion_axis = c.axis_before;
        rotation_words.step_angle = c.step_before;
        rotation_words.base_step = b;
        rotation_words.previous_action_code = c.previous_action;
        rotation_words.change_flags.fill(0);
        EXPECT_EQ(act(c.code), c.status_after);
        EXPECT_EQ(rotation_words.motion_axis, c.axis_after);
        EXPECT_FLOAT_EQ(rotation_words.step_angle, c.step_after);
        EXPECT_FLOAT_EQ(rotation_words.base_step, c.base_after);
        EXPECT_EQ(rotation_words.change_flags[kChangeRotationKeys], c.code >= 2 && c.code <= 7 ? 1 : 0);
    }
}

TEST_F(RotationActions, ModeAndDisplayStateCodes) {
    RotationWords& w = rotation_words;
    display_state() = 0;
    // Without a fixed magnification the shift mode is passed over.
    parameters.magnification_flag = 0;
    w.motion_mode = kMotionRotate;
    act(20);
    EXPECT_EQ(w.motion_mode, kMotionStep);
    act(20);
    EXPECT_EQ(w.motion_mode, kMotionRotate);
    parameters.magnification_flag = 1;
    act(20);
    act(20);
    EXPECT_EQ(w.motion_mode, kMotionShift);
    w.motion_mode = kMotionRotate;
    // In display state 0 the recording choice is skipped.
    w.continuous_mode = 0;
    act(21);
    EXPECT_EQ(w.continuous_mode, 1);
    act(21);
    EXPECT_EQ(w.continuous_mode, 0);
    // Display state 0 again switches the discs and asks for one redraw.
    w.disc_mode = 0;
    EXPECT_EQ(act(15), 15);
    EXPECT_EQ(w.disc_mode, 1);
    EXPECT_EQ(w.held_group, 5);
    // Sequence variants beep in display state 0 and then wait.
    EXPECT_EQ(act(18), 1);
    // State 4 without a command file name is state 1.
    EXPECT_EQ(act(17), 17);
    EXPECT_EQ(display_state(), 1);
    EXPECT_EQ(panel_status_value(), 42);
    EXPECT_EQ(act(16), 16);
    EXPECT_EQ(display_state(), 3);
    act(18);
    EXPECT_EQ(w.sequence_variant, 1);
    act(19);
    EXPECT_EQ(w.sequence_variant, 2);
    display_state() = 0;
}

TEST_F(RotationActions, StepModeTurnsQuarterTurnsThatEnterTheTransform) {
    RotationWords& w = rotation_words;
    const std::vector<Position> start = positions();
    SRCOOR(1);
    SRCOOR(2);
    w.motion_mode = kMotionStep;
    w.motion_axis = 2;
    act(2);
    std::vector<Position> want;
    for (const Position& p : start) want.push_back(turned(p, 2, kPi / 2));
    const std::vector<Position> got = positions();
    for (std::size_t i = 0; i < got.size(); ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][static_cast<std::size_t>(k)], want[i][static_cast<std::size_t>(k)], 1e-4);
    }
    // Leaving composes the quarter turn: the model rebuilt from its start shows it.
    w.motion_axis = 4;
    REALPR();
    SRCOOR(3);
    const std::vector<Position> rebuilt = positions();
    for (std::size_t i = 0; i < got.size(); ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rebuilt[i][static_cast<std::size_t>(k)], want[i][static_cast<std::size_t>(k)], 1e-4);
    }
    w.motion_mode = kMotionRotate;
}

// A lattice alignment and a quarter turn in the step mode leave "ALN Dir !" and the view
// transform in the log; typed in a fresh session they turn the model to the same view.
TEST_F(RotationActions, LatticeAlignmentReplaysInAFreshSession) {
    RotationWords& w = rotation_words;
    const std::size_t logged = log_lines().size();
    float out = 0.0f;
    ANIPAR(91, out);
    SRCOOR(1);
    SRCOOR(2);
    w.motion_mode = kMotionStep;
    act(8);  // align on the first lattice direction
    act(4);  // a quarter turn about x
    // The closing steps of the rotation command.
    w.motion_axis = 4;
    REALPR();
    SRCOOR(3);
    ANIPAR(92, out);
    SRCOOR(4);
    w.motion_mode = kMotionRotate;
    const std::vector<Position> reached = positions();
    const std::vector<std::string> all = log_lines();
    const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(logged), all.end());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "ALN Dir ! -1  0  0");

    TearDown();
    SetUp();
    std::vector<testing_support::Typed> replay;
    for (const std::string& l : lines) replay.emplace_back(l);
    session(replay);
    const std::vector<Position> got = positions();
    ASSERT_EQ(got.size(), reached.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], reached[i][k], 1e-4) << "atom " << i + 1;
    }
}

// Centring in the shift mode: the model moves onto its centre, the shift enters the
// transform (so the closing rebuild keeps it), and a pending shift is composed first.
TEST_F(RotationActions, CentringEntersTheTransform) {
    RotationWords& w = rotation_words;
    session({"T X 3"});
    SRCOOR(1);
    SRCOOR(2);
    REALIN(0);
    rotation_mode_state() = 0;
    w.motion_mode = kMotionShift;
    w.last_composed_axis = 1;
    w.last_composed_mode = kMotionShift;
    w.pending_angle = 0.1f;  // a shift of 0.5729578 along -y not yet composed
    act(22);
    auto mean = [](int k) {
        double sum = 0.0;
        int n = 0;
        for (int32_t i = 1; i <= atom_table.count(); ++i) {
            if (element_of(i) == 1) continue;
            sum += k == 0 ? atom_table.x[i] : k == 1 ? atom_table.y[i] : atom_table.z[i];
            ++n;
        }
        return sum / n;
    };
    const Position centred{mean(0), mean(1), mean(2)};
    for (double v : centred) EXPECT_NEAR(v, 0.0, 1e-4);
    SRCOOR(3);
    EXPECT_NEAR(mean(0), 0.0, 1e-4);
    EXPECT_NEAR(mean(1), -0.5729578, 1e-4);  // the pending shift came after the centring
    EXPECT_NEAR(mean(2), 0.0, 1e-4);
    w.motion_mode = kMotionRotate;
}

TEST_F(RotationActions, MagnificationStepsFromTheRealValue) {
    session({"MGN Modl 20"});
    float out = 0.0f;
    ANIPAR(91, out);
    ANIPAR(1, out);
    EXPECT_EQ(std::string(rotation_words.value_text.full()), " 9.99");
    EXPECT_FLOAT_EQ(out, 1.0f);
    ANIPAR(113, out);
    EXPECT_NEAR(scale_factor(), 20.05f, 1e-4);
    EXPECT_NEAR(rotation_words.zoom_factor, 20.05f / 20.0f, 1e-5);
    ASSERT_EQ(view_lines().size(), 1u);
    EXPECT_EQ(last_lines_[0], "MGN Modl  20.05");
}

TEST_F(RotationActions, GroupValuesAndChangeLines) {
    float out = 0.0f;
    ANIPAR(91, out);
    // Viewing distance: the slider's top end is 1000, written in a field that holds it.
    rotation_words.slider_position = 1.0f;
    ANIPAR(122, out);
    EXPECT_FLOAT_EQ(parameters.viewing_distance, 1000.0f);
    ANIPAR(2, out);
    EXPECT_EQ(std::string(rotation_words.value_text.full()), " 999.");
    EXPECT_NEAR(out, 1.0f, 1e-3);
    // Darkness: down from 1.0 to 0.9 turns the background white.
    ANIPAR(131, out);
    EXPECT_NEAR(parameters.colour_cue_b, 0.9f, 1e-6);
    EXPECT_EQ(parameters.background_brightness, 255);
    ANIPAR(133, out);
    EXPECT_EQ(parameters.background_brightness, 0);
    // Magnification down from 0 falls back.
    session({"MGN Modl 0"});
    rotation_words.magnification_value = 0.0f;
    ANIPAR(111, out);
    EXPECT_FLOAT_EQ(scale_factor(), 0.0f);
    // Switches.
    ANIPAR(115, out);
    ANIPAR(125, out);
    ANIPAR(135, out);
    const std::vector<std::string> lines = view_lines();
    const std::vector<std::string> want = {"MGN Modl   0.00", "SET View  1000.00", "MDF Dark 1.00  1.00",
                                           parameters.model_code % 10 == 0 ? "GEN Ball" : "GEN Cups",
                                           parameters.cell_display_mode == 0 ? "GEN Unit 1" : "GEN Unit 0",
                                           "GEN View " + std::to_string(parameters.stereo_code)};
    EXPECT_EQ(lines, want);
    // Group 4 in degrees per step; below 0.01 in the last four columns.
    rotation_words.speed_request = -0.5f;
    rotation_words.shown_step = 0.5f * kPi / 180.0f;
    display_state() = 0;
    ANIPAR(4, out);
    EXPECT_EQ(std::string(rotation_words.value_text.full()), " 0.50");
    EXPECT_NEAR(out, 0.5f, 1e-5);
    rotation_words.value_text = "X    ";
    rotation_words.shown_step = 0.005f * kPi / 180.0f;
    ANIPAR(4, out);
    EXPECT_EQ(std::string(rotation_words.value_text.full()), "X.005");
    // Activity.
    ANIPAR(-4, out);
    EXPECT_FLOAT_EQ(out, 0.0f);
    rotation_words.shown_step = 0.5f * kPi / 180.0f;
    ANIPAR(-4, out);
    EXPECT_FLOAT_EQ(out, -1.0f);
}

// The value text and slider position each group shows, over the edges of its range.
TEST_F(RotationActions, GroupValueTextsAndSliders) {
    struct Case {
        const char* what;
        int group;
        float value;        // the group's word: distance, cue end value B, step in degrees
        int32_t cue_mode;   // group 3
        float request;      // group 4: the speed request (negated once taken)
        int32_t state;      // group 4: the display state
        const char* text;
        float slider;
    };
    const Case cases[] = {
        {"no perspective", 2, 0.0f, 0, 0.0f, 0, "  0.0", 0.0f},
        {"distance 50", 2, 50.0f, 0, 0.0f, 0, " 50.0", 0.56632f},
        {"distance 150", 2, 150.0f, 0, 0.0f, 0, " 150.", 0.72525f},
        {"distance beyond the field", 2, 2000.0f, 0, 0.0f, 0, " 999.", 1.0f},
        {"no darkness cueing", 3, 0.3f, 0, 0.0f, 0, " 1.00", 0.5f},
        {"darkness 0.1", 3, 0.1f, 1, 0.0f, 0, " 0.10", 0.0f},
        {"darkness 1", 3, 1.0f, 1, 0.0f, 0, " 1.00", 0.5f},
        {"darkness beyond the field", 3, 20.0f, 1, 0.0f, 0, " 9.99", 1.0f},
        {"step as requested", 4, 0.5f, 0, -0.5f, 0, " 0.50", 0.5f},
        {"no request: one degree in the middle", 4, 0.5f, 0, 0.0f, 0, " 0.50", 0.42474f},
        {"shaded state: its own factor", 4, 5.0f, 0, -1.0f, 3, " 10.0", 0.67474f},
    };
    RotationWords& w = rotation_words;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parameters.viewing_distance = c.group == 2 ? c.value : 0.0f;
        parameters.colour_cue_mode = c.cue_mode;
        parameters.colour_cue_b = c.group == 3 ? c.value : 1.0f;
        w.speed_request = c.request;
        w.shown_step = c.value * kPi / 180.0f;
        w.state3_speed_factor = 2.0f;
        display_state() = c.state;
        float out = -1.0f;
        ANIPAR(c.group, out);
        EXPECT_EQ(std::string(w.value_text.full()), c.text);
        EXPECT_NEAR(out, c.slider, 1e-4);
    }
    display_state() = 0;
    // Magnification: the value in use, shown at most 9.99.
    session({"MGN Modl 2"});
    float out = 0.0f;
    ANIPAR(1, out);
    EXPECT_EQ(std::string(w.value_text.full()), " 2.00");
    EXPECT_NEAR(out, 0.65051f, 1e-4);
}

// The bond colours of a run stay in their main colour's ramp however far a shift takes
// the model towards the viewer.
TEST_F(RotationActions, ShiftedBondColoursStayInTheirRamp) {
    rotation_words.motion_mode = kMotionShift;
    session({"O Z 30 20"});
    rotation_words.motion_mode = kMotionRotate;
    const int32_t t = parameters.colour_steps;
    std::set<int32_t> allowed;
    for (int32_t b = 1; b <= bond_slots_in_use(); ++b) {
        const int32_t m = std::abs(bond_table.style_code[b]) / 1000;
        const int32_t c = (std::max(m, 1) - 1) % parameters.main_colour_count;
        for (int32_t i = c * t + 1; i <= c * t + t; ++i) allowed.insert(i);
    }
    const std::uint32_t background = static_cast<std::uint32_t>(palette.packed[1]);
    std::set<std::uint32_t> seen;
    for_picture_pixels([&](int, int, std::uint32_t rgb) {
        if (rgb != background) seen.insert(rgb);
    });
    ASSERT_FALSE(seen.empty()) << rotation_words.steps_drawn << " " << device_layer.lines_drawn;
    for (std::uint32_t rgb : seen) {
        const int index = palette_index_of(rgb);
        EXPECT_TRUE(allowed.count(index) == 1) << "palette index " << index;
    }
}

// With perspective, atoms that a shift takes to or behind the eye are left out instead of
// dividing by zero or turning the picture inside out.
TEST_F(RotationActions, PerspectiveShiftPastTheEyeDrawsOnlyWhatIsInFront) {
    session({"SET View 30"});
    ASSERT_NE(parameters.perspective_flag, 0);
    rotation_words.motion_mode = kMotionShift;
    rotation_words.disc_mode = 1;
    const int32_t lines = device_layer.lines_drawn;
    session({"O Z 30 20"});
    rotation_words.motion_mode = kMotionRotate;
    rotation_words.disc_mode = 0;
    EXPECT_GT(device_layer.lines_drawn, lines);
    EXPECT_EQ(rotation_words.steps_drawn > 0, true);
}

// Discs cut by the bottom of the picture area keep the part inside: the lowest row with
// anything drawn holds a wide piece of a disc, not the one-pixel bottom of a whole disc.
TEST_F(RotationActions, DiscsCutByTheEdgeKeepTheirInside) {
    // A fixed magnification with the picture origin at the window's lower left corner: the
    // discs of the atoms around the origin are cut by the picture's edges.
    // Turned so that no bond runs along the edge.
    session({"MGN Modl 4", "S O 0 0", "R Z 17", "R X 11"});
    rotation_words.disc_mode = 1;
    session({"O Y 0.001 1"});
    rotation_words.disc_mode = 0;
    const std::uint32_t background = static_cast<std::uint32_t>(palette.packed[1]);
    const int bottom = region_height(1) - 1 - static_cast<int>(std::ceil(clip_rectangle.low_y));
    int longest = 0, run = 0;
    for_picture_pixels([&](int, int row, std::uint32_t rgb) {
        if (row != bottom) return;
        run = rgb != background ? run + 1 : 0;
        longest = std::max(longest, run);
    });
    EXPECT_GE(longest, 8);
}

TEST_F(RotationActions, StartCoordinatesComeBackOnlyForTheSameModel) {
    const std::vector<Position> start = positions();
    SRCOOR(1);
    SRCOOR(2);
    turn_or_shift_model(2, 0.5f, false);
    const std::vector<Position> turned_view = positions();
    atom_table.atom_count += 1;
    SRCOOR(3);
    atom_table.atom_count -= 1;
    EXPECT_EQ(positions(), turned_view);
    SRCOOR(3);
    EXPECT_EQ(positions(), start);
}

TEST_F(RotationActions, TinyAndNegativeStepsEnd) {
    const int32_t drawn = rotation_words.steps_drawn;
    session({"O X 0.0002"});
    EXPECT_LE(rotation_words.steps_drawn - drawn, 7200);
    EXPECT_GT(rotation_words.steps_drawn - drawn, 0);
    // A negative step with a count turns the other way and ends after its run; the next
    // line runs as typed.
    const std::vector<Position> start = positions();
    session({"O X -5 3", "R X 15"});
    const std::vector<Position> got = positions();
    for (std::size_t i = 0; i < got.size(); ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][static_cast<std::size_t>(k)], start[i][static_cast<std::size_t>(k)], 1e-4);
    }
}

// After a run the picture area holds exactly what a fresh drawing of the reached view shows.
TEST_F(RotationActions, StepPictureEqualsAFreshDrawing) {
    session({"O Y 3 20"});
    const std::vector<std::uint32_t> after_run = last_picture();
    session({"O"});
    const std::vector<std::uint32_t> fresh = last_picture();
    ASSERT_EQ(after_run.size(), fresh.size());
    ASSERT_FALSE(after_run.empty());
    const std::uint32_t background = static_cast<std::uint32_t>(palette.packed[1]);
    int differing = 0, drawn = 0;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        differing += after_run[i] != fresh[i] ? 1 : 0;
        drawn += fresh[i] != background ? 1 : 0;
    }
    EXPECT_GT(drawn, 500);
    EXPECT_EQ(differing, 0);
}

TEST_F(RotationActions, ReplayedViewLinesTurnTheModelAsItStands) {
    const std::vector<Position> start = positions();
    session({"ORN Rot 1 0 0 1 0", "ORN Rot 2 0 1 0 0", "ORN Rot 3 -1 0 0 0.5"});
    const std::vector<Position> got = positions();
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Position& p = start[i];
        EXPECT_NEAR(got[i][0], p[2], 1e-5);
        EXPECT_NEAR(got[i][1], p[1], 1e-5);
        EXPECT_NEAR(got[i][2], -p[0] + 0.5, 1e-5);
    }
}

}  // namespace
}  // namespace gittron

namespace gittron {
namespace {

// The wire picture of the NaCl cell after 20 steps of 3 degrees about y, on the 640 x 480
// screen, against the reviewed picture (GITTRON_UPDATE_GOLDEN=1 writes it).
class RotationGolden : public RotationActions {};

TEST_F(RotationGolden, WirePictureOfTheCellAfterTwentySteps) {
    session({"O Y 3 20"});
    test::RgbImage now;
    now.width = region_width(1);
    now.height = region_height(1);
    now.pixels = last_picture();
    ASSERT_EQ(now.pixels.size(), static_cast<std::size_t>(now.width) * now.height);
    test::expect_golden_picture(now, "rotation_wire_nacl.png");
}

// The window once the rotation has ended and the next line is asked for, in a window of
// 640 x 480 opened as start-up opens it: the picture and the prompt, as a screenshot of the
// real window shows them (GITTRON_UPDATE_GOLDEN=1 writes the reviewed picture).
class RotationWindowGolden : public RotationSession {
protected:
    void TearDown() override {
        headless::set_failure_handler(nullptr);
        RotationSession::TearDown();
    }
};

TEST_F(RotationWindowGolden, TheWindowAfterTwentyStepsShowsThePictureAndThePrompt) {
    testing_support::open_window_as_at_start_up(644, 512);
    GRAFTM(GraphicsService::background);
    static test::RgbImage now;
    now = {};
    // The line after the rotation finds no input left: the window is taken then, and Q ends.
    headless::set_failure_handler([](const std::string&) {
        if (!now.pixels.empty()) return;
        now.width = region_width(1);
        now.height = region_height(1);
        const std::uint32_t* p = region_pixels(1);
        now.pixels.assign(p, p + static_cast<std::size_t>(now.width) * now.height);
        headless::type_line("Q");
    });
    session({"U I \"nacl.dat\"", "X", "O Y 3 20"}, false);
    ASSERT_EQ(now.width, 640);
    ASSERT_EQ(now.height, 480);
    test::expect_golden_picture(now, "rotation_wire_nacl_window.png");
}

}  // namespace
}  // namespace gittron
