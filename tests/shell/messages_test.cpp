// Numbered messages: texts, the input entries and the yes/no protocol.
#include <string>
#include <vector>

#include "common/file_name_block.hpp"
#include "shell/command_reader.hpp"
#include "shell/messages.hpp"
#include "tests/shell/command_reader_fixture.hpp"

namespace gittron {
namespace {

using testing_support::ShellFixture;

// Calls WRITS with message numbers and checks what it shows, reads and logs. Values for a text are
// put into message_ints, message_reals or atom_label_text beforehand, and typed answers are queued
// before the entry that reads them. Results come back through answer_word(), requested_file_name
// or card_line. The input units and screen_output_level decide where input comes from and which
// texts appear, so several tests change them between calls.
class MessagesTest : public ShellFixture {};

// A negative n selects another wording of the same message, as with 308 for atoms and -308 for
// bonds. The ints and reals are copied into the message slots from index 1 on.
struct TextCase {
    int n;
    std::vector<int32_t> ints;
    std::vector<float> reals;
    const char* shown;
};

TEST_F(MessagesTest, MessageTexts) {
    // Some values choose the layout instead of being printed as they are. In 202 the first two
    // ints become the letters A and B behind the counts 12 and 3. In 207 the int 1500 is shown as
    // 1.500, and the third int sets how far the line goes: 1 stops after the number, 2 adds 1.500
    // and 4 adds both reals as well. For 201 a time of zero drops the seconds.
    const std::vector<TextCase> cases = {
        {201, {}, {2.5f}, "Complete:    2.50 sec."},
        {201, {}, {0.0f}, "Complete !!"},
        {202, {1, 2, 12, 3}, {}, "       12A     3B"},
        {204, {7, 9}, {}, "Label Positions:     7 optimized,     9 read from LPS"},
        {209, {}, {1.5f}, "Some parameters will be multiplied by 1.50"},
        {-209, {}, {1.5f, 0.75f}, "Some param.s will be multiplied by 1.50 or 0.75"},
        {207, {12, 1500, 1}, {}, "C1        12"},
        {207, {12, 1500, 2}, {}, "C1        12   1.500"},
        {207, {12, 1500, 4}, {2.25f, 3.5f}, "C1        12   1.500    2.25    3.50"},
        {-207, {12, 0, 0}, {}, "bond      12"},
        {302, {}, {}, "READ or File ERROR !!"},
        {303, {}, {}, "Label ERROR !!"},
        {304, {}, {}, "Model locked !!"},
        {305, {}, {}, "Increase view dist. or use fixed scale factor !!)"},
        {306, {}, {}, "No information available !!"},
        {308, {}, {}, "Too many atoms !!"},
        {-308, {}, {}, "Too many bonds !!"},
        {309, {5, 40000}, {}, "Too many bonds !! (only    5 taken from   40000)"},
        {313, {}, {}, "*** Warning: Perspective cup model may show faulty shadows ***"},
        {316, {}, {}, "Action not possible right now !!"},
        {320, {}, {}, "Use \"U C 1\" to call an Echo file from another Echo file !!"},
        {325, {}, {}, "An Echo file is already open !!"},
        {-325, {}, {}, "Echo file not closed, as no one was open !!"},
        {324, {19, 13}, {}, "New Colour Palette: 19 steps per 13 main colours  !!"},
        {399, {}, {}, "Missing system file           !!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        for (std::size_t i = 0; i < c.ints.size(); ++i) message_block.message_ints[static_cast<int>(i) + 1] = c.ints[i];
        for (std::size_t i = 0; i < c.reals.size(); ++i) message_block.message_reals[static_cast<int>(i) + 1] = c.reals[i];
        message_block.atom_label_text = "C1";
        if (c.n == 399) headless::type_line("");  // 301 waits for Return
        WRITS(c.n);
        // shown_lines() hands over the lines shown since it was last called, so lines[0] belongs
        // to the current case.
        const auto lines = shown_lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.shown);
        // The slots keep their values between calls, so they are cleared to stop one case from
        // feeding numbers to the next.
        message_block.message_ints.fill(0);
        message_block.message_reals.fill(0.0f);
    }
}

// The same message twice in a row gives its text the first time and an empty line the second.
TEST_F(MessagesTest, ViewDistanceWarningAlternates) {
    WRITS(kMessageIncreaseViewDistance);
    WRITS(kMessageIncreaseViewDistance);
    const auto lines = shown_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Increase view distance !!)");
    EXPECT_EQ(lines[1], "");
}

TEST_F(MessagesTest, PromptsAndTheirAnswers) {
    // The requested name serves both ways: the question prints it in front of "File = ?", and the
    // read entry then overwrites it with what was typed. The typed text lands on the prompt's own
    // line.
    file_name_block.requested_file_name = "Command";
    headless::type_line("run a b");
    WRITS(kMessageAskFileName);
    WRITS(kMessageReadFileName);
    EXPECT_EQ(file_name_block.requested_file_name.str(), "run a b");
    const auto lines = shown_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "Command File = ? >>> run a b");
    // Entry 117 is outside class 1 and shows the plain prompt.
    WRITS(117);
    EXPECT_EQ(take_shown_text(), ">>> ");
}

