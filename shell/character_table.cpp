/*
 * Translates characters into tokenizer classes and codes, and letter codes back into characters,
 * using one shared table with positions counted from 1. Classification goes through lookup(),
 * which inverts the table into an array indexed by character and rebuilds it when the table's
 * contents have changed. Code that writes to the table therefore has nothing to announce.
 */
#include "shell/character_table.hpp"

#include <array>
#include <cstring>

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(CharacterTableBlock, character_table);

void set_start_up_characters() {
    character_table.chars.at(kApostrophePosition) = '\'';
    character_table.chars.at(kQuotePosition) = '"';
    character_table.chars.at(kBackslashPosition) = '\\';
    character_table.chars.at(kControlCharacterPosition) = static_cast<char>(21);
    character_table.chars.at(kContinuationPosition) = '\\';
}

namespace {

// Lookup of the first table position per character, rebuilt when the table changes.
struct Lookup {
    std::array<char, kCharacterTableSize> source{};
    CharacterClassTable info{};
    bool built = false;
};
GITTRON_BLOCK(Lookup, lookup_table);

CharInfo info_of_position(int p) {
    if (p >= 1 && p <= 28) return {CharClass::letter, p};
    // Lower case folds onto upper case: position 30 gives letter code 2, the same as position 2.
    if (p >= 29 && p <= 56) return {CharClass::letter, p - 28};
    if (p >= kFirstDigitPosition && p <= 66) return {CharClass::digit, p - kFirstDigitPosition};
    if (p == kPointPosition) return {CharClass::point, 0};
    if (p >= kFirstSeparatorPosition && p <= kLastSeparatorPosition) {
        const int32_t code = p - kFirstSeparatorPosition;
        if (code == kSepBlank) return {CharClass::blank_like, 0};
        return {CharClass::separator, code};
    }
    return {CharClass::blank_like, 0};
}

const Lookup& lookup() {
    Lookup& table = lookup_table;
    const char* chars = character_table.chars.data();
    // Compares contents on every call, so a caller scanning many characters does better to fetch
    // character_classes() once.
    if (!table.built || std::memcmp(table.source.data(), chars, kCharacterTableSize) != 0) {
        // Resets characters that have left the table to blanks.
        table.info.fill(CharInfo{});
        std::array<bool, 256> seen{};
        for (int p = 1; p <= kCharacterTableSize; ++p) {
            const char c = chars[p - 1];
            table.source[static_cast<std::size_t>(p - 1)] = c;
            // A plain char may be negative; the cast keeps the index within 0 to 255.
            const auto index = static_cast<unsigned char>(c);
            // The backslash stands at positions 91 and 96; the first wins, making it separator 23.
            if (seen[index]) continue;
            seen[index] = true;
            table.info[index] = info_of_position(p);
        }
        table.built = true;
    }
    return table;
}

}  // namespace

CharInfo classify_character(char c) { return lookup().info[static_cast<unsigned char>(c)]; }

const CharacterClassTable& character_classes() { return lookup().info; }

char upper_letter(int32_t code) {
    if (code < 1 || code > 28) return ' ';
    return character_table.chars.at(code);
}

char lower_letter(int32_t code) {
    if (code < 1 || code > 28) return ' ';
    return character_table.chars.at(28 + code);
}

}  // namespace gittron
