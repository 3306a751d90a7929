/*
 * Reads input lines and shows prompts, information and warnings, all through WRITS and a message
 * number. The hundreds of the number choose the class, the last two digits the entry, and the sign
 * often a second wording. Callers and entries share message_block: its number words carry values
 * into a message and bring the state of a read or an answer back. Typed input arrives through RDIN
 * in the message line, and is copied into the card line or a field of file_name_block, then logged
 * and recorded. Callers must set the words and names before calling WRITS.
 */
#include "common/panel_state.hpp"
#include "shell/messages.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/file_name_block.hpp"
#include "common/view_block.hpp"
#include "platform/record_format.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "shell/character_table.hpp"
#include "shell/command_reader.hpp"
#include "shell/hooks.hpp"
#include "shell/keyboard.hpp"
#include "shell/log_echo.hpp"
#include "shell/message_texts.hpp"
#include "shell/text_lines.hpp"
#include "shell/write_failures.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

GITTRON_BLOCK(MessageBlock, message_block);

namespace mt = message_text;

namespace {

// These words work in both directions. Messages print them as numbers, input_entry uses 3 and 4
// for end of file and read error, and yes_no_answer returns the first and last column of the
// answer in 2 and 3.
int32_t& word(int i) { return message_block.message_ints[i]; }
float real_word(int i) { return message_block.message_reals[i]; }

bool keyboard_unit(int32_t unit) { return unit == control_block.keyboard_unit; }

// Used length of a text: last non-blank column (0 when blank).
template <int N>
int32_t used_length(const FixedText<N>& t) {
    return t.length();
}

// Columns count from 1, so the result is also the length without trailing blanks: "ab  " gives 2
// and a blank text gives 0.
int32_t last_non_blank(std::string_view s) {
    const auto p = s.find_last_not_of(' ');
    return p == std::string_view::npos ? 0 : static_cast<int32_t>(p) + 1;
}

// Gives the column counted from 1, so " &x" gives 2; 0 means that the text is blank.
int32_t first_non_blank(std::string_view s) {
    const auto p = s.find_first_not_of(' ');
    return p == std::string_view::npos ? 0 : static_cast<int32_t>(p) + 1;
}

// Puts a record into the message line and shows it.
void show(const RecordWriter& w) {
    set_message_line(w.str());
    WROUT(0);
}

// The typed line in the message line with trailing blanks and NULs removed (NUL -> blank).
std::string typed_text() {
    std::string s(message_block.message_line.full());
    for (char& c : s) {
        if (c == '\0') c = ' ';
    }
    // The length is taken after NULs have become blanks; otherwise NULs at the end would count as
    // typed text.
    s.resize(static_cast<std::size_t>(last_non_blank(s)));
    return s;
}

// Reads one typed line through RDIN (the message line is blanked first).
std::string read_typed_line() {
    message_block.message_line.clear();
    RDIN();
    return typed_text();
}

// Reads one record of a unit; sets the end-of-file or read-error word.
// The next record of a unit, as a view of the unit's buffer where the whole line lies in it
// (valid until the unit is used again), else read into `spill`.
bool read_unit_line(int32_t unit, std::string_view& text, std::string& spill) {
    const Io io = read_record_view(unit, text, spill);
    // A failed read gives input_entry an empty text, just like a blank record. Words 3 and 4 are
    // what tells the two apart, and input_entry clears both before it reads.
    if (io == Io::end) {
        word(3) = 1;
        return false;
    }
    if (io != Io::ok) {
        word(4) = 1;
        return false;
    }
    return true;
}

// Names typed at a file prompt are recorded only for a flag above 0; the other typed lines are
// recorded for any flag that is not 0.
void record_typed(std::string_view line, bool positive_only) {
    const int32_t flag = control_block.recording_flag;
    if (positive_only ? flag > 0 : flag != 0) write_echo_line(line);
}

// ---- Class 0: input ----

void input_entry(int e) {
    // Files that failed during the last command are named before the next one is read.
    if (e <= 1) report_write_failures();
    MessageBlock& m = message_block;
    // Every read clears the pause and yes/no settings, so those of an earlier message do not act
    // on messages shown after this line.
    m.message_pause = 0;
    m.pause_flag = 0;
    m.yes_no_mode = 0;
    m.overwrite_hint = 0;
    word(3) = 0;
    word(4) = 0;
    // Entry 0 and unknown entries read a command line, as entry 1 does.
    if (e < 1 || e > 6) e = 1;
    panel_state.answer_kind = e == 1 ? 0 : e;
    // Command lines come from the current input and data cards from the card unit, but answers to
    // prompts come from the command input, which may be the keyboard while the current input is a
    // file.
    const int32_t unit = e == 1   ? control_block.current_input_unit
                         : e == 2 ? control_block.card_input_unit
                                  : control_block.command_input_unit;
    const bool typed = keyboard_unit(unit);
    // The current input is a file but the answer has to be typed, so a sound calls the user back.
    if (e >= 3 && keyboard_unit(control_block.command_input_unit) &&
        !keyboard_unit(control_block.current_input_unit)) {
        SOUNDG();
    }
    // The line is read into a buffer kept from one call to the next, so that the card lines
    // of a large file cost no allocation each; a nested call would find it taken (empty)
    // and only start a buffer of its own.
    static thread_local std::string spare_line;
    // Moving the buffer out and back keeps its capacity. The cases below therefore leave the
    // switch with break and not with return, so that the last line can hand the buffer back.
    std::string line = std::move(spare_line);
    line.clear();
    // The line read: the typed line, or a file's record (mostly a view of the unit's buffer).
    std::string_view text;
    bool too_long = false;
    if (typed) {
        // The two status calls enclose the read, so the panel is told both when label typing
        // begins and when it has ended.
        if (e == 5) hooks.SFINTA(PanelStatus::label_typing_starts);
        line = read_typed_line();
        if (e == 5) hooks.SFINTA(PanelStatus::label_typing_ends);
        too_long = keyboard_block.line_overflow != 0;
        // Esc at a file-name prompt means no file, as the answer n does.
        if (e == 3 && keyboard_block.line_cancelled != 0) line = "n";
        // The view is taken only after the Esc answer has been stored, because assigning to the
        // string could leave an earlier view dangling.
        text = line;
    } else if (!read_unit_line(unit, text, line)) {
        text = std::string_view();
    } else {
        // Trailing blanks do not count, so a file record padded with blanks beyond the line width
        // is still accepted.
        too_long = last_non_blank(text) > kMessageLineWidth;
    }
    // Comment lines run nothing, whatever their length.
    const std::size_t first = text.find_first_not_of(' ');
    // A comment may be longer than the line; what is cut off would not have run anyway, so no
    // warning is shown.
    if (first != std::string::npos && text[first] == '#') too_long = false;
    FixedText<80>& card = command_reader.card_line;
    switch (e) {
        case 1:
            if (too_long) {
                // A command line cut at column 80 would run something else than was
                // written (a name cut off behind its quote): nothing of it runs.
                card.clear();
                WRITS(kMessageLineTooLong);
                break;
            }
            card.assign(text);
            // Blank typed lines are not logged. The line is written before the command runs, which
            // is why CORRCO can step back to it and correct it.
            if (typed && !card.blank()) {
                write_log_line(card.view());
                record_typed(card.view(), false);
            }
            break;
        case 2: {
            card.assign(text);
            if (typed) {
                // An empty typed data line ends the data, as if END had been typed.
                if (card.blank()) card.assign("END");
                // The & marks the line as data in the log and the Echo file. The other branch
                // blanks it when such a record is read from a file, so "&END" is read as " END".
                // Records of the work data set keep their &.
                std::string logged(1, '&');
                logged += card.view();
                write_log_line(logged);
                record_typed(logged, false);
            } else if (unit != control_block.work_data_set_unit) {
                const int32_t first = first_non_blank(card.slice(1, 70));
                if (first > 0 && card.at(first) == '&') card.at(first) = ' ';
            }
            break;
        }
        case 3:
            if (typed && (too_long || last_non_blank(text) > 78)) {
                // A typed name is kept to 78 columns; a longer one cut there would name
                // another file: it is refused, and the prompt is answered as by Esc.
                WRITS(-kMessageLineTooLong);
                line = "n";
                text = line;
            }
            file_name_block.requested_file_name.assign(typed ? text.substr(0, std::min<std::size_t>(text.size(), 78)) : text);
            if (typed) {
                write_log_line(file_name_block.requested_file_name.view());
                record_typed(file_name_block.requested_file_name.view(), true);
            }
            break;
        case 4:
        case 6:
            // The length may exceed the 78 columns stored below. A line that was too long gives
            // one more than the line width, so the caller can tell it from a line that just fits.
            m.answer_length = too_long ? kMessageLineWidth + 1 : last_non_blank(text);
            file_name_block.quoted_text.assign(text.substr(0, std::min<std::size_t>(text.size(), 78)));
            if (typed) {
                write_log_line(file_name_block.quoted_text.view());
                record_typed(file_name_block.quoted_text.view(), false);
            }
            // Entry 6 also puts the first four characters into the card line; the columns behind
            // them keep what they held.
            if (e == 6) {
                for (int i = 1; i <= 4; ++i) card.at(i) = file_name_block.quoted_text.at(i);
            }
            break;
        case 5:
            // A label holds six columns, so anything typed behind them is dropped without a
            // message.
            file_name_block.label_text.assign(text.substr(0, std::min<std::size_t>(text.size(), 6)));
            if (typed) {
                write_log_line(file_name_block.label_text.view());
                record_typed(file_name_block.label_text.view(), false);
            }
            break;
    }
    // The text view may point into this string, so it must not be used after the move.
    spare_line = std::move(line);
}

// ---- Class 1: prompts ----

void yes_no_answer(int n, const RecordWriter& prompt, bool blank_line) {
    // Leaves the result in the answer word: 0 for a blank answer, 1 for no, otherwise minus the
    // length of the typed text. "  yes" has its first column at 3 and its last at 5, which gives
    // -3. In yes/no mode any answer that does not begin with n gives 0.
    MessageBlock& m = message_block;
    if (m.overwrite_hint != 0) hooks.SFINTA(PanelStatus::nested_prompt_starts);
    if (blank_line) WROUT(-1);
    show(prompt);
    std::string line = read_typed_line();
    // Esc (or the end of a batch run's input) answers no.
    if (keyboard_block.line_cancelled != 0) line = "n";
    if (line.size() > 78) line.resize(78);
    // The answer is kept in the requested file name, where SAFIP can later fetch it as a command;
    // the name held there before is lost.
    file_name_block.requested_file_name.assign(line);
    answer_word() = 0;
    const int32_t last = last_non_blank(line);
    word(3) = last;
    bool taken_back = false;
    // True only for a blank answer. The answer word stays 0, and the log gets an empty record.
    if (last < 2 && (line.empty() || line[0] == ' ')) {
        hooks.PCERS(0);
        write_log_line(" ");
    } else {
        const int32_t first = first_non_blank(line);
        word(2) = first;
        answer_word() = first - last - 1;
        // Any answer that begins with n or N ("n", "no", "No", "NO") means no.
        const char initial = line[static_cast<std::size_t>(first - 1)];
        if (initial == 'n' || initial == 'N') {
            answer_word() = 1;
            // A refusal in yes/no mode removes the last Echo record, and taken_back keeps the n
            // itself from being recorded.
            if (m.yes_no_mode != 0 && control_block.recording_flag > 0) {
                backspace_unit(control_block.echo_record_unit);
                taken_back = true;
            }
        } else if (m.yes_no_mode != 0) {
            answer_word() = 0;
        }
        write_log_line(std::string_view(line).substr(0, static_cast<std::size_t>(last)));
    }
    // Answers that leave the answer word at 0, such as a blank line or a yes in yes/no mode, are
    // not written to the Echo file.
    if (control_block.recording_flag > 0 && answer_word() != 0 && !taken_back) {
        write_echo_line(std::string_view(line).substr(0, static_cast<std::size_t>(last)));
    }
    if (m.overwrite_hint != 0) hooks.SFINTA(PanelStatus::nested_prompt_ends);
    // A negative number asks for the first four characters of the answer in card columns 1 to 4.
    // An answer starting in column 3 is copied from columns 3 to 6; columns beyond 164 count as
    // blanks.
    if (n < 0 && word(2) >= 1) {
        for (int i = 0; i < 4; ++i) {
            const int col = word(2) + i;
            command_reader.card_line.at(i + 1) = col <= 164 ? file_name_block.requested_file_name.at(col) : ' ';
        }
    }
}

// Most entries only show the prompt, and the line is then read by a separate call with an input
// number. Entries 7, 9, 10, 11 and 14 also read and judge the answer, and entry 6 waits for a
// line.
void prompt_entry(int n, int e) {
    RecordWriter w;
    // The caller leaves the kind of file in the first seven columns of the requested file name.
    // The next file name read overwrites it.
    const std::string_view name7 = file_name_block.requested_file_name.slice(1, 7);
    switch (e) {
        case 1:
            report_write_failures();
            // The negative number shows the line without the >>> sign.
            if (n < 0) {
                w.x(1);
            } else {
                w.x(1).a(4, mt::kPrompt);
            }
            show(w);
            return;
        case 2:
            return;
        case 3:
            WROUT(-1);
            show(w.x(1).a(7, name7).lit(" File = ? ").a(4, mt::kPrompt));
            return;
        case 4:
            WROUT(-1);
            if (n < 0) {
                show(w.x(1).lit("Printer port = ? ").a(4, mt::kPrompt));
            } else {
                show(w.x(1).lit("Prefix and Suffix for ").a(7, name7).lit(" File = ? ").a(4, mt::kPrompt));
            }
            return;
        case 5:
            WROUT(-1);
            show(w.x(1).lit("Enter text line  ").a(4, mt::kPrompt));
            return;
        case 6: {
            WROUT(-1);
            show(w.x(1).lit("Press RETURN to continue ... ").a(4, mt::kPrompt));
            // Without a display no pause waits: a batch run's next line is not taken.
            if (window_system_is_headless()) {
                echo_typed_line("");  // the prompt line ends here
                return;
            }
            std::string line = read_typed_line();
            if (line.size() > 78) line.resize(78);
            // What was typed before RETURN replaces the requested file name, so a caller that
            // still needs that name must copy it first.
            file_name_block.requested_file_name.assign(line);
            return;
        }
        case 7:
            yes_no_answer(n, w.x(1).lit("continue ? ").a(4, mt::kPrompt), true);
            return;
        case 8:
            show(w.x(1).lit("Enter more Data  ").a(4, mt::kPrompt));
            return;
        case 9:
            yes_no_answer(n, w.x(1).lit("Read more data ? ").a(4, mt::kPrompt), true);
            return;
        case 10:
            yes_no_answer(n, w.x(1).lit("- Confirm data ? ").a(4, mt::kPrompt), false);
            return;
        case 11:
            yes_no_answer(n, w.x(1).lit("Accepted ? ").a(4, mt::kPrompt), false);
            return;
        case 12:
            show(w.x(1).lit("Enter ").a(4, mt::kFont).lit(" Label ").a(4, mt::kPrompt));
            return;
        case 13:
            show(w.x(1).lit("Enter ").a(4, mt::kAtomCap).lit(" Label ").a(4, mt::kPrompt));
            return;
        case 14: {
            // A full page is cleared first, so the warning and its question stay on the screen
            // together.
            if (text_lines.line_counter > 23) hooks.PCERS(0);
            WROUT(-1);
            show(w.x(1).lit("*** Existing file will be overridden !"));
            // Both settings must be in place before the question: one makes any answer but n a
            // plain yes, the other encloses it in the nested prompt calls. They stay set until the
            // next input_entry.
            message_block.yes_no_mode = 1;
            message_block.overwrite_hint = 1;
            RecordWriter c;
            // yes_no_answer looks only at the sign of this number, so the caller's sign is passed
            // on and a negative one still fills the card line.
            yes_no_answer(n < 0 ? kMessageAskContinueKeepingAnswer : kMessageAskContinue,
                          c.x(1).lit("continue ? ").a(4, mt::kPrompt), true);
            return;
        }
        case 15:
            show(w.lit(" Enter Command Line ").a(4, mt::kPrompt));
            return;
        case 16:
            show(w.lit(" Enter Data Set Number ").a(4, mt::kPrompt));
            return;
        default:
            // WRITS turns entries outside 1 to 16 into 1 before the call, so this plain prompt
            // serves direct calls only.
            show(w.x(1).a(4, mt::kPrompt));
            return;
    }
}

// ---- Classes 2 and 3 ----

// Shows the built message line with the class 2 / 3 ending.
void finish_message(int n, int c, int32_t level_on_entry) {
    // Shows the line that the entry has built, then waits if asked to. The line must already be
    // set. Warnings may also be dropped or logged first.
    MessageBlock& m = message_block;
    if (c == 3) {
        // With pictures per page set and a page already begun, a warning is dropped before it
        // reaches the log or the screen.
        if (panel_state.pictures_per_page != 0 &&
            std::max(panel_state.page_counter_1, panel_state.page_counter_2) != 0) {
            m.message_line.clear();
            return;
        }
        // Only warnings met while a file is the input are logged. The mark and 75 columns of text
        // make a log line of at most 79 columns.
        if (!keyboard_unit(control_block.current_input_unit) && control_block.protocol_switch == 0) {
            write_log_line("### " + std::string(m.message_line.slice(1, 75)));
        }
    }
    WROUT(0);
    if (panel_state.panel_active == 0 && m.pause_flag != 0) WAITSL(1.0f);
    // The pause applies to warnings given while output was reduced, and to the view distance
    // message at any level. The level at entry is needed because WRITS has set the current one to
    // 0 by now.
    if ((level_on_entry != 0 && c == 3) || n == kMessageIncreaseViewDistance) {
        if (m.message_pause > 0) {
            // The pause counts tenths of a second, so 5 waits 0.5 s and 10 waits 1 s. The value -1
            // waits for RETURN instead.
            WAITSL(static_cast<float>(m.message_pause) / 10.0f);
        } else if (m.message_pause == -1) {
            prompt_entry(kMessagePressReturn, 6);
        }
    }
}

void information_entry(int n, int e, int32_t level_on_entry) {
    // With the panel active, some entries hand the line to the panel, clear it and return at once,
    // so finish_message does not show it a second time.
    RecordWriter w;
    MessageBlock& m = message_block;
    switch (e) {
        case 1:
            // The time in seconds is shown only if it is above 0.001; otherwise the line just says
            // Complete.
            if (real_word(1) > 0.001f) {
                w.x(1).a(8, mt::kComplete).lit(": ").f(7, 2, real_word(1)).lit(" sec.");
            } else {
                w.x(1).a(8, mt::kComplete).a(3, mt::kMild);
            }
            break;
        case 2: {
            if (control_block.current_input_unit == control_block.work_data_set_unit) hooks.TXTSV(1);
            // Marker: selection masks are set (F), the saved visibility filters (T), or both.
            const bool masks = view_block.selection.mask_count != 0;
            const bool kept = view_block.selection_word != 0;
            w.x(1).a(3, masks && kept ? "TF:" : masks ? "F: " : kept ? "T: " : "   ");
            // The range is held to 1 and 2, so the words printed are 3 and 4 and the characters
            // behind them are 1 and 2, whatever limits the caller gave.
            const int from = std::max(word(1), 1);
            const int to = std::min(word(2), 2);
            for (int i = from; i <= to; ++i) {
                w.i(6, word(i + 2)).a(1, std::string(1, character_table.chars.at(i)));
            }
            if (panel_state.panel_active != 0) {
                set_message_line(w.str());
                hooks.SFINTA(PanelStatus::show_message_line);
                m.message_line.clear();
                return;
            }
            break;
        }
        case 3:
            if (panel_state.panel_active != 0) {
                set_message_line("LPS was cleared");
                hooks.SFINTA(PanelStatus::show_message_line);
                m.message_line.clear();
                return;
            }
            w.x(1).a(14, mt::kLabelPosition).lit(" Storage has been cleared").a(3, mt::kMild);
            // Asks finish_message for one second of waiting; this is reached only without the
            // panel.
            m.pause_flag = 1;
            break;
        case 4:
            if (panel_state.panel_active != 0) {
                w.i(5, word(1)).lit(" optim., ").i(5, word(2)).lit(" from LPS");
                set_message_line(w.str());
                hooks.SFINTA(PanelStatus::show_message_line);
                m.message_line.clear();
                return;
            }
            w.x(1).a(14, mt::kLabelPosition).lit("s: ").i(5, word(1)).lit(" optimized, ").i(5, word(2)).lit(" read from LPS");
            break;
        case 5:
            if (panel_state.panel_active != 0) return;
            w.x(1).a(23, mt::kRotationMode).lit("; use arrow keys, X, or ESC");
            break;
        case 6:
            return;
        case 7: {
            // The value arrives in thousandths, so 1540 is printed as 1.540.
            const float r = static_cast<float>(word(2)) / 1000.0f;
            // Word 3 tells how many values to print. Below 2 there is only the name and number, 2
            // adds the value above, 3 the first real word and 4 the second as well.
            if (word(3) < 2) {
                if (n < 0) {
                    w.x(1).a(4, mt::kBond).x(2).i(6, word(1));
                } else {
                    w.x(1).a(6, m.atom_label_text.full()).i(6, word(1));
                }
            } else {
                w.x(1).a(6, m.atom_label_text.full()).i(6, word(1)).f(8, 3, r);
                if (word(3) >= 3) w.f(8, 2, real_word(1));
                if (word(3) >= 4) w.f(8, 2, real_word(2));
            }
            break;
        }
        case 8:
            w.x(1).a(78, file_name_block.requested_file_name.slice(1, 78));
            break;
        case 9:
            if (n < 0) {
                w.x(1).lit("Some param.s will be multiplied by").f(5, 2, real_word(1)).lit(" or").f(5, 2, real_word(2));
            } else {
                w.x(1).lit("Some parameters will be multiplied by").f(5, 2, real_word(1));
            }
            break;
        case 10:
            // The blank, the heading and 64 columns of the name fill 79 columns, so a longer name
            // is cut at its end.
            w.x(1).lit("Printer file: ").a(64, file_name_block.full_names[kPrinter].slice(1, 64));
            break;
        default:
            information_entry(n, 1, level_on_entry);
            return;
    }
    set_message_line(w.str());
    finish_message(n, 2, level_on_entry);
}

// Must equal the highest case in warning_entry, because WRITS turns every higher entry into entry
// 1. A new warning needs this number raised with it.
constexpr int kLastWarning = 49;

// Appends the file named by the message (its end, when the whole name does not fit).
RecordWriter& named_file(RecordWriter& w) {
    // The text already in the record must leave at least three columns for the dots. Behind "
    // Cannot write ", which takes 14 of 80 columns, 66 are left; a name of 70 characters is then
    // shown as three dots and its last 63.
    const std::string_view name = message_block.message_file_name.view();
    const std::size_t room = static_cast<std::size_t>(kMessageLineWidth) - w.str().size();
    if (name.size() <= room) return w.a(name);
    return w.lit("...").a(name.substr(name.size() - (room - 3)));
}

// Last up to 9 characters of the requested file name (within its first 78 columns).
std::string file_name_tail() {
    // A name of 12 characters gives characters 4 to 12; a blank name gives an empty text.
    const std::string_view name = file_name_block.requested_file_name.slice(1, 78);
    const int32_t last = last_non_blank(name);
    const int32_t from = std::max(last - 9, 0);
    return std::string(name.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(last - from)));
}

