// The Y group's conditions as the command reader hands them over.
#include <string>
#include <vector>

#include "analysis/selection.hpp"
#include "common/device_table.hpp"
#include "common/file_name_block.hpp"
#include "app/commands/command_file_group.hpp"
#include "app/commands/command_reader.hpp"
#include "shell/log_echo.hpp"
#include "shell/tokenizer.hpp"
#include "shell/unbuilt_services.hpp"
#include "tests/shell/command_reader_fixture.hpp"
#include "tests/support/statement.hpp"

namespace gittron {
namespace {

using testing_support::ShellFixture;

class CommandFileGroupTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        control_block.current_input_unit = 25;  // Y commands act only in command files
        control_block.next_replay_unit = 26;
        command_reader.base_replay_unit = 25;
    }
    // Tokenizes and decodes line as one statement, then runs the Y group.
    int32_t run_y(const std::string& line) {
        testing_support::tokenize_statement(line);
        command_reader.negated_word_flag = item_list.item_values[1] < 0 ? 1 : 0;
        command_reader.command_letters[1] = first_letter_code(item_list.item_values[1]);
        command_reader.command_letters[2] = first_letter_code(item_list.item_values[2]);
        command_reader.integer_arguments.fill(0);
        command_reader.command_variant_flag = (std::abs(item_list.item_types[2]) % 100) == 19 ? 1 : 0;
        DECAST(0);
        int32_t result = kGroupDone;
        RDCO25(result);
        return result;
    }
};

struct ConditionCase {
    const char* line;
    int32_t device;
    int32_t resolution;
    int32_t shading_units;
    int32_t skip;
};

TEST_F(CommandFileGroupTest, DeviceConditions) {
    const std::vector<ConditionCase> cases = {
        {"Y D 1", 1, 0, 0, 0},       {"Y D 6", 1, 0, 0, 1},        {"Y D 10", 1, 0, 0, 0},     // 10 counts as 11
        {"Y D 11", 1, 0, 0, 0},      {"Y D 61", 6, 0, 0, 0},       {"Y D 3 4 6", 6, 0, 0, 0},
        {"Y D 2 -5", 4, 0, 0, 0},    {"Y D 2 -5", 6, 0, 0, 1},     {"Y D 6 613", 6, 13, 0, 0},  // 100 d + res
        {"Y D 42", 4, 11, 0, 0},     {"Y D! 6", 6, 0, 0, 1},
        {"Y D+", 1, 0, 0, 0},        {"Y D*", 1, 0, 0, 1},         {"Y D* 1", 1, 0, 2, 0},
        {"Y D+ 1", 1, 0, 2, 1},      {"-Y D 6", 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        echo_block = EchoBlock{};
        device_table.device_number = c.device;
        device_table.resolution_code = c.resolution;
        device_table.shading_units = c.shading_units;
        EXPECT_EQ(run_y(c.line), kGroupDone);
        EXPECT_EQ(echo_block.device_skip, c.skip);
    }
}

TEST_F(CommandFileGroupTest, ElseAndEndOfABlock) {
    device_table.device_number = 1;
    run_y("Y D 6");
    EXPECT_EQ(echo_block.device_skip, 1);
    run_y("Y D -1");  // else: runs, no branch was taken
    EXPECT_EQ(echo_block.device_skip, 0);
    run_y("Y D");
    EXPECT_EQ(echo_block.device_skip, 0);
    run_y("Y D 1");
    run_y("Y D -1");  // else after a taken branch: skips
    EXPECT_EQ(echo_block.device_skip, 1);
    // Only the last statement of a line may be a condition.
    command_reader.card_line.assign("Y D 1:X");
    EXPECT_EQ(run_y("Y D 1:X"), kGroupUnrecognised);
}

TEST_F(CommandFileGroupTest, ParameterConditions) {
    file_name_block.echo_parameters[1] = "abc";
    file_name_block.echo_parameters[2] = "w";
    run_y("Y P \"w\"");
    EXPECT_EQ(echo_block.parameter_skip, 0);
    run_y("Y P \"-1\"");  // else after the taken branch: skips
    EXPECT_EQ(echo_block.parameter_skip, 1);
    echo_block = EchoBlock{};
    run_y("Y P \"x\"");
    EXPECT_EQ(echo_block.parameter_skip, 1);
    run_y("Y P \"-1\"");  // else without a taken branch: runs
    EXPECT_EQ(echo_block.parameter_skip, 0);
    run_y("Y P");
    EXPECT_EQ(echo_block.parameter_skip, 0);
    run_y("-Y P \"abc\"");
    EXPECT_EQ(echo_block.parameter_skip, 1);
    file_name_block.echo_parameters[1].clear();
    echo_block.parameter_skip = 0;
    run_y("Y P \"*\"");
    EXPECT_EQ(echo_block.parameter_skip, 0);
}

TEST_F(CommandFileGroupTest, ReturnWaitAndKeyboard) {
    EXPECT_EQ(run_y("Y R"), kGroupEndCommandFile);
    EXPECT_EQ(run_y("Y R 1"), kGroupDone);  // with arguments and no window adaptation: nothing
    EXPECT_EQ(run_y("Y Q"), kGroupUnrecognised);
    control_block.current_input_unit = control_block.keyboard_unit;
    EXPECT_EQ(run_y("Y R"), kGroupDone);  // from the keyboard Y commands do nothing
    EXPECT_EQ(run_y("Y Q"), kGroupDone);
}

TEST_F(CommandFileGroupTest, WindowLineAdaptsTheExtents) {
    device_table.device_number = 1;
    device_table.entry[1].x_limit = 1275;
    device_table.entry[1].y_limit = 987;
    echo_block.saved_picture_extents[1] = 24.0f;
    echo_block.saved_picture_extents[2] = 18.0f;
    run_y("Y Window         1275         987   0.000  24.000   0.000  18.000");
    EXPECT_EQ(stand_in_parameters.window_adaptation_mark, -26);
    EXPECT_TRUE(shown_lines().empty());
    stand_in_parameters.window_adaptation_mark = 0;
    run_y("Y Window          639         479   0.000  12.000   0.000   9.000");
    EXPECT_EQ(stand_in_parameters.window_adaptation_mark, 26);
    const auto shown = shown_lines();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Some parameters will be multiplied by 2.00");
    // A window line of garbage is refused with a message and changes nothing (its words
    // are atom names that no atom bears: the selection line shows no atoms and no bonds).
    stand_in_parameters.window_adaptation_mark = 0;
    run_y("Y Window  xx  yy");
    EXPECT_EQ(stand_in_parameters.window_adaptation_mark, 0);
    EXPECT_EQ(shown_lines(), (std::vector<std::string>{"        0A     0B", "READ or File ERROR !!"}));
}

}  // namespace
}  // namespace gittron

