// The SHELX-type converter: the cards of small files (symmetry, lattice, free variables,
// names and elements, skipped lines) and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/shelx_converter.hpp"
#include "tests/structure/cif_support.hpp"

namespace gittron {
namespace {

using namespace converter_test;

// The tests hand over a small SHELX file as one string and compare three parts of the result: the
// ok flag, the converted cards and the message lines. Only the coordinate decoding is also called
// directly.
class ShelxConverterTest : public ConverterFixture {
protected:
    // The text goes through foreign_text_records first, so cleaning and cutting of lines are
    // tested along with the conversion. The name test.ins matters only where a message quotes it.
    static ForeignConversion convert(const std::string& text, int32_t format) {
        return convert_shelx_records(foreign_text_records(text), format, "test.ins");
    }
};

// The SFAC order fixes the element numbers of the atom lines that follow: 1 is C, 2 is H and 3 is
// O. The wavelength 0.71073 must not reach the CELL card.
const char* const kHead = "TITL test in P21/c\nCELL 0.71073 5.0 6.0 7.0 90 100.5 90\nSFAC C H O\n";

TEST_F(ShelxConverterTest, WholeFileInBothFormats) {
    // REM hides an atom-like line, L.S. stands between two atoms and Q1 follows END, so an ATOM
    // card for C9 or Q1 would show that one of these rules broke. The values after z on the C1
    // line are dropped.
    const std::string text = std::string(kHead) +
                             "LATT 1\nSYMM -X, 1/2+Y, 1/2-Z\nREM C9 1 0.9 0.9 0.9\nFVAR 1.0\n"
                             "C1    1    0.1    0.2    0.3   11.0  0.05\nL.S. 4\nO1 3 0.4 0.5 0.6\nEND\n"
                             "Q1 1 0.7 0.7 0.7\n";
    const ForeignConversion f1 = convert(text, 1);
    ASSERT_TRUE(f1.ok);
    EXPECT_EQ(f1.cards, (std::vector<std::string>{
                            "TITL test in P21/c",
                            "CELL            5.000   6.000   7.000   90.000  100.500   90.000",
                            "ATOM   C1      0.1000  0.2000  0.3000",
                            "ATOM   O1      0.4000  0.5000  0.6000",
                            "STOP",
                        }));
    const ForeignConversion f2 = convert(text, 2);
    ASSERT_TRUE(f2.ok);
    // Format 2 gives the cards of format 1 with the symmetry put in before STOP, so STOP is taken
    // off and added again at the end.
    std::vector<std::string> expected = f1.cards;
    expected.pop_back();
    for (const char* card : {"SYMM -X, 1/2+Y, 1/2-Z", "DUPL  1-X, 1-Y, 1-Z", "SPGR  symops", "STOP"}) {
        expected.emplace_back(card);
    }
    EXPECT_EQ(f2.cards, expected);
}

TEST_F(ShelxConverterTest, LatticeNumberGivesInversionAndCentring) {
    struct Case {
        const char* latt;
        std::vector<std::string> dupl;
    };
    // The sign of the LATT number decides the inversion card and its size the centring cards: 4
    // gives the inversion and three translations, -2 only the body centring, -1 nothing. A file
    // without LATT is read as LATT 1.
    const std::vector<Case> cases = {
        {"LATT -1\n", {}},
        {"LATT 1\n", {"DUPL  1-X, 1-Y, 1-Z"}},
        {"", {"DUPL  1-X, 1-Y, 1-Z"}},
        {"LATT 4\n", {"DUPL  1-X, 1-Y, 1-Z", "DUPL  X, 1/2+Y, 1/2+Z", "DUPL  1/2+X, Y, 1/2+Z", "DUPL  1/2+X, 1/2+Y, Z"}},
        {"LATT -2\n", {"DUPL  1/2+X, 1/2+Y, 1/2+Z"}},
        {"LATT -3\n", {"DUPL  1/3+X, 2/3+Y, 2/3+Z", "DUPL  2/3+X, 1/3+Y, 1/3+Z"}},
        {"LATT -7\n", {"DUPL  1/2+X, 1/2+Y, Z"}},
        {"LATT -9\n", {"DUPL  1/2+X, 1/2+Y, 1/2+Z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latt);
        // The atom line is needed although only DUPL cards are compared, because a file without
        // atoms fails.
        const ForeignConversion f = convert(std::string(kHead) + c.latt + "C1 1 0.1 0.2 0.3\n", 2);
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(cards_starting(f.cards, "DUPL"), c.dupl);
    }
}

TEST_F(ShelxConverterTest, CoordinatesAreDecoded) {
    struct Case {
        double v;
        double want;
    };
    const std::vector<double> fv = {1.0, 0.3};
    // With fv(2) = 0.3, 21.5 is 1.5 * 0.3 = 0.45 and -21.5 is -1.5 * (0.3 - 1) = 1.05. A 10 marks
    // a fixed value, so 10.25 is 0.25. The limits are uneven: 7.0 becomes 7 - 10 = -3 and 19.0
    // becomes 9, but -7.0 stays as it is.
    const std::vector<Case> cases = {{10.25, 0.25}, {21.5, 0.45}, {-21.5, 1.05}, {7.0, -3.0}, {-7.0, -7.0},
                                     {0.3, 0.3},    {19.0, 9.0},  {11.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        double got = 0.0;
        int64_t reference = 0;
        ASSERT_TRUE(decode_shelx_coordinate(c.v, fv, got, reference));
        EXPECT_NEAR(got, c.want, 1e-12);
    }
    double got = 0.0;
    int64_t reference = 0;
    // Only two variables are given, so 31.0 fails and hands back the number 3, which a message can
    // then name.
    EXPECT_FALSE(decode_shelx_coordinate(31.0, fv, got, reference));
    EXPECT_EQ(reference, 3);
    // A value this large has no variable number that fits an int64_t; it must be refused, not
    // converted.
    EXPECT_FALSE(decode_shelx_coordinate(-1e300, fv, got, reference));
}

// Names, elements and labels: the name is the first field whatever its length, the
// element comes from SFAC, and a name that would read back as another element, or not
// at all, becomes element and serial.
TEST_F(ShelxConverterTest, NamesElementsAndLabels) {
    struct Case {
        const char* line;
        const char* card;
    };
    // The second field counts into SFAC C H O CL AG. HO1 with element 2 would read back as holmium
    // and so becomes H1, while CL2B already agrees with element 4 and stays. The number 9 lies
    // beyond the list, so the name decides as it does for 0. In the last case 21.5 is 1.5 * 0.4 =
    // 0.6 and -21.5 is -1.5 * (0.4 - 1) = 0.9.
    const std::vector<Case> cases = {
        {"O1 3 0.1 0.2 0.3", "ATOM   O1      0.1000  0.2000  0.3000"},
        {"C12A 1 0.1 0.2 0.3", "ATOM   C12A    0.1000  0.2000  0.3000"},
        {"C12 1 0.1 0.2 0.3", "ATOM   C12     0.1000  0.2000  0.3000"},
        {"HO1 2 0.1 0.2 0.3", "ATOM   H1      0.1000  0.2000  0.3000"},
        {"H1a 2 0.1 0.2 0.3", "ATOM   H1a     0.1000  0.2000  0.3000"},
        {"C1' 1 0.1 0.2 0.3", "ATOM   C1      0.1000  0.2000  0.3000"},
        {"CL2B 4 0.1 0.2 0.3", "ATOM   CL2B    0.1000  0.2000  0.3000"},
        {"CA1 1 0.1 0.2 0.3", "ATOM   C1      0.1000  0.2000  0.3000"},
        {"A1 5 0.1 0.2 0.3", "ATOM   Ag1     0.1000  0.2000  0.3000"},
        {"N 0 0.1 0.2 0.3", "ATOM   N       0.1000  0.2000  0.3000"},     // no SFAC entry: the name
        {"C1 9 0.1 0.2 0.3", "ATOM   C1      0.1000  0.2000  0.3000"},
        {"C1_2 1 0.1 0.2 0.3", "ATOM   C1      0.1000  0.2000  0.3000"},
        {"C 1 10.5 21.5 -21.5", "ATOM   C       0.5000  0.6000  0.9000"},  // fv(2) = 0.4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ForeignConversion f = convert("TITL t\nCELL 1 5 5 5 90 90 90\nSFAC C H O CL AG\nFVAR 1 0.4\n" +
                                                std::string(c.line) + "\n",
                                            1);
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(cards_starting(f.cards, "ATOM"), std::vector<std::string>{c.card});
    }
}

TEST_F(ShelxConverterTest, InstructionsAndSkippedLines) {
    // TITLE and CELX still count as title and cell, and both cells give a card. Colons and
    // semicolons become blanks, which keeps END inside the SYMM card from standing as a statement
    // of its own. C0 comes before the title and C3 after END, so neither becomes an atom.
    const std::string text =
        "REM before the title\nC0 1 0.9 0.9 0.9\nTITLE: second; part\nCELX 1 4 4 4 90 90 90\n"
        "CELL 1 5 5 5 90 90 90\nSFAC C\nLATT -1\nAFIX 43\nPART 1 21\nC1 1 0.1 0.2 0.3 =\n  0.1 0.2\n"
        "0.5 0.5 0.5 0.5 0.5\nMOV 1 0.2 0.3\nC2 1 0.3\nSYMM X, Y: END; Z\nEND\nC3 1 0.5 0.5 0.5\nHKLF 4\n";
    const ForeignConversion f = convert(text, 2);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.cards, (std::vector<std::string>{
                           "TITLE  second  part",
                           "CELL            4.000   4.000   4.000   90.000   90.000   90.000",
                           "CELL            5.000   5.000   5.000   90.000   90.000   90.000",
                           "ATOM   C1      0.1000  0.2000  0.3000",
                           "SYMM X, Y  END  Z",
                           "SPGR  symops",
                           "STOP",
                       }));
    // Unusable lines of the atom section are counted into one message and do not make the
    // conversion fail.
    EXPECT_EQ(f.lines, std::vector<std::string>{
                           " +++ SHELX: 2 lines in the atom section without name, number and x, y, z skipped +++"});
}

TEST_F(ShelxConverterTest, FreeVariables) {
    // Values over several lines; the 65th fails.
    std::string text = "TITL t\nCELL 1 5 5 5 90 90 90\n";
    // Eight lines of eight values fill the list to exactly 64, which is still accepted.
    for (int line = 0; line < 8; ++line) text += "FVAR 1 2 3 4 5 6 7 8\n";
    const ForeignConversion ok = convert(text + "C1 1 0.1 0.2 0.3\n", 1);
    EXPECT_TRUE(ok.ok);
    // The one value more fails the whole file: no cards come back, not even the title, although a
    // good atom follows.
    const ForeignConversion too_many = convert(text + "FVAR 0.5\nC1 1 0.1 0.2 0.3\n", 1);
    EXPECT_FALSE(too_many.ok);
    EXPECT_TRUE(too_many.cards.empty());
    EXPECT_EQ(too_many.lines, std::vector<std::string>{std::string(kShelxTooManyFreeVariables)});

    // A reference beyond the values given names the atom and skips it.
    const ForeignConversion unknown =
        convert("TITL t\nCELL 1 5 5 5 90 90 90\nFVAR 1 0.3\nC1 1 31.5 0.2 0.3\nC2 1 21.5 0.2 0.3\n", 1);
    ASSERT_TRUE(unknown.ok);
    // C2 shows that the conversion goes on after the bad atom: 21.5 uses the second variable, 1.5
    // * 0.3 = 0.45.
    EXPECT_EQ(cards_starting(unknown.cards, "ATOM"), std::vector<std::string>{"ATOM   C2      0.4500  0.2000  0.3000"});
    EXPECT_EQ(unknown.lines, std::vector<std::string>{
                                 " *** SHELX: atom C1 refers to free variable 3, which FVAR does not give: atom skipped ***"});
}

TEST_F(ShelxConverterTest, FileWithoutAtomsNamesTheFile) {
    // The four ways to have no atoms: an empty file, a header without atom lines, an atom in a
    // file without TITL, and a name that gives no element where SFAC is missing.
    for (const char* text : {"", "TITL p\nCELL 1.0 87.8 155.4 209.9 90 99.3 90\nPATS np 100\nFIND 160\nEND\n",
                             "CELL 1 5 5 5 90 90 90\nC1 1 0.1 0.2 0.3\n", "TITL t\nCELL 1 5 5 5 90 90 90\nX1 0 .1 .2 .3\n"}) {
        SCOPED_TRACE(text);
        const ForeignConversion f = convert(text, 2);
        EXPECT_FALSE(f.ok);
        EXPECT_TRUE(f.cards.empty());
        ASSERT_FALSE(f.lines.empty());
        EXPECT_EQ(f.lines.back(), " *** SHELX: no atoms in test.ins ***");
    }
}

// NULs and carriage returns of the file go before the lines are read; lines end at 80
// columns.
TEST_F(ShelxConverterTest, RecordsAreCleanedAndCut) {
    // The X line starts in column 76, so the cut at 80 leaves "X 1 0" and no coordinates. The NULs
    // are added as a counted string because a literal would end at the first one.
    const std::string text = std::string("TITL t\r\nCELL 1 5 5 5 90 90 90\r\nSFAC C\r\n") +
                             "C1 1 0.1 0.2 0.3\r\n" + std::string(75, ' ') + "X 1 0.5 0.5 0.5\nEND\n" +
                             std::string(6, '\0');
    const ForeignConversion f = convert(text, 1);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(cards_starting(f.cards, "ATOM"), std::vector<std::string>{"ATOM   C1      0.1000  0.2000  0.3000"});
}

}  // namespace
}  // namespace gittron
