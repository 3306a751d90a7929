// Bad input for the data-set reader: every case gives its message (or none where the
// card is simply skipped) and leaves the reader and the model usable for the next read.
#include <random>
#include <string>

#include "dataset_reader_support.hpp"

namespace gittron {
namespace {

using testing_support::read_fixture;
using testing_support::ReaderTest;

// Drives the data-set reader with random, oversized and contradictory input and checks the
// captured messages and the atom and bond counts left behind. Each test builds its text in memory
// and hands it to the fixture's read, where call code 1 appends to the present model and the
// default 0 replaces it. Except for the appending test, which checks the kept model itself, each
// ends by reading a good fixture again, so damage to the shared tables shows there.
std::string fixed_atom(int i) {
    char buf[96];
    // The number i picks a point on a 0.5 grid, 200 by 200 per layer, so no two cards share a
    // position and none is refused as a duplicate: 201 gives (0.5, 0.5, 0) and 40000 gives (0, 0,
    // 0.5). The label wraps at 10000 to stay within its five columns.
    std::snprintf(buf, sizeof buf, "ATOM   C%-5d%9.4f%9.4f%9.4f%8.3f%7d%7d%10d", i % 10000, (i % 200) * 0.5,
                  (i / 200 % 200) * 0.5, (i / 40000) * 0.5, 0.3, 3001, 91064, 0);
    return buf;
}

class ReaderBadInput : public ReaderTest {
protected:
    // The reader still reads a good data set afterwards.
    void expect_usable() {
        read(read_fixture("benzene_p1.dat"));
        // Twelve atoms plus eight cell corners, and below twelve bonds plus twelve cell edges.
        EXPECT_EQ(atom_table.atom_count, 20);
        EXPECT_EQ(bond_table.bond_count, 24);
    }
};

TEST_F(ReaderBadInput, RandomBytes) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(4711);
    for (int round = 0; round < 40; ++round) {
        std::string text(static_cast<std::size_t>(rng() % 3000), ' ');
        for (char& c : text) c = static_cast<char>(rng() % 256);
        // Odd rounds put a valid start before the noise and append to whatever the even round
        // left.
        if (round % 2 == 1) text = "CELL 5\nATOM C1 0.1 0.1 0.1\n" + text;
        read(text, static_cast<int32_t>(round % 2));
        EXPECT_LE(atom_table.atom_count, kAtomLimit);
        EXPECT_LE(bond_table.bond_count, kAtomLimit);
    }
    expect_usable();
}

TEST_F(ReaderBadInput, VeryLongLines) {
    const std::string tail(10000, 'x');
    read("CELL 5 " + tail + "\nATOM C1 0.1 0.1 0.1 " + tail + "\nTITL " + tail + "\n" + std::string(10000, '7') +
         "\nEND\n");
    // C1 and the eight corners: the long tails stop neither the CELL nor the ATOM card.
    EXPECT_EQ(atom_table.atom_count, 9);
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  4 ***"));
    expect_usable();
}

TEST_F(ReaderBadInput, MoreItemsThanTheItemListHolds) {
    // The line grows from 19 to 79 characters, which adds 30 numbers.
    std::string line = "ATOM C1 0.1 0.1 0.1";
    while (line.size() < 78) line += " 1";
    read("CELL 5\n" + line + "\nATOM C2 0.2 0.2 0.2\n" + std::string(40, 'a').replace(1, 38, std::string(38, ' ')) +
         "\nEND\n");
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  2 ***"));
    // "a1a1a1..." without separators makes 80 tokens: more than the 60 items.
    std::string glued;
    for (int i = 0; i < 40; ++i) glued += "a1";
    // Cutting to 76 characters keeps the card at 79 columns and still leaves 76 one-character
    // tokens.
    read("CELL 5\nATOM C1 0.1 0.1 0.1\nME " + glued.substr(0, 76) + "\nEND\n");
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  3 ***"));
    expect_usable();
}

TEST_F(ReaderBadInput, HugeCoordinates) {
    // 1 followed by 30 zeros still fits a float, while 45 nines do not; both must be refused.
    const std::string huge = "1" + std::string(30, '0');
    read("CELL 5\nATOM C1 " + huge + " 0 0\nATOM C2 0.1 " + std::string(45, '9') + " 0\nATOM C3 0.5 0.5 0.5\nEND\n");
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  2 ***"));
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  3 ***"));
    EXPECT_EQ(atom_table.atom_count, 9);
    // Fixed columns with an exponent.
    read("CELL 5\nJVRS 96\nATOM   C1       1.0E30   0.0000   0.0000   0.300   3001  91064         0\n"
         "ATOM   C2       0.5000   0.5000   0.5000   0.300   3001  91064         0\nEND\n");
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  3 ***"));
    EXPECT_EQ(atom_table.atom_count, 9);
    expect_usable();
}

TEST_F(ReaderBadInput, HundredThousandCardsAndTooManyAtoms) {
    std::string text = "TITL many atoms\nCELL 100\nJVRS 96\n";
    text.reserve(100000 * 75);
    for (int i = 1; i <= 100000; ++i) text += fixed_atom(i) + "\n";
    text += "END\n";
    read(text);
    // Counting goes on past the limit, so the message gives the full number of cards.
    EXPECT_TRUE(shown(" ***100000 atoms: (Maximum: 39999) ***"));  // the count's field widens beyond I5
    EXPECT_TRUE(shown("      *** Data Set Rejected ***"));
    EXPECT_EQ(atom_table.atom_count, 0);
    expect_usable();
}

TEST_F(ReaderBadInput, TooManyFreeFormatAtomCards) {
    std::string text = "CELL 100\n";
    for (int i = 0; i < 40500; ++i) {
        // Labels repeat after 9999 cards, which sets the duplicate flag checked below. O1 falls on
        // i = 20100, where x and y are both 100 x 0.005.
        text += "ATOM C" + std::to_string(i % 9999) + " " + std::to_string((i % 200) * 0.005) + " " +
                std::to_string((i / 200 % 200) * 0.005) + " " + std::to_string((i / 40000) * 0.005) + "\n";
    }
    text += "ATOM O1 0.5 0.5 0\n# a comment with many items: a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1\n";
    text += "END\n";
    read(text);
    EXPECT_TRUE(shown(" *** 2nd atom on same position: rejected ***"));  // O1 sits on an atom of the first row
    EXPECT_TRUE(shown(" ***40500 atoms: (Maximum: 39999) ***"));
    EXPECT_EQ(count_of(" *** Syntax ERROR on line no.40503 ***") + count_of(" *** Syntax ERROR on line no.*** ***"), 0);
    EXPECT_EQ(atom_table.atom_count, 0);
    EXPECT_EQ(data_set.duplicate_label_flag, 1);
    expect_usable();
}

TEST_F(ReaderBadInput, OverflowWhileAppendingKeepsTheEarlierDataSets) {
    read(read_fixture("benzene_p1.dat"));
    std::string text = "CELL 100\nJVRS 96\n";
    for (int i = 1; i <= 40000; ++i) text += fixed_atom(i) + "\n";
    text += "END\n";
    read(text, 1);
    EXPECT_TRUE(shown("      *** Data Set Rejected ***"));
    EXPECT_EQ(atom_table.atom_count, 20);
    EXPECT_EQ(bond_table.bond_count, 24);
    // The next appended data set would start right after the 20 restored atoms.
    EXPECT_EQ(data_set.first_atom, 21);
}

TEST_F(ReaderBadInput, MoreThanTheBondCapacity) {
    std::string text = "CELL 10\nJVRS 96\n" + fixed_atom(1) + "\n" + fixed_atom(2) + "\n";
    // After JVRS 96 a pair code is first atom x 40000 + second, so 40002 joins atoms 1 and 2. Each
    // card holds two bonds, and 20001 cards give 40002.
    const std::string conn = "CONN      40002   6004  0.068  1      40002   6004  0.068  1";
    for (int i = 0; i < 20001; ++i) text += conn + "\n";
    text += "END\n";
    read(text);
    EXPECT_EQ(atom_table.atom_count, 2);
    // Unlike too many atoms, too many bonds do not reject the data set: the table stays filled to
    // its limit.
    EXPECT_EQ(bond_table.bond_count, kAtomLimit);
    EXPECT_TRUE(shown(" ***40002 bonds: (Maximum: 39999) ***"));
    expect_usable();
}

TEST_F(ReaderBadInput, ManyCardsOfEveryKind) {
    std::string text = "CELL 5\nATOM C1 0.1 0.1 0.1\n";
    const char* cards[] = {"ZPAR 3 1 2 3 4 5 6", "BD C C 1.6", "MOL 1 2 3", "ME hello", "GRUP 3", "FP 0 0 0.5",
                           "SYMM x,y,z+1", "DU 24", "UC", "NP", "MA 1 0 0 0 1 0 0 0 1", "EX 0.5", "TR x,y,z"};
    // The 13 must match the length of cards. Symmetry cards can add copies of atoms, so only the
    // upper limit is checked.
    for (int i = 0; i < 3000; ++i) text += std::string(cards[i % 13]) + "\n";
    text += "END\n";
    read(text);
    EXPECT_LE(atom_table.atom_count, kAtomLimit);
    expect_usable();
}

}  // namespace
}  // namespace gittron
