// CIF lexer and value rules: quoting, comments, white space, text fields, numbers with
// uncertainties, symmetry operators, space-group symbols, elements and labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/blocks.hpp"
#include "structure/cif_lexer.hpp"
#include "structure/cif_values.hpp"

namespace gittron {
namespace {

// Checks text lexing and the rules that turn CIF values into card text, using literal strings, so
// no test data files are needed. Most tests walk a table of inputs and expected results, with a
// trace that names the failing row. The lexer tests flatten the items into short tagged strings,
// so one comparison covers kind, text and order. The value tests call the parsing and formatting
// functions directly, without running the lexer first. All blocks are reset before each test, so
// no block state carries over from an earlier one.
class CifValuesTest : public ::testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }
};

// Gives each item a prefix for its kind, so a quoted '_x' (Q:_x) cannot pass for the tag _x
// (T:_x). The quoted flag is consulted only after tag, loop and data block are ruled out.
std::vector<std::string> texts(const CifLexer& lexer) {
    std::vector<std::string> out;
    for (const CifItem& item : lexer.items()) {
        std::string kind = item.kind == CifItemKind::tag ? "T:" : item.kind == CifItemKind::loop ? "L:"
                         : item.kind == CifItemKind::data_block ? "D:" : item.quoted ? "Q:" : "V:";
        out.push_back(kind + item.text);
    }
    return out;
}

