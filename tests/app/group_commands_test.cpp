// The command groups as the command reader runs them: typed lines reach the right routine
// with the right code, or give message 303 (unknown letter), 304 (refused selection),
// 312 (inappropriate device) or 316 (subsystem not built yet).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/parameter_changer.hpp"
#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/directory_table.hpp"
#include "common/build_paths.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "common/shift_slots.hpp"
#include "common/view_block.hpp"
#include "platform/headless.hpp"
#include "app/commands/command_reader.hpp"
#include "shell/command_table.hpp"
#include "app/commands/group_services.hpp"
#include "app/commands/group_view.hpp"
#include "shell/unbuilt_services.hpp"
#include "tests/shell/command_reader_fixture.hpp"
#include "tests/app/command_session_fixture.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;

// One call the groups made, with the arguments the routine found.
struct Call {
    std::string routine;
    int32_t code;
    int32_t i1, i2, i3;
    float r2;
    std::string card;  // the line being run
};

class GroupCommandsTest : public testing_support::CommandSessionFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // Files the commands write (plot files of a chosen device) go to the test folder.
        previous_folder_ = fs::current_path();
        fs::current_path(folder_);
        const std::string user = folder_.string() + "/";
        for (int row : {kUserFolder, kDataFolder, kCommandFolder}) {
            directory_table.rows[row].assign(user);
            directory_table.lengths[row] = static_cast<int32_t>(user.size());
        }
        set_group_call_observer([this](std::string_view routine, int32_t code) {
            const CommandReaderBlock& r = command_reader;
            calls_.push_back({std::string(routine), code, r.integer_arguments[1], r.integer_arguments[2],
                              r.integer_arguments[3], r.real_arguments[2],
                              r.card_line.str()});
        });
    }
    void TearDown() override {
        set_group_call_observer(nullptr);
        std::error_code ec;
        fs::current_path(previous_folder_, ec);
        ShellFixture::TearDown();
    }
    fs::path previous_folder_;
    // Runs one line; returns the calls as "ROUTINE code" and the messages shown.
    std::string run_line(const std::string& line) {
        calls_.clear();
        type_session({line});
        std::string out;
        for (const auto& c : calls_) out += (out.empty() ? "" : ",") + c.routine + " " + std::to_string(c.code);
        for (const auto& shown : shown_lines()) {
            for (const char* m : {"Label ERROR", "Model locked", "Inappropriate device", "Action not possible"}) {
                if (shown.find(m) != std::string::npos) out += std::string(out.empty() ? "" : ",") + m;
            }
        }
        return out;
    }
    // The line gives the expected calls and messages first; what the parameter changer
    // itself says afterwards is its own business.
    void expect_calls(const std::string& line, const std::string& expected) {
        const std::string got = run_line(line);
        EXPECT_TRUE(got == expected || got.rfind(expected + ",", 0) == 0) << got << " for " << expected;
    }
    std::vector<Call> calls_;
};

struct LineCase {
    const char* line;
    const char* expected;  // calls and messages, in order
};

