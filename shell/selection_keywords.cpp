#include "shell/selection_keywords.hpp"

#include "shell/tokenizer.hpp"

namespace gittron {

namespace {

// Separator codes that the operator aliases stand for: '<', '>', '!', '?', '??', '?=?'.
constexpr int32_t kLess = 11, kGreater = 12, kBang = 19, kAsk = 20, kAskTwice = 2020, kAskBonds = 200520;

// clang-format off
constexpr SelectionKeyword kKeywords[] = {
    {"ZONE",   KeywordRole::region,         0,        "the atoms inside the outlined screen region; ZONE = ZONE its bonds, ZONE = ZONE ZONE both"},
    {"GROUP",  KeywordRole::atom_number,    27,       "the atom-number name #: every atom; with a number joined (GROUP3) the atoms of group 3"},
    {"NR",     KeywordRole::atom_number,    27,       "the same as GROUP"},
    {"LT",     KeywordRole::operator_alias, kLess,    "the same as '<': the distance window's upper limit follows"},
    {"GT",     KeywordRole::operator_alias, kGreater, "the same as '>': the distance window's lower limit follows"},
    {"KEEP",   KeywordRole::operator_alias, kBang,    "the same as '!': the matched atoms are also kept in the found-atom list"},
    {"PICK",   KeywordRole::operator_alias, kAsk,     "the same as '?': pick balls with the cursor"},
    {"BOTH",   KeywordRole::operator_alias, kAskTwice,"the same as two question marks: pick balls and sticks with the cursor"},
    {"STICKS", KeywordRole::operator_alias, kAskBonds,"the same as '?=?': pick sticks with the cursor"},
    {"WHOLE",  KeywordRole::set,            27,       "every atom and every bond (# = #)"},
    {"DOLLAR", KeywordRole::set,            28,       "the atoms of the $ group and the bonds between them ($ = $)"},
    {"EDGES",  KeywordRole::set,            1,        "the cell corners and the cell edges"},
    {"SAVED",  KeywordRole::saved_atoms,    0,        "the atoms saved in slot 1 (pattern) and the bonds saved with them"},
    {"MARKED", KeywordRole::marked_bonds,   0,        "the bonds marked with D K"},
};
// clang-format on

std::string_view role_name(KeywordRole role) {
    switch (role) {
        case KeywordRole::region: return "region";
        case KeywordRole::atom_number: return "atom number";
        case KeywordRole::operator_alias: return "separator";
        case KeywordRole::set: return "set";
        case KeywordRole::saved_atoms: return "saved atoms";
        case KeywordRole::marked_bonds: return "marked bonds";
    }
    return "";
}

}  // namespace

std::span<const SelectionKeyword> selection_keywords() { return std::span<const SelectionKeyword>(kKeywords); }

int32_t keyword_code(const SelectionKeyword& keyword) { return word_code(std::string(keyword.word).c_str(), 2); }

const SelectionKeyword* find_selection_keyword(int32_t code) {
    for (const SelectionKeyword& k : kKeywords) {
        if (keyword_code(k) == code) return &k;
    }
    return nullptr;
}

int32_t keyword_code_of(KeywordRole role) {
    for (const SelectionKeyword& k : kKeywords) {
        if (k.role == role) return keyword_code(k);
    }
    return 0;
}

std::string selection_keywords_markdown() {
    std::string out;
    out += "\n## Words of selections\n\n";
    out += "Besides atom names (C, C1, C1A, C1'2 for group 2, C1-C6 for a range, #5 for atom 5), a selection\n";
    out += "knows these words; as with command words, the first two letters count.\n\n";
    out += "| Word | Kind | What it selects or stands for |\n|---|---|---|\n";
    for (const SelectionKeyword& k : kKeywords) {
        out += "| `";
        out += k.word;
        out += "` | ";
        out += role_name(k.role);
        out += " | ";
        out += k.meaning;
        out += " |\n";
    }
    return out;
}

}  // namespace gittron
