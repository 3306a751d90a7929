// The words of the selection language that are no atom names: the region keyword, the
// aliases of the atom-number name and of separators, the set keywords, and the special
// names of the saved atoms and the marked bonds. One table serves the selection reader and
// the command reference. A word counts by its first two letters (as command words do), and
// no keyword's two letters are an element symbol.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gittron {

enum class KeywordRole : int8_t {
    region,          // selects by the outlined screen region
    atom_number,     // stands for the atom-number name '#'
    operator_alias,  // stands for a separator; value = its separator code
    set,             // becomes "name = name" of one set; value = the name code (27, 28 or 1)
    saved_atoms,     // the atoms of saved slot 1 and their bonds
    marked_bonds,    // the bonds marked with a negative bond kind flag
};

struct SelectionKeyword {
    std::string_view word;     // as written in the command reference
    KeywordRole role;
    int32_t value;
    std::string_view meaning;  // one line for the command reference
};

std::span<const SelectionKeyword> selection_keywords();

// Packed code of a keyword as the tokenizer packs a word (first two letters).
int32_t keyword_code(const SelectionKeyword& keyword);

// The keyword with that packed code, or null.
const SelectionKeyword* find_selection_keyword(int32_t code);

// Packed code of the (first) keyword of a role.
int32_t keyword_code_of(KeywordRole role);

// The keyword table in Markdown, for the command reference.
std::string selection_keywords_markdown();

}  // namespace gittron
