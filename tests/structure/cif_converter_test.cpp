// The CIF converter: card output of small files and of the real test files (the unit
// cell of the written atoms and operators against gemmi's), failures, the block menu,
// and CIFIN on its units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "structure/block_menu.hpp"
#include "structure/cif_converter.hpp"
#include "structure/cif_lexer.hpp"
#include "structure/cif_work_file.hpp"
#include "tests/structure/cif_support.hpp"

namespace gittron {
namespace {

using namespace converter_test;

constexpr const char* kCell =
    "_cell_length_a 5.0(1)\n_cell_length_b 6\n_cell_length_c 7.123456789\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 100.5(2)\n_cell_angle_gamma 90\n";

class CifConverterTest : public ConverterFixture {};

// Compares whole lines, so the leading blank of a message counts: a text without it is not found.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines) {
        if (l == line) return true;
    }
    return false;
}

// Looks for the two characters that would end a card early, so that copied text could start
// another one.
bool has_card_separator(const std::vector<std::string>& cards) {
    for (const std::string& c : cards) {
        if (c.find_first_of(":;") != std::string::npos) return true;
    }
    return false;
}

TEST_F(CifConverterTest, SmallFileGivesTheCards) {
    const std::string text = std::string("data_test\n_chemical_formula_sum 'C2 H6 O: ATOM X 0 0 0'\n") + kCell +
                             "_symmetry_space_group_name_H-M 'P 1 21/c 1'\n"
                             "loop_\n_space_group_symop_id\n_space_group_symop_operation_xyz\n"
                             "1 'x, y, z'\n2 '-x, y+1/2, -z+1/2'\n"
                             "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                             "_atom_site_fract_y\n_atom_site_fract_z\n"
                             "C1' C 0.1(2) 0.2 0.3\nOw1 O 0.5 0.5 -0.25\nH1 H ? ? ?\n";
    const CifConversion c = convert_cif_text(text);
    ASSERT_TRUE(c.ok);
    // The colon of the formula becomes a blank, which leaves two blanks after O and keeps the rest
    // inside the title. Labels are reduced to element and number: C1' gives C1, and Ow1 with type
    // O gives O1. The identity gets no SYMM card. As operators are given, the symbol is kept only
    // on a line starting with #.
    const std::vector<std::string> expected = {
        "TITL C2 H6 O  ATOM X 0 0 0",
        "CELL 5         6         7.123457  90        100.5     90",
        "ATOM C1     0.1       0.2       0.3",
        "ATOM O1     0.5       0.5       -0.25",
        "SYMM -x,y+1/2,-z+1/2",
        "SPGR symops",
        "#SPGR P 1 21/c 1",
        "STOP",
    };
    EXPECT_EQ(c.cards, expected);
    // The H1 row with question marks is left out with a single note and does not make the
    // conversion fail.
    ASSERT_EQ(c.lines.size(), 1u);
    EXPECT_EQ(c.lines[0], " +++ CIF: 1 atom rows with unknown coordinates skipped +++");
}

TEST_F(CifConverterTest, OperatorLoopsOfEitherGenerationAndAnyColumn) {
    // Operator column third in its loop, identity in the middle: every other row is kept.
    const std::string loop = std::string("data_x\n") + kCell +
                             "loop_\n_symmetry_equiv_pos_site_id\n_other\n_symmetry_equiv_pos_as_xyz\n"
                             "1 a '-x,-y,-z'\n2 b 'x,y,z'\n3 c 'x+1/2,y+1/2,z'\n4 d '-x,-y,-z'\n"
                             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                             "Na1 0 0 0\n";
    const CifConversion c = convert_cif_text(loop);
    ASSERT_TRUE(c.ok);
    const std::vector<std::string> tail(c.cards.end() - 4, c.cards.end());
    // Row 4 repeats row 1 and gives no second card; otherwise it would stand just before SPGR and
    // push the first operator out of these last four cards.
    EXPECT_EQ(tail, (std::vector<std::string>{"SYMM -x,-y,-z", "SYMM x+1/2,y+1/2,z", "SPGR symops", "STOP"}));

    // A single operator given as a tag (P 1): no SYMM card, packing all the same.
    const CifConversion single = convert_cif_text(std::string("data_x\n") + kCell +
                                                  "_space_group_symop_operation_xyz 'x,y,z'\n"
                                                  "_atom_site_label Fe1\n_atom_site_fract_x .5\n"
                                                  "_atom_site_fract_y .5\n_atom_site_fract_z .5\n");
    ASSERT_TRUE(single.ok);
    // Index 1 is the atom because one card comes before it here. A formula in the text would add a
    // title card and shift these indices. The coordinate .5 is written with its leading zero.
    EXPECT_EQ(single.cards[1], "ATOM Fe1    0.5       0.5       0.5");
    EXPECT_EQ(single.cards[2], "SPGR symops");
}