TEST_F(CifValuesTest, LexerFollowsCif11Rules) {
    struct Case {
        std::string text;
        std::vector<std::string> items;
    };
    // The whole list is compared, so a lost, split or additional item fails the row. Keywords
    // match in any letter case, but the block name keeps its own: DATA_Two gives D:Two.
    const std::vector<Case> cases = {
        // A quote inside a word is text; it opens only at the start of a value.
        {"_a C1' 0.5", {"T:_a", "V:C1'", "V:0.5"}},
        // A quote closes only before white space.
        {"_a 'a dog's life' x", {"T:_a", "Q:a dog's life", "V:x"}},
        {"_a \"it's\" 'say \"hi\"'", {"T:_a", "Q:it's", "Q:say \"hi\""}},
        // Tabs separate; comments start only where an item would.
        {"_a\t1\t# comment 'x\n_b a#b", {"T:_a", "V:1", "T:_b", "V:a#b"}},
        // Carriage returns of CRLF files are dropped; long lines stay whole.
        {"_a 1\r\n_b 2\r\n", {"T:_a", "V:1", "T:_b", "V:2"}},
        {"loop_ _x " + std::string(60, ' ') + "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23",
         {"L:", "T:_x", "V:1", "V:2", "V:3", "V:4", "V:5", "V:6", "V:7", "V:8", "V:9", "V:10", "V:11", "V:12",
          "V:13", "V:14", "V:15", "V:16", "V:17", "V:18", "V:19", "V:20", "V:21", "V:22", "V:23"}},
        // A text field is one value, also when it is a tag's value.
        {"_a\n;line 1\nline 2\n;\n_b 2", {"T:_a", "Q:line 1\nline 2", "T:_b", "V:2"}},
        // A quoted '_x' or 'data_y' is a value, not a tag or block.
        {"data_one _a '_x' _b 'data_y'", {"D:one", "T:_a", "Q:_x", "T:_b", "Q:data_y"}},
        {"DATA_Two LOOP_ _q 1", {"D:Two", "L:", "T:_q", "V:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CifLexer lexer = lex_cif_text(c.text);
        // Stops the whole test at the first lexer error, so later rows are not run after it.
        ASSERT_TRUE(lexer.ok()) << lexer.error();
        EXPECT_EQ(texts(lexer), c.items);
    }
}

// An unclosed quote runs to the end of its line, an unclosed text field to the end of the
// file; the value carries the fault and the items after it are read on.
TEST_F(CifValuesTest, LexerReadsPastUnclosedQuotesAndTextFields) {
    const CifLexer quote = lex_cif_text("_a 1\n_b 'no end x\n_c 3\n");
    ASSERT_TRUE(quote.ok());
    EXPECT_EQ(texts(quote), (std::vector<std::string>{"T:_a", "V:1", "T:_b", "Q:no end x", "T:_c", "V:3"}));
    EXPECT_EQ(quote.items()[3].fault, CifLexFault::open_quote);
    EXPECT_EQ(quote.items()[3].line, 2);
    // The fault belongs to a single item; the value read before the open quote stays unmarked.
    EXPECT_EQ(quote.items()[1].fault, CifLexFault::none);
    const CifLexer field = lex_cif_text("_a 1\n_b\n;text\nmore\n");
    ASSERT_TRUE(field.ok());
    // The line break before the end of the file is not part of the value.
    EXPECT_EQ(texts(field), (std::vector<std::string>{"T:_a", "V:1", "T:_b", "Q:text\nmore"}));
    EXPECT_EQ(field.items()[3].fault, CifLexFault::open_text_field);
    EXPECT_EQ(field.items()[3].line, 3);
}

TEST_F(CifValuesTest, NumbersWithUncertaintiesAndUnknowns) {
    struct Case {
        const char* text;
        bool quoted;
        CifNumber kind;
        double value;
    };
    // Digits in parentheses do not change the value: 5.6402(12) reads as 5.6402. A quoted question
    // mark is ordinary text and therefore bad, not unknown. Fractions such as 1/2 are refused
    // here, although symmetry operators accept them.
    const std::vector<Case> cases = {
        {"0.12345(6)", false, CifNumber::number, 0.12345},
        {"5.6402(12)", false, CifNumber::number, 5.6402},
        {"-.5", false, CifNumber::number, -0.5},
        {"+2", false, CifNumber::number, 2.0},
        {"1.5e2", false, CifNumber::number, 150.0},
        {"1.2E-1(3)", false, CifNumber::number, 0.12},
        {"?", false, CifNumber::unknown, 0.0},
        {".", false, CifNumber::unknown, 0.0},
        {"?", true, CifNumber::bad, 0.0},
        {"0.4187+2", false, CifNumber::bad, 0.0},
        {"0.5(", false, CifNumber::bad, 0.0},
        {"0.5()", false, CifNumber::bad, 0.0},
        {"1/2", false, CifNumber::bad, 0.0},
        {"abc", false, CifNumber::bad, 0.0},
        {"-", false, CifNumber::bad, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects -1, so a parser that reports a number without storing it fails.
        double v = -1.0;
        EXPECT_EQ(parse_cif_number_text(c.text, c.quoted, v), c.kind);
        if (c.kind == CifNumber::number) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
}

TEST_F(CifValuesTest, CardNumbersFitNineColumns) {
    // Six decimals remain here; with a minus sign the same digits fill exactly nine columns.
    EXPECT_EQ(card_number(0.123456789), "0.123457");
    EXPECT_EQ(card_number(-0.123456789), "-0.123457");
    EXPECT_EQ(card_number(34.838), "34.838");
    EXPECT_EQ(card_number(90.0), "90");
    // A tiny negative value rounds to zero and must lose its sign as well.
    EXPECT_EQ(card_number(-1e-9), "0");
    // Decimals give way to the integer part: 123456.79 is nine characters. A value whose integer
    // part alone is too long, such as 1e12, yields an empty string.
    EXPECT_EQ(card_number(123456.789), "123456.79");
    EXPECT_EQ(card_number(1e12), "");
}

TEST_F(CifValuesTest, SymmetryOperatorsParsedAndWritten) {
    struct Case {
        const char* text;
        const char* card;  // "" = rejected
        bool identity;
    };
    // Output is normalised to lower case with the letters before the shift, so 1/2+X becomes
    // x+1/2. Decimal shifts turn into fractions: 0.25 becomes 1/4, while 0.3 is rejected.
    // Whole-cell shifts stay in the text but still count as identity. A repeated axis, as in
    // x,x,z, is rejected.
    const std::vector<Case> cases = {
        {"x,y,z", "x,y,z", true},
        {"+x, +y, +z", "x,y,z", true},
        {"x+1,y,z-1", "x+1,y,z-1", true},
        {"x+1/2,y+1/2,z", "x+1/2,y+1/2,z", false},
        {"-x+1/2, y, z", "-x+1/2,y,z", false},
        {"1/2+X,1/2-Y,Z", "x+1/2,-y+1/2,z", false},
        {"x-y,x,z+1/6", "x-y,x,z+1/6", false},
        {"-y,x-y,2/3+z", "-y,x-y,z+2/3", false},
        {"x,y,z+0.25", "x,y,z+1/4", false},
        {"0.5-x,y,-z", "-x+1/2,y,-z", false},
        {"z+3/4,-x+1/4,y", "z+3/4,-x+1/4,y", false},
        {"x,y", "", false},
        {"x,y,z,x", "", false},
        {"2x,y,z", "", false},
        {"x,x,z", "", false},
        {"x,y,z+0.3", "", false},
        {"a,b,c", "", false},
        {"x y z", "", false},
        {"x,y,z+1/0", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SymmetryOperator op;
        const bool ok = parse_symmetry_operator(c.text, op);
        EXPECT_EQ(ok, std::string(c.card) != "");
        if (!ok) continue;
        EXPECT_EQ(symmetry_operator_text(op), c.card);
        EXPECT_EQ(is_identity_operator(op), c.identity);
    }
}

TEST_F(CifValuesTest, SpaceGroupSymbolsInTheFileSpelling) {
    struct Case {
        const char* cif;
        bool ok;
        const char* symbol;
        bool note;
    };
    // Suffix :2 becomes a trailing #, :1 and :H vanish, and :R puts an R before the mirror letter.
    // A note can accompany an accepted symbol, as with the dropped braces text, and an empty
    // symbol is accepted without one.
    const std::vector<Case> cases = {
        {"F d -3 m :1", true, "Fd-3m", false},
        {"F d -3 m :2", true, "Fd-3m#", false},
        {"Fd-3m:2", true, "Fd-3m#", false},
        {"P 42/n b c :2", true, "P42/nbc#", false},
        {"R -3 m :H", true, "R-3m", false},
        {"R -3 m :R", true, "R-3Rm", false},
        {"R 3 c {rhombohedral axes}", true, "R3c", true},
        {"p 21/c", true, "P21/c", false},
        {"P 1 21/n 1", true, "P121/n1", false},
        {"P 42/m 21/n 2/m", true, "P 42/m 21/n 2/m", false},
        {"P 21/c;CELL 1", true, "P21/cCELL1", false},
        {"C 1 2/c 1:b1", false, "", true},
        {"P -1 :R", false, "", true},
        {"", true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cif);
        std::string symbol, note;
        EXPECT_EQ(card_space_group_symbol(c.cif, symbol, note), c.ok);
        if (c.ok) {
            EXPECT_EQ(symbol, c.symbol);
        }
        EXPECT_EQ(!note.empty(), c.note) << note;
        // Checked for rejected symbols too, so no separator character may remain in the output
        // after a failure.
        EXPECT_EQ(symbol.find_first_of(":;'\""), std::string::npos);
    }
}

TEST_F(CifValuesTest, ElementsPreferTheTypeSymbol) {
    struct Case {
        const char* type;
        const char* label;
        const char* element;
        const char* card_label;
    };
    // An unusable type such as Wat falls back to the label, but Ow1 without a type gives no
    // element rather than oxygen. The card label joins the element to the label's number and
    // suffix, and is cut to five characters: C123456B becomes C1234.
    const std::vector<Case> cases = {
        {"Si4+", "Si1", "Si", "Si1"},
        {"O", "Ow1", "O", "O1"},
        {"", "Ow1", "", ""},
        {"Wat", "O5", "O", "O5"},
        {"O2-", "O1A", "O", "O1A"},
        {"C", "C1'", "C", "C1"},
        {"", "O-H3", "O", "O3"},
        {"", "C1a", "C", "C1A"},
        {"Ca2+", "Ca", "Ca", "Ca"},
        {"", "CL12", "Cl", "Cl12"},
        {"C", "C123456B", "C", "C1234"},
        {"Si", "Si12A", "Si", "Si12A"},
        {"", "Xx1", "", ""},
        {"", "12", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.label);
        const std::string element = element_of_atom(c.type, c.label);
        EXPECT_EQ(element, c.element);
        if (!element.empty()) {
            EXPECT_EQ(card_atom_label(element, c.label), c.card_label);
        }
    }
}

TEST_F(CifValuesTest, NeutralisedTextHoldsNoCardSeparators) {
    // Each separator becomes one blank, so the length stays at 20 characters.
    EXPECT_EQ(neutralise_card_text("MOLECULE: X; 'Y'\t\"Z\""), "MOLECULE  X   Y   Z ");
}

}  // namespace
}  // namespace gittron
