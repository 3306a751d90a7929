// The stepped rotation of display states 1-4 through the command reader: a command file
// replayed as each step, and the continuous mode whose frame files each hold the screen
// of their step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/file_name_block.hpp"
#include "devices/text_area.hpp"
#include "panel/frame_files.hpp"
#include "panel/rotation_loop.hpp"
#include "panel/rotation_words.hpp"
#include "platform/window.hpp"
#include "tests/app/rotation_session_fixture.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;
using testing_support::Position;
using testing_support::RotationSession;
using testing_support::turned;

constexpr double kDegree = 3.14159265358979323846 / 180.0;

using Picture = std::vector<std::uint32_t>;

Picture window_picture() {
    const std::uint32_t* p = region_pixels(1);
    return Picture(p, p + static_cast<std::size_t>(region_width(1)) * region_height(1));
}

// The pictures each step left on the screen.
std::vector<Picture>& step_pictures() {
    static std::vector<Picture> pictures;  // NOLINT: test capture
    return pictures;
}

// The screen's drawing area (what a saved raster file holds) of a window picture.
Picture drawing_area(const Picture& p) {
    const DeviceEntry& e = device_table.entry[std::clamp(device_table.device_number, 1, kDeviceEntries)];
    const int w = region_width(1), ym = window_y_max();
    Picture out;
    for (int row = ym - limit_max(e.y_limit); row <= ym - limit_min(e.y_limit); ++row) {
        for (int x = limit_min(e.x_limit); x <= limit_max(e.x_limit); ++x) {
            out.push_back(p[static_cast<std::size_t>(row) * w + x]);
        }
    }
    return out;
}

class SteppedRotation : public RotationSession {
protected:
    void SetUp() override {
        RotationSession::SetUp();
        step_pictures().clear();
        rotation_hooks.run_drawn = [] { step_pictures().push_back(window_picture()); };
        session({"U I \"nacl.dat\"", "X"});
    }
    void TearDown() override {
        rotation_hooks.run_drawn = no_action;
        rotation_words.continuous_mode = 0;
        display_state() = 0;
        RotationSession::TearDown();
    }
    std::vector<Position> turned_from(const std::vector<Position>& start, int axis, double degrees) {
        std::vector<Position> out;
        for (const Position& p : start) out.push_back(turned(p, axis, degrees * kDegree));
        return out;
    }
    void expect_at(const std::vector<Position>& want) {
        const std::vector<Position> got = positions();
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], want[i][k], 1e-4) << "atom " << i + 1;
        }
    }
};

