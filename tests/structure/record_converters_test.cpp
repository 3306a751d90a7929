// The ICSD-style and STN converters: whole small files card by card, operator lines,
// coordinates, the space-group symbol field, star separators and the lattice letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/record_converters.hpp"
#include "structure/record_symbols.hpp"
#include "tests/structure/cif_support.hpp"

namespace gittron {
namespace {

using namespace converter_test;

// Runs small text files, built in memory, through the two record layouts and compares the
// resulting cards as text. Each conversion splits the text into records, converts them under the
// chosen layout and returns a success flag, cards and message lines. Both whole-file tests expect
// the source header echoed as # lines, then title, cell, atoms, symmetry and STOP, so the order of
// cards is part of the check. The remaining tests call the helpers for operator lines, symbol
// fields and star runs directly, or vary one input and look only at the cards it affects.
class RecordConvertersTest : public ConverterFixture {
protected:
    // The name test.dat is fixed here because the failure messages quote it; changing it breaks
    // the expected lines of the test for files without atoms.
    static ForeignConversion convert(const std::string& text, RecordLayout layout) {
        return convert_record_file(foreign_text_records(text), layout, "test.dat");
    }
};

// Two bytes above 128 end an operator; 8-bit Greek letters name the cell angles.
const std::string kEnd = "\xa6\xa6";

// An empty symbol_field leaves out the SGR card altogether, and operators = false leaves out both
// the SYM card and its continuation. Callers put a blank before the symbol, as the lattice letter
// is looked for past the first column of the field.
std::string icsd_file(const std::string& symbol_field, bool operators = true) {
    std::string text =
        "COL  header line\n"
        "TITL  Test compound: one\n"
        "CELL  a=5.0 b=6.0 c=7.0 \xe1=90.0 \xe2=100.0\n"
        "      \xe3=90.0\n";
    if (!symbol_field.empty()) text += "SGR  " + symbol_field + "\n";
    if (operators) {
        // The four blanks matter: x stands in column 6 and the end bytes fill columns 17-18, so
        // the identity field of columns 6-18 covers this operator exactly and nothing of it
        // reaches the SYM card.
        text += "SYM  x, y, z    " + kEnd + "\n";
        text += "     -x, y+1/2, -z+1/2" + kEnd + "-x, -y, -z" + kEnd + "x, -y+1/2, z+1/2" + kEnd + "\n";
    }
    // Each atom line tries one reading rule. C has a fraction and a standard deviation, giving
    // 0.3333 and 0.2500. O with x = 5.0 and N with text among its numbers give no card. H has only
    // x and takes y and z from C, the last atom accepted. The blank line does not end the list, S
    // ignores its surplus numbers, and REM stops the reading before the second C.
    text +=
        "PARM  Atom No OxStat Wyck X Y Z\n"
        "     C    1  0.000 4 e  1/3         0.25(2)     0.5\n"
        "     O    2  0.000 4 e  5.0         0.1         0.1\n"
        "     N    3  0.000 4 e  0.1   ab    0.2         0.3\n"
        "     H    4  0.000 4 e  0.4\n"
        "\n"
        "     S    5  0.000 4 e  0.1 0.2 0.3 0.5 4.5\n"
        "REM  ends the list\n"
        "     C    9  0.000 4 e  0.9 0.9 0.9\n";
    return text;
}

TEST_F(RecordConvertersTest, IcsdFileCardByCard) {
    const ForeignConversion f = convert(icsd_file(" P 21/c (14) - monoclinic"), RecordLayout::icsd);
    ASSERT_TRUE(f.ok);
    // The echoed header lines have their first character overwritten by #, so COL becomes #OL, and
    // the colon in the title turns into a blank. The angle on the continuation line still reaches
    // the CELL card as the third angle.
    EXPECT_EQ(f.cards, (std::vector<std::string>{
                           "#OL  header line",
                           "#ITL  Test compound  one",
                           "#ELL  a=5.0 b=6.0 c=7.0 \xe1=90.0 \xe2=100.0",
                           "#     G=90.0",
                           "#GR   P 21/c (14) - monoclinic",
                           "",
                           "TITL Test compound  one",
                           "CELL    5.000   6.000   7.000   90.00  100.00   90.00",
                           "ASSM B",
                           "#ASSM I",
                           "ATOM  C     1   0.3333   0.2500   0.5000",
                           "ATOM  H     4   0.4000   0.2500   0.5000",
                           "ATOM  S     5   0.1000   0.2000   0.3000",
                           "SYM -x, y+1/2, -z+1/2 ;-x, -y, -z ;x, -y+1/2, z+1/2",
                           "SPGR  symops",
                           "#SPGR  P 21/c",
                           "STOP",
                       }));
}

// The centring card follows the lattice letter of the symbol, and only when the file
// gives operators; a file without a symbol gets none, whatever was converted before.
TEST_F(RecordConvertersTest, IcsdCentringCard) {
    struct Case {
        std::string field;
        bool operators;
        std::vector<std::string> dup;
        std::string spgr;
    };
    const std::vector<Case> cases = {
        {" P 21/c (14)", true, {}, "SPGR  symops"},
        {" I 41/a m d (141)", true, {"DUP I"}, "SPGR  symops"},
        {" F m -3 m", true, {"DUP F"}, "SPGR  symops"},
        {"", true, {}, "SPGR  symops"},
        {" I 41/a m d (141)", false, {}, "SPGR   I 41/a m d"},
        {"", false, {}, "SPGR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + (c.operators ? " with operators" : ""));
        const ForeignConversion f = convert(icsd_file(c.field, c.operators), RecordLayout::icsd);
        // A failed ASSERT leaves the whole test, so the cases after it are not run; the EXPECT
        // checks below let the loop go on.
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(cards_starting(f.cards, "DUP"), c.dup);
        // Comparing with a one-element list also catches a second SPGR card. With operators the
        // card says symops; without them it carries the symbol itself, or nothing when the file
        // has none.
        EXPECT_EQ(cards_starting(f.cards, "SPGR"), std::vector<std::string>{c.spgr});
    }
}

TEST_F(RecordConvertersTest, IcsdOperatorLines) {
    struct Case {
        std::string line;
        std::string processed;
    };
    // A pair of end bytes between two operators becomes a blank and a semicolon, while the pair
    // after the last operator leaves no separator. Five leading blanks become the SYM prefix.
    // Colons and semicolons already in the line turn into blanks, so they cannot pass for
    // separators.
    const std::vector<Case> cases = {
        {"     x, y, z" + kEnd + "-x, -y, -z" + kEnd + "y, x, z" + kEnd, " SYM x, y, z ;-x, -y, -z ;y, x, z"},
        {"     x, y, z" + kEnd + "-x, -y, -z" + kEnd, " SYM x, y, z ;-x, -y, -z"},
        {"     x, y, z" + kEnd, " SYM x, y, z"},
        {"     x, y, z", " SYM x, y, z"},
        {" SYM x: y; z\xff", " SYM x  y  z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Trailing blanks are cut before comparing, so the padding of the processed line is not
        // tested.
        EXPECT_EQ(trimmed(icsd_operator_line(c.line)), c.processed);
    }
    // The first line loses its identity field (columns 6-18 as read); empty lines go.
    EXPECT_EQ(icsd_operator_cards({" SYM x, y, z     ;-y, x, z", " SYM", " SYM -x, -y, z"}),
              (std::vector<std::string>{"SYM              -y, x, z", "SYM -x, -y, z"}));
}

TEST_F(RecordConvertersTest, StnFileCardByCard) {
    // This layout differs from the ICSD one in its list rules. The three lines after PARM are
    // skipped, even the blank one, but the next blank line ends the list, so C 9 is not read. Text
    // between the numbers is passed over: K keeps 0.25 three times, where the ICSD reader drops
    // such an atom.
    const std::string text =
        "REM  star test ***\n"
        "TITL ***Test***\n"
        "CELL a=5.0 b=5.0 c=5.0 alpha=90 beta=90 gamma=90\n"
        "SGR  Fm3-m\n"
        "     Y, X, -Z\n"
        "     X, Y, Z\n"
        "      -X, -Y, Z\n"
        "      Y, X, -Z;\n"
        "PARM\n"
        " Atom No\n"
        " ----\n"
        "\n"
        " Na   1   1.0  4 a  0.0  0.0  0.0\n"
        " Cl   2  -1.0  4 b  0.5(1)  0.5  0.5  99\n"
        "      a line without a name\n"
        " O    3  0.0  4 c  5.0  0.1  0.1\n"
        " K    4  0.0  4 d  0.25 abc 0.25 0.25\n"
        "\n"
        " C    9  0.0  4 e  0.9  0.9  0.9\n";
    const ForeignConversion f = convert(text, RecordLayout::stn);
    ASSERT_TRUE(f.ok);
    // Here # is put before the echoed line instead of replacing its first character. The first
    // line after SGR is only echoed, and X, Y, Z gives no card; the two SYM cards come from the
    // lines below them. The F of Fm3-m gives the DUP card.
    EXPECT_EQ(f.cards, (std::vector<std::string>{
                           "#REM  star test",
                           "#TITL Test",
                           "#CELL a=5.0 b=5.0 c=5.0 alpha=90 beta=90 gamma=90",
                           "#SGR  Fm3-m",
                           "#     Y, X, -Z",
                           "#PARM",
                           "",
                           "TITL Test",
                           "CELL    5.000   5.000   5.000   90.00   90.00   90.00",
                           "ASSM B",
                           "#ASSM I",
                           "ATOM  Na    1   0.0000   0.0000   0.0000",
                           "ATOM  Cl    2   0.5000   0.5000   0.5000",
                           "ATOM  K     4   0.2500   0.2500   0.2500",
                           "SYM   -X, -Y, Z",
                           "SYM   Y, X, -Z",
                           "DUP  F",
                           "SPGR  symops",
                           "STOP",
                       }));
}

TEST_F(RecordConvertersTest, SpaceGroupField) {
    struct Case {
        RecordLayout layout;
        const char* field;
        const char* symbol;
        char lattice;
    };
    constexpr RecordLayout icsd = RecordLayout::icsd, stn = RecordLayout::stn;
    // The ICSD lattice letter is the first non-blank after the field's first column, so "P 21/c"
    // without a leading blank yields 2. STN takes the first column itself, so " P21" yields a
    // blank. A final S becomes #, a final Z or H is dropped, and STN moves a minus written after
    // the 3 in front of it: Fm3-m gives Fm-3m.
    const std::vector<Case> cases = {
        {icsd, " P 21/c (14)", " P 21/c", 'P'},
        {icsd, " I 41/a m d (141)", " I 41/a m d", 'I'},
        {icsd, " P 21/c", " P 21/c", 'P'},
        {icsd, "P 21/c", "P 21/c", '2'},
        {icsd, " F d -3 m S (227)", " F d -3 m #", 'F'},
        {icsd, " F d -3 m Z", " F d -3 m", 'F'},
        {icsd, " R -3 c R (167)", " R -3R c", 'R'},  // an R after a 3 moves behind the 3
        {icsd, " R 3 R c", " R 3R R", 'R'},          // and the walk ends
        {icsd, " R 3 H (146)", " R 3", 'R'},
        {icsd, " R 3 HR", " R 3 #", 'R'},
        {icsd, " p 1", " p 1", 'p'},
        {icsd, "", "", ' '},
        {icsd, " P: 1", " P  1", 'P'},
        {stn, "Fm3-m", "Fm-3m", 'F'},
        {stn, "P21/c", "P21/c", 'P'},
        {stn, "R3cR", "R3Rc", 'R'},
        {stn, "R3-cR", "R-3Rc", 'R'},
        {stn, "R3HR", "R3#", 'R'},
        {stn, "R3H", "R3", 'R'},
        {stn, "P1;junk", "P1", 'P'},
        {stn, "Fd3-mS", "Fd-3m#", 'F'},
        {stn, "I41/amdZ", "I41/amd", 'I'},
        {stn, " P21", " P21", ' '},
        {stn, "", "", ' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string line = std::string("SGR  ") + c.field;
        const SpaceGroupField g = c.layout == icsd ? icsd_space_group(line) : stn_space_group(line);
        EXPECT_EQ(g.symbol, c.symbol);
        EXPECT_EQ(g.lattice, c.lattice);
    }
}

// Stars are removed where the line as read has three in a row; "**" stays.
TEST_F(RecordConvertersTest, StnStarSeparators) {
    struct Case {
        const char* line;
        const char* cleaned;
    };
    // The result depends on the length of the run: three or five stars vanish completely, but four
    // leave two.
    const std::vector<Case> cases = {
        {"TITL ***NaCl***", "TITL NaCl"}, {"A ** B", "A ** B"},       {"****", "**"},
        {"x*y**z***w", "x*y**zw"},        {"TITL **x**", "TITL **x**"}, {"ab*****", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(trimmed(without_star_runs(c.line)), c.cleaned);
    }
}

TEST_F(RecordConvertersTest, FilesWithoutAtomsNameTheFile) {
    struct Case {
        RecordLayout layout;
        const char* text;
        const char* line;
    };
    // The second case has a title and operators but REM directly after PARM. In the third, a, b
    // and c are the three skipped lines, and the blank line then ends an empty list.
    const std::vector<Case> cases = {
        {RecordLayout::icsd, "", " *** ICSD: no atoms in test.dat ***"},
        {RecordLayout::icsd, "TITL  x\nSYM  x, y, z    \xa6\xa6-x, -y, z\xa6\xa6\nPARM\nREM\n",
         " *** ICSD: no atoms in test.dat ***"},
        {RecordLayout::stn, "TITL x\nPARM\n a\n b\n c\n\n", " *** STN: no atoms in test.dat ***"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ForeignConversion f = convert(c.text, c.layout);
        EXPECT_FALSE(f.ok);
        // Title and symmetry already read must not come out as a partial set of cards; the one
        // message line is the whole result.
        EXPECT_TRUE(f.cards.empty());
        EXPECT_EQ(f.lines, std::vector<std::string>{c.line});
    }
}

}  // namespace
}  // namespace gittron
