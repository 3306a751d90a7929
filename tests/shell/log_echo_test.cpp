// Log and Echo file routines: COMSAV, CORRCO, SAFIP, the window line and replay levels.
#include <string>
#include <vector>

#include "common/file_name_block.hpp"
#include "shell/command_reader.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "tests/shell/command_reader_fixture.hpp"

namespace gittron {
namespace {

using testing_support::ShellFixture;

// Checks how the rest of a command line is kept, how logged and recorded lines are corrected, and
// how replay levels nest. The tests first put the state a routine expects into shared blocks such
// as command_reader, control_block and file_name_block, then call it and read the result from
// those blocks, the log or the recorded file. The COMSAV tests go through first_statement, because
// COMSAV continues from where INTPRT(0) stopped scanning.
class LogEchoTest : public ShellFixture {
protected:
    // Tokenizes the first statement of line as the command reader does.
    void first_statement(const std::string& line) {
        command_reader.card_line.assign(line);
        // COMSAV leaves scan_column at 81, so a second line in the same test must start again from
        // column 1 or its text would be passed over.
        item_list.scan_column = 1;
        item_list.letter_limit = 2;
        item_list.comma_statement_flag = 1;
        INTPRT(0);
    }
};

struct KeptCase {
    const char* line;
    const char* kept;
    int32_t index;
};

TEST_F(LogEchoTest, KeptRestAfterEachSeparator) {
    // The separator decides how much of the old command is put in front of the rest. After ':'
    // nothing is added (index 1), after ';' the first letter (index 2), and after ',' both letters
    // (index 3), so "S C 1,2" becomes "s c 2". The arguments 19 and 3 of COMSAV are the alphabet
    // positions of S and C.
    const std::vector<KeptCase> cases = {
        {"S C 1:X R", "X R", 1},
        {"S C 1;D 2", "s D 2", 2},
        {"S C 1,2", "s c 2", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        first_statement(c.line);
        COMSAV(19, 3);
        EXPECT_EQ(command_reader.kept_rest.str(), c.kept);
        EXPECT_EQ(command_reader.kept_rest_index, c.index);
        EXPECT_EQ(item_list.scan_column, 81);
    }
    // The line ended: nothing is kept.
    first_statement("S C 1");
    COMSAV(19, 3);
    EXPECT_EQ(command_reader.kept_rest_index, 0);
}

TEST_F(LogEchoTest, KeptRestKeepsAWholeLongRest) {
    std::string line = "S,";
    while (line.size() < 80) line += "9";
    first_statement(line);
    COMSAV(19, 3);
    // Four letters in front of 78 columns of rest: nothing is lost.
    EXPECT_EQ(command_reader.kept_rest.str(), "s c " + line.substr(2));
    EXPECT_EQ(command_reader.kept_rest.length(), 82);
}

TEST_F(LogEchoTest, CorrectedCommandLineIsWrittenWhole) {
    control_block.command_input_unit = control_block.keyboard_unit;
    file_name_block.full_names[kCommand] = "/tmp/x.gtm";
    std::string line = "U \"";
    while (line.size() < 77) line += "n";
    line += "\"";
    // The line must be in the log before CORRCO runs, since CORRCO replaces that last record and
    // adds the file name as a record after it.
    write_log_line(line);
    command_reader.card_line.assign(line);
    command_reader.command_letters[1] = 21;
    command_reader.command_letters[2] = 3;
    CORRCO(1, kCommand);
    const auto log = log_lines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], line + " C");
    EXPECT_EQ(log[1], "  /tmp/x.gtm");
    EXPECT_EQ(command_reader.card_line.at(80), 'C');
}

// Either condition alone must stop the correction: first a typed command with letter 24 (X), then
// letter 21 (U) read from unit 25 instead of the keyboard.
TEST_F(LogEchoTest, CorrectionOnlyForTypedFileCommands) {
    write_log_line("X");
    command_reader.card_line.assign("X");
    command_reader.command_letters[1] = 24;
    control_block.command_input_unit = control_block.keyboard_unit;
    CORRCO(1, kCommand);
    command_reader.command_letters[1] = 21;
    control_block.command_input_unit = 25;
    CORRCO(1, kCommand);
    EXPECT_EQ(log_lines(), std::vector<std::string>{"X"});
}

TEST_F(LogEchoTest, StepBackToTheLastUseLine) {
    open_unit(control_block.echo_record_unit, path("rec.gtm").string(), OpenMode::unknown);
    control_block.recording_flag = 1;
    control_block.command_input_unit = control_block.keyboard_unit;
    command_reader.command_letters[1] = 21;
    // CORRCO(3, 21) goes back past "dataset" and the empty line to "u I", matching the letter in
    // either case. The next record then overwrites from there, while the earlier "U C" line stays.
    for (const char* l : {"# header", "Y Window 1", "U C \"$reset 1\"", "X", "u I", "", "dataset"}) write_echo_line(l);
    CORRCO(3, 21);
    write_echo_line("U I");
    close_unit(control_block.echo_record_unit);
    EXPECT_EQ(testing_support::read_file(path("rec.gtm")), "# header\nY Window 1\nU C \"$reset 1\"\nX\nU I\n");
}

TEST_F(LogEchoTest, CommandTypedAsAnswerBecomesPending) {
    file_name_block.requested_file_name = "  S C 3";
    // A negative answer gives the length of the typed text, here 5, and message_ints[2] gives the
    // column where it starts, here 3 after two blanks.
    answer_word() = -5;
    message_block.message_ints[2] = 3;
    SAFIP(1, 0);
    EXPECT_EQ(command_reader.pending_length, 5);
    EXPECT_EQ(command_reader.pending_command.str(), "S C 3");
    EXPECT_EQ(command_reader.menu_answer_flag, 1);
    EXPECT_EQ(answer_word(), 0);
    SAFIP(0, 0);
    EXPECT_EQ(file_name_block.command_line_word.str(), "  S C 3");
}

TEST_F(LogEchoTest, WindowLineAndHeader) {
    write_log_header();
    WRTEYW(1);
    const auto log = log_lines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "# A GITTRON 99  log file;          created at: 16/12/26  05:30:00");
    EXPECT_EQ(log[1].substr(0, 9), "Y Window ");
    // The line is "Y Window " (9 characters), a 24-column field and four numbers of 8 columns
    // each, so the numbers start at offset 33.
    EXPECT_EQ(log[1].size(), 9u + 24u + 32u);
    EXPECT_EQ(log[1].substr(33), "   0.000  24.000   0.000  18.000");
}