TEST_F(GroupCommandsTest, ParameterGroupsPassTheirCodes) {
    const std::vector<LineCase> cases = {
        {"B B 2", "CHAPAR 61"},          {"B T 1 1", "CHAPAR 66"},       {"B Q", "Label ERROR"},
        {"B P", ""},  {"C R 1.5", "CHAPAR 1"},         {"C V -1", "CHAPAR 6"},
        {"C T 2", "CHAPAR 7"},           {"C F 3", "CHAPAR 86"},          {"C G", "CHAPAR 87"},
        {"C X", "Label ERROR"},          {"G B", "CHAPAR 21"},            {"GEN Unit 1", "CHAPAR 27"},
        {"GEN Cups", "CHAPAR 22"},       {"G R", "Label ERROR"},
        {"GEN View 1", "CHAPAR 29"},     {"G O", "CHAPAR 24"},            {"G S", "CHAPAR 26"},
        {"G Q", "Label ERROR"},          {"MGN Modl 2", "CHAPAR 31"},     {"MDF Dark 1.00", "CHAPAR 34"},
        {"M E 1", "CHAPAR 39"},          {"M B 1 1 1", "CHFRPR 0"},
        {"S L 10 20 30", "CHAPAR 41"},   {"S C 3", "CHAPAR 45"},          {"SET View 1 40", "CHAPAR 46"},
        {"SET HUE 1 2 3", "CHAPAR 57"},  {"S E 1 2 3", "CHAPAR 58"},      {"S K 1", "CHAPAR 67"},
        {"S B", "Label ERROR"},          {"K A", "CHAPAR 72"},            {"K B", "CHAPAR 8"},
        {"K C", "CHAPAR 85"},            {"K D", "Label ERROR"},            {"A T \"C1\"", "CHAPAR 71"},     {"A B", "AUTBND 0"},
        {"A B 5", ""},                   {"A Q", "LSQPL 2"},  {"A J", "Label ERROR"}, {"A H", "HADD 0"},
        {"D S", "CHAPAR 10"},            {"D C 1", "CHAPAR 12"},          {"D Z 1 2", "CHAPAR 13"},
        {"D K", "CHAPAR 16"},            {"D G -1", "LSQPL 7"}, {"D V", ""},
        {"D J", "Label ERROR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        expect_calls(c.line, c.expected);
    }
}

TEST_F(GroupCommandsTest, ArgumentsAreReshapedBeforeTheParameterChanger) {
    struct ArgCase {
        const char* line;
        int32_t code, i1, i2, i3;
    };
    const std::vector<ArgCase> cases = {
        {"C S 5 47", 3, 5, 4, 7},      // two arguments: the second splits into tens and units
        {"C S 5 47 2", 3, 5, 47, 2},   // three arguments stay
        {"G G 2", 25, 32, 0, 0},       // + 30
        {"G A 3", 25, 43, 0, 0},       // 10 (k - 13) + argument + 40
        {"G E 3", 25, 53, 0, 0},
        {"G H 0.5", 25, 100, 0, 0},    // real argument 2 := real argument 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        calls_.clear();
        type_session({c.line});
        ASSERT_EQ(calls_.size(), 1u);
        EXPECT_EQ(calls_[0].code, c.code);
        EXPECT_EQ(calls_[0].i1, c.i1);
        EXPECT_EQ(calls_[0].i2, c.i2);
        EXPECT_EQ(calls_[0].i3, c.i3);
    }
    calls_.clear();
    type_session({"G H 0.5"});
    EXPECT_FLOAT_EQ(calls_.at(0).r2, 0.5f);
}

TEST_F(GroupCommandsTest, LabelResetAndAtomNameRules) {
    EXPECT_EQ(run_line("C L 2"), "");  // even: label reset off, no parameter change
    EXPECT_EQ(parameters.label_reset, 0);
    EXPECT_EQ(run_line("C L 3"), "");
    EXPECT_EQ(parameters.label_reset, 1);
    EXPECT_EQ(run_line("C L 1"), "CHAPAR 85");
    EXPECT_EQ(run_line("C L"), "CHAPAR 85");
    // The atom name needs the selection switch on.
    EXPECT_EQ(run_line("C N \"C1\""), "Model locked");
    EXPECT_EQ(run_line("U M 0"), "");
    EXPECT_EQ(stand_in_parameters.selection_switch, 1);
    EXPECT_EQ(run_line("C N \"C1\""), "CHAPAR 84");
    EXPECT_EQ(panel_changer_words.stale, 1);
}

TEST_F(GroupCommandsTest, DeviceChoiceQueuesTheDeviceSetUpFile) {
    calls_.clear();
    type_session({"G D 6:# # after"});
    ASSERT_FALSE(calls_.empty());
    EXPECT_EQ(calls_[0].routine, "CHAPAR");
    EXPECT_EQ(calls_[0].code, -49);
    EXPECT_EQ(calls_[0].i1, 6);
    // The queued line ran (the buffer keeps its text after it was taken).
    EXPECT_EQ(command_reader.pending_command.slice(1, 14), std::string_view("U C \"$devini\" "));
    EXPECT_EQ(command_reader.pending_length, 0);
}

TEST_F(GroupCommandsTest, DeviceChoiceWithBangOrLargeNumberQueuesNothing) {
    for (const char* line : {"G D! 6", "G D 12"}) {
        SCOPED_TRACE(line);
        command_reader.pending_command.clear();
        calls_.clear();
        type_session({line});
        EXPECT_EQ(command_reader.pending_command.str(), "");
        ASSERT_EQ(calls_.size(), 1u);
        EXPECT_EQ(calls_[0].code, -49);
        EXPECT_EQ(panel_state.system_echo_call_flag, 0);
    }
}

TEST_F(GroupCommandsTest, ScreenColoursAndTile) {
    device_table.device_number = kPostScriptDevice;
    EXPECT_EQ(run_line("G P 1 2 3"), "GRAE 100");
    EXPECT_EQ(device_table.device_number, kPostScriptDevice);  // put back
    EXPECT_EQ(run_line("G T 1 2"), "Inappropriate device");
    panel_state.enhancement_factor = 3;
    // The picture window is one tile; the frame goes back to the whole enlarged picture.
    parameters.window_x_hi = 20.0f;
    device_table.frame.upper_right_x = 20.0f;
    device_table.frame.copy_upper_right_x = 60.0f;
    EXPECT_EQ(run_line("G T -1 2"), "");
    EXPECT_EQ(panel_state.tile_column, 1);
    EXPECT_EQ(panel_state.tile_row, 2);
    EXPECT_FLOAT_EQ(device_table.frame.upper_right_x, 60.0f);
}

TEST_F(GroupCommandsTest, ShadingDigitRestrictsColourCommands) {
    device_table.shading_units = 2;
    const std::vector<LineCase> cases = {
        {"S C 1", "CHAPAR 45"},   {"S C 99", "CHAPAR 45"},         {"S C 3", "Inappropriate device"},
        {"S C 3 -1", "CHAPAR 45"}, {"SET HUE 1", "Inappropriate device"}, {"S E 1", "CHAPAR 58"},
        {"S E 0 1", "CHAPAR 58"}, {"S E 2", "Inappropriate device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        expect_calls(c.line, c.expected);
    }
    // Without arguments the one-colour command gets 0 and 1.
    calls_.clear();
    type_session({"S E"});
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].i1, 0);
    EXPECT_EQ(calls_[0].i2, 1);
}

