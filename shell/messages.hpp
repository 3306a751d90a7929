// Numbered messages: WRITS reads dialogue input lines and shows prompts, notes,
// warnings and errors by number (class |n| div 100, entry |n| mod 100, sign = variant).
#pragma once

#include <cstdint>
#include <string_view>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

inline constexpr int kMessageLineWidth = 80;

struct MessageBlock {
    // The line messages, listing lines and typed input are built in. Column 1 is a
    // control column that is never shown.
    FixedText<kMessageLineWidth> message_line;
    int32_t message_length = 0;  // used when the control panel assembles a line

    // Message words 1-4 (integers) and 5-6 (reals). After an input call word 1 is the
    // answer word, 2 the first answer column, 3 the end-of-file flag or the last
    // answer column, 4 the read-error flag.
    FixedArray<int32_t, 4> message_ints{};
    FixedArray<float, 2> message_reals{};

    // Message state of the current command.
    int32_t message_pause = 0;     // tenths of seconds, or -1 (press Return)
    int32_t pause_flag = 0;
    int32_t yes_no_mode = 0;
    int32_t overwrite_hint = 0;
    int32_t view_message_flag = 0;  // alternates with every -305

    // Columns of the last text answer (input requests 4 and 6) before it was kept to
    // 78 columns; above 78 when the answer did not fit.
    int32_t answer_length = 0;

    FixedText<6> atom_label_text;   // label shown by message 207
    FixedText<164> message_file_name;  // the file (or command) named by messages 330, 331, -333, 342
};

extern MessageBlock message_block;

// The answer word (message word 1): 1 the answer was n or N, 0 other or empty,
// negative minus the length of a command typed instead of an answer.
inline int32_t& answer_word() { return message_block.message_ints[1]; }

// Shows numbered message n or reads an input line (class 0). Never sets the status word.
void WRITS(int n);

// Message 327 (an addition): a command file called more than 10 levels deep.
inline constexpr int kMessageNestingTooDeep = 327;
// Further additions, each naming its file or line:
// 330 "File not found: <file>", -330 "Not a regular file: <file>";
// 331 "Write ERROR on file <file>: <reason>", -331 "Read stopped, lines too long: <file>";
// 332 "Line longer than 80 columns: not run !!" (a command line, nothing of it runs),
// -332 "Name longer than 78 columns: not taken !!" (a typed file name);
// 333 "System command not run from a data set !!", -333 "System command: <line>";
// 334 "Echo recording stopped !!" (its file could not be written);
// 335 "Too many molecules: more than 2147 groups !!" (molecule completion stops);
// 336 "Atom numbers above 9999: layout 92 refused !!" and -336 "Value too large for its
// card field: nothing written !!" (the output data set is refused before it is opened);
// 337 "User field number not from 5 to 28: not taken !!", -337 "User field text longer
// than 78 columns: not taken !!";
// 338 "Nothing printed, no printer port: <port>" (the port could not be opened);
// 339 "Nothing printed: no spooler lp on this system !!", -339 "Nothing printed: the
// spooler lp did not take the job !!";
// 340 "Nothing printed: a run without a display prints nothing !!";
// 341 "Shift slot not from 1 to 9: not taken !!";
// 342 "Cannot write <file>: <reason>" (a file asked for could not be opened for writing);
// 343 "Format number not from 0 to 6: nothing read !!" (a foreign structure file) and -343
// "Read code above 999: nothing read !!" (a data set);
// 344 "Line-width factor above 1000: not taken !!";
// 345 "Raster file cut short: not restored !!", -345 "Raster picture too large: not
// restored !!" (rows wider than the row buffers), 346 "Raster palette does not fit: not
// restored !!", -346 "Raster rows do not fit: not restored !!" (a raster file
// refused before its picture is announced).
inline constexpr int kMessageFileNotFound = 330;
inline constexpr int kMessageWriteError = 331;
inline constexpr int kMessageLineTooLong = 332;
inline constexpr int kMessageSystemCommand = 333;
inline constexpr int kMessageRecordingStopped = 334;
inline constexpr int kMessageDataSetRefused = 336;
inline constexpr int kMessageNoPrinterPort = 338;
inline constexpr int kMessageNotPrinted = 339;
inline constexpr int kMessageNotPrintedWithoutDisplay = 340;
inline constexpr int kMessageShiftSlotRefused = 341;
inline constexpr int kMessageCannotWrite = 342;
inline constexpr int kMessageReadCodeRefused = 343;
inline constexpr int kMessageLineWidthRefused = 344;
inline constexpr int kMessageRasterCutShort = 345;
inline constexpr int kMessageRasterPaletteBad = 346;

// Shows message n naming a file (messages 330, 331, -333, 342).
void show_file_message(int n, std::string_view name);

}  // namespace gittron