TEST_F(MessagesTest, ClassThreeFromCommandFileIsLogged) {
    // With commands coming from unit 25 the error text also goes to the log behind "###". The
    // second message, given while the keyboard is the input, leaves no record.
    control_block.current_input_unit = 25;
    WRITS(kMessageLabelError);
    control_block.current_input_unit = control_block.keyboard_unit;
    WRITS(kMessageNotPossible);
    const auto log = log_lines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "###  Label ERROR !!");
}

// The answer is 1 for no, 0 for an empty line and otherwise minus the length of the text without
// its leading blanks, so "  y" gives -1 and "S C 3" gives -5. A command typed in place of an
// answer can be recognised by this.
struct AnswerCase {
    const char* typed;
    int32_t answer;
};

TEST_F(MessagesTest, YesNoAnswers) {
    // Any answer whose first letter is n or N means no; Esc answers no as well.
    const std::vector<AnswerCase> cases = {{"n", 1},  {"N", 1},   {"no", 1},    {"", 0},     {"  y", -1},
                                           {"S C 3", -5}, {" No", 1}, {"NO  ", 1}, {"nope", 1}, {"\x1b", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        if (std::string_view(c.typed) == "\x1b") {
            headless::inject_key(key_escape);  // Esc alone, no Return
        } else {
            headless::type_line(c.typed);
        }
        WRITS(kMessageAskContinue);
        EXPECT_EQ(answer_word(), c.answer);
    }
    const auto log = log_lines();
    // Each question leaves one log record, even for an empty answer. Esc, the last case at index
    // 9, is logged as "n" although no letter was typed.
    ASSERT_EQ(log.size(), cases.size());
    EXPECT_EQ(log[2], "no");
    EXPECT_EQ(log[3], "");
    EXPECT_EQ(log[9], "n");
    // In yes/no mode (the overwrite question) every answer but a no means yes.
    for (const char* typed : {"no", "NO", " No"}) {
        headless::type_line(typed);
        WRITS(kMessageAskOverwrite);
        EXPECT_EQ(answer_word(), 1) << typed;
    }
    // Here a yes gives 0 and not a negative length, so a command typed at this question counts as
    // a plain yes.
    headless::type_line("yes");
    WRITS(kMessageAskOverwrite);
    EXPECT_EQ(answer_word(), 0);
}

TEST_F(MessagesTest, OverwriteQuestionTakesBackTheRecordedLine) {
    open_unit(control_block.echo_record_unit, path("rec.gtm").string(), OpenMode::unknown);
    control_block.recording_flag = 1;
    write_record(control_block.echo_record_unit, "U S");
    headless::type_line("x");
    WRITS(kMessageAskOverwrite);
    EXPECT_EQ(answer_word(), 0);
    headless::type_line("n");
    WRITS(kMessageAskOverwrite);
    EXPECT_EQ(answer_word(), 1);
    // The next record replaces the line taken back.
    write_record(control_block.echo_record_unit, "U C");
    close_unit(control_block.echo_record_unit);
    EXPECT_EQ(testing_support::read_file(path("rec.gtm")), "U C\n");
    const auto shown = shown_lines();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[1], "*** Existing file will be overridden !");
    EXPECT_EQ(shown[3], "continue ? >>> x");
}

