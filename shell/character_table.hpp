// The tokenizer's character set: position k of the table is character code k.
// A-Z, '#', '$' are letters 1-28; a-z, '%', '&' fold onto them; digits, the point and
// the separators follow. Some positions are set at start-up (quotes, continuation).
#pragma once

#include <array>
#include <cstdint>

#include "common/fixed_text.hpp"

namespace gittron {

inline constexpr int kCharacterTableSize = 97;

// Positions with a fixed role.
inline constexpr int kFirstLowerCasePosition = 29;   // 'a'; lower case of letter k is 28 + k
inline constexpr int kFirstDigitPosition = 57;       // '0'
inline constexpr int kPointPosition = 67;            // '.'
inline constexpr int kFirstSeparatorPosition = 68;   // blank, separator code 0
inline constexpr int kLastSeparatorPosition = 92;    // character 21, separator code 24
inline constexpr int kApostrophePosition = 77;
inline constexpr int kQuotePosition = 78;            // the double quote
inline constexpr int kBackslashPosition = 91;
inline constexpr int kControlCharacterPosition = 92;
inline constexpr int kContinuationPosition = 96;     // '\' of the Writing text file

// Separator codes (position - 68).
enum SeparatorCode : int32_t {
    kSepBlank = 0,
    kSepMinus = 1,
    kSepPlus = 2,
    kSepStar = 3,
    kSepSlash = 4,
    kSepEquals = 5,
    kSepColon = 6,
    kSepSemicolon = 7,
    kSepComma = 8,
    kSepApostrophe = 9,
    kSepQuote = 10,
    kSepLess = 11,
    kSepGreater = 12,
    kSepOpenParen = 13,
    kSepCloseParen = 14,
    kSepOpenBracket = 15,
    kSepCloseBracket = 16,
    kSepOpenBrace = 17,
    kSepCloseBrace = 18,
    kSepBang = 19,
    kSepQuestion = 20,
    kSepUnderscore = 21,
    kSepBar = 22,
    kSepBackslash = 23,
    kSepControl = 24,
};

inline constexpr const char* kInitialCharacterTable =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ#$abcdefghijklmnopqrstuvwxyz%&0123456789. -+*/=:;,  <>()[]{}!?_|  _|& @";

struct CharacterTableBlock {
    FixedText<kCharacterTableSize> chars{kInitialCharacterTable};
};

extern CharacterTableBlock character_table;

// Sets the five positions that are filled at start-up (apostrophe, quote, backslash,
// character 21, continuation backslash).
void set_start_up_characters();

// Character classes as the tokenizer sees them.
enum class CharClass : int8_t { blank_like, letter, digit, point, separator };

struct CharInfo {
    CharClass kind = CharClass::blank_like;
    int32_t code = 0;  // letter code 1-28, digit 0-9, separator code 0-24
};

// Class and code of c: the first table position that holds c decides; a character the
// table does not hold counts as a blank.
CharInfo classify_character(char c);

// The class of every character code at once, for scanning a whole line: valid until the
// table changes.
using CharacterClassTable = std::array<CharInfo, 256>;
const CharacterClassTable& character_classes();

// Character of letter code k (1-28) in upper or lower case.
char upper_letter(int32_t code);
char lower_letter(int32_t code);

}  // namespace gittron
