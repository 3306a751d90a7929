// The words of the selection language: distinct, and none of them an element symbol (a word
// counts by its first two letters).
#include <gtest/gtest.h>

#include <set>

#include "shell/selection_keywords.hpp"
#include "shell/tokenizer.hpp"

namespace gittron {
namespace {

// Compares the two-letter code of each selection keyword with the codes of the element symbols and
// of the keywords before it. Both sides are coded from their first two letters, so a new keyword
// fails here if it merely begins like a symbol or another keyword.
TEST(SelectionKeywords, DistinctAndNoElementSymbol) {
    const char* symbols[] = {
        "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar",
        "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr",
        "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe",
        "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf",
        "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
        "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db", "Sg", "Bh", "Hs",
        "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og"};
    std::set<int32_t> elements;
    for (const char* s : symbols) elements.insert(word_code(s, 2));
    std::set<int32_t> seen;
    for (const SelectionKeyword& k : selection_keywords()) {
        SCOPED_TRACE(std::string(k.word));
        const int32_t code = keyword_code(k);
        EXPECT_GT(code, 100);  // two letters at least
        EXPECT_EQ(elements.count(code), 0u);
        // insert() reports false when the code is already in the set, which exposes two keywords
        // that share their first two letters.
        EXPECT_TRUE(seen.insert(code).second);
        // The addresses are compared, so the lookup must return the table's own entry and not a
        // copy.
        EXPECT_EQ(find_selection_keyword(code), &k);
    }
}

}  // namespace
}  // namespace gittron