namespace gittron {
namespace {

class ReaderLoopTest : public testing_support::ShellFixture {
protected:
    // Runs READCO with gtn99.ini text as the start-up file and the typed lines.
    void run(const std::string& startup, const std::vector<std::string>& typed) {
        write("gtn99.ini", startup);
        open_unit(25, path("gtn99.ini").string(), OpenMode::old_file);
        for (const auto& line : typed) headless::type_line(line);
        READCO();
    }
};

TEST_F(ReaderLoopTest, ReplayedLinesAreLoggedPerStatementWhileTheEchoModeIsNegative) {
    control_block.line_echo_mode = -1;
    run("K X:JJ\n# # note\nY R\n", {"Q"});
    const auto log = log_lines();
    ASSERT_EQ(log.size(), 9u);
    EXPECT_EQ(log[2], "% K X:JJ");
    EXPECT_EQ(log[3], "###  Inappropriate device !!");
    EXPECT_EQ(log[4], "% K X:JJ");
    EXPECT_EQ(log[5], "###  Label ERROR !!");
    EXPECT_EQ(log[6], "% # # note");
    EXPECT_EQ(log[7], "% Y R");
    EXPECT_EQ(log[8], "Q");
    EXPECT_EQ(control_block.current_input_unit, control_block.keyboard_unit);
    EXPECT_EQ(command_reader.remembered_file_letter, 3);  // the start-up replay remembers C
}

TEST_F(ReaderLoopTest, TypedLinesAreLoggedAndBlankLinesAreNot) {
    run("Y R\n", {"JJ", "", "Q"});
    const auto log = log_lines();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], "JJ");
    EXPECT_EQ(log[3], "Q");
}

TEST_F(ReaderLoopTest, QuitWithoutSecondWordIsIgnoredInACommandFile) {
    run("Q\n# # after\nY R\n", {"Q"});
    const auto shown = shown_lines();
    bool after = false;
    for (const auto& l : shown) after = after || l == " after";
    EXPECT_TRUE(after);
}

}  // namespace
}  // namespace gittron

namespace gittron {
namespace {

class DataLineTest : public testing_support::ShellFixture {};

TEST_F(DataLineTest, WritingFileLinesWithContinuation) {
    std::string long_part(79, 'a');
    write("text.txt", "first line\n" + long_part + "\\\nbcd\nlast\n");
    open_unit(control_block.work_data_set_unit, path("text.txt").string(), OpenMode::old_file);
    command_reader.data_line_mode = 1;
    command_reader.data_line_position_mode = 0;
    EXPECT_FALSE(draw_next_data_line());
    EXPECT_EQ(command_reader.title_buffer.str(), "first line");
    // Without a position of its own the file begins at the text position.
    EXPECT_EQ(command_reader.integer_arguments[1], -3);
    EXPECT_EQ(command_reader.data_line_mode, 2);
    EXPECT_EQ(command_reader.command_letters[1], 23);
    draw_next_data_line();
    // The backslash in column 80 is overwritten by the next record.
    EXPECT_EQ(command_reader.title_buffer.str(), long_part + "bcd");
    EXPECT_EQ(command_reader.integer_arguments[1], -3);
    EXPECT_EQ(command_reader.real_arguments[1], -3.0f);
    draw_next_data_line();
    EXPECT_EQ(command_reader.title_buffer.str(), "last");
    draw_next_data_line();
    EXPECT_EQ(command_reader.data_line_mode, 0);
}

TEST_F(DataLineTest, ContinuedLineIsCutAtColumn160) {
    const std::string part(79, 'x');
    write("text.txt", part + "\\\n" + part + "\\\n" + part + "\\\nend\n");
    open_unit(control_block.work_data_set_unit, path("text.txt").string(), OpenMode::old_file);
    command_reader.data_line_mode = 1;
    draw_next_data_line();
    EXPECT_EQ(command_reader.title_buffer.length(), 160);
}

}  // namespace
}  // namespace gittron