TEST_F(MessagesTest, DataLineEntry) {
    // Data lines have their own input unit, separate from current_input_unit, which the command
    // entries read from.
    control_block.card_input_unit = control_block.keyboard_unit;
    headless::type_line("");
    WRITS(kMessageReadDataLine);
    // An empty typed line stands for the end of the data and is stored as "END". In the log, typed
    // data lines get a leading '&', the mark that a replay takes off again.
    EXPECT_EQ(command_reader.card_line.str(), "END");
    headless::type_line("ATOM C1 1 2 3");
    WRITS(kMessageReadDataLine);
    const auto log = log_lines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "&END");
    EXPECT_EQ(log[1], "&ATOM C1 1 2 3");
    // A replayed data line loses a leading '&' unless it comes from the work data-set file.
    write("cards.txt", "  &CELL 1 2 3\n  &CELL 4\n");
    open_unit(25, path("cards.txt").string(), OpenMode::old_file);
    open_unit(11, path("cards.txt").string(), OpenMode::old_file);
    control_block.card_input_unit = 25;
    WRITS(kMessageReadDataLine);
    // The '&' is overwritten with a blank and not cut out, so CELL still starts in column 4 and
    // the columns behind it do not shift.
    EXPECT_EQ(command_reader.card_line.str(), "   CELL 1 2 3");
    control_block.card_input_unit = 11;
    WRITS(kMessageReadDataLine);
    // Unit 11 has its own position in the same file, so it reads the first line again, this time
    // with its '&' intact.
    EXPECT_EQ(command_reader.card_line.str(), "  &CELL 1 2 3");
}

TEST_F(MessagesTest, EndOfFileAndTypedBlankLine) {
    write("cmd.gtm", "X\n");
    open_unit(25, path("cmd.gtm").string(), OpenMode::old_file);
    control_block.current_input_unit = 25;
    WRITS(kMessageReadCommandLine);
    EXPECT_EQ(command_reader.card_line.str(), "X");
    // message_ints[3] is the end-of-file flag: 0 after the line "X" was read, 1 once the next read
    // finds nothing more.
    EXPECT_EQ(message_block.message_ints[3], 0);
    WRITS(0);  // entry 0 reads like entry 1
    EXPECT_EQ(message_block.message_ints[3], 1);
    control_block.current_input_unit = control_block.keyboard_unit;
    headless::type_line("   ");
    WRITS(kMessageReadCommandLine);
    headless::type_line("Q");
    WRITS(kMessageReadCommandLine);
    // Two lines were typed but the blank one leaves no record, and neither does the "X" read from
    // the command file.
    const auto log = log_lines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "Q");
}

TEST_F(MessagesTest, ScreenOutputLevelFiltersClasses) {
    // At level 1 only the completion note and the prompts that wait (entries 106-111) show.
    control_block.screen_output_level = 1;
    // A zero time selects the short text "Complete !!" without seconds.
    message_block.message_reals[1] = 0.0f;
    WRITS(kMessageComplete);
    WRITS(kMessageSelectionCounts);
    WRITS(kMessageAskFileName);
    // The entry waits for Return, so the empty line has to be queued before the call.
    headless::type_line("");
    WRITS(kMessagePressReturn);
    const auto lines = shown_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Complete !!");
    EXPECT_EQ(lines[2], "Press RETURN to continue ... >>> ");
    // The level must still be 1 afterwards: a change made to let the waiting prompt through may
    // not outlast the call.
    EXPECT_EQ(control_block.screen_output_level, 1);
}

}  // namespace
}  // namespace gittron