TEST_F(LogEchoTest, ReplayLevelsSaveAndRestoreTheirWords) {
    command_reader.base_replay_unit = 25;
    file_name_block.echo_parameters[1] = "one";
    write("a.gtm", "X\n");
    open_unit(25, path("a.gtm").string(), OpenMode::old_file);
    start_replay_level(0);
    EXPECT_EQ(replay_level(), 1);
    EXPECT_EQ(control_block.current_input_unit, 25);
    echo_block.device_skip = 1;
    echo_block.parameter_branch = 1;
    // This parameter is for the file about to start. When that file ends, "one", which was in
    // place when level 1 started, must come back.
    file_name_block.echo_parameters[1] = "two";
    open_unit(26, path("a.gtm").string(), OpenMode::old_file);
    start_replay_level(0);
    EXPECT_EQ(replay_level(), 2);
    EXPECT_EQ(echo_block.device_skip, 0);
    // The argument tells how the file ended: false shows the read error message, true the
    // completion note. In both cases the level drops by one and the words of the level below
    // return.
    end_command_file(false);
    EXPECT_EQ(replay_level(), 1);
    EXPECT_EQ(control_block.current_input_unit, 25);
    EXPECT_EQ(echo_block.device_skip, 1);
    EXPECT_EQ(echo_block.parameter_branch, 1);
    EXPECT_EQ(file_name_block.echo_parameters[1].str(), "one");
    EXPECT_FALSE(unit_is_open(26));
    end_command_file(true);
    EXPECT_EQ(replay_level(), 0);
    EXPECT_EQ(control_block.current_input_unit, control_block.keyboard_unit);
    EXPECT_EQ(echo_block.device_skip, 0);
    const auto shown = shown_lines();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "READ or File ERROR !!");
    EXPECT_EQ(shown[1].substr(0, 8), "Complete");
}

}  // namespace
}  // namespace gittron
