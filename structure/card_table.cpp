/*
 * Holds the fixed list of data-set cards and finds an entry from the numeric code of a card's
 * first two letters. The codes are worked out once from the table's own letters and kept in the
 * same order, so an index into one serves for the other. The Markdown card reference is built from
 * the same entries, so a changed row changes both what is recognised and what is documented.
 */
#include "structure/card_table.hpp"

#include <cmath>
#include <iterator>

#include "common/card_numbers.hpp"
#include "structure/foreign_records.hpp"

namespace gittron {

namespace {

// clang-format off
constexpr CardEntry kCards[] = {
    {"AT", CardKind::atom,            "ATOM", "one atom: element and label, x y z; ## adds radius, colour, flags, label position"},
    {"SY", CardKind::symmetry,        "SYMM", "one symmetry operator; copies of the current atom block"},
    {"DU", CardKind::duplication,     "DUPL", "one operator with copies numbered by group; one number or letter: a centring code (A, B, C, F, I, R; X, Y, Z translations)"},
    {"TR", CardKind::transformation,  "TRAN", "one operator applied to the atoms in place; in a, b, c: new axes"},
    {"CE", CardKind::cell,            "CELL", "cell a b c alpha beta gamma, with short forms"},
    {"EN", CardKind::end,             "END",  "end of the data set; a number after it keeps the origin and reads on"},
    {"TI", CardKind::title,           "TITL", "the title: the rest of the line"},
    {"AS", CardKind::option,          "ASSM", "option letter: B label syntax, O output, I ionic on, M (or N) ionic off, W pause, K keep position, P molecule packing"},
    {"GR", CardKind::group,           "GRUP", "fixes the group number (n + 0.1 cut to a whole number, up to 2147; below 0 no group part); none or 0 releases it"},
    {"BO", CardKind::box,             "BOX",  "packing range: one or three widenings, or six limits"},
    {"PA", CardKind::pack,            "PACK", "packing range, molecules kept whole"},
    {"UC", CardKind::corner,          "UCOR", "unit-cell corners now"},
    {"ST", CardKind::stop,            "STOP", "end of the file's cards"},
    {"OU", CardKind::output,          "OUTP", "output data-set copy on or off"},
    {"CO", CardKind::connection,      "CONN", "one or two bonds: pair code (first atom x factor + second), style, radius; style and radius bounded as C C, C T and C B bound them"},
    {"FA", CardKind::face,            "FA",   "faces by Miller indices h k l [d1 [d2]], or a face form"},
    {"MO", CardKind::molecule,        "MOL",  "three molecule numbers"},
    {"JV", CardKind::layout_version,  "JVRS", "card layout version; AT and CO lines are then read in fixed columns"},
    {"GE", CardKind::generator,       "GE",   "a generator of the space group"},
    {"SE", CardKind::setting,         "SE",   "the setting matrix"},
    {"SP", CardKind::space_group,     "SPGR", "space-group symbol, or SY for explicit operators"},
    {"SG", CardKind::space_group,     "SG",   "SG END ends a block of generator cards"},
    {"EX", CardKind::range_extension, "EXTE", "widens the packing range"},
    {"CA", CardKind::central_atom,    "CATM", "sphere about the origin, a point or an atom"},
    {"BD", CardKind::bond,            "BDIS", "bond specification: two atom types and up to two distances"},
    {"WA", CardKind::pause,           "WAIT", "asks whether to read more and whether to confirm cards"},
    {"ME", CardKind::message,         "MESS", "shows the rest of the line as a message"},
    {"ZP", CardKind::parameter,       "ZPAR", "a group of drawing parameters; a line width that B B, B S or B W refuses (above 1000) is refused"},
    {"FS", CardKind::fill_style,      "FSTY", "fill gradient style and levels"},
    {"FP", CardKind::fill_point,      "FPNT", "fill gradient base level or one point"},
    {"NP", CardKind::no_packing,      "NPAK", "no automatic packing at the end"},
    {"MA", CardKind::matrix,          "MATR", "coordinate transformation matrix, nine numbers row by row"},
};
// clang-format on

int32_t letter_value(char c) {
    // Letters give 1 to 26 in either case, and # and $ follow as 27 and 28; the atom and bond
    // cards compare against these numbers. Any other character gives 0, the same as a missing
    // letter.
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    if (c == '#') return 27;
    if (c == '$') return 28;
    return 0;
}

}  // namespace

// The span points at constant static storage, so it stays valid for the whole run.
std::span<const CardEntry> card_table() { return std::span<const CardEntry>(kCards); }

int32_t card_code_of_value(double value) {
    // Each letter takes two decimal digits with the first letter lowest, so the remainder keeps
    // the first two letters and drops the rest. A word code of 200920 leaves 920, which is T (20)
    // plus 100 times I (9), the title card.
    return card_word_code(value) % 10000;
}

int32_t card_code_of_letters(std::string_view letters) {
    // A missing letter counts as 0, so a single letter gives a code below 100 and cannot match a
    // two-letter entry. SY gives 19 + 100 x 25 = 2519.
    const int32_t first = letters.size() > 0 ? letter_value(letters[0]) : 0;
    const int32_t second = letters.size() > 1 ? letter_value(letters[1]) : 0;
    return first + 100 * second;
}

namespace {

// The card code of every entry of the table, in its order (looked up for every card read).
struct CardCodes {
    // Sized from kCards, so a new row needs no second edit here.
    int32_t code[std::size(kCards)] = {};
    CardCodes() {
        for (std::size_t k = 0; k < std::size(kCards); ++k) code[k] = card_code_of_letters(kCards[k].code);
    }
};

}  // namespace

// Returns the first match in table order, so a row that repeated an earlier code would not be
// reached. The pointer refers to the static table and is not to be freed.
const CardEntry* find_card(int32_t card_code) {
    // Built on the first call and reused by later ones.
    static const CardCodes codes;
    for (std::size_t k = 0; k < std::size(kCards); ++k) {
        if (codes.code[k] == card_code) return &kCards[k];
    }
    return nullptr;
}

// Rows come out in table order. The texts are inserted unescaped, so a vertical bar in a keyword
// or description would split its row into an extra column.
std::string card_reference_markdown() {
    std::string s = "# GITTRON structure data sets\n\n";
    s += "This file is generated from the card table in the program (structure/card_table.cpp) and the\n";
    s += "converters' words (structure/foreign_records.cpp); a test checks that it matches\n";
    s += "(GITTRON_WRITE_DOCS=1 test_structure --gtest_filter=CardTable* writes it again).\n\n";
    s += "## Data-set cards\n\nA card is known by its first two letters.\n\n| code | card | what it does |\n|---|---|---|\n";
    for (const CardEntry& e : kCards) {
        s += "| ";
        s += e.code;
        s += " | ";
        s += e.keyword;
        s += " | ";
        s += e.description;
        s += " |\n";
    }
    s += "\n";
    // The foreign file words come from the converters' side, so this part changes without any edit
    // to the card table.
    s += foreign_file_reference_markdown();
    return s;
}

}  // namespace gittron
