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

// The message numbers, by class (|n| div 100): 0 reads an input line, 1 shows a prompt, 2 an
// information line, 3 a warning or an error. A negative number is a variant of its entry;
// where a variant is used it has a name of its own, or is written -kMessage... when it names
// the same event (the texts are in messages.cpp).

// Class 0: input lines.
inline constexpr int kMessageReadCommandLine = 1;  // into the card line
inline constexpr int kMessageReadDataLine = 2;     // a card line of a data set (typed empty: END)
inline constexpr int kMessageReadFileName = 3;     // into the requested file name
inline constexpr int kMessageReadAnswer = 4;       // into the quoted-text buffer
inline constexpr int kMessageReadLabel = 5;        // into the label text (6 characters)
inline constexpr int kMessageReadShortAnswer = 6;  // as 4, and columns 1-4 into the card line

// Class 1: prompts.
inline constexpr int kMessagePrompt = 101;               // ">>> "
inline constexpr int kMessageEmptyPrompt = -101;         // an empty prompt line
inline constexpr int kMessageAskFileName = 103;          // "<category> File = ? >>> "
inline constexpr int kMessageAskPrefixAndSuffix = 104;   // "Prefix and Suffix for <category> File = ?"
inline constexpr int kMessageAskPrinterPort = -104;      // "Printer port = ?"
inline constexpr int kMessageAskTextLine = 105;          // "Enter text line"
inline constexpr int kMessagePressReturn = 106;          // "Press RETURN to continue ..." (waits)
inline constexpr int kMessageAskContinue = 107;          // "continue ?" (yes/no)
inline constexpr int kMessageAskContinueKeepingAnswer = -107;  // the same; the answer's columns 1-4 into the card line
inline constexpr int kMessageEnterMoreData = 108;        // "Enter more Data"
inline constexpr int kMessageAskReadMoreData = 109;      // "Read more data ?" (yes/no)
inline constexpr int kMessageAskConfirmData = 110;       // "- Confirm data ?" (yes/no)
inline constexpr int kMessageAskAccepted = 111;          // "Accepted ?" (yes/no)
inline constexpr int kMessageEnterFontLabel = 112;       // "Enter Font Label"
inline constexpr int kMessageEnterAtomLabel = 113;       // "Enter Atom Label"
inline constexpr int kMessageAskOverwrite = 114;         // "*** Existing file will be overridden !", then 107
inline constexpr int kMessageEnterCommandLine = 115;     // "Enter Command Line"
inline constexpr int kMessageEnterDataSetNumber = 116;   // "Enter Data Set Number"

// Class 2: information.
inline constexpr int kMessageComplete = 201;             // "Complete: <seconds> sec." or "Complete !!"
inline constexpr int kMessageSelectionCounts = 202;      // the selected atoms and bonds (message words 1-4)
inline constexpr int kMessageLabelPositionsCleared = 203;    // "Label Position Storage has been cleared !!"
inline constexpr int kMessageLabelPositionsOptimized = 204;  // "Label Positions: <n> optimized, <m> read from LPS"
inline constexpr int kMessageRotationModeHint = 205;     // "On-screen rotation mode; use arrow keys, X, or ESC"
inline constexpr int kMessageAtomItem = 207;             // a picked atom: its label and number
inline constexpr int kMessageBondItem = -207;            // a picked bond: "bond" and its number
inline constexpr int kMessageRequestedName = 208;        // the requested file name's first 78 columns
inline constexpr int kMessageParameterFactor = 209;      // "Some parameters will be multiplied by <f>"
inline constexpr int kMessageParameterFactors = -209;    // "Some param.s will be multiplied by <f> or <g>"
inline constexpr int kMessagePrinterFileName = 210;      // "Printer file: <name>"