TEST_F(GroupCommandsTest, OutputSettingsOfTheListingGroup) {
    struct SettingCase {
        const char* line;
        int32_t echo, page, level, protocol;
    };
    const std::vector<SettingCase> cases = {
        {"L E 0", 1, 20, 0, 0},     {"L E", 1, 20, 0, 0},        {"L E 1", 0, 20, 0, 0},
        {"L L 35", 0, 35, 0, 0},    {"L L 0", 0, 20, 0, 0},      {"L L -1", 0, 10000000, 0, 0},
        {"L O 2", 0, 20, 2, 0},     {"L O", 0, 20, 0, 0},        {"L O 1 1", 0, 20, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        control_block.line_echo_mode = 0;
        parameters.page_length = 20;
        control_block.screen_output_level = 0;
        control_block.protocol_switch = 0;
        type_session({c.line});
        EXPECT_EQ(control_block.line_echo_mode, c.echo);
        EXPECT_EQ(parameters.page_length, c.page);
        EXPECT_EQ(control_block.screen_output_level, c.level);
        EXPECT_EQ(control_block.protocol_switch, c.protocol);
    }
    EXPECT_EQ(run_line("L X"), "Label ERROR");
}

// T O: slot n (1 when not given) takes x and y; with '!' and the PostScript device number
// the orientation switch (y of slot 0) is set, or cleared by a second argument above 0.5.
TEST_F(GroupCommandsTest, ShiftSlotsOfTheTGroup) {
    struct SlotCase {
        const char* line;
        int slot;
        float x, y;
    };
    const std::vector<SlotCase> cases = {
        {"T O 3 4", 1, 3.0f, 4.0f},   {"T O -7.5 2 0", 1, -7.5f, 2.0f}, {"T O 6 1 6", 6, 6.0f, 1.0f},
        {"T O 0.5 9 9", 9, 0.5f, 9.0f}, {"T O ! 6", 0, 0.0f, 1.0f},       {"T O ! 6 1", 0, 0.0f, 0.0f},
        {"T O ! 6 0.4", 0, 0.0f, 1.0f},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.line);
        shift_slots = ShiftSlots{};
        EXPECT_EQ(run_line(c.line), "");
        for (int n = 0; n < kShiftSlots; ++n) {
            const auto k = static_cast<std::size_t>(n);
            EXPECT_EQ(shift_slots.x[k], n == c.slot ? c.x : 0.0f) << n;
            EXPECT_EQ(shift_slots.y[k], n == c.slot ? c.y : 0.0f) << n;
        }
    }
    // '!' with another device, and slots outside the device numbers, change nothing.
    shift_slots = ShiftSlots{};
    for (const char* line : {"T O ! 5", "T O 1 2 10", "T O 1 2 -3"}) run_line(line);
    EXPECT_TRUE(shift_slots.x == ShiftSlots{}.x && shift_slots.y == ShiftSlots{}.y);
}