void warning_entry(int n, int e, int32_t level_on_entry) {
    RecordWriter w;
    MessageBlock& m = message_block;
    // Entries that do not call this keep the pause already in the block, which is 0 after a read
    // unless another message has set it since.
    const auto pause = [&](int32_t p) { m.message_pause = p; };
    switch (e) {
        case 1: {
            // This entry ends by itself instead of through finish_message: it always asks for
            // RETURN, whatever the output level, and is not dropped on a page already begun.
            if (n < 0) {
                w.x(1).lit("System file ").a(9, file_name_tail()).lit(" cannot be created").a(3, mt::kMild);
            } else {
                w.x(1).lit("Missing system file ").a(9, file_name_tail()).a(3, mt::kMild);
            }
            set_message_line(w.str());
            if (!keyboard_unit(control_block.current_input_unit) && control_block.protocol_switch == 0) {
                write_log_line("### " + std::string(m.message_line.slice(1, 75)));
            }
            WROUT(0);
            prompt_entry(kMessagePressReturn, 6);
            return;
        }
        case 2:
            pause(5);
            w.x(1).lit("READ or File").a(6, mt::kError).a(3, mt::kMild);
            break;
        case 3:
            pause(5);
            w.x(1).lit("Label").a(6, mt::kError).a(3, mt::kMild);
            break;
        case 4:
            pause(10);
            w.x(1).lit("Model locked").a(3, mt::kMild);
            break;
        case 5:
            if (n < 0) {
                // Calls with a negative number alternate. The first shows the text and sets the
                // flag; the next clears the flag and leaves the line empty, with a longer pause.
                if (m.view_message_flag != 0) {
                    m.view_message_flag = 0;
                    pause(10);
                } else {
                    pause(5);
                    w.x(1).lit("Increase view distance").a(3, mt::kMild).lit(")");
                    m.view_message_flag = 1;
                }
            } else {
                pause(10);
                w.x(1).lit("Increase view dist. or use fixed scale factor").a(3, mt::kMild).lit(")");
            }
            break;
        case 6:
            w.x(1).lit("No information available").a(3, mt::kMild);
            break;
        case 7:
            w.x(1).lit("Nothing found").a(3, mt::kMild);
            break;
        case 8:
            pause(10);
            w.x(1).lit("Too many ").a(4, n < 0 ? mt::kBond : mt::kAtom).lit("s").a(3, mt::kMild);
            break;
        case 9:
            // Word 1 is the number of bonds that were taken and word 2 the number there were.
            w.x(1).lit("Too many ").a(4, mt::kBond).lit("s").a(3, mt::kMild).lit(" (only").i(5, word(1)).lit(" taken from")
                .i(8, word(2)).lit(")");
            break;
        case 10:
            pause(5);
            w.x(1).lit("LSQPL failed").a(3, mt::kMild);
            break;
        case 11:
            pause(5);
            w.x(1).lit("Atom codes not unique").a(3, mt::kMild);
            break;
        case 12:
            pause(5);
            w.x(1).lit("Inappropriate device").a(3, mt::kMild);
            break;
        case 13:
            pause(5);
            w.x(1).a(13, mt::kWarning).lit("Perspective cup model may show faulty shadows ***");
            break;
        case 14:
            pause(5);
            w.x(1).a(13, mt::kWarning).lit("Positive tapering paramet. for stereo drawing ***");
            break;
        case 15:
            pause(5);
            w.x(1).a(13, mt::kWarning).lit("Perspective or stereo switched on ***");
            break;
        case 16:
            pause(5);
            w.x(1).lit("Action not possible right now").a(3, mt::kMild);
            break;
        case 17:
            pause(5);
            w.x(1).lit("Read").a(6, mt::kError).lit(" on Printer file").a(3, mt::kMild);
            break;
        case 18:
            pause(5);
            w.x(1).lit("Partition label not found").a(3, mt::kMild);
            break;
        case 19:
            pause(5);
            w.x(1).lit("Inappropriate file").a(3, mt::kMild);
            break;
        case 20:
            pause(5);
            w.x(1).lit("Use \"U C 1\" to call an Echo file from another Echo ").lit("file").a(3, mt::kMild);
            break;
        case 21:
            pause(10);
            w.x(1).lit("resx.gtm must not be called from an Echo file").a(3, mt::kMild);
            break;
        case 22:
            // Asks for RETURN in place of a timed pause. As with the other warnings,
            // finish_message acts on it only if output was reduced at entry.
            pause(-1);
            hooks.PCERS(0);
            w.x(1).lit("build.gtm: WARNING: atom names are not unique").a(3, mt::kMild);
            break;
        case 23:
            // Two lines are needed, so both are shown directly and finish_message is skipped;
            // there is neither a pause nor a log line.
            show(w.x(1).lit("Printer file could not be opened").a(3, mt::kMild));
            {
                RecordWriter second;
                show(second.x(1).lit("Wrong path name in file  gtn99.ini  ?"));
            }
            return;
        case 24:
            w.x(1).lit("New Colour Palette:").i(3, word(1)).lit(" steps per").i(3, word(2)).lit(" main colours ").a(3, mt::kMild);
            break;
        case 25:
            pause(5);
            if (n < 0) {
                w.x(1).lit("Echo file not closed, as no one was open").a(3, mt::kMild);
            } else {
                w.x(1).lit("An Echo file is already open").a(3, mt::kMild);
            }
            break;
        case 26:
            pause(10);
            // The text goes to the panel through the hook. The line is cleared and the entry
            // returns, so nothing is logged or shown by WROUT here.
            set_message_line("Please (re-)load Inputfile now");
            hooks.SFINTA(PanelStatus::show_message_line);
            m.message_line.clear();
            return;
        case 27:
            pause(5);
            w.x(1).lit("Echo files nested more than").i(3, kMaxReplayDepth).lit(" deep").a(3, mt::kMild);
            break;
        case 28:
            pause(5);
            w.x(1).lit("Selection too long: more than 60 items").a(3, mt::kMild);
            break;
        case 29:
            pause(5);
            w.x(1).lit("Range end without a range start").a(3, mt::kMild);
            break;
        case 30:
            pause(5);
            // The name comes from message_file_name, which show_file_message fills before it calls
            // WRITS.
            named_file(w.x(1).lit(n < 0 ? "Not a regular file: " : "File not found: "));
            break;
        case 31:
            pause(5);
            named_file(w.x(1).lit(n < 0 ? "Read stopped, lines too long: " : "Write ERROR on file "));
            break;
        case 32:
            pause(5);
            w.x(1).lit(n < 0 ? "Name longer than 78 columns: not taken" : "Line longer than 80 columns: not run").a(3, mt::kMild);
            break;
        case 33:
            pause(5);
            if (n < 0) {
                // With the blank and the heading, 62 characters of the command fill 79 columns;
                // the rest is not shown.
                w.x(1).lit("System command: ").a(std::string_view(m.message_file_name.view()).substr(0, 62));
            } else {
                w.x(1).lit("System command not run from a data set").a(3, mt::kMild);
            }
            break;
        case 34:
            pause(5);
            w.x(1).lit("Echo recording stopped").a(3, mt::kMild);
            break;
        case 35:
            pause(5);
            w.x(1).lit("Too many molecules: more than 2147 groups").a(3, mt::kMild);
            break;
        case 36:
            pause(5);
            w.x(1).lit(n < 0 ? "Value too large for its card field: nothing written"
                             : "Atom numbers above 9999: layout 92 refused").a(3, mt::kMild);
            break;
        case 37:
            pause(5);
            w.x(1).lit(n < 0 ? "User field text longer than 78 columns: not taken"
                             : "User field number not from 5 to 28: not taken").a(3, mt::kMild);
            break;
        case 38:
            pause(5);
            named_file(w.x(1).lit("Nothing printed, no printer port: "));
            break;
        case 39:
            pause(5);
            w.x(1).lit(n < 0 ? "Nothing printed: the spooler lp did not take the job"
                             : "Nothing printed: no spooler lp on this system").a(3, mt::kMild);
            break;
        case 40:
            pause(5);
            w.x(1).lit("Nothing printed: a run without a display prints nothing").a(3, mt::kMild);
            break;
        case 41:
            pause(5);
            w.x(1).lit("Shift slot not from 1 to 9: not taken").a(3, mt::kMild);
            break;
        case 42:
            pause(5);
            named_file(w.x(1).lit("Cannot write "));
            break;
        case 43:
            pause(5);
            w.x(1).lit(n < 0 ? "Read code above 999: nothing read" : "Format number not from 0 to 6: nothing read")
                .a(3, mt::kMild);
            break;
        case 44:
            pause(5);
            w.x(1).lit("Line-width factor above 1000: not taken").a(3, mt::kMild);
            break;
        case 45:
            pause(5);
            w.x(1).lit(n < 0 ? "Raster picture too large: not restored"
                             : "Raster file cut short: not restored").a(3, mt::kMild);
            break;
        case 46:
            pause(5);
            w.x(1).lit(n < 0 ? "Raster rows do not fit: not restored"
                             : "Raster palette does not fit: not restored").a(3, mt::kMild);
            break;
        case 47: {
            // Word 1 has two meanings. For a negative number it is the error code that
            // failure_reason puts into words; otherwise it is a process number, and 0 or less
            // means that the process is not known.
            const std::string head = n < 0        ? "Lock file cannot be made, " + failure_reason(word(1))
                                     : word(1) > 0 ? "User folder in use by process " + std::to_string(word(1))
                                                   : std::string("User folder in use by another program");
            // The folder goes on a line of its own when the two do not fit on one.
            if (1 + head.size() + 2 + m.message_file_name.view().size() > kMessageLineWidth) {
                RecordWriter first;
                show(first.x(1).lit(head).lit(":"));
                // On its own line the name has 79 columns, and named_file drops the beginning of a
                // longer one. In the other branch the test above has shown that the whole name
                // fits.
                named_file(w.x(1));
            } else {
                named_file(w.x(1).lit(head).lit(": "));
            }
            break;
        }
        case 48:
            pause(5);
            w.x(1).lit("Tab or control character in a name: not taken").a(3, mt::kMild);
            break;
        case 49:
            pause(5);
            w.x(1).lit("File name not in quotes: nothing done").a(3, mt::kMild);
            break;
        default:
            // WRITS has already limited the entry, so this guards direct calls with an unused
            // number.
            warning_entry(n, 1, level_on_entry);
            return;
    }
    set_message_line(w.str());
    finish_message(n, 3, level_on_entry);
}

}  // namespace

