// The parameter changer on atoms and bonds: codes 0-19, 70-89 and the element defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "analysis/element_defaults.hpp"
#include "common/model_dataset.hpp"
#include "common/view_block.hpp"
#include "shell/messages.hpp"
#include "structure/atom_flags.hpp"
#include "tests/analysis/parameter_fixture.hpp"

namespace gittron {
namespace {

using testing_support::ParameterFixture;

// Types parameter commands against small models and reads the results back from the shared atom,
// bond, element and view blocks. A test builds a model, may mark atoms or bonds as the selection,
// and passes a command line with its code number to run. Name decoding and element defaults are
// also tested by direct calls to DECDAC and DEFPAR. Commands change global blocks, so tables of
// cases mostly start with reset_all_blocks, while tests without a table often build on the state
// left by the step before.
class ParameterAtomsTest : public ParameterFixture {};

// One typed line with its code, the atom before it and the radius expected after it. The line and
// the code are given separately, so one text can be run under different codes.
struct RadiusCase {
    const char* line;
    int code;
    const char* element;
    int32_t model_code;
    float start;
    bool ionic_flag;
    float expected;
};

TEST_F(ParameterAtomsTest, AtomRadiusCodes) {
    const std::vector<RadiusCase> cases = {
        // Carbon's packed radii are stored negative: the default must still be +1.6 A.
        {"C R", 1, "C", 0, 1.0f, false, 0.32f},
        {"C R", 1, "C", 1, 1.0f, false, 1.6f},
        {"C A", 4, "C", 1, 1.0f, false, 1.6f},
        {"C R", 0, "N", 1, 1.0f, false, 1.5f},
        {"C R", 1, "N", 1, 1.0f, true, 1.46f},   // flag 8: ionic radius
        {"C R", 1, "N", 0, 1.0f, true, 0.292f},
        {"C R", 1, "Xq", 1, 1.0f, false, 2.2f},  // not in the table: entry 86
        {"C R", 1, "Xq", 1, 0.0001f, false, 0.0001f},  // placeholder radius stays
        {"C R 0.9", 1, "C", 0, 1.0f, false, 0.18f},
        {"C R 0.9", 1, "C", 1, 1.0f, false, 0.9f},
        {"C R 0.9", 1, "C", 1, 0.000005f, false, 0.000005f},
        {"C R -3", 1, "C", 1, 1.0f, false, 0.0001f},  // a = max(r1, 0.0001)
        {"C R *2", 1, "C", 0, 0.7f, false, 1.4f},     // scaling: no division by 5
        {"C R /2", 1, "C", 0, 0.7f, false, 0.35f},
        {"C R /0", 1, "C", 0, 0.7f, false, 7000.0f},  // divided by a = 0.0001
        {"D X 0.5", 17, "C", 1, 1.0f, false, 0.5f},
        {"D X", 18, "C", 0, 1.0f, false, 0.32f},
    };
    for (const RadiusCase& c : cases) {
        // The reset has to come first, since it also clears the model code and the atoms set up
        // below.
        reset_all_blocks();
        parameters.model_code = c.model_code;
        const int32_t a = atom(c.element, 0, 0, 0, c.start);
        if (c.ionic_flag) atom_table.flag_word[a] = with_flag(atom_table.flag_word[a], kFlagIonic, true);
        run(c.line, c.code);
        // The tolerance grows with the value. At 7000 it is 0.07, as single precision cannot hold
        // such a number to 1e-5.
        EXPECT_NEAR(atom_table.radius[a], c.expected, std::max(1e-5f, c.expected * 1e-5f))
            << c.line << " code " << c.code << " " << c.element;
    }
}

// A colour code holds the main colour in its thousands and the shade below them. Code 2 replaces
// the first and keeps the second, so 2001 becomes 7001; code 3 does the reverse, so "C S 2" gives
// 2002. Without an argument, carbon's entry 1026 supplies main colour 1 or shade 26.
TEST_F(ParameterAtomsTest, ColourAndShadeCodesOnAtomsAndBonds) {
    struct Case {
        const char* line;
        int code;
        int32_t atom_colour;  // before
        int32_t want_atom;
        int32_t want_style;   // bond style 6004 before
    };
    const std::vector<Case> cases = {
        {"C C 7", 2, 2001, 7001, 7004},
        {"C C 99", 2, 2001, 100001, 100004},
        {"C C 1500", 2, 2001, 999001, 999004},
        {"C C -3", 2, -2005, -3005, 3004},     // sign of the code stays
        {"C C", 2, 2005, 1005, 6004},          // carbon's main colour; bonds get 6
        {"C S 0 5 -7", 3, 2001, 2761, 6761},   // 1 + 2 x 20 + 3 x 240
        {"C S 2", 3, 2001, 2002, 6002},
        {"C S", 3, 2001, 2026, 6004},          // carbon's shade; bonds 4
    };
    for (const Case& c : cases) {
        reset_all_blocks();
        // Only this atom carries the colour of the case. The second one is there so that a bond
        // exists whose style can be checked.
        atom("C", 0, 0, 0, 1.0f, c.atom_colour);
        atom("C", 1, 0, 0, 1.0f, 2001);
        bond(1, 2);
        run(c.line, c.code);
        EXPECT_EQ(atom_table.colour_code[1], c.want_atom) << c.line;
        EXPECT_EQ(bond_table.style_code[1], c.want_style) << c.line;
    }
}

TEST_F(ParameterAtomsTest, SelectionLimitsWhatChanges) {
    parameters.model_code = 1;
    small_model();
    corner(1, 0, 0, 0);
    // The corner is atom 6, after the five atoms of the small model; atoms 2 and 4 are the
    // selection.
    mark_atoms({2, 4});
    run("C R 0.5", 4);
    EXPECT_FLOAT_EQ(atom_table.radius[1], 1.0f);
    EXPECT_FLOAT_EQ(atom_table.radius[2], 0.5f);
    EXPECT_FLOAT_EQ(atom_table.radius[4], 0.5f);
    EXPECT_FLOAT_EQ(atom_table.radius[6], 0.1f);  // unchanged corner

    // Without a selection the corner pseudo atom does not take part.
    reset_all_blocks();
    // The reset cleared the model code as well. Without this line the typed 0.5 would be stored as
    // 0.1.
    parameters.model_code = 1;
    small_model();
    corner(1, 0, 0, 0);
    run("C R 0.5", 4);
    EXPECT_FLOAT_EQ(atom_table.radius[1], 0.5f);
    EXPECT_FLOAT_EQ(atom_table.radius[6], 0.1f);
    // Bonds only (selection state 2): the atom pass is skipped.
    reset_all_blocks();
    small_model();
    mark_bonds({2});
    run("C C 9", 2);
    EXPECT_EQ(atom_table.colour_code[2], 2001);
    // Main colour 9 replaces the 6 of 6004 and the shade 4 stays; bond 1, which is not marked,
    // keeps its whole style.
    EXPECT_EQ(bond_table.style_code[2], 9004);
    EXPECT_EQ(bond_table.style_code[1], 6004);
}

TEST_F(ParameterAtomsTest, StickCodes) {
    struct Case {
        const char* line;
        int code;
        float start;
        float expected;
    };
    const std::vector<Case> cases = {
        {"C B", 5, 3.2f, 3.068f},
        {"C B 0.9", 5, 3.2f, 3.5f},       // limited to 0.5, integer part kept
        {"C B 0.0001", 5, 0.2f, 0.001f},
        {"C B *2", 5, 2.2f, 2.4f},
        {"C B /4", 5, -2.2f, -2.05f},     // sign kept
        {"C V 0", 6, 0.2f, -0.2f},
        {"C V 1", 6, -0.2f, 0.2f},
        {"C T 4", 7, 1.25f, 4.25f},
        {"C T 4", 7, -1.25f, -4.25f},
        {"C T 9", 7, 0.25f, 9.25f},
        {"C T 10", 7, 0.25f, 10.25f},
        {"C T 100", 7, 0.25f, 99.25f},    // at most 99 dashes
        {"C T 2147483648", 7, -1.25f, -99.25f},
    };
    for (const Case& c : cases) {
        reset_all_blocks();
        small_model();
        // The start value is written after small_model, which creates the bond and would otherwise
        // decide its radius.
        bond_table.bond_radius[1] = c.start;
        run(c.line, c.code);
        EXPECT_NEAR(bond_table.bond_radius[1], c.expected, 1e-5f) << c.line;
    }
}

TEST_F(ParameterAtomsTest, DeletingEveryBondLeavesAnEmptyList) {
    small_model();
    // Nothing is marked, so the command takes every bond.
    run("K B", 8);
    EXPECT_EQ(bond_table.bond_count, 0);
    int visited = 0;
    // The loop helper must cope with a count of 0 and not visit a first slot that is no longer in
    // use.
    for_each_bond([&](int32_t) { ++visited; });
    EXPECT_EQ(visited, 0);
}

TEST_F(ParameterAtomsTest, DeletingMarkedBondsCompactsTheList) {
    small_model();
    // The negative style marks the cell edge. This bond is among the deleted ones, so the edge
    // count has to fall from 1 to 0 with it.
    bond_table.style_code[3] = -6004;  // a cell edge
    data_set.edge_count = 1;
    // The axis is set on bond 3 between atoms 3 and 4. Were it kept after the deletion, it would
    // point to a slot that the shorter list no longer has.
    parameters.axis_atom_1 = 3;
    parameters.axis_atom_2 = 4;
    parameters.axis_bond = 3;
    mark_bonds({1, 3});
    run("K B", 8);
    ASSERT_EQ(bond_table.bond_count, 2);
    // Bonds 2-3 and 4-5 move from slots 2 and 4 to slots 1 and 2 and keep their order. The sign is
    // dropped because only the atom pair matters here.
    EXPECT_EQ(std::abs(bond_table.bond_code[1]), make_bond_code(2, 3));
    EXPECT_EQ(std::abs(bond_table.bond_code[2]), make_bond_code(4, 5));
    EXPECT_EQ(data_set.edge_count, 0);
    EXPECT_EQ(parameters.axis_atom_1, 0);  // the axis bond was removed
}

// The steps share one model and follow on from each other: flag words and marks left by one code
// are the starting state of the next, so they cannot be reordered freely.
TEST_F(ParameterAtomsTest, GroupOneCodes) {
    small_model();
    corner(1, 9, 9, 9);
    // 10: centroid sum of the taking-part atoms into the shift vector.
    view_block.rotation_axis_selector = 0;
    view_block.shift_vector.fill(0.0f);
    run("D S", 10);
    EXPECT_EQ(view_block.rotation_axis_selector, 5);
    // This is the plain sum of x over the five atoms, not divided by their number. The corner at 9
    // would have made it 19.
    EXPECT_FLOAT_EQ(view_block.shift_vector[1], 10.0f);
    // 11: group number.
    run("D G 7", 11);
    // The group stands in the millions of the label code: 7 x 1000000 + 3 is group 7 with the
    // atom's own number 3.
    EXPECT_EQ(atom_table.label_code[3], 7000003);
    run("D G 999999", 11);  // beyond the largest group: nothing changes
    EXPECT_EQ(atom_table.label_code[3], 7000003);
    // 13 without arguments: every taking-part atom's flag word becomes negative.
    atom_table.flag_word[2] = -90000;
    run("D Z", 13);
    // Atom 2 was negative before the command. A code that merely turned the sign round would leave
    // it at +90000 and fail here.
    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(atom_table.flag_word[i], -90000) << i;
    EXPECT_EQ(atom_table.flag_word[6], 90000);
    // 13 with a depth range.
    run("D Z 1.5 3.5", 13);
    // The range sets the signs anew: atoms 3 and 4 lie within it, while 1 and 5 lose the minus
    // sign from the step before.
    EXPECT_EQ(atom_table.flag_word[1], 90000);
    EXPECT_EQ(atom_table.flag_word[3], -90000);
    EXPECT_EQ(atom_table.flag_word[4], -90000);
    EXPECT_EQ(atom_table.flag_word[5], 90000);
    // 14 and 15 set flags 1 and 2 of the taking-part atoms after clearing them everywhere.
    atom_table.flag_word[6] = 90003;
    mark_atoms({2});
    run("D A", 14);
    EXPECT_TRUE(flag_is_set(atom_table.flag_word[2], 1));
    // The corner began with 90003, which is flags 1 and 2. Code 14 clears flag 1 on it although it
    // is not selected, and leaves flag 2 alone.
    EXPECT_FALSE(flag_is_set(atom_table.flag_word[6], 1));
    EXPECT_TRUE(flag_is_set(atom_table.flag_word[6], 2));
    // 16: kind flags of the selected bonds negated, all others made positive first.
    command_reader.hide_mark = 0;
    // The atom selection consists of the hide mark and the negative element codes. Both are taken
    // back by hand, so that only the bond marked next is selected.
    for (int32_t i = 1; i <= 6; ++i) atom_table.element_code[i] = std::abs(atom_table.element_code[i]);
    // Bond 4 starts negative, so the test can see that bonds outside the selection are made
    // positive.
    bond_table.kind_flag[4] = -1;
    mark_bonds({2});
    run("D K", 16);
    EXPECT_EQ(bond_table.kind_flag[2], -1);
    EXPECT_EQ(bond_table.kind_flag[4], 1);
}

TEST_F(ParameterAtomsTest, ShowSelectionHidesTheRestAndSumsTheCentre) {
    small_model();
    corner(1, 9, 9, 9);
    view_block.rotation_axis_selector = 0;
    view_block.shift_vector.fill(0.0f);
    mark_atoms({3});
    run("D C", 12);
    // The sign of the colour code shows visibility: the selected atom stays positive, the other
    // four turn negative, and the corner is left as it was.
    EXPECT_GT(atom_table.colour_code[3], 0);
    for (int32_t i : {1, 2, 4, 5}) EXPECT_LT(atom_table.colour_code[i], 0) << i;
    EXPECT_GT(atom_table.colour_code[6], 0);
    EXPECT_EQ(view_block.rotation_axis_selector, 1);
    // Only the selected atom enters the sum, so the shift is simply the z of atom 3.
    EXPECT_FLOAT_EQ(view_block.shift_vector[3], 2.0f);
    // With a distance window the neighbours within it stay visible.
    reset_all_blocks();
    small_model();
    // The limit is a squared distance. It brings atoms 2 and 4 next to the selected one into view,
    // while atom 1 is too far away.
    view_block.selection.max_distance_squared = 2.1f;  // 1.45 A
    mark_atoms({3});
    run("D C", 12);
    EXPECT_GT(atom_table.colour_code[2], 0);
    EXPECT_GT(atom_table.colour_code[4], 0);
    EXPECT_LT(atom_table.colour_code[1], 0);
    // The label codes end up positive on the hidden atoms as well as on the visible ones.
    for (int32_t i = 1; i <= 5; ++i) EXPECT_GT(atom_table.label_code[i], 0) << i;
}

// A name is an element, a number, an optional second number after a blank and an optional group
// after an apostrophe. The second number counts in ten thousands, so "N1 3" gives 3 x 10000 + 1 =
// 30001. A group of -1 reports a name that cannot be used, such as an empty one or one with too
// many numbers.
TEST_F(ParameterAtomsTest, DecodingAtomNames) {
    struct Case {
        const char* name;
        int32_t element;
        int32_t label;
        int32_t group;
    };
    const std::vector<Case> cases = {
        {"O5'2", element_code_of_symbol("O"), 5, 2},
        {"N1 3", element_code_of_symbol("N"), 30001, 0},
        {"C12'3", element_code_of_symbol("C"), 12, 3},
        {"Na", element_code_of_symbol("Na"), 0, 0},
        {"C'4", element_code_of_symbol("C"), 0, 4},
        {"1 2", 1, 2, 0},  // element code 1: a corner pseudo atom
        {"C 1 2 3 4", element_code_of_symbol("C"), 0, -1},
        {"", 0, 0, -1},
    };
    for (const Case& c : cases) {
        item_list.scan_column = 7;
        file_name_block.quoted_text.assign(c.name);
        // No case expects 99, so a call that leaves the group unset is noticed.
        int32_t group = 99;
        DECDAC(group);
        EXPECT_EQ(group, c.group) << c.name;
        // For a refused name only the -1 is checked, not what the decode words then hold.
        if (c.group >= 0) {
            EXPECT_EQ(atom_name_words.element_code, c.element) << c.name;
            EXPECT_EQ(atom_name_words.label_code, c.label) << c.name;
        }
        EXPECT_EQ(item_list.scan_column, 7) << "the reader's scan column is kept";
    }
}

TEST_F(ParameterAtomsTest, AddingAtoms) {
    small_model();
    run("A T \"Na3\"", 71);
    ASSERT_EQ(atom_table.atom_count, 6);
    EXPECT_EQ(atom_table.element_code[6], element_code_of_symbol("Na"));
    // A name without a group is filed under group 1, which gives 1 x 1000000 + 3.
    EXPECT_EQ(atom_table.label_code[6], 1000003);
    EXPECT_EQ(atom_table.flag_word[6], 90000);
    EXPECT_NEAR(atom_table.radius[6], 0.4f, 1e-6f);  // 2.0 A, reduced
    EXPECT_EQ(atom_table.colour_code[6], element_table.colour_code[11]);
    // A second add decodes its own name (the decode words do not stick).
    run("A T \"O5'2\" 1", 71);
    ASSERT_EQ(atom_table.atom_count, 7);
    EXPECT_EQ(atom_table.element_code[7], element_code_of_symbol("O"));
    EXPECT_EQ(atom_table.label_code[7], 2000005);
    // The 1 typed after the name adds 256, the bit of flag 9, to the usual 90000.
    EXPECT_EQ(atom_table.flag_word[7], 90256);
    // No name: nothing added.
    run("A T", 71);
    EXPECT_EQ(atom_table.atom_count, 7);
    // A full table: message 308 and nothing else.
    atom_table.atom_count = kAtomLimit;
    // The count alone was raised to the limit and the entries behind it hold no atoms, so this has
    // to be the last step of the test.
    run("A T \"C1\"", 71);
    EXPECT_EQ(atom_table.atom_count, kAtomLimit);
}

TEST_F(ParameterAtomsTest, DeletingMarkedAtoms) {
    atom("C", 0, 0, 0);
    atom("N", 1, 0, 0);
    atom("O", 2, 0, 0);
    atom("C", 3, 0, 0);
    bond(1, 2);
    mark_atoms({2});
    // The marks are valid and one atom is selected; the small number of atoms alone stops the
    // command.
    run("K A", 72);  // fewer than 5 atoms: nothing happens
    EXPECT_EQ(atom_table.atom_count, 4);

    reset_all_blocks();
    small_model();
    atom("S", 5, 0, 5);
    bond(5, 6);
    mark_atoms({2, 4});
    run("K A", 72);
    // Atoms 1, 3, 5 and 6 are left and are renumbered 1 to 4 in their old order. The z of the
    // sulphur shows that coordinates move along with the element codes.
    ASSERT_EQ(atom_table.atom_count, 4);
    EXPECT_EQ(atom_table.element_code[2], element_code_of_symbol("O"));
    EXPECT_EQ(atom_table.element_code[3], element_code_of_symbol("H"));
    EXPECT_EQ(atom_table.element_code[4], element_code_of_symbol("S"));
    EXPECT_FLOAT_EQ(atom_table.z[4], 5.0f);
    ASSERT_EQ(bond_table.bond_count, 1);  // only H-S (now 3-4) is left
    // The chain bonds 1-2, 2-3, 3-4 and 4-5 each touch a deleted atom and go with it. Bond 5-6
    // stays and must take the new atom numbers, or it would point past the end of the table.
    EXPECT_EQ(bond_table.bond_code[1], make_bond_code(3, 4));
}

TEST_F(ParameterAtomsTest, ElementTableCodes) {
    const int32_t carbon = 6, nitrogen = 7;
    // The old entry is kept because the command may change only the van der Waals part; the last
    // four digits must come through as they were.
    const int32_t old_c = element_table.packed_radii[carbon];
    run("C R! 1.7 C", 1);  // '!' makes code 1 the element-table code 81
    // An entry is the van der Waals radius in mA times 10000 plus the ionic radius in mA. With 1.7
    // A the first part is 1700, and carbon's minus sign stays in front of the whole.
    EXPECT_EQ(element_table.packed_radii[carbon], -(1700 * 10000 + std::abs(old_c) % 10000));
    run("C R! 1.2 1 N", 1);  // i2 != 0: the ionic part, with the sign of i2
    EXPECT_EQ(element_table.packed_radii[nitrogen], 1500 * 10000 + 1200);
    run("C R! 99 N", 81);  // limited to 9999 mA
    // The typed 99 A would be 99000 mA, which does not fit the four digits of the field.
    EXPECT_EQ(element_table.packed_radii[nitrogen] / 10000, 9999);
    run("C C! 4 N", 2);
    EXPECT_EQ(element_table.colour_code[nitrogen], 4005);
    run("C S! 3 1 N", 83);
    // The shade is 3 + 1 x 20 = 23, and the main colour 4 set by the line before stays.
    EXPECT_EQ(element_table.colour_code[nitrogen], 4023);
}

TEST_F(ParameterAtomsTest, NamesLabelPositionsAndFlags) {
    small_model();
    atom_table.label_position[3] = 1234;
    atom_table.colour_code[3] = -2001;
    mark_atoms({3});
    run("C N \"S7\"", 84);
    EXPECT_EQ(std::abs(atom_table.element_code[3]), element_code_of_symbol("S"));
    // Renaming leaves the group at 0, unlike adding an atom, where a name without a group gets
    // group 1.
    EXPECT_EQ(atom_table.label_code[3], 7);
    EXPECT_LT(atom_table.colour_code[3], 0);  // stays hidden
    EXPECT_NEAR(atom_table.radius[3], 0.37f, 1e-6f);
    // The minus sign is the selection mark. It is set again so that atom 3 is selected for the
    // next codes whatever sign the renaming left behind.
    atom_table.element_code[3] = -std::abs(atom_table.element_code[3]);
    run("C L", 85);
    EXPECT_EQ(atom_table.label_position[3], 0);
    // The argument works the other way round from what one expects: 0 sets the flag and 1 clears
    // it. Codes 86 and 87 act on different flags of the same word.
    run("C F 0", 86);
    EXPECT_TRUE(flag_is_set(atom_table.flag_word[3], kFlagExpand));
    run("C G 0", 87);
    EXPECT_TRUE(flag_is_set(atom_table.flag_word[3], kFlagIonic));
    run("C F 1", 86);
    EXPECT_FALSE(flag_is_set(atom_table.flag_word[3], kFlagExpand));
    EXPECT_FALSE(flag_is_set(atom_table.flag_word[2], kFlagIonic));
}

// Without a kept value, DEFPAR takes radius and colour from the element table and divides the
// radius by five for model code 0: 1.5 becomes 0.3. Flag 9 selects the ionic radius here. An
// element the table lacks gets 0.0001 A, or 0.00002 reduced, and colour 1.
TEST_F(ParameterAtomsTest, ElementDefaults) {
    struct Case {
        const char* element;
        int32_t model_code;
        bool flag9;
        int32_t keep;
        float radius;
        int32_t colour;
    };
    const std::vector<Case> cases = {
        {"N", 1, false, 0, 1.5f, 3005},   {"N", 0, false, 0, 0.3f, 3005},
        {"N", 1, true, 0, 1.46f, 3005},   {"N", 0, true, 0, 0.292f, 3005},
        {"C", 1, false, 0, 1.6f, 1026},   // stored negative in the table
        {"Xq", 0, false, 0, 0.00002f, 1}, {"Xq", 1, false, 0, 0.0001f, 1},
        {"Xq", 1, false, 1, 0.77f, 77},   // keep: unchanged
    };
    for (const Case& c : cases) {
        reset_all_blocks();
        parameters.model_code = c.model_code;
        // Radius 0.77 and colour 77 are no element's defaults in these cases, so values left alone
        // can be told from values that were set.
        int32_t a = atom(c.element, 0, 0, 0, 0.77f, 77);
        if (c.flag9) atom_table.flag_word[a] = with_flag(atom_table.flag_word[a], kFlagExpand, true);
        int32_t keep = c.keep;
        DEFPAR(a, keep);
        // The tolerance is this small because a reduced placeholder of 0.00002 must still differ
        // from 0.
        EXPECT_NEAR(atom_table.radius[a], c.radius, 1e-7f) << c.element << " model " << c.model_code;
        EXPECT_EQ(atom_table.colour_code[a], c.colour) << c.element;
    }
}

}  // namespace
}  // namespace gittron