TEST_F(GroupCommandsTest, ScreenAndPlotCommandsOfTheKGroup) {
    EXPECT_EQ(run_line("K S"), "GRAFTM 1");
    EXPECT_EQ(run_line("K S 0"), "");      // screen switch off, ends there
    EXPECT_EQ(control_block.screen_mode_word, 0);
    EXPECT_EQ(run_line("K S 1"), "GRAFTM 1");
    EXPECT_EQ(control_block.screen_mode_word, 1);
    EXPECT_EQ(run_line("K X 2"), "Inappropriate device");  // not a file device
    parameters.repeat_word = 6001002;
    EXPECT_EQ(run_line("K Z"), "");
    EXPECT_EQ(parameters.repeat_word, 0);
    EXPECT_EQ(run_line("K Q"), "Label ERROR");
}

TEST_F(GroupCommandsTest, RedrawSequenceIsQueuedExactly) {
    // The redraw line runs after the command; its X R is the region form, drawn negated.
    EXPECT_EQ(run_line("K R"), "CHAPAR 45,ADDPL -7,CHAPAR 45");
    ASSERT_EQ(calls_.size(), 3u);
    EXPECT_EQ(calls_[0].card, "Y C:S C 0 -1:X R  :S C 1000");
    run_line("K R!");
    ASSERT_FALSE(calls_.empty());
    EXPECT_EQ(calls_[0].card, "Y C:S C 0 -1:X R !:S C 1000");
    type_session({"K R:# # after"});
    const auto shown = shown_lines();
    EXPECT_NE(std::find(shown.begin(), shown.end(), " after"), shown.end())  // the kept rest ran
        << ::testing::PrintToString(shown);
}

TEST_F(GroupCommandsTest, RepeatRunsTheLastPictureLineAgain) {
    // W A prepares its repeat line; K L runs it with ":S C 1000" in columns 71-80, twice
    // without the repeat prefix nesting.
    calls_.clear();
    type_session({"W A 1", "K L", "K L"});
    std::vector<std::string> pictures;
    for (const auto& c : calls_) {
        if (c.routine == "GRAFEX") pictures.push_back(c.card);
    }
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0], "W A 1");
    const std::string repeat = "Y C:S C 0 -1:W A 1" + std::string(52, ' ') + ":S C 1000";  // columns 71-79
    EXPECT_EQ(pictures[1], repeat);
    EXPECT_EQ(pictures[2], repeat);
}

// A repeat inside what a repeat runs would run for ever: the picture's whole line is the
// repeat line, so a repeat on the line of the picture is refused the second time round; a
// rest of a typed line, or the next typed line, may repeat again.
TEST_F(GroupCommandsTest, ARepeatInsideTheLinesARepeatRunsIsRefused) {
    const auto pictures = [this] {
        return std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.routine == "GRAFEX"; });
    };
    const auto refused = [this] {
        const auto shown = shown_lines();
        return std::count_if(shown.begin(), shown.end(),
                             [](const std::string& s) { return s.find("Action not possible") != std::string::npos; });
    };
    calls_.clear();
    type_session({"X: K L", "K L"});
    EXPECT_EQ(pictures(), 3);
    EXPECT_EQ(refused(), 2);
    calls_.clear();
    type_session({"X", "K L: K L"});
    EXPECT_EQ(pictures(), 3);
    EXPECT_EQ(refused(), 0);
}