void show_file_message(int n, std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // The end of a long name is kept: it holds the file's own name (and a reason after it).
    message_block.message_file_name.assign(name.substr(name.size() > 164 ? name.size() - 164 : 0));
    // The name must be stored before this call, since the entries read it from the block. Trailing
    // blanks were removed first so that they take no room: of 170 remaining characters the first 6
    // are dropped.
    WRITS(n);
}

void show_timed_outcome(std::string_view outcome, float seconds, std::string_view note) {
    char line[80];
    // The lengths are passed along because a string view need not end in a NUL. The layout follows
    // that of the Complete message: "Failed" is padded to 8 columns and 2.5 is printed as "
    // 2.50". A note that would run past 79 characters is cut.
    std::snprintf(line, sizeof line, " %-8.*s: %7.2f sec.%.*s", static_cast<int>(outcome.size()), outcome.data(),
                  static_cast<double>(seconds), static_cast<int>(note.size()), note.data());
    show_line(line);
}

void WRITS(int n) {
    // The number 0 reads a command line, as 1 does.
    if (n == 0) n = 1;
    const int an = std::abs(n);
    // The number 314 gives class 3 and entry 14. The sign plays no part in this split; it is
    // passed on in n for the entries to use.
    int c = an / 100;
    const int e = an % 100;
    // Numbers from 400 up are treated as prompts, so 512 shows prompt 12.
    if (c > 3) c = 1;
    int32_t& level = control_block.screen_output_level;
    const int32_t level_on_entry = level;
    // Input is served before any of the tests below, so neither a rotation nor a reduced output
    // level can suppress a read.
    if (c == 0) {
        input_entry(e);
        return;
    }
    // During a rotation messages are dropped, except the one about view distance or scale. The
    // others pass only in stepping mode with a rotation state of 1 or less.
    if (control_block.rotation_state != 0 && an != kMessageIncreaseViewDistanceOrScale) {
        if (control_block.stepping_mode == 0 || control_block.rotation_state > 1) return;
    }
    if (c == 1) {
        // At a reduced output level only prompts 6 to 11 still appear, the ones that wait for a
        // line themselves. The test uses the entry as given, before an unknown one is turned into
        // 1.
        if (level > 0 && (e < 6 || e > 11)) return;
        prompt_entry(n, e < 1 || e > 16 ? 1 : e);
    } else if (c == 2) {
        // Only the completion message gets through at a reduced level; an unknown entry is dropped
        // here although it would otherwise become entry 1.
        if (level > 0 && e != 1) return;
        information_entry(n, e < 1 || e > 10 ? 1 : e, level_on_entry);
    } else {
        // Warnings are shown at the full level even when output is reduced. The old level is
        // handed on because finish_message decides on the pause by it.
        level = 0;
        warning_entry(n, e < 1 || e > kLastWarning ? 1 : e, level_on_entry);
    }
    // Puts back the level that the warning branch changed. The returns above happen before any
    // change, so they need no restoring, and nested calls each restore their own.
    level = level_on_entry;
}

}  // namespace gittron