// Display state 4: the last command file runs as each step. A file holding the quick
// drawing of display state 1 draws, step by step, exactly what display state 1 draws; the
// stored parameter words come back unchanged, and only the view lines are logged.
TEST_F(SteppedRotation, CommandFileRunsAsEachStep) {
    write("step.gcf", "X Q\nY R\n");
    session({"U C \"step.gcf $ keep\""});
    const FixedArray<FixedText<kEchoParameterWidth>, 3> stored = file_name_block.saved_echo_parameters;
    const std::vector<Position> start = positions();
    session({"O M 4", "O Y 10 3"});
    expect_at(turned_from(start, 2, 30.0));
    const std::vector<Picture> from_file = step_pictures();
    ASSERT_EQ(from_file.size(), 3u);
    EXPECT_NE(from_file[1], from_file[2]);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(file_name_block.saved_echo_parameters[i], stored[i]) << i;
    int view_lines = 0;
    for (const std::string& l : last_session_lines()) {
        view_lines += l.rfind("ORN Rot ", 0) == 0 ? 1 : 0;
        EXPECT_NE(l.rfind("O Y", 0), 0u) << l;
    }
    EXPECT_EQ(view_lines, 3);

    session({"U I \"nacl.dat\"", "X"});
    step_pictures().clear();
    session({"O M 1", "O Y 10 3"});
    ASSERT_EQ(step_pictures().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(drawing_area(step_pictures()[k]) == drawing_area(from_file[k])) << k;
    const std::vector<Position> turned_start = positions();
    session({"O M 4"});

    // A command file that can no longer be opened ends the stepping after its first turn;
    // the view is kept.
    fs::remove(folder_ / "step.gcf");
    session({"O Y 10 3"});
    EXPECT_EQ(rotation_mode_state(), 0);
    expect_at(turned_from(turned_start, 2, 10.0));

    // Without a command file name state 4 draws with the first built-in line.
    file_name_block.saved_echo_parameters = stored;
    control_block.category_name_flags[kCommand] = 0;
    step_pictures().clear();
    session({"O Y 10 2"});
    EXPECT_EQ(step_pictures().size(), 2u);
    EXPECT_EQ(display_state(), 1);
}

// In a window opened as start-up opens it, a step draws on the background the pictures
// outside the rotation have (black stored as its substitute), not on pure black.
TEST_F(SteppedRotation, StepsDrawOnTheBackgroundOfOtherPictures) {
    testing_support::open_window_as_at_start_up(644, 512);
    GRAFTM(GraphicsService::background);
    session({"X"});
    const auto background = static_cast<std::uint32_t>(palette.packed[1]);
    ASSERT_NE(background, 0u);
    const Picture before = drawing_area(window_picture());
    ASSERT_EQ(before.front(), background);
    step_pictures().clear();
    for (const char* state : {"O M 1", "O M 2", "O M 3"}) {
        SCOPED_TRACE(state);
        session({state, "O Y 10 1", "O M 0"});
        ASSERT_EQ(step_pictures().size(), 1u);
        const Picture step = drawing_area(step_pictures()[0]);
        EXPECT_EQ(step.front(), background);
        // The line drawings draw nothing in pure black; shaded balls may.
        if (std::string(state) != "O M 3") {
            EXPECT_EQ(std::count(step.begin(), step.end(), 0u), 0);
        }
        step_pictures().clear();
    }
}

// The label mode reaches a step file as the parameter word "$" (or "w"), which the file can
// test; the words the file was called with come back afterwards.
TEST_F(SteppedRotation, LabelModeReachesTheStepFileAsAParameterWord) {
    write("step.gcf", "Y P \"$\"\nSET View 33\nY P\nX Q\nY R\n");
    session({"U C \"step.gcf a b c\""});
    const float distance = parameters.viewing_distance;
    ASSERT_NE(distance, 33.0f);
    session({"O M 4", "O Y 10 2"});
    EXPECT_EQ(parameters.viewing_distance, distance);
    session({"O M 4 2", "O Y 10 2"});
    EXPECT_EQ(parameters.viewing_distance, 33.0f);
    EXPECT_EQ(file_name_block.saved_echo_parameters[3], "c");
}

// Continuous mode with frames in display state 2: keys start the turn, it goes on without
// further keys until Esc, and each frame file holds the screen of its step.
TEST_F(SteppedRotation, ContinuousFramesHoldTheScreenOfTheirStep) {
    const std::vector<Position> start = positions();
    session({"O S", "O M 2"});
    RotationWords& w = rotation_words;
    w.speed_request = 10.0f;
    w.continuous_mode = 2;
    ANIFIL(0);
    // Left turns about y; it goes on turning while no key or only unmapped keys come, one
    // step per poll; Esc leaves.
    session({"O", {key_left}, {'q'}, {'q'}, {27}});
    const std::size_t steps = step_pictures().size();
    EXPECT_GE(steps, 3u);
    expect_at(turned_from(start, 2, -10.0 * static_cast<double>(steps)));
    std::vector<std::string> frames;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("g99__", 0) == 0) frames.push_back(name);
    }
    std::sort(frames.begin(), frames.end());
    ASSERT_EQ(frames.size(), steps);
    // Frame k + 1 is saved before step k + 1 turns: it holds what step k drew. Read back by
    // the program's own reader into a cleared window.
    const std::vector<Position> reached = positions();
    for (std::size_t k = 1; k < frames.size(); ++k) {
        SCOPED_TRACE(frames[k]);
        session({"K S", "U R 0 \"" + frames[k] + "\""});
        TXTWDW(1);
        EXPECT_EQ(drawing_area(window_picture()), drawing_area(step_pictures()[k - 1]));
    }
    expect_at(reached);

    // Without a display and without keys the mode is left at once: nothing turns.
    session({"O"});
    expect_at(reached);
    EXPECT_EQ(rotation_mode_state(), 0);
}

}  // namespace
}  // namespace gittron