// The two-letter additions and the region form with the cursor draw nothing, but the rest
// of their command runs: the clear in screen mode, the negated form during the redraw
// sequence, and no message.
TEST_F(GroupCommandsTest, TwoLetterAdditionsAndTheRegionFormDrawNothingAndAnswerNothing) {
    const std::vector<LineCase> cases = {
        {"X C", "ADDPL 4"}, {"X L 1 2", "ADDPL 3"}, {"X R", "ADDPL 7"}, {"X R!", "ADDPL 7"}, {"X R 1 2", "ADDPL 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(c.line), c.expected);
    }
    control_block.screen_mode_word = 1;
    EXPECT_EQ(run_line("X L"), "GRAFTM 3,ADDPL 4");
}

TEST_F(GroupCommandsTest, WLettersOutsideTheTableRepeatTheLastDrawingMode) {
    calls_.clear();
    type_session({"W C", "W #", "W Q"});
    ASSERT_EQ(calls_.size(), 3u);
    for (const auto& c : calls_) EXPECT_EQ(c.code, 3);
}

TEST_F(GroupCommandsTest, XPicturesPassTheirDrawingModes) {
    const std::vector<LineCase> cases = {
        {"X", "GRAFEX 0"},           {"X S", "GRAFEX 0"},         {"X Q", "GRAFEX -1"},
        {"X Q 3", "GRAFEX -1"},      {"X B 2 1", "GRAFEX -1004"}, {"X B 0 3", "GRAFEX -3002"},
        {"X B -1 2", "GRAFEX -10000000"}, {"X B 5 -2", "GRAFEX -10000000"},
        // A shading code too large for the mode word is refused, not wrapped.
        {"X B 5 2147484", "Action not possible"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(c.line), c.expected);
        EXPECT_EQ(command_reader.hide_mark, 0);  // the end of the command showed everything again
    }
    // A pen device refuses the shading form and the quick form without arguments.
    const std::vector<LineCase> pen_cases = {
        {"X B 1 1", "Inappropriate device"}, {"X Q", "Inappropriate device"}, {"X Q 2", "GRAFEX -1"}, {"X", "GRAFEX 0"},
    };
    for (const auto& c : pen_cases) {
        SCOPED_TRACE(c.line);
        device_table.palette_class = 1;
        EXPECT_EQ(run_line(c.line), c.expected);
    }
}

TEST_F(GroupCommandsTest, WPicturesSetThePositionWordsAndResetLabels) {
    EXPECT_EQ(run_line("W K 1.5 -2.5"), "GRAFEX 11");
    EXPECT_FLOAT_EQ(view_block.picture_position[1], 1.5f);
    EXPECT_FLOAT_EQ(view_block.picture_position[2], -2.5f);
    EXPECT_FLOAT_EQ(view_block.picture_position[3], 0.0f);
    EXPECT_EQ(run_line("W #! 1000 3.0"), "GRAFEX 11");
    EXPECT_FLOAT_EQ(view_block.picture_position[1], 0.0f);
    EXPECT_FLOAT_EQ(view_block.picture_position[2], 3.0f);
    EXPECT_FLOAT_EQ(view_block.picture_position[3], -1.0f);
    run_line("W B!");
    EXPECT_FLOAT_EQ(view_block.picture_position[3], 1.0f);
    // The label-reset parameter clears every atom's label position.
    atom_table.atom_count = 2;
    atom_table.label_position[1] = 7;
    atom_table.label_position[2] = -3;
    parameters.label_reset = 1;
    EXPECT_EQ(run_line("W A"), "GRAFEX 1");
    EXPECT_EQ(atom_table.label_position[1], 0);
    EXPECT_EQ(atom_table.label_position[2], 0);
}

TEST_F(GroupCommandsTest, TextWindowAndUserFunctions) {
    EXPECT_EQ(run_line("P P"), "");
    EXPECT_EQ(parameters.text_switch, 0);
    EXPECT_EQ(run_line("P P"), "");
    EXPECT_EQ(parameters.text_switch, 1);
    EXPECT_EQ(run_line("P A"), "");
    EXPECT_EQ(run_line("P Q"), "Label ERROR");
    EXPECT_EQ(run_line("Z T"), "HLSDMO 0");
    EXPECT_EQ(run_line("Z B"), "REFORM 0");
    EXPECT_EQ(run_line("Z B 1"), "REFORM 1");
    EXPECT_EQ(run_line("Z Q"), "Label ERROR");
    EXPECT_EQ(run_line("Z M 3"), "");
    EXPECT_EQ(control_block.screen_mode_word, 1);
    type_session({"Z A 1 -2.5 12345"});
    const auto shown = shown_lines();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "A   1.000  -2.500********"), shown.end())
        << ::testing::PrintToString(shown);
}

