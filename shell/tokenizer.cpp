#include "shell/tokenizer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/blocks.hpp"
#include "common/card_numbers.hpp"
#include "common/file_name_block.hpp"
#include "shell/character_table.hpp"
#include "shell/command_reader.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

GITTRON_BLOCK(ItemListBlock, item_list);

namespace {

// Work state of one scan; set up afresh by every INTPRT call.
struct ScanState {
    int32_t sign = 1;
    int32_t separator_count = 0;
    int32_t packed_code = 0;
    int32_t digit_count = 0;          // every digit of the number, stored or not
    int32_t digits[kMaxDigits] = {};  // the first nine digits
    int64_t whole = 0;                // all the digits as one whole number
    int32_t digits_before_point = 0;
    int32_t point_count = 0;
    int32_t letter_count = 0;
    int32_t letters[kMaxLetters] = {};
    bool ended_by_other_kind = false;
    int32_t last_kind = 0;            // +1 number, -1 word of the last token closed
    bool last_stored = false;         // the last token went into the list
};

GITTRON_BLOCK(ScanState, scan);

bool number_open() { return scan.digit_count > 0 || scan.point_count > 0; }

void close_open_token() {
    if (number_open()) {
        STRING(1);
    } else if (scan.letter_count > 0) {
        STRING(2);
    }
}

// Stores the working code as the type of the last item, or as the navigation selector.
void store_code(int32_t working, bool blank) {
    if (item_list.item_count == 0 && scan.last_kind == 0) {
        if (!blank) item_list.navigation_selector = working;
        return;
    }
    if (scan.last_stored) item_list.item_types[item_list.item_count] = working * scan.last_kind;
}

// 10^k in single precision, as std::pow gives it; the usual exponents come from a table
// made with the same call.
struct PowersOfTen {
    static constexpr int kLow = -kMaxDigits - 1, kHigh = kCardLineWidth;
    float value[kHigh - kLow + 1] = {};
    PowersOfTen() {
        for (int k = kLow; k <= kHigh; ++k) value[k - kLow] = std::pow(10.0f, static_cast<float>(k));
    }
};

const PowersOfTen powers_of_ten;  // constant after it is made

// float(d) * 10^k of every digit d and every exponent of the table: the terms number_value
// adds, made with the same single-precision product.
struct DigitTerms {
    float value[PowersOfTen::kHigh - PowersOfTen::kLow + 1][10] = {};
    DigitTerms() {
        for (int k = 0; k <= PowersOfTen::kHigh - PowersOfTen::kLow; ++k) {
            for (int d = 0; d < 10; ++d) value[k][d] = static_cast<float>(d) * powers_of_ten.value[k];
        }
    }
};

const DigitTerms digit_terms;  // constant after it is made; made after powers_of_ten

float power_of_ten(int32_t k) {
    if (k < PowersOfTen::kLow || k > PowersOfTen::kHigh) return std::pow(10.0f, static_cast<float>(k));
    return powers_of_ten.value[k - PowersOfTen::kLow];
}

// A whole number with one more digit; it stops at the limit.
inline int64_t append_digit(int64_t whole, int32_t digit) {
    return whole > (kWholeNumberLimit - digit) / 10 ? kWholeNumberLimit : whole * 10 + digit;
}

}  // namespace

int32_t word_code(const char* letters, int limit) {
    int32_t code = 0;
    int32_t factor = 1;
    int kept = 0;
    const CharacterClassTable& classes = character_classes();
    for (const char* p = letters; *p != '\0' && kept < limit; ++p) {
        const CharInfo info = classes[static_cast<unsigned char>(*p)];
        if (info.kind != CharClass::letter) break;
        code += info.code * factor;
        factor *= 100;
        ++kept;
    }
    return code;
}

int32_t first_letter_code(double value) {
    return card_word_code(value) % 100;
}