TEST_F(CifConverterTest, SymbolWithoutOperators) {
    struct Case {
        const char* tags;
        const char* card;
    };
    // The setting after the colon is turned into the notation of the card: :2 becomes a # at the
    // end, and :R becomes an R after the -3. Where both symbol tags are present, the _alt one wins
    // over the older tag, whose P 1 is ignored. An unknown or absent symbol gives the same card as
    // explicit operators, without any SYMM card.
    const std::vector<Case> cases = {
        {"_symmetry_space_group_name_H-M 'F d -3 m :2'", "SPGR  Fd-3m#"},
        {"_space_group_name_H-M_alt 'R -3 m :R'", "SPGR  R-3Rm"},
        {"_space_group_name_H-M_alt 'P 21/c'\n_symmetry_space_group_name_H-M 'P 1'", "SPGR  P21/c"},
        {"_symmetry_space_group_name_H-M ?", "SPGR symops"},
        {"", "SPGR symops"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags);
        const CifConversion conv = convert_cif_text(std::string("data_x\n") + kCell + c.tags +
                                                    "\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                                                    "_atom_site_fract_y\n_atom_site_fract_z\nC1 0 0 0\n");
        ASSERT_TRUE(conv.ok);
        // The symbol card is the last but one, directly before STOP. This holds because these
        // texts have no operators; with operators and a symbol, a # line would stand between the
        // two.
        EXPECT_EQ(conv.cards[conv.cards.size() - 2], c.card);
    }
}

TEST_F(CifConverterTest, FailuresNameTheirCause) {
    const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
    struct Case {
        std::string text;
        // A whole line that must occur somewhere in the messages; despite its name it need not be
        // the first of them.
        std::string first_line;
    };
    const std::vector<Case> cases = {
        {"data_x\n_cell_length_a 5\n" + atoms + "C1 0 0 0\n",
         " *** CIF: no complete cell: _cell_length_b missing ***"},
        // A value missing before the last atom row: the rows after it would be shifted.
        {std::string("data_x\n") + kCell + atoms + "C1 0 0 0\nC2 0 0\nC3 0 0 0\n",
         " *** CIF: syntax error on line 14, rows out of step ***"},
        // The atom rows all on one line, a value missing: which row lost it cannot be told.
        {std::string("data_x\n") + kCell +
             "loop_ _atom_site_label _atom_site_fract_x _atom_site_fract_y _atom_site_fract_z C1 0 0 0 C2 0\n",
         " *** CIF: syntax error on line 8, rows out of step ***"},
        {std::string("data_x\n") + kCell + atoms + "C1 0 0.4187+2 0\n", " *** CIF: bad number on line 13 ***"},
        {std::string("data_x\n") + kCell + atoms + "C1 ? ? ?\n", " *** CIF: no atoms with fractional coordinates ***"},
        {std::string("data_x\n") + kCell + "_symmetry_equiv_pos_as_xyz 'x,y,q'\n" + atoms + "C1 0 0 0\n",
         " *** CIF: symmetry operator on line 8 not understood ***"},
        {std::string("data_x\n") + kCell + "_symmetry_space_group_name_H-M 'C 1 2/c 1:b1'\n" + atoms + "C1 0 0 0\n",
         " *** CIF: setting ':b1' of the space-group symbol not known ***"},
        // A tag the conversion needs, without its value.
        {"data_x\n_cell_length_a\n" + std::string(kCell).substr(std::string(kCell).find('\n') + 1) + atoms +
             "C1 0 0 0\n",
         " *** CIF: no complete cell: _cell_length_a missing ***"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CifConversion conv = convert_cif_text(c.text);
        EXPECT_FALSE(conv.ok);
        // Stops here on an empty list, because the failure message below takes front(), which is
        // undefined for an empty vector.
        ASSERT_FALSE(conv.lines.empty());
        EXPECT_TRUE(contains(conv.lines, c.first_line)) << conv.lines.front();
    }
}

TEST_F(CifConverterTest, CopiedTextNeverHoldsCardSeparators) {
    // Puts separators into three places from which text is copied to cards: the formula, the
    // space-group symbol and an atom label. Each of the two in the formula is replaced by one
    // blank, so A:B;C becomes A B C.
    const CifConversion c = convert_cif_text(std::string("data_x\n_chemical_formula_sum 'A:B;C'\n") + kCell +
                                             "_symmetry_space_group_name_H-M 'P -1; END'\n"
                                             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                             "_atom_site_fract_z\n'C1:END' 0 0 0\n");
    ASSERT_TRUE(c.ok);
    EXPECT_FALSE(has_card_separator(c.cards));
    EXPECT_EQ(c.cards.front(), "TITL A B C");
}

// Faults of the syntax are read past with a note naming their line; the conversion then
// warns. Loops keep their complete rows.
TEST_F(CifConverterTest, SyntaxFaultsAreReadPast) {
    const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
    const std::string head = std::string("data_x\n") + kCell;  // lines 1 to 7
    struct Case {
        std::string text;
        std::vector<std::string> notes;  // the lines before the cards' own notes
        std::vector<std::string> atom_cards;
    };
    // A fault gives two lines, its place and its cause. In the second case 10 values for 4 columns
    // are two complete rows and a rest of 2, so C1 and C2 are kept and C3 is dropped. In the
    // first, _x takes the value 1, which leaves 2 and 3 without a tag. The open text field
    // swallows the C2 row after it. In the last case seven faults give five pairs of lines and a
    // count of 2.
    const std::vector<Case> cases = {
        // A tag without a value and values without a tag, outside what is read.
        {head + "_cell_volume\n" + atoms + "C1 0 0 0\n_x 1 2\n3\n",
         {" +++ CIF: syntax error on line 8 read past +++", "     tag _cell_volume without a value",
          " +++ CIF: syntax error on line 15 read past +++", "     2 values without a tag, from '2'"},
         {"ATOM C1     0         0         0"}},
        // The incomplete last row of the atom loop, its rows written over two lines each.
        {head + atoms + "C1 0.1 0.2\n 0.3\nC2 0.4 0.5\n 0.6\nC3 0.7\n",
         {" +++ CIF: syntax error on line 17 read past +++", "     loop of _atom_site_label: 10 values for 4 columns"},
         {"ATOM C1     0.1       0.2       0.3", "ATOM C2     0.4       0.5       0.6"}},
        // A loop that is not read, all on one line, and a loop_ without tags.
        {head + atoms + "C1 0 0 0\nloop_ _atom_site_aniso_label _atom_site_aniso_U_11 C1 0.01 C2\nloop_\n",
         {" +++ CIF: syntax error on line 14 read past +++", "     loop of _atom_site_aniso_label: 3 values for 2 columns",
          " +++ CIF: syntax error on line 15 read past +++", "     loop_ without tags"},
         {"ATOM C1     0         0         0"}},
        // A quote left open runs to the end of its line, a text field to the end of the file.
        {head + "_publ_section_title 'open\n" + atoms + "C1 0 0 0\n_publ_section_comment\n;never closed\nC2 0 0 0\n",
         {" +++ CIF: syntax error on line 8 read past +++", "     quoted value not closed on its line",
          " +++ CIF: syntax error on line 16 read past +++", "     text field not closed by ';'"},
         {"ATOM C1     0         0         0"}},
        // Faults beyond the fifth are counted.
        {head + atoms + "C1 0 0 0\n_a\n_b\n_c\n_d\n_e\n_f\n_g\n",
         {" +++ CIF: syntax error on line 14 read past +++", "     tag _a without a value",
          " +++ CIF: syntax error on line 15 read past +++", "     tag _b without a value",
          " +++ CIF: syntax error on line 16 read past +++", "     tag _c without a value",
          " +++ CIF: syntax error on line 17 read past +++", "     tag _d without a value",
          " +++ CIF: syntax error on line 18 read past +++", "     tag _e without a value",
          " +++ CIF: 2 further syntax errors read past +++"},
         {"ATOM C1     0         0         0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CifConversion conv = convert_cif_text(c.text);
        ASSERT_TRUE(conv.ok) << (conv.lines.empty() ? "" : conv.lines.back());
        EXPECT_TRUE(conv.warn);
        // Must hold before the next check, which builds a range of this length from the start of
        // the messages; with fewer lines the end iterator would lie beyond the vector.
        ASSERT_GE(conv.lines.size(), c.notes.size());
        EXPECT_EQ(std::vector<std::string>(conv.lines.begin(), conv.lines.begin() + static_cast<long>(c.notes.size())),
                  c.notes);
        // Collects the atom cards alone, in their order, so that the other cards do not matter for
        // the comparison. A row kept by mistake shows up here as well as a row lost.
        std::vector<std::string> atom_cards;
        for (const std::string& card : conv.cards) {
            if (card.rfind("ATOM", 0) == 0) atom_cards.push_back(card);
        }
        EXPECT_EQ(atom_cards, c.atom_cards);
    }
    // A file without faults gives no warning.
    const CifConversion clean = convert_cif_text(head + atoms + "C1 0 0 0\n");
    ASSERT_TRUE(clean.ok);
    EXPECT_FALSE(clean.warn);
}

// The atoms and operators written for every real CIF that gemmi reads give the same
// unit cell as gemmi's expansion (files with an operator loop; the symbol-only files are
// expanded by the space-group file, see SymbolOnlyFiles).
TEST_F(CifConverterTest, UnitCellOfTheCardsMatchesGemmi) {
    std::vector<std::string> skipped;
    const std::vector<ExpectedCell> expected = expected_cells(skipped);
    // Guards against a list of expected cells that is empty or cut short, with which the loop
    // would compare little or nothing and still pass.
    ASSERT_GE(expected.size(), 10u);
    int compared = 0;
    for (const ExpectedCell& e : expected) {
        SCOPED_TRACE(e.file);
        const std::filesystem::path file = foreign_file("cif/" + e.file);
        if (file.empty()) {
            // An absent file is passed over if shared files may be missing; otherwise it counts as
            // a failure, and the loop still goes on to the others.
            if (may_skip_shared()) continue;
            ADD_FAILURE() << "missing";
            continue;
        }
        CifLexer lexer = lex_cif_text(read_text(file));
        ASSERT_TRUE(lexer.ok());
        // Finds the position of the block that the expected cell belongs to, as a file can hold
        // several. The value -1 means not found and stops the test before it is used as an index.
        // If a name occurs twice, the last block with it is taken.
        int32_t start = -1;
        for (std::size_t i = 0; i < lexer.items().size(); ++i) {
            const CifItem& it = lexer.items()[i];
            if (it.kind == CifItemKind::data_block && it.text == e.block) start = static_cast<int32_t>(i);
        }
        ASSERT_GE(start, 0);
        // The start position is an index into this item list and has no meaning for the items of
        // another lexer run.
        const CifConversion c = convert_cif_block(lexer.items(), start);
        ASSERT_TRUE(c.ok);
        EXPECT_FALSE(has_card_separator(c.cards));
        bool has_operators = false;
        for (const std::string& card : c.cards) has_operators = has_operators || card == "SPGR symops";
        // Cards with a space-group symbol instead of operators cannot be expanded from the cards
        // alone. Such a file is left out and does not add to the number compared.
        if (!has_operators) continue;
        bool ok = true;
        const std::vector<Site> cell = expand_cards(c.cards, ok);
        ASSERT_TRUE(ok);
        // Sites gemmi gives no element (labels such as "WatX13") are not converted.
        std::vector<Site> wanted;
        for (const Site& s : e.cell) {
            if (s.element != "X") wanted.push_back(s);
        }
        // Compares the sites as multisets: their order does not matter, but a site that occurs
        // twice on one side and once on the other is a difference.
        const SiteDifference faults = multiset_difference(wanted, cell);
        EXPECT_TRUE(faults.empty()) << faults.size() << " differences, first: " << faults.first();
        ++compared;
    }
    // Skips only if nothing at all was compared and files may be missing. As soon as one file has
    // been compared, at least ten are required, so a partly present set of files fails.
    if (compared == 0 && may_skip_shared()) GTEST_SKIP() << "no test files";
    EXPECT_GE(compared, 10);
}

TEST_F(CifConverterTest, SymbolOnlyFiles) {
    struct Case {
        const char* file;
        const char* card;
        const char* note;
    };
    const std::vector<Case> cases = {
        {"cif/MgOH2-Brucite_HM-only.cif", "SPGR  P-3m1", ""},
        {"cif/LiNbO3_odd-HM.cif", "SPGR  R3c", " +++ CIF: text in braces of the space-group symbol ignored +++"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        NEED_FOREIGN_FILE(file, c.file);
        const CifConversion conv = convert_cif_text(read_text(file));
        ASSERT_TRUE(conv.ok);
        EXPECT_EQ(conv.cards[conv.cards.size() - 2], c.card);
        // An empty note in the table asks for a conversion without messages. The condition turns
        // an empty list into an empty string, since front() must not be called on it.
        EXPECT_EQ(conv.lines.empty() ? std::string() : conv.lines.front(), c.note);
    }
}

TEST_F(CifConverterTest, FilesWithoutAnExpansionFailOrNote) {
    struct Case {
        const char* file;
        bool ok;
        const char* line;
    };
    // Files that fail stand beside files that are converted with a note, so the ok flag and the
    // message are checked separately. The message may be at any place in the list, as other notes
    // can come before it.
    const std::vector<Case> cases = {
        {"cif/AlCl3_no-symmetry.cif", false, " *** CIF: no atoms with fractional coordinates ***"},
        {"cif/drawxtl-cesi182_modulated_two-blocks.cif", false,
         " *** CIF: superspace symmetry (modulated structure) not supported ***"},
        {"cif-bad/Se-Selenium_loop-count.cif", true, " +++ CIF: syntax error on line 67 read past +++"},
        {"cif-bad/Er-Erbium_parse-error.cif", true, " +++ CIF: syntax error on line 82 read past +++"},
        {"cif-bad/drawxtl-cif_test_odd-su.cif", false, " *** CIF: bad number on line 29 ***"},
        {"cif-bad/drawxtl-cszn_mod_loop-count.cif", false,
         " *** CIF: superspace symmetry (modulated structure) not supported ***"},
        {"mmcif/4JSV_by-gemmi.cif", false, " *** CIF: no atoms with fractional coordinates ***"},
        {"cif-bad/faults_read_past.cif", true, " +++ CIF: 1 further syntax error read past +++"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        NEED_FOREIGN_FILE(file, c.file);
        const CifConversion conv = convert_cif_text(read_text(file));
        EXPECT_EQ(conv.ok, c.ok);
        ASSERT_FALSE(conv.lines.empty());
        EXPECT_TRUE(contains(conv.lines, c.line)) << conv.lines.front();
    }
}

// ---- CIFIN on its units ----

TEST_F(CifConverterTest, CifinWritesItsOwnWorkFileAndClosesTheForeignFile) {
    NEED_FOREIGN_FILE(file, "cif/SiO2-Quartz-alpha.cif");
    // A user's data set open on the work unit is never written.
    write("user.dat", "CELL 1\nATOM C 0 0 0\nEND\n");
    // Occupies the work unit with the user's file before the conversion. CIFIN has to put its own
    // file on that unit; writing to whatever is open there would destroy the user's data.
    ASSERT_EQ(open_unit(control_block.work_data_set_unit, path("user.dat").string(), OpenMode::unknown), Io::ok);
    open_foreign(file);
    // CIFIN reports through this shared word, 0 for success and 1 for failure. It is cleared first
    // so that a value left by an earlier step is not taken for the result.
    status_word() = 0;
    CIFIN();
    EXPECT_EQ(status_word(), 0);
    EXPECT_FALSE(unit_is_open(control_block.foreign_file_unit));
    EXPECT_EQ(read_text(path("user.dat")), "CELL 1\nATOM C 0 0 0\nEND\n");
    // The unit stays open after the conversion but now belongs to the work file, ready for the
    // records to be read from it.
    EXPECT_EQ(unit_path(control_block.work_data_set_unit), conversion_work_file_name());
    const std::vector<std::string> records = work_records();  // from the start: rewound
    ASSERT_EQ(records.size(), 12u);
    EXPECT_EQ(records.front(), "TITL O2 Si");
    EXPECT_EQ(records.back(), "STOP");
}

// A fault read past: the cards are written all the same, the fault and the warning shown.
TEST_F(CifConverterTest, CifinReadsPastAFaultAndWarns) {
    NEED_FOREIGN_FILE(file, "cif-bad/Se-Selenium_loop-count.cif");
    open_foreign(file);
    status_word() = 0;
    CIFIN();
    EXPECT_EQ(status_word(), 0);
    EXPECT_FALSE(unit_is_open(control_block.foreign_file_unit));
    const std::vector<std::string> records = work_records();
    int32_t atom_cards = 0;
    // Counts the selenium atoms that survive the fault: the eight cards show that the complete
    // rows of the loop are still written.
    for (const std::string& r : records) atom_cards += r.rfind("ATOM Se", 0) == 0 ? 1 : 0;
    EXPECT_EQ(atom_cards, 8);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), "STOP");
    const std::vector<std::string> lines = shown_lines();
    ASSERT_GE(lines.size(), 3u);
    // The blank in the first column, which the converter's own messages carry, is gone once a line
    // has been shown. For the same reason the warning text is compared from its second character.
    EXPECT_EQ(lines[0], "+++ CIF: syntax error on line 67 read past +++");
    EXPECT_EQ(lines.back(), kCifWarningText.substr(1));
}

TEST_F(CifConverterTest, CifinFailureWritesNothingAndLeavesTheModel) {
    // The second atom row lacks a value: the third would be read shifted.
    write("shifted.cif", std::string("data_x\n") + kCell +
                             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                             "C1 0 0 0\nC2 0 0\nC3 0 0 0\n");
    const fs::path file = path("shifted.cif");
    // A made-up count that serves as a marker: no atoms are built for it, and if the failed
    // conversion touched the model, the 7 would not survive.
    atom_table.atom_count = 7;
    open_foreign(file);
    status_word() = 0;
    CIFIN();
    EXPECT_EQ(status_word(), 1);
    EXPECT_EQ(atom_table.atom_count, 7);
    // The cards are not written until the whole conversion has succeeded, so a failure leaves no
    // work file, not even an empty or partial one.
    EXPECT_FALSE(std::filesystem::exists(conversion_work_file_name()));
    EXPECT_FALSE(unit_is_open(control_block.foreign_file_unit));
    const std::vector<std::string> lines = shown_lines();
    ASSERT_GE(lines.size(), 3u);
    // Shown lines lose their control column.
    EXPECT_EQ(lines[0], "*** CIF: syntax error on line 14, rows out of step ***");
    // The three rows hold 4 + 3 + 4 = 11 values. Unlike a short last row, a short row in the
    // middle cannot be dropped, because the values after it would move into the wrong columns.
    EXPECT_EQ(lines[1], "    loop of _atom_site_label: 11 values for 4 columns");
    EXPECT_EQ(lines.back(), kCifWarningText.substr(1));
}

TEST_F(CifConverterTest, CifinIsRefusedInTheRotationMode) {
    write("x.cif", "data_x\n");
    open_foreign(path("x.cif"));
    // Any conversion would replace the data while the rotation is active, so the command has to be
    // turned down before it reads anything.
    control_block.rotation_state = 1;
    CIFIN();
    EXPECT_EQ(status_word(), 1);
    const std::vector<std::string> lines = shown_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Command file must not contain 'Use Xtaldataf 6'");
    EXPECT_EQ(lines[2], "** Command 'Use Xtaldataf 6' has been ignored **");
    std::string record;
    // Reading the first record successfully shows two things: the refusal left the foreign file
    // open, unlike a conversion that ran, and its position is still at the start.
    EXPECT_EQ(read_record(control_block.foreign_file_unit, record), Io::ok);  // nothing read
    EXPECT_EQ(record, "data_x");
}

// ---- The block menu ----

std::string blocks_file(int n, bool global_first) {
    std::string text = global_first ? "data_global\n_journal_name_full 'x'\n" : "";
    // Block k holds a single carbon atom with the number k, so the label on the ATOM card tells
    // which block was converted. The optional global block in front has neither a cell nor atoms
    // and must not be counted as a choice.
    for (int k = 1; k <= n; ++k) {
        text += "data_b" + std::to_string(k) + "\n" + kCell +
                "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                "C" + std::to_string(k) + " 0.1 0.2 0.3\n";
    }
    return text;
}

TEST_F(CifConverterTest, BlockMenuChoosesTheTypedBlock) {
    struct Case {
        int blocks;
        std::vector<std::string> answers;
        const char* atom;  // ATOM card of the chosen block
        // Number of blocks listed before the choice is made. It is 20 instead of 25 where the
        // answer at the pause ends the listing early.
        int shown_blocks;
    };
    // The blank in the answer 1 2 does not separate two numbers: the digits are joined to 12, and
    // block 12 is taken although the listing stopped at 20. The answer n ends the listing without
    // a number and leaves the first block chosen, while an empty answer at the pause goes on with
    // the list.
    const std::vector<Case> cases = {
        {1, {}, "ATOM C1", 0},              // one block (after a global one): no menu
        {2, {"2"}, "ATOM C2", 2},
        {2, {""}, "ATOM C1", 2},            // empty answer: the first block
        {5, {"12"}, "ATOM C5", 5},          // beyond the list: the last block
        {25, {"", "22"}, "ATOM C22", 25},   // "continue ?" after 20 lines, then the number
        {25, {"1 2"}, "ATOM C12", 20},      // a number typed at "continue ?"
        {25, {"n"}, "ATOM C1", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        write("m.cif", blocks_file(c.blocks, true));
        open_foreign(path("m.cif"));
        // All answers are typed in advance, in the order in which the menu will ask for them,
        // because CIFIN runs to its end without coming back to the test.
        for (const std::string& a : c.answers) headless::type_line(a);
        // Throws away what was shown up to now, so that lines listed for the previous case are not
        // counted again below.
        take_shown_text();
        status_word() = 0;
        CIFIN();
        ASSERT_EQ(status_word(), 0);
        const std::vector<std::string> records = work_records();
        ASSERT_GE(records.size(), 3u);
        // Cuts the card after the atom label. The search for a blank starts at position 5, where
        // the label begins, past the blank after ATOM: for block 22 it finds position 8, which
        // leaves ATOM C22.
        EXPECT_EQ(records[1].substr(0, records[1].find(' ', 5)), c.atom);
        int listed = 0;
        const std::vector<std::string> shown = shown_lines();
        for (const std::string& l : shown) {
            // A menu line has the block name from position 6 on, after two blanks, and the names
            // made here start with b. The length is tested first because substr throws if its
            // start lies beyond the end of the line.
            if (l.size() > 6 && l.substr(4, 3) == "  b") ++listed;
            EXPECT_EQ(l.find("global"), std::string::npos);
        }
        EXPECT_EQ(listed, c.shown_blocks);
    }
}

TEST_F(CifConverterTest, MenuOfARealFileWithSeventeenBlocks) {
    NEED_FOREIGN_FILE(file, "mmcif/chem_comp_bond-top100_17-blocks.cif");
    CifLexer lexer = lex_cif_text(read_text(file));
    ASSERT_TRUE(lexer.ok());
    const std::vector<DataBlockEntry> blocks = list_data_blocks(lexer.items());
    // Seventeen blocks fit into the first 20 lines, so there is no pause and the one typed answer
    // goes straight to the choice.
    ASSERT_EQ(blocks.size(), 17u);
    EXPECT_EQ(blocks[1].name, "CA");
    open_foreign(file);
    headless::type_line("3");
    CIFIN();
    EXPECT_EQ(status_word(), 1);  // chemical components have no cell
    const std::vector<std::string> lines = shown_lines();
    bool menu = false, reason = false;
    for (const std::string& l : lines) {
        menu = menu || l == "Xtal file contains more than one data sets !!";
        // Searches for a part of the message, because the name of the missing tag follows it.
        // Together with the menu text this shows that the failure came after the choice of a block
        // and not instead of it.
        reason = reason || l.find("no complete cell") != std::string::npos;
    }
    EXPECT_TRUE(menu);
    EXPECT_TRUE(reason);
}

}  // namespace
}  // namespace gittron