TEST_F(GroupCommandsTest, UnbuiltAndUnknownGroups) {
    const std::vector<LineCase> cases = {
        {"F A", ""},                    {"F Z", "Label ERROR"},
        {"E Q", "Label ERROR"},
        {"X Y", "Label ERROR"},
        {"J", "Label ERROR"},           {"N X", "Label ERROR"},       {"V", "Label ERROR"},
        {"T P 1", "POLY 1"},              {"T Q", "Label ERROR"},     {"T U", "ABROLL 0"},
        {"Y K 1 2 3", ""},               {"T F 1 0.5", "FORM 11"},   {"T F -12", "FORM -2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(c.line), c.expected);
    }
}

// The pattern command runs "$patt" with its number (two numbers a b give 100 a + b); the
// text position without arguments is that file's pattern 999, whose first cursor reads
// no cursor line of the file running at the first level.
TEST_F(GroupCommandsTest, PatternRunsThePatternFileWithItsNumber) {
    const std::string system = std::string(GITTRON_SOURCE_DATA) + "/";
    directory_table.rows[kSystemFolder].assign(system);
    directory_table.lengths[kSystemFolder] = static_cast<int32_t>(system.size());
    EXPECT_EQ(run_line("X P 3 7"), "pattern 307");
    panel_state.text_pick_word = 0;
    EXPECT_EQ(run_line("T T"), "pattern 999,ADDPL 10");
    // Block 999 ran to its end, which clears the word again (there was no text to place).
    EXPECT_EQ(panel_state.text_pick_word, 0);
    EXPECT_EQ(run_line("X P 9 99"), "pattern 999,ADDPL 10");
    EXPECT_EQ(panel_state.text_pick_word, 0);
}

TEST_F(GroupCommandsTest, TitleTextIsSetAppendedAndCutAt160) {
    type_session({"U T \"Hello\""});
    EXPECT_EQ(command_reader.title_buffer.str(), "Hello");
    EXPECT_EQ(parameters.title_length, 5);
    type_session({"U T+ \" world\""});
    EXPECT_EQ(command_reader.title_buffer.str(), "Hello world");
    const std::string long_text(70, 'x');
    for (int i = 0; i < 3; ++i) type_session({"U T+ \"" + long_text + "\""});
    EXPECT_EQ(parameters.title_length, 160);
    EXPECT_EQ(command_reader.title_buffer.length(), 160);
    // A text line with quoted text sets the title and draws it.
    EXPECT_EQ(run_line("W T \"Title\" 2 3"), "ADDPL 10");
    EXPECT_EQ(command_reader.title_buffer.str(), "Title");
}

TEST_F(GroupCommandsTest, FontLabelAndPlotFile) {
    type_session({"U F \"Helvetica\""});
    EXPECT_EQ(group_words.font_label.str(), "Helvet");
    EXPECT_EQ(run_line("U P"), "plot_file_command 0,Inappropriate device");
    // A U command must end its line.
    EXPECT_EQ(run_line("U F \"x\":# # after"), "Label ERROR");
}

// The view groups turn, move and mirror the model; compared with the plain formulas.
class ViewGroupTest : public GroupCommandsTest {
protected:
    void SetUp() override {
        GroupCommandsTest::SetUp();
        atom_table.atom_count = 2;
        set_atom(1, 1.0f, 2.0f, 3.0f);
        set_atom(2, -0.5f, 0.25f, 4.0f);
    }
    static void set_atom(int i, float x, float y, float z) {
        atom_table.element_code[i] = 600;
        atom_table.x[i] = x;
        atom_table.y[i] = y;
        atom_table.z[i] = z;
    }
    static void expect_atom(int i, double x, double y, double z) {
        EXPECT_NEAR(atom_table.x[i], x, 1e-4);
        EXPECT_NEAR(atom_table.y[i], y, 1e-4);
        EXPECT_NEAR(atom_table.z[i], z, 1e-4);
    }
};

TEST_F(ViewGroupTest, TurnsMovesAndMirrors) {
    const double a = 30.0 * M_PI / 180.0;
    type_session({"ROT X 90"});
    expect_atom(1, 1.0, -3.0, 2.0);
    type_session({"ROT X -90", "R Y 30"});
    expect_atom(1, 3.0 * std::sin(a) + 1.0 * std::cos(a), 2.0, 3.0 * std::cos(a) - 1.0 * std::sin(a));
    type_session({"R Y -30", "R Z 180"});
    expect_atom(1, -1.0, -2.0, 3.0);
    type_session({"R Z 180", "T X 1.5", "T Y -1", "T Z 2"});
    expect_atom(1, 2.5, 1.0, 5.0);
    type_session({"T S -1.5 1 -2"});
    expect_atom(1, 1.0, 2.0, 3.0);
    type_session({"I X"});
    expect_atom(1, -1.0, 2.0, 3.0);
    type_session({"I X", "I I"});
    expect_atom(1, -1.0, -2.0, -3.0);
    expect_atom(2, 0.5, -0.25, -4.0);
    // ';' keeps the first letter: both turns run.
    type_session({"I I", "ROT X 90;Y 90"});
    expect_atom(1, 2.0, -3.0, -1.0);
}

TEST_F(ViewGroupTest, SelectionIsRefusedWhileTheSwitchIsOff) {
    command_reader.command_letters[1] = 18;
    command_reader.command_letters[2] = 24;
    command_reader.real_arguments[1] = 90.0f;
    command_reader.hide_mark = 1;
    run_r_group();
    expect_atom(1, 1.0, 2.0, 3.0);
    EXPECT_NE(shown_lines().back().find("Model locked"), std::string::npos);
    stand_in_parameters.selection_switch = 1;
    run_r_group();
    expect_atom(1, 1.0, -3.0, 2.0);
}

TEST_F(ViewGroupTest, ReferenceAtomListsFromTheDGroup) {
    view_block.reference_atoms[0] = FixedArray<int32_t, 3>{{7, 8, 9}};
    type_session({"D A"});
    EXPECT_EQ(view_block.reference_atoms[1][1], 1);  // nothing selected: 1, 2, 3
    EXPECT_EQ(view_block.reference_atoms[1][3], 3);
}

// Every command of the table, with missing, huge, negative and non-numeric arguments, runs
// without a fault (the sanitizer build checks memory and arithmetic).
TEST_F(GroupCommandsTest, BadArgumentsNeverFault) {
    std::vector<std::string> lines;
    for (const CommandEntry& e : command_table()) {
        if (e.group == 'U' || e.group == 'Q' || e.group == 'Y' || e.group == 'O' || e.group == 'H' || e.group == '#') continue;
        if (e.group == 'Z' && e.letter == 'D') continue;  // runs the next line as a program
        // The read commands ask for a file name (the whole-program test types them), and so
        // do the edit commands, which then open the file viewer (tests/shell/file_viewer_test).
        if ((e.group == 'A' && e.letter == 'R') || (e.group == 'L' && e.letter == 'I') || e.group == 'E') continue;
        if (e.letter == '*') continue;
        std::string cmd(1, e.group);
        if (e.letter != '\0') cmd += std::string(" ") + e.letter;
        for (const char* args : {"", " 999999999 999999999 999999999", " -999999999 -1 -2", " abc def",
                                 " 1e9 -1e9 0.000001", " -0 / * +", " 2147483647 -2147483648"}) {
            // Point lists and texts without a position take it from the cursor, which here
            // would read the following lines as keys: they get numbers only.
            const bool cursor_form = (e.group == 'X' && (e.letter == 'F' || e.letter == 'G' || e.letter == 'E')) ||
                                     (e.group == 'W' && e.letter == 'T');
            if (cursor_form && std::string(args).find_first_of("123456789") == std::string::npos) continue;
            lines.push_back(cmd + args);
        }
    }
    atom_table.atom_count = 2;
    type_session(lines);
    SUCCEED();
}

}  // namespace
}  // namespace gittron
