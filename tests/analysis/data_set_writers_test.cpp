// The two data-set writers card by card: the own data set in both layouts with the models
// they refuse, and the crystal data set with its groups, markers, cell check and copied
// symmetry cards.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/crystal_data_set_writer.hpp"
#include "analysis/model_listings.hpp"
#include "analysis/own_data_set_writer.hpp"
#include "structure/atom_flags.hpp"
#include "common/group_weights.hpp"
#include "tests/analysis/parameter_fixture.hpp"

namespace gittron {
namespace {

class DataSetWritersTest : public testing_support::ParameterFixture {
protected:
    void SetUp() override {
        ParameterFixture::SetUp();
        command_reader.title_buffer.assign("Writer test");
    }
    // Opens the output data-set file afresh; the lines written into it so far.
    void open_output() {
        ASSERT_EQ(open_unit(control_block.output_data_set_unit, path("out.dat").string(), OpenMode::unknown), Io::ok);
    }
    std::vector<std::string> output() {
        flush_all_units();
        return testing_support::split(testing_support::read_file(path("out.dat")));
    }
    // An atom of a group.
    int32_t member(const char* symbol, int32_t group, float x, float y, float z, float radius = 0.3f) {
        const int32_t n = atom(symbol, x, y, z, radius);
        atom_table.label_code[n] = group * kGroupFactor + n;
        return n;
    }
    // Corners 1 to 4 of a cubic 10 A cell at the origin.
    void cubic_cell() {
        corner(1, 10, 0, 0);
        corner(2, 0, 10, 0);
        corner(3, 0, 0, 10);
        corner(4, 0, 0, 0);
    }
    static void fresh_model() {
        atom_table.atom_count = 0;
        bond_table.bond_count = 0;
        parameters.model_code = 0;
    }
    void card_scratch(const std::string& text) {
        write("gtn99.sct", text);
        ASSERT_EQ(open_unit(control_block.card_scratch_unit, path("gtn99.sct").string(), OpenMode::old_file), Io::ok);
    }
};

// A model of two groups and a corner, reduced radii, four bonds of which the first was
// deleted: the radii are written five times as large (not the corner's), group 1 needs no
// GRUP card, and the three live bonds fill two CONN cards.
TEST_F(DataSetWritersTest, OwnDataSetCardsInBothLayouts) {
    parameters.model_code = 0;
    member("C", 1, 1.5f, -2.25f, 0.125f);
    member("O", 2, -1000.0f + 0.001f, 9999.999f, 0.0f, 0.28f);
    member("N", 2, 0.0f, 1.0f, 2.0f);
    corner(4, 0, 0, 0);
    atom_table.flag_word[2] = -90067;
    atom_table.colour_code[3] = -3005;
    atom_table.label_position[1] = 300012;
    bond(1, 2);
    bond(1, 3, 0.25f, 2004);
    bond(2, 3, 1.125f, -1011);
    bond(3, 4);
    bond_table.bond_code[1] = 0;
    bond_table.kind_flag[4] = 3;
    struct Case {
        int32_t atoms, bonds;
        std::vector<std::string> cards;
    };
    const Case cases[] = {
        {1, 4,
         {"TITL Writer test", "CELL", "JVRS 96",
          "ATOM   C1       1.5000  -2.2500   0.1250   1.500   2001  90000    300012",
          "GRUP    2",
          "ATOM   O2    -999.99909999.9990   0.0000   1.400   2001 -90067         0",
          "ATOM   N3       0.0000   1.0000   2.0000   1.500  -3005  90000         0",
          "GRUP    0",
          "ATOM   A4       0.0000   0.0000   0.0000   0.100   1001  90000         0",
          "CONN      40003   2004  0.250  1      80003  -1011  1.125  1",
          "CONN     120004   6004  0.200  3"}},
        {-1, -4,
         {"TITL Writer test", "CELL", "JVRS 92",
          "ATOM   C1       1.5000  -2.2500   0.1250   1.500   2001 90000    300012",
          "GRUP    2",
          "ATOM   O2    -999.99909999.9990   0.0000   1.400   2001-90067         0",
          "ATOM   N3       0.0000   1.0000   2.0000   1.500  -3005 90000         0",
          "GRUP    0",
          "ATOM   A4       0.0000   0.0000   0.0000   0.100   1001 90000         0",
          "CONN      10003   2004  0.250     20003  -1011  1.125",
          "CONN      30004   6004  0.200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atoms);
        open_output();
        int32_t atoms = c.atoms, bonds = c.bonds;
        LIST(atoms);
        LIST(bonds);
        EXPECT_FALSE(unit_is_open(control_block.output_data_set_unit));
        const std::vector<std::string> lines = output();
        ASSERT_GE(lines.size(), c.cards.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(c.cards.size())), c.cards);
        // ZPAR 1 to 6 (and 7 in layout 96), then END.
        std::vector<std::string> tail(lines.begin() + static_cast<long>(c.cards.size()), lines.end());
        ASSERT_EQ(tail.size(), c.atoms > 0 ? 8u : 7u);
        EXPECT_EQ(tail.front().substr(0, 6), "ZPAR 1");
        EXPECT_EQ(tail[tail.size() - 2].substr(0, 6), c.atoms > 0 ? "ZPAR 7" : "ZPAR 6");
        EXPECT_EQ(tail.back(), "END");
    }
}

// Models that do not fit the cards are refused, and LIST writes nothing of them.
TEST_F(DataSetWritersTest, OwnDataSetRefusals) {
    struct Case {
        const char* what;
        void (*spoil)();
        int32_t refusal_96, refusal_92;
    };
    const Case cases[] = {
        {"bond to atom 10000", [] {
             atom_table.atom_count = 10000;
             bond_table.bond_count = 1;
             bond_table.bond_code[1] = make_bond_code(2, 10000);
         }, 0, 336},
        {"x at -1000", [] { atom_table.x[1] = -1000.0f; }, -336, -336},
        {"y at 10000", [] { atom_table.y[1] = 10000.0f; }, -336, -336},
        {"z not a number", [] { atom_table.z[1] = std::numeric_limits<float>::quiet_NaN(); }, -336, -336},
        {"radius 2000 five times", [] { atom_table.radius[1] = 2000.0f; }, -336, -336},
        {"stick radius 1000", [] { bond_table.bond_radius[1] = 1000.0f; }, -336, -336},
        {"model code of six digits", [] { parameters.model_code = 100000; }, -336, -336},
        {"flag word of seven columns", [] { atom_table.flag_word[1] = -190067; }, 0, -336},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_model();
        small_model();
        EXPECT_EQ(own_data_set_refusal(false), 0);
        c.spoil();
        EXPECT_EQ(own_data_set_refusal(false), c.refusal_96);
        EXPECT_EQ(own_data_set_refusal(true), c.refusal_92);
        if (c.refusal_96 == 0) continue;
        open_output();
        int32_t atoms = 1, bonds = 4;
        LIST(atoms);
        LIST(bonds);
        EXPECT_TRUE(output().empty());
    }
}

// Groups of the crystal data set: mode 0 on a model whose group 1 is hidden, mode 1 with
// two groups, mode 2 with the group weights 0, 12.1 and 11; ionic atoms between ASSM I and
// ASSM M, markers $ and # (# wins).
TEST_F(DataSetWritersTest, CrystalDataSetGroups) {
    cubic_cell();
    const int32_t hidden = member("C", 1, 1, 1, 1);
    atom_table.colour_code[hidden] = -2001;
    const int32_t o = member("O", 2, 1, 2, 3);
    member("N", 2, 5, 5, 5);
    const int32_t s = member("S", 3, -2.5f, 12.5f, 0);
    atom_table.flag_word[o] = with_flag(with_flag(90000, kFlagMarker, true), kFlagIonic, true);
    atom_table.flag_word[s] = with_flag(with_flag(90000, kFlagMarker, true), kFlagMarker2, true);
    card_scratch(".  1\nSYMM -x,-y,-z\nSP   P -1\nGE  -x,-y,-z\nSG  END\n\n");
    group_weights.weight[1] = 0.0f;
    group_weights.weight[2] = 12.1f;
    group_weights.weight[3] = 11.0f;
    const std::string o_card = "ATOM   O6       0.1000   0.2000   0.3000 $";
    const std::string n_card = "ATOM   N7       0.5000   0.5000   0.5000";
    const std::string s_card = "ATOM   S8      -0.2500   1.2500   0.0000 #";
    const std::string cell = "CELL   10.0000   10.0000   10.0000   90.0000   90.0000   90.0000";
    struct Case {
        int32_t mode;
        std::vector<std::string> cards;
    };
    const Case cases[] = {
        {0, {"TITL Writer test", cell, "ASSM   I", o_card, "ASSM   M", n_card, "GRUP   2", s_card}},
        {1, {"TITL Writer test", cell, "ASSM   I", o_card, "ASSM   M", n_card, "MOL", s_card, "SYMM -x,-y,-z",
             "SP   P -1"}},
        {2, {"TITL Writer test", cell, "ASSM   P", "MOL  0  1  0", "ASSM   I", o_card, "ASSM   M", n_card,
             "MOL  1  0  0", s_card, "SYMM -x,-y,-z", "SP   P -1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        open_output();
        int32_t mode = c.mode;
        DUMP(mode);
        EXPECT_FALSE(unit_is_open(control_block.output_data_set_unit));
        EXPECT_EQ(output(), c.cards);
    }
}

// Without corners 1 to 4, or with a flat cell, there are no crystal coordinates: message
// 306 and nothing written.
TEST_F(DataSetWritersTest, CrystalDataSetNeedsACell) {
    struct Case {
        const char* what;
        void (*spoil)();
    };
    const Case cases[] = {
        {"corner 4 deleted", [] { atom_table.element_code[4] = 6; }},
        {"flat cell", [] { atom_table.z[3] = 0.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_model();
        cubic_cell();
        member("C", 1, 1, 1, 1);
        EXPECT_EQ(crystal_data_set_refusal(0), 0);
        c.spoil();
        EXPECT_EQ(crystal_data_set_refusal(0), 306);
        open_output();
        take_shown_text();
        int32_t mode = 0;
        DUMP(mode);
        EXPECT_TRUE(output().empty());
        const std::vector<std::string> shown = shown_lines();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "No information available !!");
    }
}

// Only card lines of the card scratch file are copied: the operator listing kept there
// after generator cards without a space group would read back as syntax errors. In the
// symmetry part the generators and the group's end card are left out, and a line that
// begins with two blanks ends the copy.
TEST_F(DataSetWritersTest, CrystalDataSetCopiesCardLinesOnly) {
    cubic_cell();
    member("C", 1, 1, 1, 1);
    card_scratch(
        ".  1\nGE  -x,y+1/2,-z\n \n(  2) -x        +y+0.500, -z       ,\n"
        "Non-flagged GEnerators have been modified according to SEtting:\nBDIS C C 1.6\n"
        "sp   P 1 21/c 1\nGE  x,y,z\nSE  x,y,z\nSG  END\n  \nSYMM x,y,z\n");
    open_output();
    int32_t mode = 1;
    DUMP(mode);
    const std::vector<std::string> lines = output();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
              (std::vector<std::string>{"GE  -x,y+1/2,-z", "BDIS C C 1.6", "sp   P 1 21/c 1", "SE  x,y,z"}));
}

}  // namespace
}  // namespace gittron
