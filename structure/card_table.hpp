// The card table of the structure data set: 32 two-letter card codes, each naming the
// card whose handler runs. A card is known by the first two letters of its first word
// (upper and lower case alike); the rest of the word does not count.
//
// Codes chosen here besides the fixed ones: TR transformation, UC unit-cell corners,
// OU output data set, EX range extension, CA central atom, BD bond specification, WA pause,
// ME message, FS fill style, FP fill point, NP no packing, MA matrix. No code starts with
// AT or CO (fixed-column lines after JVRS), and RE stays free (REM lines are skipped).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gittron {

enum class CardKind : int8_t {
    atom,
    symmetry,
    duplication,
    transformation,
    cell,
    end,
    title,
    option,
    group,
    box,            // BOX: packing card, packing argument 0 unless the packing option is set
    pack,           // PACK: packing card, packing argument 1
    corner,
    stop,
    output,
    connection,
    face,
    molecule,
    layout_version,
    generator,
    setting,
    space_group,    // SPGR and SG share the handler
    range_extension,
    central_atom,
    bond,
    pause,
    message,
    parameter,
    fill_style,
    fill_point,
    no_packing,
    matrix,
};

struct CardEntry {
    std::string_view code;         // the two letters
    CardKind kind;
    std::string_view keyword;      // how the card is written out
    std::string_view description;  // one line for the card reference
};

std::span<const CardEntry> card_table();

// Card code of a word value: trunc(|value| + 0.234) mod 10,000 (its first two letters).
int32_t card_code_of_value(double value);
// Card code of two letters ("AT" gives 1 + 100 x 20).
int32_t card_code_of_letters(std::string_view letters);
// The entry of a card code, or null.
const CardEntry* find_card(int32_t card_code);

// Card reference in Markdown, with the words of the foreign structure files (docs/cards.md).
std::string card_reference_markdown();

// Letters of the option card (ASSM), face forms (FA) and fill-style words (FS).
inline constexpr char kOptionLabelSyntax = 'B';
inline constexpr char kOptionOutput = 'O';
// The crystal data-set writer writes P, I and M; N is still read as ionic off.
inline constexpr char kOptionIonicOn = 'I';
inline constexpr char kOptionIonicOff = 'M';
inline constexpr char kOptionIonicOffOld = 'N';
inline constexpr char kOptionPause = 'W';
inline constexpr char kOptionKeepPosition = 'K';
inline constexpr char kOptionMoleculePacking = 'P';

}  // namespace gittron
