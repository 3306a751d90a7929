/*
 * Checks the flag word of an atom, the values a card may give for it, and the atom's label and
 * group number. FLAGG and LISTHR take their input from shared blocks and leave their results
 * there, so a test fills the blocks, makes the call and reads them back. The other functions are
 * called directly with values. All of them work on numbers packed in decimal fields, with an
 * offset of 90,000 on flag words and the group in the millions of a label code.
 */
#include <gtest/gtest.h>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/model_flag_words.hpp"
#include "common/parameter_block.hpp"
#include "structure/atom_flags.hpp"

namespace gittron {
namespace {

class AtomFlags : public ::testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }
    // Runs FLAGG on atom 7 and returns the flag word afterwards. Mode 0 only tests; mode 1 also
    // writes, setting the flag for action 1 and clearing it for action 0. The answer is the state
    // of the flag before the call.
    static int32_t flagg(int32_t word, int flag, int mode, int action, int32_t& answer) {
        atom_table.flag_word[7] = word;
        flag_call.atom_number = 7;
        flag_call.flag_number = flag;
        flag_call.action = action;
        int32_t m = mode;
        FLAGG(m);
        answer = flag_call.answer;
        return atom_table.flag_word[7];
    }
};

TEST_F(AtomFlags, TestAndSetKeepOffsetAndSign) {
    struct Case {
        int32_t word;
        int flag;
        int mode;
        int action;
        int32_t answer;
        int32_t after;
    };
    // Flag n is worth 2^(n-1) above the offset: 90067 is 90000 + 64 + 2 + 1, so flags 7, 2 and 1
    // are set, and setting flag 8 adds 128 to give 90195. A word without the offset, such as 5,
    // stays without it.
    const Case cases[] = {
        {90067, 1, 0, 0, 1, 90067}, {90067, 2, 0, 0, 1, 90067}, {90067, 7, 0, 0, 1, 90067},
        {90067, 8, 0, 0, 0, 90067}, {90067, 8, 1, 1, 0, 90195}, {90067, 7, 1, 0, 1, 90003},
        {-90067, 8, 1, 1, 0, -90195}, {5, 1, 0, 0, 1, 5},       {5, 3, 0, 0, 1, 5},
        {5, 2, 1, 1, 0, 7},         {90000, 16, 1, 1, 0, 122768}, {90067, 1, 1, 1, 1, 90067},
    };
    for (const Case& c : cases) {
        int32_t answer = -1;
        EXPECT_EQ(flagg(c.word, c.flag, c.mode, c.action, answer), c.after) << c.word << " flag " << c.flag;
        EXPECT_EQ(answer, c.answer) << c.word << " flag " << c.flag;
    }
}

TEST_F(AtomFlags, CardFlagValues) {
    // 1000 + bits and 90,000 + bits give 90,000 + bits; small values are the bits themselves.
    EXPECT_EQ(flag_word_from_card(1000), 90000);
    EXPECT_EQ(flag_word_from_card(1064), 90064);
    EXPECT_EQ(flag_word_from_card(90067), 90067);
    EXPECT_EQ(flag_word_from_card(-1064), -90064);
    EXPECT_EQ(flag_word_from_card(0), 90000);
    EXPECT_EQ(flag_word_from_card(67), 90067);
    // The offset is no set of flags: 90000 has binary ones of its own, so it must come off before
    // a bit is tested.
    EXPECT_FALSE(flag_is_set(flag_word_from_card(0), kFlagIonic));
}

TEST_F(AtomFlags, LabelTexts) {
    struct Case {
        int32_t element;
        int32_t label;
        const char* text;
        int32_t group;
    };
    // Element codes pack letters two digits each, first letter lowest: 114 is N 14 + A 1 * 100. A
    // label code is group * 1000000 + suffix * 10000 + serial, so 70012 is suffix 7 (G) and serial
    // 12.
    const Case cases[] = {
        {114, 1023005, "Na3005", 1},  // the suffix does not fit
        {3, 70012, "C12G  ", 0},
        {3, 0, "C     ", 0},
        {3, 70000, "C     ", 0},       // no serial: no suffix either
        {919, 2147000012, "Si12  ", 2147},
        {1, 4, "A4    ", 0},
        {-1508, -3000001, "Ho1   ", 3},  // signs are state bits
        {20120, 123456, "Tab345", 0},   // digits beyond column 6 are dropped
    };
    for (const Case& c : cases) {
        atom_table.element_code[3] = c.element;
        atom_table.label_code[3] = c.label;
        parameters.label_atom_word = 3;
        LISTHR();
        EXPECT_EQ(std::string(label_words.label_text.full()), std::string(c.text).substr(0, 6)) << c.label;
        EXPECT_EQ(parameters.label_group_word, c.group);
    }
}

TEST_F(AtomFlags, GroupNumbersAndLabelCodes) {
    int32_t group = -7;
    EXPECT_TRUE(group_number_from_value(2147.0f, group));
    EXPECT_EQ(group, 2147);
    EXPECT_TRUE(group_number_from_value(4.8f, group));
    EXPECT_EQ(group, 5);
    EXPECT_TRUE(group_number_from_value(0.0f, group));
    EXPECT_EQ(group, 0);
    // 9 marks the value that the refused calls below must leave untouched.
    group = 9;
    EXPECT_FALSE(group_number_from_value(-5.0f, group));
    EXPECT_FALSE(group_number_from_value(2148.0f, group));
    EXPECT_FALSE(group_number_from_value(1e30f, group));
    EXPECT_EQ(group, 9);
    int32_t code = 0;
    EXPECT_TRUE(make_label_code(2147, 289999, code));
    EXPECT_EQ(code, 2147289999);
    EXPECT_FALSE(make_label_code(2148, 1, code));
    EXPECT_FALSE(make_label_code(-1, 1, code));
    EXPECT_FALSE(make_label_code(2147, 999999, code));  // would pass 2^31 - 1
    // 2147 * 1000000 + 483647 is exactly the largest int32_t, the last code accepted.
    EXPECT_TRUE(make_label_code(2147, 483647, code));
    EXPECT_EQ(code, INT32_MAX);
}

}  // namespace
}  // namespace gittron
