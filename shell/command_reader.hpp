// The command reader's block: the line being worked on, the pending command, the kept rest,
// the command letters and arguments of the current statement, and the small services every
// layer uses on it. The reader itself (READCO) is app/commands/command_reader.hpp.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

inline constexpr int kCardLineWidth = 80;
inline constexpr int kKeptRestWidth = 84;  // kept letters (up to 4) + a whole 80-column rest
inline constexpr int kTitleWidth = 160;

struct CommandReaderBlock {
    FixedText<kCardLineWidth> card_line;          // the line being worked on

    FixedText<kCardLineWidth> pending_command;    // queued command line that runs next
    int32_t pending_length = 0;                   // 0 = empty

    // Rest of a line kept while a command reads further input. Index 0 nothing kept,
    // > 0 waiting (kept-letter count + 1), < 0 parked while a queued command file runs.
    FixedText<kKeptRestWidth> kept_rest;
    int32_t kept_rest_index = 0;

    FixedText<kTitleWidth> title_buffer;
    int32_t data_line_mode = 0;            // n >= 1: n-th line of the Writing file next
    int32_t data_line_position_mode = 0;   // 0 or 2

    FixedArray<int32_t, 2> command_letters{};  // first-letter codes 1-28; second 0 = none
    FixedArray<int32_t, 2> word_codes{};
    int32_t kept_letter_count = 0;
    int32_t carried_letters = 0;  // kept letters in front of a kept rest that fills the whole line

    // Command arguments.
    int32_t first_argument_index = 3;
    FixedArray<float, 3> real_arguments{};
    FixedArray<int32_t, 3> integer_arguments{};
    FixedArray<int32_t, 3> argument_operators{};  // 2 '+', 3 '*', 4 '/'
    int32_t argument_count = 0;
    int32_t command_variant_flag = 0;              // '!' behind the command word
    int32_t extra_word_count = 0;
    FixedArray<int32_t, 3> extra_word_codes{};
    int32_t selection_first = 1, selection_last = 0;
    int32_t hide_mark = 0;         // per-command hide mark: 0 none, 1 atoms, 2 bonds, 3 both
    int32_t hide_mark_copy = 0;
    int32_t no_selection_flag = 0;
    int32_t negated_word_flag = 0;
    int32_t a_group_flag = 0;

    int32_t replay_error_state = 0;     // status of a command that failed during a replay
    int32_t remembered_file_letter = 9; // second letter of the last U or E file command
    int32_t menu_answer_flag = 0;
    int32_t base_replay_unit = 25;
    int32_t repeat_mark = 0;            // 1 the command ended with ';', 2 with ','

    // Prompt bookkeeping of the keyboard line source.
    int32_t prompt_counter = 0;
    int32_t prompt_line_counter = 0;

    // Where the current line came from: 0 keyboard, 1 command file, 2 queued (not logged).
    int32_t line_source = 0;

    // The repeat command runs the whole line of the last picture again, which may hold the
    // repeat itself. While what a repeat queued runs (its line, the lines and command files
    // those queue, the rest of a line kept among them) the chain word holds the next free
    // Echo unit of the level where the repeat was given, and a further repeat is refused.
    int32_t repeat_queued = 0;        // the repeat has just queued its line
    int32_t repeat_chain = 0;         // 0 none
    int32_t kept_rest_chain = 0;      // the chain word when the kept rest was kept
};

extern CommandReaderBlock command_reader;

// Line sources of the current line.
inline constexpr int32_t kLineTyped = 0;
inline constexpr int32_t kLineFromFile = 1;
inline constexpr int32_t kLineQueued = 2;

// Queues a command line in the pending command buffer (it runs next, not logged).
void queue_command(std::string_view text);

// Parks a waiting kept rest (it waits until the queued command file has ended).
void park_kept_rest();

// True when the current statement came from the keyboard.
bool line_was_typed();

// Results of the group handlers (an in/out word): done, or unrecognised (any positive value:
// the reader shows message 303). Negative results, and the hand-over codes a handler is
// entered with, belong to one group each.
inline constexpr int32_t kGroupDone = 0;
inline constexpr int32_t kGroupUnrecognised = 1;
// A: a turning command has a selection while the selection switch is off (message 304).
inline constexpr int32_t kGroupSelectionRefused = -1;
// A: read more: the reader runs "USE INPTF" with the append marker on its second word.
inline constexpr int32_t kGroupReadMore = 2;
// W's text line with quoted text: the reader enters U with it, which sets the title text
// and returns kGroupTitleTextSet; the reader then enters W with kGroupDrawTitleText.
inline constexpr int32_t kGroupSetTitleText = -11;
inline constexpr int32_t kGroupTitleTextSet = -1;
inline constexpr int32_t kGroupDrawTitleText = -21;
// K's screen switch on a file device enters U at the plot-file command, without the rule
// that a U command ends its line.
inline constexpr int32_t kGroupPlotFileFromScreenSwitch = -12;
// Y: the current command file ends at once.
inline constexpr int32_t kGroupEndCommandFile = -1;

// Letter codes of the command letters.
constexpr int32_t letter_code(char c) { return c == '#' ? 27 : c == '$' ? 28 : (c >= 'a' && c <= 'z') ? c - 'a' + 1 : c - 'A' + 1; }

}  // namespace gittron
