// Frame files of a stepped rotation: one raster file per step under a numbered name; past
// the last number the frames replace the last one. Esc ends a recording at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "panel/frame_files.hpp"
#include "platform/headless.hpp"
#include "shell/hooks.hpp"
#include "shell/panel_codes.hpp"
#include "panel/rotation_words.hpp"
#include "tests/app/rotation_session_fixture.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;
using testing_support::RotationSession;

std::vector<std::string> frames_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("g99__", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(RotationSession, RecordedStepsWriteNumberedFrames) {
    session({"U I \"nacl.dat\"", "X", "O S", "O M 2"});
    rotation_words.continuous_mode = 2;
    rotation_words.frame_base = "g99_";
    rotation_words.frame_base_length = 4;
    rotation_words.frame_counter = 0;
    session({"O X 5 3"});
    const std::vector<std::string> frames = frames_in(folder_);
    ASSERT_EQ(frames.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(frames[static_cast<std::size_t>(k)].substr(0, 8), "g99__00" + std::to_string(k + 1));
        EXPECT_GT(fs::file_size(folder_ / frames[static_cast<std::size_t>(k)]), 1000u);
    }
    // Frames of different steps show different pictures.
    EXPECT_NE(testing_support::read_file(folder_ / frames[1]), testing_support::read_file(folder_ / frames[2]));

    // The number stops rising at 999: later frames replace the 999th, without a question
    // about the file they replace, and recording goes on.
    rotation_words.continuous_mode = 2;
    rotation_words.frame_counter = 998;
    take_shown_text();
    session({"O X 5 1"});
    const std::string first = testing_support::read_file(folder_ / "g99__999");
    ASSERT_FALSE(first.empty()) << "no 999th frame";
    session({"O X 5 3"});
    const std::vector<std::string> more = frames_in(folder_);
    EXPECT_EQ(more.size(), 4u);
    EXPECT_EQ(rotation_words.frame_counter, 999);
    EXPECT_EQ(rotation_words.continuous_mode, 2);
    EXPECT_NE(testing_support::read_file(folder_ / "g99__999"), first) << "the 999th frame was not replaced";
    for (const std::string& l : shown_lines()) {
        EXPECT_EQ(l.find("recording stopped"), std::string::npos) << l;
        EXPECT_EQ(l.find("Existing file"), std::string::npos) << l;
    }
    EXPECT_EQ(log_lines().back(), "Q");
    rotation_words.continuous_mode = 0;
    display_state() = 0;
}

// Esc typed while a recorded step draws its picture: the picture's own Esc poll takes it and
// stops the picture, and the rotation ends at its next step however many steps were asked
// for (the key stays known as the last interaction).
int32_t escape_at_picture = 0;  // the step picture (counted from 1) during which Esc comes
void (*real_sfinta)(int) = nullptr;
void sfinta_typing_escape(int code) {
    if (code == PanelStatus::busy && rotation_mode_state() == 2 && --escape_at_picture == 0) headless::inject_key(27);
    real_sfinta(code);
}

TEST_F(RotationSession, EscCaughtByAStepsPictureEndsTheRecordedRotation) {
    session({"U I \"nacl.dat\"", "X", "O S", "O M 2"});
    rotation_words.continuous_mode = 2;
    ANIFIL(0);
    real_sfinta = hooks.SFINTA;
    hooks.SFINTA = sfinta_typing_escape;
    escape_at_picture = 2;
    session({"O X 5 50"});
    hooks.SFINTA = real_sfinta;
    EXPECT_EQ(rotation_mode_state(), 0);
    EXPECT_EQ(frames_in(folder_).size(), 2u) << "the rotation ran on after Esc";
    EXPECT_EQ(log_lines().back(), "Q");
    rotation_words.continuous_mode = 0;
    display_state() = 0;
}

}  // namespace
}  // namespace gittron
