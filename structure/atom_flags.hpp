// Atom flag words (90,000 + flag bits, sign = group-$ membership) and atom label codes
// (group x 1,000,000 + suffix letter x 10,000 + serial).
#pragma once

#include <cstdint>
#include <string>

namespace gittron {

inline constexpr int32_t kFlagOffset = 90000;
inline constexpr int32_t kDefaultAtomFlags = 90067;  // flags 1, 2 and 7
inline constexpr int32_t kGroupFactor = 1000000;
inline constexpr int32_t kSuffixFactor = 10000;
inline constexpr int32_t kMaxGroupNumber = 2147;     // group x 1,000,000 must fit 32 bits

// Flags with a fixed meaning.
inline constexpr int kFlagPlane = 1;
inline constexpr int kFlagLine = 2;
inline constexpr int kFlagGiven = 7;    // atom of the data set, not a generated copy
inline constexpr int kFlagIonic = 8;
inline constexpr int kFlagExpand = 9;
inline constexpr int kFlagMarker = 11;
inline constexpr int kFlagMarker2 = 12;
inline constexpr int kFlagNoSymmetry = 16;

// Tests (mode 0) or tests and sets flag_call.flag_number of atom flag_call.atom_number to
// flag_call.action; the old state goes to flag_call.answer.
void FLAGG(int32_t& mode);
// Label text (label_words) and group (parameter block) of the atom in the label atom word.
void LISTHR();

// Pure forms of the two routines (the test is inline: bond searches ask it per pair).
inline bool flag_is_set(int32_t flag_word, int flag) {
    if (flag < 1 || flag > 30) return false;
    int64_t m = static_cast<int64_t>(flag_word);
    if (m < 0) m = -m;
    if (m >= kFlagOffset) m -= kFlagOffset;
    return ((m >> (flag - 1)) & 1) != 0;
}
int32_t with_flag(int32_t flag_word, int flag, bool on);
// Six-character label text (blank-filled) of an element code and a label code.
std::string atom_label_text(int32_t element_code, int32_t label_code);

// Flag word of an explicit card value v (already rounded): a value below 1000 is taken as
// the flag bits themselves; 1000 + bits and 90,000 + bits give 90,000 + bits; the sign is kept.
int32_t flag_word_from_card(int32_t value);

// Group number from a card value: rounded away from zero by 0.234, accepted only in
// 0..2147. Returns false (group untouched) for anything else.
bool group_number_from_value(float value, int32_t& group);
// group x 1,000,000 + member, false when the group is outside 0..2147 or the member
// outside 0..999,999.
bool make_label_code(int32_t group, int32_t member, int32_t& code);

}  // namespace gittron
