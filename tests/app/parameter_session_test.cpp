// Parameter commands typed in a headless session (the command reader, its groups and the
// parameter changer together), and a recorded command file replayed into a fresh session.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "structure/zpar_fields.hpp"
#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/directory_table.hpp"
#include "common/scale_words.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "app/commands/command_reader.hpp"
#include "devices/cursor.hpp"
#include "shell/keyboard.hpp"
#include "structure/dataset_reader.hpp"
#include "tests/analysis/parameter_fixture.hpp"
#include "tests/app/command_session_fixture.hpp"

namespace gittron {
namespace {

using testing_support::SessionFixture;
namespace fs = std::filesystem;

// The tests type whole command lines with type_session and then read the global tables the
// commands write to. Several tests call TearDown and SetUp themselves to get a fresh session
// halfway; the pair must stay in that order, since the framework has already run the first SetUp
// and will run the last TearDown.
class ParameterSessionTest : public testing_support::TypedSession<SessionFixture> {
protected:
};

ParameterBlock& P() { return parameters; }
constexpr double kDeg = 0.017453292;

// The word to check is a function, not a value, because it has to be read after the session has
// run. It returns double so that integer and float words can share one table.
struct TypedCase {
    const char* line;
    std::function<double()> word;
    double expected;
};

TEST_F(ParameterSessionTest, TypedParameterCommands) {
    // The expected values count on a fresh session for each row: "M D *2" gives 2.0 and "M D /4"
    // gives 0.25, both from a start value of 1, whereas run one after the other they would end at
    // 0.5. Angles are typed in degrees and kept in radians, hence the kDeg factors.
    const std::vector<TypedCase> cases = {
        {"B B 2.5", [] { return P().ball_line_width; }, 2.5},
        {"B S 1.5", [] { return P().stick_line_width; }, 1.5},
        {"B W 2 -3 2", [] { return P().line_width_cue_mode; }, 2},
        {"B L -3", [] { return P().arrow_width_term; }, 3.0},
        {"B T 2 3 0.1", [] { return P().character_spacing; }, 0.1},
        {"G M 2", [] { return P().model_code; }, 50},
        {"G S 4", [] { return P().shading_code_flag; }, 0},
        {"G G 2", [] { return P().shading_switch; }, -21},   // i1 becomes 32 in the group
        {"G A 2", [] { return P().shading_switch; }, -22},
        {"G H 1.5", [] { return P().section_offset; }, 1.5},
        {"G L 23", [] { return P().stick_hiding_mode; }, 2},
        {"G V 22 6", [] { return P().stereo_angle; }, 6 * kDeg},
        {"M M 2.5", [] { return control_block.model_scale_factor; }, 2.5},
        {"M L 0.4 0.8", [] { return P().label_size_2; }, 0.8},
        {"M D *2", [] { return P().darkness; }, 2.0},
        {"M D /4", [] { return P().darkness; }, 0.25},
        {"M D -0.4 0.8 3", [] { return P().colour_cue_mode; }, 3},
        {"M E 4 30", [] { return P().density_cue_b; }, 21.0},
        {"S L 10 20 30", [] { return control_block.light_angles[1]; }, 20 * kDeg},
        {"S V -50", [] { return P().viewing_distance; }, 50.0},
        {"S V *1 4", [] { return P().perspective_flag; }, 5},
        {"S T 7", [] { return P().taper_parameter; }, 1.0},
        {"S M 2 3", [] { return P().hatch_style; }, 3},
        {"S P -3 4 5", [] { return P().label_placement_word; }, -4503},
        {"S Z -2 3", [] { return P().window_z_hi; }, 3.0},
        {"S G *2.5", [] { return control_block.grid_factor; }, 2.5},
        {"S S 12 7", [] { return P().shadow_depth_limit; }, 7.0},
        {"S K 0.5 0.5", [] { return panel_changer_words.code67_switch; }, -1},
    };
    for (const TypedCase& c : cases) {
        TearDown();
        SetUp();
        type_session({c.line});
        // The tolerance is absolute up to 1 and relative above it: 1e-5 for 0.8, 5e-4 for 50. Even
        // for -4503 it is only about 0.045, so integer words must still match exactly.
        EXPECT_NEAR(c.word(), c.expected, 1e-5 * std::max(1.0, std::fabs(c.expected))) << c.line;
    }
}

TEST_F(ParameterSessionTest, TypedAtomAndBondCommands) {
    parameters.model_code = 1;
    small_model();
    // All five commands run in one session, so the checks below see their combined result; where
    // two commands write the same word, the later one decides.
    type_session({"C R *2", "C B 0.9", "C C 99", "C S 0 5 -7", "C T 3"});
    EXPECT_FLOAT_EQ(atom_table.radius[1], 2.0f);
    EXPECT_NEAR(bond_table.bond_radius[1], 3.5f, 1e-6f);
    EXPECT_EQ(atom_table.colour_code[2], 100761);
    EXPECT_EQ(bond_table.style_code[2], 100761);

    TearDown();
    SetUp();
    // The model has to be built again after SetUp, so that the bond count of zero is the work of
    // "K B" and not of a session without a model.
    small_model();
    type_session({"K B"});
    EXPECT_EQ(bond_table.bond_count, 0);
}

TEST_F(ParameterSessionTest, DeviceChoiceQueuesTheDeviceSetUpFile) {
    // Counts the shown lines that mention the set-up file. The lines are fetched anew at each
    // call, so the same lambda serves both sessions of this test.
    const auto devini_runs = [this] {
        int n = 0;
        for (const auto& line : shown_lines()) n += line.find("$devini") != std::string::npos ? 1 : 0;
        return n;
    };
    type_session({"G D 6"});
    EXPECT_EQ(device_table.device_number, 6);
    EXPECT_EQ(devini_runs(), 1);
    // '!' or a device number of 10 and more: no set-up file.
    TearDown();
    SetUp();
    type_session({"G D! 603 0.03 4", "G D 35"});
    EXPECT_EQ(devini_runs(), 0);
    // The width lands in the table entry of device 6, so it can still be checked after "G D 35"
    // has been typed.
    EXPECT_FLOAT_EQ(device_table.entry[6].line_width, 0.03f);
    EXPECT_EQ(parameters.pen_group_mode, 35);
    // A device that is not installed: the previous one stays, without message 323.
    TearDown();
    SetUp();
    // Device 6 is chosen first so that there is a previous device to keep when 9 is refused.
    type_session({"G D 6", "G D 9"});
    EXPECT_EQ(device_table.device_number, 6);
    bool refused = false, printer_message = false;
    for (const auto& line : shown_lines()) {
        refused = refused || line.find("Device  9 not installed") != std::string::npos;
        printer_message = printer_message || line.find("Printer file could not be opened") != std::string::npos;
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(printer_message);
}

// A device that cannot begin (its plot file cannot be written) gives way to the device
// selected before, with message 323; after the system printer, to the screen.
TEST_F(ParameterSessionTest, ADeviceThatCannotBeginGivesWayToThePreviousOne) {
    const auto refused = [this] {
        bool shown = false;
        for (const auto& line : shown_lines()) {
            shown = shown || line.find("Printer file could not be opened") != std::string::npos;
        }
        return shown;
    };
    // The second file lies in a directory this test never creates, so device 6 cannot open it. The
    // resolution code must come back as 1, not the 2 typed with the failed choice: the earlier
    // selection returns with its settings.
    type_session({"G D 3 1 \"h.hgl\"", "G D 6 2 \"nodir/p.ps\""});
    EXPECT_EQ(selected_device_kind(), DeviceKind::hpgl);
    EXPECT_EQ(device_table.resolution_code, 1);
    EXPECT_TRUE(refused());
    TearDown();
    SetUp();
    type_session({"G D 8", "G D 6 \"nodir/p.ps\""});
    EXPECT_EQ(selected_device_kind(), DeviceKind::screen);
    EXPECT_FALSE(system_printer_selected());
    EXPECT_TRUE(refused());
}

// About forty parameter commands and the PostScript device.
const std::vector<std::string> kRecorded = {
    "B B 2",           "B S 1.5",        "B L 3 2",          "B T 2 3 0.1",      "G M 1",
    "G S 3",           "G L 12",         "G V 21 6",         "G U 0",            "M M 2.5",
    "M L 0.4 0.8",     "M W 1.2 1.1 0.9", "M D 0.7",         "M S 1.2 15",       "M C 1.3",
    "M H 2 3",         "M T 1.5 1.2",    "M E 3",            "S L 10 20 30",     "S A 40 50 1",
    "S R 0.02 2",      "S D 5 3",        "S C 5 3",          "S V 40 3",         "S T 0.5",
    "S M 23",          "S M 32",         "S M 41",           "S M 53 0.3 0.6",   "S M 61",
    "S Z -5 5",        "S G 1.5",        "S S 3 15",         "S P 12",           "S Q 21",
    "S K 0.3 0.5 0.7", "M C 1.1",        "B W 1.2",          "G D 6",            "S X 0.1 0.9",
    "S Y 0.2 0.8",     "S O 0.4 0.6",
};

// The parameter block and the words that travel with it, as text (one word a line).
std::string dump_parameters() {
    std::ostringstream out;
    for (int32_t g = 1; g <= kZparGroups; ++g) out << zpar_card_text(g) << "\n";
    // The block is also dumped as raw 32-bit words, so two dumps are equal only if every float
    // matches bit for bit, without rounding in the text. This needs a block that can be copied
    // bytewise; memcpy avoids reading floats through an integer pointer.
    std::vector<int32_t> words(sizeof(ParameterBlock) / sizeof(int32_t));
    std::memcpy(words.data(), &parameters, words.size() * sizeof(int32_t));
    for (std::size_t k = 0; k < words.size(); ++k) out << "word " << k << " " << words[k] << "\n";
    out << "device " << device_table.device_number << " " << device_table.resolution_code << " "
        << device_table.device_name.full() << "\n";
    out << "scale " << control_block.model_scale_factor << " " << scale_words.margin_x << " " << scale_words.margin_y
        << " origin " << control_block.picture_origin[0] << " " << control_block.picture_origin[1] << "\n";
    return out.str();
}

TEST_F(ParameterSessionTest, RecordedParametersReplayIntoAFreshSession) {
    std::vector<std::string> typed = {"U E", "rec.gtm"};
    typed.insert(typed.end(), kRecorded.begin(), kRecorded.end());
    typed.push_back("U E 1");
    type_session(typed);
    const std::string first = dump_parameters();
    EXPECT_EQ(device_table.device_number, 6) << first;
    // The Echo file is read back from disk next, so buffered output must be written out first or
    // its end could be missing.
    flush_all_units();
    const std::string recorded = testing_support::read_file(path("rec.gtm"));
    ASSERT_NE(recorded.find("G D 6"), std::string::npos) << recorded << "\n---\n" << testing_support::read_file(path("gtn99.pro"));

    TearDown();
    SetUp();
    // The recording was held in a string across the change of session and is written again here,
    // where the new session looks for it.
    write("rec.gtm", recorded);
    type_session({"U C", "rec.gtm"});
    const std::string second = dump_parameters();
    EXPECT_EQ(second, first) << recorded;
    // The replay changed something: the block is not the initial one.
    TearDown();
    SetUp();
    // Guards against an empty success: if the commands had no effect at all, the two dumps above
    // would be equal as well.
    EXPECT_NE(dump_parameters(), first);
}

// Positions taken with the cursor (here moved with the keypad keys and taken with the space
// bar) go into the log and the Echo file as cursor lines; a replay takes them from there.
TEST_F(ParameterSessionTest, CursorPositionsAreRecordedAndReplayed) {
    auto cursor_lines = [](const std::string& text) {
        std::vector<std::string> found;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (line.size() == 16 && line[0] == '#') found.push_back(line);
        }
        return found;
    };
    // Puts the pointer at a known place on a 640 by 480 screen. Both the recording and the replay
    // start from here.
    auto start_mouse = [] {
        device_table.entry[1].x_limit = device_table.window_x_limit = 639;
        device_table.entry[1].y_limit = device_table.window_y_limit = 479;
        MOUSEP(0);
        headless::move_mouse(300, 200);
    };
    start_mouse();
    // On the PostScript device the cursor stands on its preview.
    type_session({"U E", "rec.gtm", "G D 6", "S Y 0.1 0.9", "S O", "66666666 ", "S X", "44444 ", "666666666666 ", "U E 1"});
    const std::string first = dump_parameters();
    const MonitorPreview& p = device_table.preview;
    const float s = device_table.picture_scale;
    // Turns a screen pixel into a device step: offset from the preview's edge, times its factor,
    // plus 1, cut to an integer. The cut must match, because the recorded lines are compared as
    // text.
    auto device_x = [&](int x) { return static_cast<int32_t>(static_cast<float>(x - p.x_min) * p.factor + 1.0f); };
    // Screen rows count from the top and the device from the bottom, so row 200 becomes 479 - 200
    // = 279.
    const int32_t y = static_cast<int32_t>(static_cast<float>(279 - p.y_min) * p.factor + 1.0f);
    EXPECT_NEAR(control_block.picture_origin[0], static_cast<float>(device_x(308)) / s, 1e-3f) << first;
    EXPECT_NEAR(control_block.picture_origin[1], static_cast<float>(y) / s, 1e-3f);
    EXPECT_NEAR(parameters.window_x_lo, static_cast<float>(device_x(303)) / s, 1e-3f);
    EXPECT_NEAR(parameters.window_x_hi, static_cast<float>(device_x(315)) / s, 1e-3f);
    flush_all_units();
    const std::string recorded = testing_support::read_file(path("rec.gtm"));
    std::vector<std::string> expected;
    for (int x : {308, 303, 315}) expected.push_back(cursor_line(device_x(x), y, 12));
    EXPECT_EQ(cursor_lines(recorded), expected) << recorded;
    EXPECT_EQ(cursor_lines(testing_support::read_file(path("gtn99.pro"))), expected);

    TearDown();
    SetUp();
    start_mouse();
    write("rec.gtm", recorded);
    type_session({"U C", "rec.gtm"});
    // No keypad keys are typed in the replay and the pointer stands at x = 300, so equal dumps
    // mean the positions came from the recorded lines.
    EXPECT_EQ(dump_parameters(), first) << recorded;
}

}  // namespace
}  // namespace gittron
