// Command-line switches (-s, -u, -v, -w, -h) and the directory table.
#pragma once

#include <cstdint>
#include <string_view>

namespace gittron {

// Reads up to 10 command-line words and passes each to SETSYS(0); then SETSYS(1).
void ARGCHK();

// k = 0: examines the word in the command-line word buffer; k != 0: completes the
// directory table. A folder that does not fit its row (with room for the subfolder
// words) is refused with a message on standard error and the status word 1.
void SETSYS(int k);

// Makes the user folder the working folder once the directory table is complete, so that a
// file named without a folder (the categories' prefixes start blank) is read from and
// written to the user folder wherever the program was started. A relative system folder is
// made absolute first, and a relative user folder becomes its absolute form (blank, the
// working folder, when that does not fit). Nothing changes while the user folder is blank or
// missing (the start-up file's open then reports it). An absolute system folder that does
// not fit its row is refused as by SETSYS.
void enter_user_folder();

// Value of a -w / -h switch: the digits of text (blanks skipped); '*' and '!' are
// counted into the two marks and not as digits. Returns -1 when another character
// occurs; the number is clamped to `limit` (no overflow).
struct SizeSwitch {
    int32_t value = 0;
    int32_t stars = 0;
    int32_t bangs = 0;
    bool valid = true;
};
SizeSwitch parse_size_switch(std::string_view text, int32_t limit);

// Longest folder the directory table accepts (its rows also hold "dat/" and "gtm/").
inline constexpr int kLongestFolder = 76;

}  // namespace gittron
