/*
 * Checks that two-letter card codes, the table that maps them to card kinds and the reference
 * document generated from that table agree. The code tests go from letters or a packed word value
 * to a number, and from that number to a table entry. The document test compares a file on disk
 * with freshly generated text and can write the file first. The label tests pass text to ACINT
 * through the shared blocks, so they reset those blocks before each label.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "common/blocks.hpp"
#include "common/model_card_values.hpp"
#include "common/model_flag_words.hpp"
#include "structure/card_table.hpp"
#include "structure/dataset_reader.hpp"

namespace gittron {
namespace {

TEST(CardTable, ThirtyTwoDistinctCodesWithinTheRules) {
    const auto table = card_table();
    ASSERT_EQ(table.size(), 32u);
    std::set<std::string> codes;
    for (const CardEntry& e : table) {
        const std::string code(e.code);
        EXPECT_TRUE(codes.insert(code).second) << code;
        // Compares addresses, not contents: the look-up must return this very entry, so the table
        // has to be a view of the storage that find_card searches and not a copy.
        EXPECT_EQ(find_card(card_code_of_letters(code)), &e);
        EXPECT_NE(code, "RE");
        if (code == "AT") {
            EXPECT_EQ(e.kind, CardKind::atom);
        }
        if (code == "CO") {
            EXPECT_EQ(e.kind, CardKind::connection);
        }
    }
    // Codes that converters and writers emit keep their cards.
    const std::pair<const char*, CardKind> fixed[] = {
        {"AS", CardKind::option},   {"DU", CardKind::duplication}, {"SY", CardKind::symmetry},
        {"SP", CardKind::space_group}, {"TI", CardKind::title},    {"CE", CardKind::cell},
        {"EN", CardKind::end},      {"ST", CardKind::stop},        {"GR", CardKind::group},
        {"GE", CardKind::generator}, {"SE", CardKind::setting},    {"SG", CardKind::space_group},
        {"FA", CardKind::face},     {"MO", CardKind::molecule},    {"JV", CardKind::layout_version},
        {"ZP", CardKind::parameter}, {"BO", CardKind::box},        {"PA", CardKind::pack},
    };
    for (const auto& [code, kind] : fixed) {
        const CardEntry* e = find_card(card_code_of_letters(code));
        ASSERT_NE(e, nullptr) << code;
        EXPECT_EQ(e->kind, kind) << code;
    }
    EXPECT_EQ(find_card(card_code_of_letters("RE")), nullptr);
}

TEST(CardTable, CardReferenceMatchesTheTable) {
    const std::string path = std::string(GITTRON_TEST_DATA) + "/../docs/cards.md";
    // With the variable set to 1 the file is written first and then compared like any other. The
    // stream ends with this block, which flushes and closes it before the file is opened for
    // reading.
    if (const char* write = std::getenv("GITTRON_WRITE_DOCS"); write != nullptr && *write == '1') {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << card_reference_markdown();
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "docs/cards.md is missing";
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), card_reference_markdown())
        << "docs/cards.md is out of date: regenerate it: GITTRON_WRITE_DOCS=1 test_structure --gtest_filter=CardTable*";
}

TEST(CardTable, CardCodeOfAWordValueKeepsTwoLetters) {
    // "ATOM" with letter limit 2 is A + 100 x T = 2001; the value carries 0.1 and a sign.
    EXPECT_EQ(card_code_of_value(2001.1), card_code_of_letters("AT"));
    EXPECT_EQ(card_code_of_value(-2001.1), card_code_of_letters("at"));
    // A value far beyond any two-letter code gives 0 instead of an overflowing conversion.
    EXPECT_EQ(card_code_of_value(1e30), 0);
}

struct LabelCase {
    const char* label;
    bool ok;
    float element, code;
};

TEST(Acint, LabelsOfFixedColumnLines) {
    // Letters count from A = 1, and a second element letter is multiplied by 100: Cl is 3 + 100 x
    // 12 = 1203. In the code a letter after the number adds 10,000 times its place: C12A gives
    // 10,000 + 12.
    const LabelCase cases[] = {
        {"C12A  ", true, 3, 10012},  {"O     ", true, 15, 0},     {"Na5   ", true, 114, 5},
        {"Cl12  ", true, 1203, 12},  {"h3b   ", true, 8, 20003},  {"C     ", true, 3, 0},
        {" C1   ", false, 0, 0},     {"1C    ", false, 0, 0},     {"C1 2  ", false, 0, 0},
        {"C1-   ", false, 0, 0},     {"\xC3\x84" "1   ", false, 0, 0}, {"C\xC3\x84" "  ", false, 0, 0},
    };
    for (const LabelCase& c : cases) {
        reset_all_blocks();
        label_words.label_text.assign(c.label);
        EXPECT_EQ(ACINT(), c.ok) << c.label;
        if (!c.ok) continue;
        EXPECT_EQ(card_values.item[1], c.element) << c.label;
        EXPECT_EQ(card_values.item[2], c.code) << c.label;
    }
}

}  // namespace
}  // namespace gittron
