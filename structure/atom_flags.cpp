/*
 * Packs and unpacks the decimal integers that hold an atom's flags and its label. The sign of a
 * flag word is separate from its bits, so changes are made on the magnitude and the sign is put
 * back last. FLAGG and LISTHR find their atom through shared blocks and leave their results there;
 * the other functions work from their arguments and constants alone.
 */
#include "structure/atom_flags.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/card_numbers.hpp"
#include "common/model_flag_words.hpp"
#include "common/parameter_block.hpp"
#include "shell/character_table.hpp"

namespace gittron {

namespace {

// Codes 1 to 28 have two entries: code 3 reads index 2 for upper case, index 30 otherwise. Larger
// codes ignore the case.
char letter_of_code(int32_t code, bool upper) {
    if (code >= 1 && code <= 28) {
        return kInitialCharacterTable[upper ? code - 1 : code + 27];
    }
    if (code >= 1 && code <= kCharacterTableSize) return kInitialCharacterTable[code - 1];
    return '?';
}

}  // namespace

// Switching flag 7 off in 90,067 leaves 67 without the offset; p is 64 and the old bit 1, so 64
// goes and 90,003 results. A flag outside 1..30 or an overflow returns the word unchanged.
int32_t with_flag(int32_t flag_word, int flag, bool on) {
    if (flag < 1 || flag > 30) return flag_word;
    int64_t m = std::llabs(static_cast<int64_t>(flag_word));
    const bool offset = m >= kFlagOffset;
    if (offset) m -= kFlagOffset;
    const int64_t p = int64_t{1} << (flag - 1);
    const int64_t answer = (m / p) % 2;
    m += ((on ? 1 : 0) - answer) * p;
    if (offset) m += kFlagOffset;
    if (m > INT32_MAX) return flag_word;
    const auto result = static_cast<int32_t>(m);
    return flag_word < 0 ? -result : result;
}

void FLAGG(int32_t& mode) {
    const int32_t atom = flag_call.atom_number;
    if (atom < 1 || atom > kAtomLimit) {
        flag_call.answer = 0;
        return;
    }
    const int32_t word = atom_table.flag_word[atom];
    // Taken from the word before any change, so the answer is the old state even when the flag is
    // set below.
    flag_call.answer = flag_is_set(word, flag_call.flag_number) ? 1 : 0;
    if (mode == 0) return;
    atom_table.flag_word[atom] = with_flag(word, flag_call.flag_number, flag_call.action != 0);
}

// Each two decimal digits of the element code give one character, lowest pair first; a zero pair
// ends them.
std::string atom_label_text(int32_t element_code, int32_t label_code) {
    std::string text(6, ' ');
    int pos = 0;
    int64_t e = std::llabs(static_cast<int64_t>(element_code));
    for (int k = 0; k < 4; ++k) {
        const auto c = static_cast<int32_t>(e % 100);
        if (c == 0) break;
        if (pos < 6) text[static_cast<std::size_t>(pos++)] = letter_of_code(c, k == 0);
        e /= 100;
    }
    const int64_t l = std::llabs(static_cast<int64_t>(label_code));
    const auto serial = static_cast<int32_t>(l % kSuffixFactor);
    // Without a serial the suffix is dropped too.
    if (serial == 0) return text;
    const std::string digits = std::to_string(serial);
    for (char d : digits) {
        if (pos >= 6) break;
        text[static_cast<std::size_t>(pos++)] = d;
    }
    // Label code 3,020,012: the remainder 20,012 gives suffix 2, after serial 12.
    const auto suffix = static_cast<int32_t>((l % kGroupFactor) / kSuffixFactor);
    if (suffix != 0 && pos < 6) text[static_cast<std::size_t>(pos)] = letter_of_code(suffix, true);
    return text;
}

void LISTHR() {
    const int32_t atom = parameters.label_atom_word;
    if (atom < 1 || atom > kAtomLimit) {
        label_words.label_text.clear();
        parameters.label_group_word = 0;
        return;
    }
    const int32_t label = atom_table.label_code[atom];
    label_words.label_text = atom_label_text(atom_table.element_code[atom], label);
    parameters.label_group_word = static_cast<int32_t>(std::llabs(static_cast<int64_t>(label)) / kGroupFactor);
}

// 67, 1,067 and 90,067 all give 90,067; -67 gives -90,067.
int32_t flag_word_from_card(int32_t value) {
    const int64_t magnitude = std::llabs(static_cast<int64_t>(value));
    int64_t word = magnitude;
    if (magnitude < 1000) {
        word = kFlagOffset + magnitude;
    } else if (magnitude < kFlagOffset) {
        word = magnitude + (kFlagOffset - 1000);
    }
    // Only the lowest 32-bit value, of magnitude 2^31, gets here; it ends as -90,000.
    if (word > INT32_MAX) word = kFlagOffset;
    const auto result = static_cast<int32_t>(word);
    return value < 0 ? -result : result;
}

bool group_number_from_value(float value, int32_t& group) {
    if (!std::isfinite(value)) return false;
    const int32_t rounded = card_integer(value);
    if (rounded < 0 || rounded > kMaxGroupNumber) return false;
    group = rounded;
    return true;
}

bool make_label_code(int32_t group, int32_t member, int32_t& code) {
    if (group < 0 || group > kMaxGroupNumber || member < 0 || member >= kGroupFactor) return false;
    // Group 2147 leaves room only for members up to 483,647 in 32 bits.
    const int64_t wide = int64_t{group} * kGroupFactor + member;
    // On failure the caller's code is left untouched.
    if (wide > INT32_MAX) return false;
    code = static_cast<int32_t>(wide);
    return true;
}

}  // namespace gittron
