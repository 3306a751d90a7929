// The CSD-style converter: sections, cell words and their completion, the symbol, the
// edited atom lines, and files without atoms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/csd_converter.hpp"
#include "tests/structure/cif_support.hpp"

namespace gittron {
namespace {

using namespace converter_test;

// Feeds short CSD texts held in strings to convert_csd_records and compares what comes back. Each
// test goes through convert, which cuts the text into records and passes the fixed name test.csd,
// the name the failure message must repeat. A good text gives ok and a list of cards; a text
// without atoms gives neither, only a message line. The tables of cell lines are therefore wrapped
// in a #CELL section and followed by one atom.
class CsdConverterTest : public ConverterFixture {
protected:
    static ForeignConversion convert(const std::string& text) {
        return convert_csd_records(foreign_text_records(text), "test.csd");
    }
};

// The "(none)" text lets a missing card show up as a plain mismatch instead of reading the front
// of an empty vector.
std::string card_starting(const ForeignConversion& c, const std::string& word) {
    const std::vector<std::string> cards = cards_starting(c.cards, word);
    return cards.empty() ? "(none)" : cards.front();
}

TEST_F(CsdConverterTest, WholeFile) {
    const std::string text =
        "#FORM  C6 H6: benzene\n"
        "#CELL\n"
        " a 7.44 b 9.55 c 6.92 sg Pbca\n"
        "#ATOM C1 -0.0569,3 0.1387,2 -0.0054,4 'x'\n"
        "C2' -0.1335 0.0460 0.1264\n"
        "\n"
        "#BOND 1 2\n"
        "1 2 3\n"
        "#DIAG the end\n";
    const ForeignConversion f = convert(text);
    ASSERT_TRUE(f.ok);
    // Lines before the atoms come back as comments, so " a 7.44" gains a leading "# ". Signs are
    // blanked in place and not removed: "-0.0569,3 0.1387" keeps three blanks where ",3" and the
    // separator stood. The bond and #DIAG sections leave no card.
    EXPECT_EQ(f.cards, (std::vector<std::string>{
                           "#FORM  C6 H6  benzene",
                           "#CELL",
                           "#  a 7.44 b 9.55 c 6.92 sg Pbca",
                           "",
                           "TITL C6 H6  benzene",
                           "CELL    7.440   9.550   6.920   90.00   90.00   90.00",
                           "AT  C1 -0.0569   0.1387   -0.0054    x",
                           "AT  C2  -0.1335 0.0460 0.1264",
                           "SPGR  Pbca",
                           "STOP",
                       }));
}

TEST_F(CsdConverterTest, CellIsCompleted) {
    struct Case {
        const char* cell_lines;
        const char* card;
    };
    // Missing lengths are taken from a. A lone alpha fills all three angles when only a is given,
    // but with a, b and c all given the other angles become 90. A lone gamma of 120 stays in its
    // own place.
    const std::vector<Case> cases = {
        {" a 5.0", "CELL    5.000   5.000   5.000   90.00   90.00   90.00"},
        {" a=5 b=6 c=7 alpha=80", "CELL    5.000   6.000   7.000   80.00   90.00   90.00"},
        {" a 5 alpha 80", "CELL    5.000   5.000   5.000   80.00   80.00   80.00"},
        {" a 4.9 c 5.4 gamma 120", "CELL    4.900   4.900   5.400   90.00   90.00  120.00"},
        {" a 5 b 6 c 7\n alpha 91 beta 92 gamma 93", "CELL    5.000   6.000   7.000   91.00   92.00   93.00"},
        {" a 5\n 6.0 b 7", "CELL    5.000   7.000   5.000   90.00   90.00   90.00"},  // 6.0 follows no word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell_lines);
        const ForeignConversion f = convert(std::string("#CELL\n") + c.cell_lines + "\n#ATOM C1 0.1 0.2 0.3\n");
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(card_starting(f, "CELL"), c.card);
    }
}

TEST_F(CsdConverterTest, SpaceGroupSymbol) {
    struct Case {
        const char* cell_lines;
        const char* card;
    };
    // Origin 2 adds '#' to the symbol, even from the next cell line, while origin 1 adds nothing.
    const std::vector<Case> cases = {
        {" a 5 sg P21/c", "SPGR  P21/c"},
        {" a 5 sg P21/c origin 2", "SPGR  P21/c#"},
        {" a 5 sg P21/c\n origin 2", "SPGR  P21/c#"},
        {" a 5 SG Fm-3m Z 4", "SPGR  Fm-3m"},
        {" a 5 sg P3221 origin 1", "SPGR  P3221"},
        {" a 5 sg P3221", "SPGR"},              // no word after the symbol on its line
        {" sg P21/c: a 5", "SPGR  P21/c"},       // the ':' ends the items; the card text is clean
        {" a 5", "SPGR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell_lines);
        const ForeignConversion f = convert(std::string("#CELL\n") + c.cell_lines + "\n#ATOM C1 0.1 0.2 0.3\n");
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(card_starting(f, "SPGR"), c.card);
    }
}

TEST_F(CsdConverterTest, AtomLinesAreEdited) {
    struct Case {
        const char* line;
        const char* card;
    };
    const std::string long_tail(70, 'x');
    // In the second case the ':' must go, because the data-set reader's line grammar starts
    // another card after it and would meet END there.
    const std::vector<Case> cases = {
        {"C1' 0.1,2 0.2 0.3", "AT  C1  0.1   0.2 0.3"},
        {"O1 0.1 0.2 0.3 : END ; \"x\"", "AT  O1 0.1 0.2 0.3   END    x"},
        {"", "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ForeignConversion f = convert(std::string("#CELL\n a 5\n#ATOM C9 0 0 0\n") + c.line + "\n");
        ASSERT_TRUE(f.ok);
        std::string card = "(none)";
        // Cards 0 to 5 are the two echoed cell lines, an empty one, the title, CELL and C9, so the
        // tested line can only be card 6. For the empty line another card stands there, and the AT
        // check leaves "(none)".
        if (f.cards.size() > 6 && f.cards[6].rfind("AT", 0) == 0) card = f.cards[6];
        EXPECT_EQ(card, c.card);
    }
    // A line of 80 columns stays one card of 80 columns.
    const ForeignConversion f = convert("#CELL\n a 5\n#ATOM C1 0.1 0.2 0.3 " + long_tail + "\n");
    ASSERT_TRUE(f.ok);
    const std::string card = card_starting(f, "AT ");
    EXPECT_EQ(card.size(), 80u);
    // The 70 x would carry the card to 89 columns; what passes column 80 must not turn up as a
    // card of its own.
    EXPECT_EQ(card_starting(f, "x"), "(none)");
}

TEST_F(CsdConverterTest, FileWithoutAtomsNamesTheFile) {
    for (const char* text : {"", "#CRYPNA1073750417       20  9  0\n   883   883  2926    90    90   120\n",
                             "#CELL\n a 5\n#ATOM\n\n#END\n"}) {
        SCOPED_TRACE(text);
        const ForeignConversion f = convert(text);
        EXPECT_FALSE(f.ok);
        // The third text has a valid cell section, yet not even its echoed lines may remain.
        EXPECT_TRUE(f.cards.empty());
        EXPECT_EQ(f.lines, std::vector<std::string>{" *** CSD: no atoms in test.csd ***"});
    }
}

}  // namespace
}  // namespace gittron