namespace {

// The value of a number token as the item list holds it (without its sign): its first nine
// digits (of digit_count), `before` of them before the point, summed in single precision
// from the first digit on. The one place where numbers get their values, for both scans.
inline __attribute__((always_inline)) double number_value(const int32_t* digits, int32_t digit_count, int32_t before) {
    const int32_t stored = std::min(digit_count, kMaxDigits);
    float v = 0.0f;
    if (before - stored >= PowersOfTen::kLow && before - 1 <= std::numeric_limits<float>::max_exponent10) {
        // Every power from the table (the usual case).
        // Digit codes are 0-9; the term of digit i is float(digit) * 10^(before - 1 - i).
        const float(*term)[10] = digit_terms.value + (before - 1 - PowersOfTen::kLow);
        for (int32_t i = 0; i < stored; ++i) v += term[-i][digits[i]];
    } else {
        // Far from the point: a zero digit adds nothing (times a power beyond the float
        // range it would make the number not a number).
        for (int32_t i = 1; i <= stored; ++i) {
            if (digits[i - 1] != 0) v += static_cast<float>(digits[i - 1]) * power_of_ten(before - i);
        }
    }
    // A number keeps its magnitude up to the largest whole number the readers take; a
    // longer one stops there, so that no item is beyond the float range.
    return std::min(static_cast<double>(v), kCardIntegerLimit);
}

// The value of a word token: its word code (first letter in the lowest places) + 0.1.
double word_value(const int32_t* letters, int32_t letter_count) {
    int32_t code = 0;
    int32_t factor = 1;
    for (int32_t i = 0; i < letter_count; ++i) {
        code += letters[i] * factor;
        factor *= 100;
    }
    return code + kWordMark;
}

}  // namespace

void STRING(int kind) {
    double value = 0.0;
    int64_t whole = kNotWholeNumber;
    if (kind == 1) {
        const int32_t before = scan.point_count > 0 ? scan.digits_before_point : scan.digit_count;
        value = number_value(scan.digits, scan.digit_count, before);
        if (scan.point_count == 0) whole = scan.whole * scan.sign;
        scan.whole = 0;
        scan.digit_count = 0;
        scan.point_count = 0;
        scan.digits_before_point = 0;
        scan.last_kind = 1;
    } else {
        value = word_value(scan.letters, scan.letter_count);
        scan.letter_count = 0;
        scan.last_kind = -1;
    }
    if (item_list.item_count < kMaxItems) {
        item_list.item_count += 1;
        item_list.item_values[item_list.item_count] = value * scan.sign;
        item_list.item_types[item_list.item_count] = 0;
        item_list.whole_numbers[item_list.item_count] = whole;
        scan.last_stored = true;
    } else {
        // The list holds 60 items; further tokens of the line are dropped and counted.
        item_list.dropped_items += 1;
        scan.last_stored = false;
    }
    scan.sign = 1;
    scan.ended_by_other_kind = false;
}

