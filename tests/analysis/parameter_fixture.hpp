// Fixture of the parameter changer tests: a headless window (for messages), a small
// model, and command lines tokenized and decoded as the command reader does it.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>

#include "analysis/parameter_changer.hpp"
#include "analysis/selection.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/directory_table.hpp"
#include "common/element_table.hpp"
#include "common/file_name_block.hpp"
#include "common/parameter_block.hpp"
#include "platform/runtime_units.hpp"
#include "shell/command_reader.hpp"
#include "shell/tokenizer.hpp"
#include "shell/unbuilt_services.hpp"
#include "tests/shell/command_reader_fixture.hpp"
#include "tests/support/statement.hpp"

namespace gittron::testing_support {

class ParameterFixture : public ShellFixture {
protected:
    // Tokenizes one statement and decodes its arguments (the first argument is item 3).
    void decode(const std::string& text) {
        tokenize_statement(text);
        command_reader.real_arguments.fill(0.0f);
        command_reader.integer_arguments.fill(0);
        command_reader.argument_operators.fill(0);
        command_reader.argument_count = 0;
        command_reader.command_variant_flag =
            item_list.item_count >= 2 && std::abs(item_list.item_types[2]) % 100 == kSepBang ? 1 : 0;
        if (item_list.item_count >= 3) DECAST(0);
    }
    // Runs the parameter changer with code on the arguments of text.
    void run(const std::string& text, int code) {
        decode(text);
        CHAPAR(code);
    }

    // Appends an atom of element symbol at (x, y, z).
    int32_t atom(const char* symbol, float x, float y, float z, float radius = 1.0f, int32_t colour = 2001) {
        const int32_t n = ++atom_table.atom_count;
        atom_table.element_code[n] = element_code_of_symbol(symbol);
        atom_table.label_code[n] = n;
        atom_table.colour_code[n] = colour;
        atom_table.flag_word[n] = 90000;
        atom_table.radius[n] = radius;
        atom_table.x[n] = x;
        atom_table.y[n] = y;
        atom_table.z[n] = z;
        return n;
    }
    // Appends a cell-corner pseudo atom.
    int32_t corner(int32_t serial, float x, float y, float z) {
        const int32_t n = atom("C", x, y, z, 0.1f, 1001);
        atom_table.element_code[n] = 1;
        atom_table.label_code[n] = serial;
        return n;
    }
    int32_t bond(int32_t a, int32_t b, float radius = 0.2f, int32_t style = 6004) {
        const int32_t n = ++bond_table.bond_count;
        bond_table.bond_code[n] = make_bond_code(a, b);
        bond_table.style_code[n] = style;
        bond_table.bond_radius[n] = radius;
        bond_table.kind_flag[n] = 1;
        return n;
    }
    // Five atoms in a row (C, N, O, C, H) with bonds 1-2, 2-3, 3-4, 4-5.
    void small_model() {
        atom("C", 0, 0, 0);
        atom("N", 1, 0, 1);
        atom("O", 2, 0, 2);
        atom("C", 3, 0, 3);
        atom("H", 4, 0, 4);
        for (int32_t i = 1; i <= 4; ++i) bond(i, i + 1);
    }
    // Marks atoms (negative element code) as a selection expression would.
    void mark_atoms(std::initializer_list<int32_t> atoms) {
        for (int32_t a : atoms) atom_table.element_code[a] = -std::abs(atom_table.element_code[a]);
        command_reader.hide_mark = command_reader.hide_mark == 2 ? 3 : 1;
    }
    void mark_bonds(std::initializer_list<int32_t> bonds) {
        for (int32_t b : bonds) bond_table.bond_code[b] = -std::abs(bond_table.bond_code[b]);
        command_reader.hide_mark = command_reader.hide_mark == 1 ? 3 : 2;
    }
};

// A session of the command reader: the user files (Echo files, plot files, data sets) go to
// the temporary folder, the system files come from the source tree.
class SessionFixture : public ParameterFixture {
protected:
    void SetUp() override {
        ParameterFixture::SetUp();
        use_session_folders();
        // The two scratch files (the data-set reader keeps its cards in the first).
        open_unit(control_block.card_scratch_unit, path("gtn99.sct").string(), OpenMode::unknown);
        open_unit(control_block.second_scratch_unit, path("gtn99.sto").string(), OpenMode::unknown);
    }
};

}  // namespace gittron::testing_support
