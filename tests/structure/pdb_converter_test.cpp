// The PDB converter: names and elements, groups per residue, serials, remarks and title,
// residue numbers out of range, real files, and PDBIN on its units.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "platform/record_format.hpp"
#include "structure/cif_work_file.hpp"
#include "structure/pdb_converter.hpp"
#include "tests/structure/cif_support.hpp"

namespace gittron {
namespace {

using namespace converter_test;

class PdbConverterTest : public ConverterFixture {};

// An ATOM record in the standard columns.
std::string atom_record(const std::string& name4, int residue, double x, const std::string& element = "  ",
                        const std::string& kind = "ATOM  ") {
    // Later tests overwrite fields by their offset from 0: the name stands at 12, the residue
    // number at 22, x at 30, y at 38, z at 46 and the element at 76. The serial is 1 and y and z
    // are 2 and 3 in every record, so only the arguments make records differ.
    char buffer[100];
    std::snprintf(buffer, sizeof buffer, "%-6s%5d %-4s ALA A%4d    %8.3f%8.3f%8.3f  1.00 20.00          %2s", kind.c_str(),
                  1, name4.c_str(), residue, x, 2.0, 3.0, element.c_str());
    return buffer;
}

// The order of the cards is kept, so the n-th entry belongs to the n-th atom record.
std::vector<std::string> atom_cards(const PdbConversion& c) {
    std::vector<std::string> out;
    for (const std::string& card : c.cards) {
        if (card.rfind("ATOM", 0) == 0) out.push_back(card);
    }
    return out;
}

TEST_F(PdbConverterTest, NamesComeFromTheElementColumnsFirst) {
    struct Case {
        std::string record;
        const char* name;
    };
    // Cases that leave out the element argument have blanks in columns 77-78 and so test the name
    // columns alone. There the position matters: HG11 starting in column 13 gives HG, while in "
    // C1*" the leading blank leaves only C. A name without any letter gives an empty result, and
    // the lone A is written as AX.
    const std::vector<Case> cases = {
        {atom_record("HG11", 1, 0, " H"), "H"},    // not mercury
        {atom_record("HG11", 1, 0), "HG"},         // without columns 77-78: the column rule
        {atom_record(" CA ", 1, 0, " C"), "C"},
        {atom_record("CA  ", 1, 0, "CA", "HETATM"), "CA"},
        {atom_record("MG  ", 1, 0, "MG", "HETATM"), "MG"},
        {atom_record("1HG1", 1, 0), "H"},          // old names with a leading digit
        {atom_record(" A  ", 1, 0), "AX"},
        {atom_record(" C1*", 1, 0), "C"},
        {atom_record(" CA ", 1, 0) + "  1HPV 186", "C"},  // identifier in 73-80, digits in 77-78
        {atom_record("    ", 1, 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(pdb_atom_name(c.record), c.name);
    }
}

TEST_F(PdbConverterTest, SmallFileGivesTheCards) {
    const std::vector<std::string> records = {
        "HEADER    TEST",
        "COMPND    MOLECULE: X; CHAIN: A",
        "AUTHOR    A.B.SMITH: C;D",
        "CRYST1   21.937    4.866   23.477  90.00 107.08  90.00 P 1 21 1      2",
        atom_record(" N  ", 1, 1.5, " N"),
        atom_record(" CA ", 1, 2.5, " C"),
        atom_record("HG11", 1, 3.5, " H"),
        atom_record(" CA ", 2, 4.5, " C"),
        "TER",
        atom_record("ZN  ", 2, 5.5, "ZN", "HETATM"),
        "END",
    };
    // The records are out of card order on purpose: COMPND stands before AUTHOR here, yet its
    // title follows the remarks in the result.
    const PdbConversion c = convert_pdb_records(records);
    ASSERT_TRUE(c.ok);
    // HEADER and TER leave no card, and a HETATM record becomes an ATOM card. Colons and
    // semicolons in the texts turn into blanks. Serials count per name through the whole file and
    // do not restart with a residue: the C of residue 2 is number 2 and the zinc, the first of its
    // name, is number 1. The zinc shares residue 2 with the atom before it, so it opens no new
    // group.
    const std::vector<std::string> expected = {
        "REM       A.B.SMITH  C D",
        "REM      21.937    4.866   23.477  90.00 107.08  90.00 P 1 21 1      2",
        "TITL      MOLECULE  X  CHAIN  A",
        "CELL",
        "ASSU B",
        "GRUP     1",
        "ATOM  N      1    1.500   2.000   3.000",
        "ATOM  C      1    2.500   2.000   3.000",
        "ATOM  H      1    3.500   2.000   3.000",
        "GRUP     2",
        "ATOM  C      2    4.500   2.000   3.000",
        "ATOM  ZN     1    5.500   2.000   3.000",
        "END",
    };
    EXPECT_EQ(c.cards, expected);
    EXPECT_TRUE(c.lines.empty());
}

TEST_F(PdbConverterTest, ResidueNumbersOutOfRangeAreMovedWithANote) {
    // Negative numbers: every group is raised so that the lowest becomes 1.
    const PdbConversion low = convert_pdb_records({atom_record(" C  ", -3, 0, " C"), atom_record(" C  ", 5, 0, " C")});
    ASSERT_TRUE(low.ok);
    // Without AUTHOR or CRYST1 records three cards stand before the first group, which is
    // therefore at index 3. The lowest residue, -3, needs 4 to become 1, and the same 4 turns 5
    // into 9, so the distances between residues survive.
    EXPECT_EQ(low.cards[3], "GRUP     1");
    EXPECT_EQ(low.cards[5], "GRUP     9");
    ASSERT_EQ(low.lines.size(), 1u);
    EXPECT_EQ(low.lines[0], " +++ PDB: residue numbers below 1: all raised by 4 +++");

    // Large numbers join the last group.
    const PdbConversion high =
        convert_pdb_records({atom_record(" C  ", 2140, 0, " C"), atom_record(" C  ", 2141, 0, " C"), atom_record(" C  ", 9999, 0, " C")});
    ASSERT_TRUE(high.ok);
    int groups = 0;
    // Residues 2140, 2141 and 9999 all end up as 2140, so no change of residue is seen and one
    // group card serves all three. The note counts only the two atoms that were moved, not the one
    // that was 2140 already.
    for (const std::string& card : high.cards) groups += card.rfind("GRUP", 0) == 0 ? 1 : 0;
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(high.lines.at(0), " +++ PDB: 2 atoms of residues above 2140 put into group 2140 +++");
}

// Residue fields as I4 reads them: blanks anywhere count for nothing, a sign may lead, a
// blank field is 0; a letter fails the file.
TEST_F(PdbConverterTest, ResidueFieldsReadAsI4) {
    struct Case {
        const char* field;
        const char* group;  // the group card, "" for none, "error" for a failed file
    };
    // The three fields with an empty group all read as 0, and residue 0 gets no group card.
    const Case cases[] = {{"  12", "GRUP    12"}, {"12  ", "GRUP    12"}, {" 1 2", "GRUP    12"}, {"+ 12", "GRUP    12"},
                          {"  -0", ""},           {"    ", ""},           {"   -", ""},           {"  1A", "error"},
                          {"1-2 ", "error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        std::string record = atom_record(" C  ", 1, 0, " C");
        // Each field is exactly four characters long, so the coordinates behind it stay in their
        // columns.
        record.replace(22, 4, c.field);
        const PdbConversion conversion = convert_pdb_records({record});
        if (std::string(c.group) == "error") {
            EXPECT_FALSE(conversion.ok);
            continue;
        }
        ASSERT_TRUE(conversion.ok);
        // The shortest result has five cards: the three leading ones, the atom and END.
        ASSERT_GE(conversion.cards.size(), 5u);
        // With no group card the atom card moves up to index 3, so that is what must stand there.
        EXPECT_EQ(conversion.cards[3], std::string(c.group).empty() ? atom_cards(conversion).at(0) : c.group);
    }
}

// Converts the same file twice in a row. If the last residue number were kept from one call to the
// next, the second call would see no change at residue 7 and leave out its group card.
TEST_F(PdbConverterTest, EveryConversionStartsWithAGroupCard) {
    const std::vector<std::string> file = {atom_record(" C  ", 7, 0, " C")};
    const PdbConversion first = convert_pdb_records(file);
    const PdbConversion second = convert_pdb_records(file);
    EXPECT_EQ(first.cards, second.cards);
    EXPECT_EQ(second.cards[3], "GRUP     7");
}

TEST_F(PdbConverterTest, SerialsAndTheNameList) {
    std::vector<std::string> records;
    // 25 distinct names: the 25th takes over the 24th entry, which then counts anew.
    const char* names[25] = {"C", "N", "O", "S", "P", "H", "FE", "ZN", "MG", "CA", "NA", "K",  "CL",
                             "BR", "I", "F", "MN", "CU", "CO", "NI", "SE", "CD", "HG", "PT", "AU"};
    // The name field is the same in all records, so the names come from the element columns.
    for (const char* n : names) records.push_back(atom_record("X   ", 1, 0, n, "HETATM"));
    records.push_back(atom_record("X   ", 1, 0, "PT", "HETATM"));
    records.push_back(atom_record("X   ", 1, 0, " C", "HETATM"));
    const std::vector<std::string> atoms = atom_cards(convert_pdb_records(records));
    ASSERT_EQ(atoms.size(), 27u);
    // The name list has 24 entries. PT is the 24th name and AU, the 25th, takes its place; when PT
    // returns it is unknown and starts again at 1. C still has its own entry, so its second atom
    // is number 2.
    EXPECT_EQ(atoms[23].substr(0, 14), "ATOM  PT     1");
    EXPECT_EQ(atoms[24].substr(0, 14), "ATOM  AU     1");
    EXPECT_EQ(atoms[25].substr(0, 14), "ATOM  PT     1");
    EXPECT_EQ(atoms[26].substr(0, 14), "ATOM  C      2");

    std::vector<std::string> many(10002, atom_record(" O  ", 1, 0, " O"));
    const std::vector<std::string> oxygens = atom_cards(convert_pdb_records(many));
    // The serial stops at 9999 so that it fits its four places. Index 9998 is the 9999th oxygen,
    // and the 10,002nd still carries the same number.
    EXPECT_EQ(oxygens[9998].substr(0, 14), "ATOM  O   9999");
    EXPECT_EQ(oxygens[10001].substr(0, 14), "ATOM  O   9999");
}

TEST_F(PdbConverterTest, FilesWithoutAtomsOrWithBadFields) {
    const PdbConversion none = convert_pdb_records({"AUTHOR    X", "REMARK 1", "END"});
    ASSERT_TRUE(none.ok);
    // Without atoms the title, cell and group cards are left out as well; the remark and END
    // remain, and the conversion still counts as good.
    EXPECT_EQ(none.cards, (std::vector<std::string>{"REM       X", "END"}));

    std::string bad = atom_record(" C  ", 1, 0, " C");
    bad.replace(32, 4, "1x.3");
    const PdbConversion broken = convert_pdb_records({"HEADER", bad});
    EXPECT_FALSE(broken.ok);
    ASSERT_EQ(broken.lines.size(), 1u);
    EXPECT_EQ(broken.lines[0], " *** PDB: bad number field on line 2 ***");
}

// Coordinate fields of every form: the ATOM card holds F8.3 of the value that F8.3 reads
// from the field, and a field that does not read as a number is an error.
TEST_F(PdbConverterTest, CoordinatesAreWrittenAsTheyRead) {
    // The fixed seed makes every run test the same fields, so a failure can be repeated.
    std::mt19937 rng(99);
    // Zeros, blanks and dots are repeated so that they are drawn more often, which gives the
    // random fields a better chance of reading as numbers.
    const std::string alphabet = "0000123456789  -+..e";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> form(0, 5), value(-9999999, 9999999), digits(0, 4);
    int read = 0;
    for (int k = 0; k < 20000; ++k) {
        std::string field(8, ' ');
        const int f = form(rng);
        if (f < 3) {
            // Three decimals, with and without a sign, leading zeros or blanks.
            char text[40];
            // The three forms cover different sizes: up to 9999.999 in the first, up to 9.999 in
            // the second and up to 0.099 in the third, where the sign and the leading zeros matter
            // most.
            const int v = f == 0 ? value(rng) : value(rng) / (f == 1 ? 1000 : 100000);
            std::snprintf(text, sizeof text, f == 2 && k % 2 ? "%08.3f" : "%8.3f", v / 1000.0);
            // A value such as -9999.999 needs nine characters, so it is cut to the eight of the
            // field and loses its last decimal.
            field = std::string(text).substr(0, 8);
            if (k % 7 == 0) field[0] = '+';
            // Negative zero gets a share of its own, as random values would hardly ever give it.
            if (k % 11 == 0) field = "  -0.000";
        } else if (f == 3) {
            char text[40];
            // With 0 digits the text has no decimal point, which is the case where the 3 of F8.3
            // counts on reading.
            std::snprintf(text, sizeof text, "%8.*f", digits(rng), value(rng) / 1000.0);
            field = std::string(text).substr(0, 8);
        } else {
            for (char& c : field) c = alphabet[pick(rng)];
        }
        std::string record = atom_record(" C  ", 1, 0, " C");
        // The same field goes into x and z and leaves y alone, so the check of y below shows
        // whether a bad or full field spills into its neighbour.
        record.replace(30, 8, field);
        record.replace(46, 8, field);
        const PdbConversion c = convert_pdb_records({record});
        float v = 0.0f;
        RecordReader reader(field);
        // The record reader is the reference: where it refuses the field the whole conversion has
        // to fail, and where it reads one the card must hold that value.
        if (!reader.f(8, 3, v)) {
            EXPECT_FALSE(c.ok) << "'" << field << "'";
            continue;
        }
        ++read;
        const std::vector<std::string> atoms = atom_cards(c);
        ASSERT_EQ(atoms.size(), 1u) << "'" << field << "'";
        // The expected text is made from the value as read, not from the field, since the card is
        // written anew: a field with fewer or more decimals still comes out with three.
        const std::string want = format_f(8, 3, v);
        EXPECT_EQ(atoms[0].substr(15, 8), want) << "'" << field << "'";
        EXPECT_EQ(atoms[0].substr(23, 8), "   2.000");
        EXPECT_EQ(atoms[0].substr(31, 8), want) << "'" << field << "'";
    }
    // The first four of the six forms make up about 13,300 of the 20,000 fields, so the total is
    // reached only if some of the random strings read as numbers too.
    EXPECT_GT(read, 14000);
}

// Real files: one ATOM card per atom record, one GRUP card per change of residue, the
// element of columns 77-78 (hydrogens stay hydrogens), the REM lines.
TEST_F(PdbConverterTest, RealFiles) {
    struct Case {
        const char* file;
        std::size_t atoms;
        const char* note;
    };
    const std::vector<Case> cases = {
        {"pdb/1yjp_P21.pdb", 66, ""},
        {"pdb/4JSV_22194-atoms.pdb", 22194, " +++ PDB: 5792 atoms of residues above 2140 put into group 2140 +++"},
        {"pdb/1d3z_NMR-10-models.pdb", 12310, ""},
        {"pdb/1hpv.pdb", 1631, ""},
        {"pdb/pymol-odd01.pdb", 18, ""},
        {"pdb/garlic-adrenalin_no-CRYST1.pdb", 26, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        NEED_FOREIGN_FILE(file, c.file);
        const std::vector<std::string> records = split_lines(read_text(file));
        const PdbConversion conv = convert_pdb_records(records);
        ASSERT_TRUE(conv.ok);
        // An empty note stands for a conversion that reported nothing.
        EXPECT_EQ(conv.lines.empty() ? std::string() : conv.lines.front(), c.note);
        const std::vector<std::string> atoms = atom_cards(conv);
        EXPECT_EQ(atoms.size(), c.atoms);
        EXPECT_EQ(conv.cards.back(), "END");

        // Expected from the file itself: hydrogens by columns 77-78, residue changes,
        // AUTHOR and CRYST1 records.
        std::size_t hydrogens = 0, groups = 0, remarks = 0;
        bool element_columns = true;
        int last = 0;
        for (const std::string& r : records) {
            if (r.rfind("AUTHOR", 0) == 0 || r.rfind("CRYST1", 0) == 0) ++remarks;
            if (r.rfind("ATOM", 0) != 0 && r.rfind("HETATM", 0) != 0) continue;
            // Padding to 80 characters lets the fixed columns be taken from short records without
            // running past their end.
            const std::string padded = (r + std::string(80, ' ')).substr(0, 80);
            if (padded.substr(76, 2) == " H") ++hydrogens;
            // One atom record without a capital letter in column 78 is enough to drop the hydrogen
            // comparison for the file, because its names then come from the name columns.
            element_columns = element_columns && padded[77] >= 'A' && padded[77] <= 'Z';
            // Residues above 2140 share one group in the converter, so they must not count as
            // changes here either.
            const int residue = std::min(std::stoi(padded.substr(22, 4)), 2140);
            // The count starts from residue 0, so atoms of residue 0 at the head of a file would
            // add no group, in line with the converter.
            if (residue != last) ++groups;
            last = residue;
        }
        std::size_t h_cards = 0, group_cards = 0, rem_cards = 0;
        for (const std::string& card : conv.cards) {
            // The blank after H keeps names such as HG out of the count.
            h_cards += card.rfind("ATOM  H ", 0) == 0 ? 1 : 0;
            group_cards += card.rfind("GRUP", 0) == 0 ? 1 : 0;
            rem_cards += card.rfind("REM ", 0) == 0 ? 1 : 0;
            // Texts taken over from the file must have lost both characters, as a colon on a card
            // begins a further statement.
            EXPECT_EQ(card.find_first_of(":;"), std::string::npos) << card;
        }
        if (element_columns) {
            EXPECT_EQ(h_cards, hydrogens);
        }
        EXPECT_EQ(group_cards, groups);
        EXPECT_EQ(rem_cards, remarks);
    }
}

TEST_F(PdbConverterTest, PdbinWritesTheWorkFile) {
    NEED_FOREIGN_FILE(file, "pdb/1yjp_P21.pdb");
    // The user's own data set is open on the work unit while PDBIN runs. The conversion goes to a
    // separate work file, so this one has to keep its text, and the foreign file has to be closed
    // at the end.
    write("user.dat", "TITL mine\n");
    ASSERT_EQ(open_unit(control_block.work_data_set_unit, path("user.dat").string(), OpenMode::unknown), Io::ok);
    open_foreign(file);
    status_word() = 0;
    PDBIN();
    EXPECT_EQ(status_word(), 0);
    EXPECT_FALSE(unit_is_open(control_block.foreign_file_unit));
    EXPECT_EQ(read_text(path("user.dat")), "TITL mine\n");
    const std::vector<std::string> records = work_records();
    // These are the 66 ATOM cards of the file and 21 others, END among them.
    ASSERT_EQ(records.size(), 87u);
    EXPECT_EQ(records.back(), "END");
}

TEST_F(PdbConverterTest, PdbinFailureLeavesTheModel) {
    std::string bad = atom_record(" C  ", 1, 0, " C");
    bad.replace(32, 4, "1x.3");
    write("bad.pdb", "HEADER\n" + bad + "\n");
    // The count of 5 only marks a model that is already loaded: a failed conversion must leave it
    // as it is, set the status word to 1 and leave no work file behind.
    atom_table.atom_count = 5;
    open_foreign(path("bad.pdb"));
    PDBIN();
    EXPECT_EQ(status_word(), 1);
    EXPECT_EQ(atom_table.atom_count, 5);
    EXPECT_FALSE(std::filesystem::exists(conversion_work_file_name()));
    const std::vector<std::string> lines = shown_lines();
    ASSERT_EQ(lines.size(), 1u);
    // The line is shown without the leading blank that convert_pdb_records puts before it.
    EXPECT_EQ(lines[0], "*** PDB: bad number field on line 2 ***");
}

TEST_F(PdbConverterTest, MoreAtomsThanTheModelHoldsAreAllWritten) {
    // The model builder rejects the data set; the converter does not cut it.
    const std::vector<std::string> records(40000, atom_record(" C  ", 1, 0, " C"));
    // This is one atom more than the 39,999 that a model may have.
    EXPECT_EQ(atom_cards(convert_pdb_records(records)).size(), 40000u);
}

}  // namespace
}  // namespace gittron
