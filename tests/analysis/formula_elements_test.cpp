// Elements of the model in Hill order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/formula_elements.hpp"
#include "common/atom_table.hpp"
#include "common/element_table.hpp"
#include "common/model_dataset.hpp"

namespace gittron {
namespace {

std::string symbol_of_code(int32_t code) {
    std::string s(1, static_cast<char>('A' + code % 100 - 1));
    if (code >= 100) s += static_cast<char>('a' + code / 100 - 1);
    return s;
}

class FormulaElementsTest : public testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }
    void add(const std::vector<std::string>& symbols) {
        for (const std::string& s : symbols)
            atom_table.element_code[++atom_table.atom_count] = s == "*" ? 1 : element_code_of_symbol(s.c_str());
    }
    std::vector<int32_t> formula(int32_t mode = 0) {
        int32_t count = -1;
        FORMEL(count, mode);
        std::vector<int32_t> z;
        for (int32_t k = 1; k <= count; ++k) z.push_back(formula_list.atomic_number[k]);
        return z;
    }
};

TEST_F(FormulaElementsTest, HillOrder) {
    struct Case {
        std::vector<std::string> symbols;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {{"O", "N", "H", "C", "C", "H"}, {6, 1, 7, 8}},
        {{"Na", "Cl", "H", "Cl"}, {1, 17, 11}},       // no carbon: H, Cl, Na
        {{"Na", "N", "Ca", "C"}, {6, 20, 7, 11}},     // N before Na, C before Ca
        {{"Si", "O", "*", "*"}, {8, 14}},             // corners are left out
        {{"Xx", "C", "B"}, {6, 5, 0}},                // unknown symbol: 0 in its place
        {{"*"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.symbols));
        reset_all_blocks();
        add(c.symbols);
        EXPECT_EQ(formula(), c.expected);
    }
}

TEST_F(FormulaElementsTest, SelectedAtomsAndCurrentDataSet) {
    add({"Fe", "S", "C", "O"});
    // Selected atoms carry negative codes (set B adds a mark); the element is the same.
    atom_table.element_code[1] = -atom_table.element_code[1];
    atom_table.element_code[2] = -(atom_table.element_code[2] + kSetBMark);
    EXPECT_EQ(formula(), (std::vector<int32_t>{6, 26, 8, 16}));
    // mode < 0: only the atoms of the data set being read (atoms 3..4).
    data_set.first_atom = 3;
    data_set.running_atom_count = 4;
    EXPECT_EQ(formula(-1), (std::vector<int32_t>{6, 8}));
}

TEST_F(FormulaElementsTest, MoreThanTwentyElementsKeepsTheFirstTwentyInHillOrder) {
    // Elements 3..40 in descending order, then carbon and hydrogen last of all.
    for (int32_t z = 40; z >= 3; --z)
        if (z != 6) atom_table.element_code[++atom_table.atom_count] = element_table.symbol_code[z];
    add({"C", "H"});
    const std::vector<int32_t> got = formula();
    ASSERT_EQ(got.size(), 20u);
    EXPECT_EQ(got[0], 6);
    EXPECT_EQ(got[1], 1);
    // The other 18: the alphabetically first symbols among Li..Zr (without C).
    std::vector<std::string> symbols;
    for (int32_t z = 3; z <= 40; ++z) {
        if (z == 6) continue;
        symbols.push_back(symbol_of_code(element_table.symbol_code[z]));
    }
    std::sort(symbols.begin(), symbols.end());
    for (size_t k = 0; k < 18; ++k) {
        const int32_t z = got[k + 2];
        ASSERT_GT(z, 0);
        EXPECT_EQ(symbol_of_code(element_table.symbol_code[z]), symbols[k]) << k;
    }
}

}  // namespace
}  // namespace gittron