// Class 3: warnings and errors.
inline constexpr int kMessageMissingSystemFile = 301;    // "Missing system file <name> !!" (waits)
inline constexpr int kMessageSystemFileNotCreated = -301;  // "System file <name> cannot be created !!"
inline constexpr int kMessageReadOrFileError = 302;      // "READ or File ERROR !!"
inline constexpr int kMessageLabelError = 303;           // "Label ERROR !!": no such command
inline constexpr int kMessageModelLocked = 304;          // "Model locked !!"
inline constexpr int kMessageIncreaseViewDistanceOrScale = 305;  // "Increase view dist. or use fixed scale factor !!)"
inline constexpr int kMessageIncreaseViewDistance = -305;  // "Increase view distance !!)" (every second time)
inline constexpr int kMessageNoInformation = 306;        // "No information available !!"
inline constexpr int kMessageNothingFound = 307;         // "Nothing found !!"
inline constexpr int kMessageTooManyAtoms = 308;         // "Too many atoms !!"
inline constexpr int kMessageTooManyBonds = -308;        // "Too many bonds !!"
inline constexpr int kMessageTooManyBondsTaken = 309;    // "Too many bonds !! (only <n> taken from <m>)"
inline constexpr int kMessageFitFailed = 310;            // "LSQPL failed !!"
inline constexpr int kMessageAtomCodesNotUnique = 311;   // "Atom codes not unique !!" (no bond for the axis)
inline constexpr int kMessageInappropriateDevice = 312;  // "Inappropriate device !!"
// 313-315 "*** Warning: Perspective cup model may show faulty shadows ***", "... Positive
// tapering paramet. for stereo drawing ***", "... Perspective or stereo switched on ***".
inline constexpr int kMessagePerspectiveCupShadows = 313;
inline constexpr int kMessagePositiveTaperingStereo = 314;
inline constexpr int kMessagePerspectiveOrStereoOn = 315;
inline constexpr int kMessageNotPossible = 316;          // "Action not possible right now !!"
inline constexpr int kMessagePrinterFileReadError = 317;  // "Read ERROR on Printer file !!"
inline constexpr int kMessageInappropriateFile = 319;    // "Inappropriate file !!"
inline constexpr int kMessageEchoFromEchoFile = 320;     // "Use "U C 1" to call an Echo file from another Echo file !!"
inline constexpr int kMessageResxFromEchoFile = 321;     // "resx.gtm must not be called from an Echo file !!"
inline constexpr int kMessageNamesNotUnique = 322;       // "build.gtm: WARNING: atom names are not unique !!"
inline constexpr int kMessagePrinterFileNotOpened = 323;  // "Printer file could not be opened !!" and the ini hint
inline constexpr int kMessageNewColourPalette = 324;     // "New Colour Palette: <n> steps per <m> main colours !!"
inline constexpr int kMessageEchoFileAlreadyOpen = 325;  // "An Echo file is already open !!"
inline constexpr int kMessageNoEchoFileOpen = -325;      // "Echo file not closed, as no one was open !!"
inline constexpr int kMessageReloadInputFile = 326;      // "Please (re-)load Inputfile now" (panel only)

// Additions, each naming its file or line where it says <file>:
// 327 "Echo files nested more than 25 deep !!" (a command file called deeper than the
// replay units reach);
// 328 "Selection too long: more than 60 items !!", 329 "Range end without a range start !!";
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
// refused before its picture is announced);
// 347 "User folder in use by process <id>: <folder>" (or "... by another program: <folder>"
// when the other program did not say its id; word 1 holds the id; a long folder on a line of
// its own): a second program on a folder is refused at start; -347 "Lock file cannot be
// made, <reason>: <folder>" (word 1 holds the system's error number; the same layout);
// 348 "Tab or control character in a name: not taken !!" (a file name, typed or quoted);
// 349 "File name not in quotes: nothing done !!" (a file command whose words behind its
// numbers selected nothing).
inline constexpr int kMessageNestingTooDeep = 327;
inline constexpr int kMessageSelectionTooLong = 328;
inline constexpr int kMessageRangeWithoutStart = 329;
inline constexpr int kMessageFileNotFound = 330;
inline constexpr int kMessageWriteError = 331;
inline constexpr int kMessageLineTooLong = 332;
inline constexpr int kMessageSystemCommand = 333;
inline constexpr int kMessageRecordingStopped = 334;
inline constexpr int kMessageTooManyGroups = 335;
inline constexpr int kMessageDataSetRefused = 336;
inline constexpr int kMessageUserFieldRefused = 337;
inline constexpr int kMessageNoPrinterPort = 338;
inline constexpr int kMessageNotPrinted = 339;
inline constexpr int kMessageNotPrintedWithoutDisplay = 340;
inline constexpr int kMessageShiftSlotRefused = 341;
inline constexpr int kMessageCannotWrite = 342;
inline constexpr int kMessageReadCodeRefused = 343;
inline constexpr int kMessageLineWidthRefused = 344;
inline constexpr int kMessageRasterCutShort = 345;
inline constexpr int kMessageRasterPaletteBad = 346;
inline constexpr int kMessageUserFolderInUse = 347;
inline constexpr int kMessageLockFileNotMade = -347;
inline constexpr int kMessageNameWithControlCharacter = 348;
inline constexpr int kMessageNameNotQuoted = 349;

// Shows message n naming a file (messages 330, 331, -333, 342).
void show_file_message(int n, std::string_view name);

// Shows a line in the form of message 201 ("Complete: <seconds> sec.") with another outcome
// in place of "Complete" and a note after it: a stopped picture, a file not written.
void show_timed_outcome(std::string_view outcome, float seconds, std::string_view note);

}  // namespace gittron