namespace {

// The item list as a scan of the whole line leaves it (scan column past 80, nothing quoted):
// count items of the given values and types (0-based), and the navigation selector.
void set_scanned_items(const double* values, const int32_t* types, const int64_t* wholes, int32_t count,
                       int32_t navigation) {
    stand_in_parameters.quoted_text_flag = 0;
    item_list.item_count = count;
    for (int32_t k = 1; k <= count; ++k) {
        item_list.item_values[k] = values[k - 1];
        item_list.item_types[k] = types[k - 1];
        item_list.whole_numbers[k] = wholes[k - 1];
    }
    item_list.scan_column = kCardLineWidth + 2;
    item_list.resume_mode = 0;
    item_list.navigation_selector = navigation;
    item_list.dropped_items = 0;
}

// Columns (1-based) of the atom card the converters write: "ATOM", two blanks, an element
// of one or two letters, the serial in six columns, a blank, then x, y, z in eight columns each.
constexpr int32_t kAtomCardElement = 7;
constexpr int32_t kAtomCardSerial = 9;
constexpr int32_t kAtomCardFirstField = 16;
constexpr int32_t kAtomCardFieldWidth = 8;
constexpr int32_t kAtomCardLength = kAtomCardFirstField - 1 + 3 * kAtomCardFieldWidth;

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
int32_t letter_code_of(char c) { return (c | 0x20) - 'a' + 1; }

// The item value of an F8.3 field (blanks, an optional minus, one to four digits, the point
// and three digits) as the scans give it; false for any other field, and for one that begins
// with a digit when `glued` (it would join the number before it).
bool f83_item(const char* f, bool glued, double& value) {
    if (f[4] != '.' || !is_ascii_digit(f[5]) || !is_ascii_digit(f[6]) || !is_ascii_digit(f[7])) return false;
    int32_t j = 0;
    while (j < 4 && f[j] == ' ') ++j;
    int32_t sign = 1;
    if (j < 4 && f[j] == '-') {
        sign = -1;
        ++j;
    } else if (j == 0 && glued) {
        return false;
    }
    if (j == 4) return false;
    int32_t digits[7];
    int32_t count = 0;
    for (; j < 4; ++j) {
        if (!is_ascii_digit(f[j])) return false;
        digits[count++] = f[j] - '0';
    }
    const int32_t before = count;
    digits[count++] = f[5] - '0';
    digits[count++] = f[6] - '0';
    digits[count++] = f[7] - '0';
    value = number_value(digits, count, before) * sign;
    return true;
}

// The scan of INTPRT. Runs of blanks after the first change nothing, so the fast scan
// passes over them; the column-by-column scan is the test oracle.
void scan_line(int mode, bool pass_over_blanks) {
    scan = ScanState{};
    item_list.item_count = 0;
    item_list.resume_mode = 0;
    item_list.navigation_selector = -1;
    item_list.dropped_items = 0;
    const int32_t start = std::max(item_list.scan_column, 1);
    const int32_t end = mode == 0 ? kCardLineWidth : 16;
    static_assert(kFileNameWidth >= 16, "the quoted text holds the 16 columns scanned");
    const char* const text = mode == 0 ? command_reader.card_line.data() : file_name_block.quoted_text.data();
    const auto char_at = [text](int32_t col) { return text[col - 1]; };

    // One quoted text per line: from the first double quote to the last one. The columns
    // from the first to the last quote (or the one quote alone) are passed over.
    int32_t quote_first = 0, quote_last = 0;
    if (mode == 0) {
        stand_in_parameters.quoted_text_flag = 0;
        const char quote = character_table.chars.at(kQuotePosition);
        if (quote != ' ' && start <= end) {
            const auto length = static_cast<std::size_t>(end - start + 1);
            const char* const from = text + (start - 1);
            if (const void* first = std::memchr(from, quote, length)) {
                quote_first = start + static_cast<int32_t>(static_cast<const char*>(first) - from);
                quote_last = start + static_cast<int32_t>(static_cast<const char*>(memrchr(from, quote, length)) - from);
            }
            if (quote_first > 0 && quote_last > quote_first) {
                stand_in_parameters.quoted_text_flag = 1;
                for (int32_t col = quote_first + 1; col < quote_last; ++col) {
                    file_name_block.quoted_text.at(col - quote_first) = char_at(col);
                }
            }
        }
    }

    const CharacterClassTable& classes = character_classes();
    const auto blank_at = [&](int32_t col) {
        return col != quote_first && classes[static_cast<unsigned char>(char_at(col))].kind == CharClass::blank_like;
    };
    // Where the trailing blanks start (the quote is never a blank).
    int32_t tail = end + 1;
    if (classes[static_cast<unsigned char>(' ')].kind == CharClass::blank_like) {
        constexpr uint64_t kEightBlanks = 0x2020202020202020ull;
        uint64_t eight = 0;
        // Columns tail-8..tail-1 (bytes tail-9..tail-2), eight at a time.
        while (tail - 8 > start && (std::memcpy(&eight, text + tail - 9, 8), eight == kEightBlanks)) tail -= 8;
        while (tail > start && char_at(tail - 1) == ' ') --tail;
    }
    for (int32_t col = start; col <= end; ++col) {
        if (col == quote_first) {
            col = quote_last;
            continue;
        }
        const CharInfo info = classes[static_cast<unsigned char>(char_at(col))];
        switch (info.kind) {
            case CharClass::blank_like:
            case CharClass::separator: {
                const int32_t s = info.kind == CharClass::separator ? info.code : kSepBlank;
                if (s == kSepUnderscore) break;  // ignored: "1_000" is 1000
                close_open_token();
                if (s == kSepBlank || s == kSepMinus) {
                    if (s == kSepMinus) scan.sign = -1;
                    if (scan.separator_count == 0) store_code(1, s == kSepBlank);
                    if (pass_over_blanks && s == kSepBlank) {
                        if (col + 1 >= tail) col = end;
                        while (col < end && blank_at(col + 1)) ++col;
                    }
                    break;
                }
                scan.separator_count += 1;
                if (scan.separator_count >= 4) break;
                const bool ends = s == kSepColon || s == kSepSemicolon || s == kSepComma;
                bool end_now = false;
                if (scan.separator_count >= 2 && ends) {
                    end_now = true;
                } else if (scan.separator_count >= 2 && (scan.packed_code == kSepColon || scan.packed_code == kSepSemicolon ||
                                                         scan.packed_code == kSepComma)) {
                    break;
                } else {
                    int32_t factor = 1;
                    for (int32_t i = 1; i < scan.separator_count; ++i) factor *= 100;
                    scan.packed_code = s * factor + scan.packed_code;
                    store_code(scan.packed_code, false);
                    end_now = ends;
                }
                if (end_now) {
                    if (s == kSepComma && item_list.comma_statement_flag != 1) break;
                    item_list.scan_column = col + 1;
                    item_list.resume_mode = s == kSepSemicolon ? 1 : s == kSepComma ? 2 : 0;
                    return;
                }
                break;
            }
            case CharClass::digit:
            case CharClass::point:
                scan.separator_count = 0;
                scan.packed_code = 0;
                if (scan.letter_count > 0) {
                    scan.ended_by_other_kind = true;
                    STRING(2);
                }
                if (info.kind == CharClass::point) {
                    scan.point_count += 1;
                    if (scan.point_count == 1) scan.digits_before_point = scan.digit_count;
                } else {
                    if (scan.digit_count < kMaxDigits) scan.digits[scan.digit_count] = info.code;
                    scan.digit_count += 1;
                    scan.whole = append_digit(scan.whole, info.code);
                }
                break;
            case CharClass::letter:
                scan.separator_count = 0;
                scan.packed_code = 0;
                if (number_open()) {
                    scan.ended_by_other_kind = true;
                    STRING(1);
                }
                if (scan.letter_count < item_list.letter_limit && scan.letter_count < kMaxLetters) {
                    scan.letters[scan.letter_count] = info.code;
                    scan.letter_count += 1;
                }
                break;
        }
    }
    // A token that reaches the last column is closed as if a blank followed it.
    if (number_open() || scan.letter_count > 0) {
        close_open_token();
        if (scan.separator_count == 0) store_code(1, true);
    }
    item_list.scan_column = end + 2;
}

// The scan of a plain card line: words, numbers, blanks and minus signs and nothing else
// (no quote, no other separator), as the cards of a structure data set mostly are. Each
// separator only closes the open token, so the item list comes out as scan_line's, with
// the work state kept in locals. False, with nothing changed, for any other line and for
// a line of more tokens than the list holds (scan_line reads them).
bool scan_plain_line() {
    const int32_t start = std::max(item_list.scan_column, 1);
    const char* const text = command_reader.card_line.data();
    const char quote = character_table.chars.at(kQuotePosition);
    const CharacterClassTable& classes = character_classes();
    const int32_t letter_limit = std::min(item_list.letter_limit, kMaxLetters);
    // Trailing blanks change nothing: the scan stops at the last other column, and a token
    // open there is closed as by a blank.
    int32_t tail = kCardLineWidth;
    if (classes[static_cast<unsigned char>(' ')].kind == CharClass::blank_like && quote != ' ') {
        constexpr uint64_t kEightBlanks = 0x2020202020202020ull;
        uint64_t eight = 0;
        // Columns tail-7..tail, eight at a time.
        while (tail - 8 >= start && (std::memcpy(&eight, text + tail - 8, 8), eight == kEightBlanks)) tail -= 8;
        while (tail >= start && text[tail - 1] == ' ') --tail;
    }
    // A quote anywhere, also one the character table makes a letter, digit or point too,
    // starts a quoted text.
    if (tail >= start && std::memchr(text + (start - 1), quote, static_cast<std::size_t>(tail - start + 1)) != nullptr) {
        return false;
    }

    double values[kMaxItems + 1];
    int32_t types[kMaxItems + 1];
    int64_t wholes[kMaxItems + 1];
    int32_t count = 0;
    int32_t navigation = -1;
    int32_t sign = 1;
    int32_t last_kind = 0;  // +1 number, -1 word of the last token closed
    int32_t col = start;
    while (col <= tail) {
        const char c = text[col - 1];
        const CharInfo info = classes[static_cast<unsigned char>(c)];
        if (info.kind == CharClass::digit || info.kind == CharClass::point) {
            // A number, up to the next column of another class.
            int32_t digits[kMaxDigits];  // the first min(digit_count, kMaxDigits) are set
            int32_t digit_count = 0, point_count = 0, before_point = 0;
            int64_t whole = 0;
            for (; col <= tail; ++col) {
                const CharInfo d = classes[static_cast<unsigned char>(text[col - 1])];
                if (d.kind == CharClass::point) {
                    if (++point_count == 1) before_point = digit_count;
                } else if (d.kind == CharClass::digit) {
                    if (digit_count < kMaxDigits) digits[digit_count] = d.code;
                    ++digit_count;
                    whole = append_digit(whole, d.code);
                } else {
                    break;
                }
            }
            if (count == kMaxItems) return false;
            values[++count] = number_value(digits, digit_count, point_count > 0 ? before_point : digit_count) * sign;
            wholes[count] = point_count > 0 ? kNotWholeNumber : whole * sign;
            last_kind = 1;
        } else if (info.kind == CharClass::letter) {
            // A word, up to the next column of another class; letters past the limit count
            // for nothing.
            int32_t letters[kMaxLetters] = {};
            int32_t letter_count = 0;
            for (; col <= tail; ++col) {
                const CharInfo l = classes[static_cast<unsigned char>(text[col - 1])];
                if (l.kind != CharClass::letter) break;
                if (letter_count < letter_limit) letters[letter_count++] = l.code;
            }
            if (letter_count == 0) continue;  // no letter kept: no token
            if (count == kMaxItems) return false;
            values[++count] = word_value(letters, letter_count) * sign;
            wholes[count] = kNotWholeNumber;
            last_kind = -1;
        } else {
            // A blank or a minus: the last item is known to be followed by a separator
            // (a minus before any item sets the navigation selector).
            const bool blank = info.kind == CharClass::blank_like || info.code == kSepBlank;
            if (!blank && info.code != kSepMinus) return false;
            if (count == 0) {
                if (!blank) navigation = 1;
            } else {
                types[count] = last_kind;
            }
            if (!blank) sign = -1;
            // A run of the same blank or minus changes nothing more.
            for (++col; col <= tail && text[col - 1] == c;) ++col;
            continue;
        }
        // The token just closed: glued to what follows unless a separator or the end comes.
        types[count] = col > tail ? last_kind : 0;
        sign = 1;
    }

    set_scanned_items(values + 1, types + 1, wholes + 1, count, navigation);
    return true;
}

// Whether the character table gives the characters of an atom card their start-up meaning
// (letters, digits, the point, the blank and the minus; the quote none of them), kept for
// the table it was found for.
struct AtomCardCharacters {
    std::array<char, kCharacterTableSize> source{};
    bool known = false;
    bool plain = false;
};
GITTRON_BLOCK(AtomCardCharacters, atom_card_characters);

// Whether the character table gives letters, digits, the point, the blank and the minus
// their start-up meaning (letter codes 1-26 in either case, digit codes 0-9) and the quote
// is none of them.
bool card_characters_plain() {
    AtomCardCharacters& a = atom_card_characters;
    const char* const chars = character_table.chars.data();
    if (a.known && std::memcmp(a.source.data(), chars, kCharacterTableSize) == 0) return a.plain;
    std::memcpy(a.source.data(), chars, kCharacterTableSize);
    a.known = true;
    const CharacterClassTable& classes = character_classes();
    const auto is = [&](char c, CharClass kind, int32_t code) {
        const CharInfo i = classes[static_cast<unsigned char>(c)];
        return i.kind == kind && (kind == CharClass::point || kind == CharClass::blank_like || i.code == code);
    };
    bool plain = is(' ', CharClass::blank_like, 0) && is('.', CharClass::point, 0) &&
                 is('-', CharClass::separator, kSepMinus);
    for (char c = '0'; c <= '9'; ++c) plain = plain && is(c, CharClass::digit, c - '0');
    for (char c = 'A'; c <= 'Z'; ++c) {
        plain = plain && is(c, CharClass::letter, c - 'A' + 1) && is(static_cast<char>(c - 'A' + 'a'), CharClass::letter, c - 'A' + 1);
    }
    const char quote = character_table.chars.at(kQuotePosition);
    plain = plain && !(is_ascii_letter(quote) || is_ascii_digit(quote) || quote == '.' || quote == '-' || quote == ' ');
    a.plain = plain;
    return plain;
}

// The scan of a card line laid out as the converters' atom card, read by its columns:
// "ATOM" (any four letters), two blanks, one letter and a blank or two letters, the serial
// as I6 with a blank first, a blank, x, y, z as F8.3 fields (blanks, an optional minus, one
// to four digits, the point, three digits), y and z each after a blank or a minus, and
// blanks from column 40 on; letter limit 2 and a plain character table. The item list
// comes out as scan_plain_line's. False, with nothing changed, for any other line.
bool scan_atom_card_line() {
    if (item_list.scan_column != 1 || item_list.letter_limit != 2) return false;
    const char* const text = command_reader.card_line.data();
    static constexpr char kBlanks[kCardLineWidth] = {
#define GITTRON_EIGHT_BLANKS ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '
        GITTRON_EIGHT_BLANKS, GITTRON_EIGHT_BLANKS, GITTRON_EIGHT_BLANKS, GITTRON_EIGHT_BLANKS, GITTRON_EIGHT_BLANKS,
        GITTRON_EIGHT_BLANKS, GITTRON_EIGHT_BLANKS, GITTRON_EIGHT_BLANKS, GITTRON_EIGHT_BLANKS, GITTRON_EIGHT_BLANKS,
#undef GITTRON_EIGHT_BLANKS
    };
    static_assert(kCardLineWidth == 80, "ten times eight blanks");
    const auto letter = [&](int32_t col) { return is_ascii_letter(text[col - 1]); };
    const auto blank = [&](int32_t col) { return text[col - 1] == ' '; };
    if (!(letter(1) && letter(2) && letter(3) && letter(4) && blank(5) && blank(6) && letter(kAtomCardElement) &&
          (letter(kAtomCardElement + 1) || blank(kAtomCardElement + 1)) && blank(kAtomCardSerial) &&
          blank(kAtomCardFirstField - 1))) {
        return false;
    }
    if (std::memcmp(text + kAtomCardLength, kBlanks, static_cast<std::size_t>(kCardLineWidth - kAtomCardLength)) != 0) {
        return false;
    }
    if (!card_characters_plain()) return false;
    double values[6];
    const char* const x = text + (kAtomCardFirstField - 1);
    for (int32_t k = 0; k < 3; ++k) {
        if (!f83_item(x + k * kAtomCardFieldWidth, k > 0, values[3 + k])) return false;
    }
    // The serial: blanks, then digits up to the blank before x.
    int32_t col = kAtomCardSerial;
    while (col < kAtomCardFirstField - 1 && blank(col)) ++col;
    int32_t digits[6];
    int32_t count = 0;
    int64_t serial = 0;
    for (; col < kAtomCardFirstField - 1; ++col) {
        if (!is_ascii_digit(text[col - 1])) return false;
        digits[count++] = text[col - 1] - '0';
        serial = append_digit(serial, text[col - 1] - '0');
    }
    if (count == 0) return false;
    values[2] = number_value(digits, count, count);
    const int32_t at[2] = {letter_code_of(text[0]), letter_code_of(text[1])};
    values[0] = word_value(at, 2);
    const bool two_letters = letter(kAtomCardElement + 1);
    const int32_t element[2] = {letter_code_of(text[kAtomCardElement - 1]), two_letters ? letter_code_of(text[kAtomCardElement]) : 0};
    values[1] = word_value(element, two_letters ? 2 : 1);
    static constexpr int32_t kTypes[6] = {-1, -1, 1, 1, 1, 1};
    const int64_t wholes[6] = {kNotWholeNumber, kNotWholeNumber, serial, kNotWholeNumber, kNotWholeNumber, kNotWholeNumber};
    set_scanned_items(values, kTypes, wholes, 6, -1);
    return true;
}

}  // namespace

void INTPRT(int mode) {
    if (mode == 0 && (scan_atom_card_line() || scan_plain_line())) return;
    scan_line(mode, true);
}

void tokenize_column_by_column(int mode) { scan_line(mode, false); }

}  // namespace gittron
