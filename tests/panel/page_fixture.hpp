// Fixture of the parameter page tests: fresh blocks, a headless window for messages, a
// small model, and the page of a command opened as the panel opens it.
#pragma once

#include <cstdlib>
#include <string>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/element_table.hpp"
#include "panel/parameter_page.hpp"
#include "tests/panel/panel_fixture.hpp"

namespace gittron::test {

class PageTest : public PanelTextTest {
protected:
    // Opens the page of command letters (first, second) for an item of n slots, with the
    // other item-code digits given (digit 1 and digit 7 select variants).
    static void open_page(char first, char second, int32_t n, int32_t digit_1 = 0, int32_t digit_7 = 0) {
        ParameterPageBlock& g = parameter_page;
        g.letters[1] = first;
        g.letters[2] = second;
        g.digits.fill(0);
        g.digits[1] = digit_1;
        g.digits[5] = n;
        g.digits[7] = digit_7;
        SURFPR(0);
    }
    static void refresh() { SURFPR(1); }
    static PageSlot& slot(int k) { return parameter_page.slots[k]; }
    static const ChoiceColumn& column(int c) { return parameter_page.columns[c]; }

    static int32_t atom(const char* symbol, float x, float y, float z, float radius = 1.0f, int32_t colour = 2001) {
        const int32_t n = ++atom_table.atom_count;
        atom_table.element_code[n] = element_code_of_symbol(symbol);
        atom_table.label_code[n] = 1000000 + n;
        atom_table.colour_code[n] = colour;
        atom_table.flag_word[n] = 90000;
        atom_table.radius[n] = radius;
        atom_table.x[n] = x;
        atom_table.y[n] = y;
        atom_table.z[n] = z;
        return n;
    }
    static int32_t corner(int32_t serial, float x, float y, float z) {
        const int32_t n = atom("C", x, y, z, 0.1f, 1001);
        atom_table.element_code[n] = 1;
        atom_table.label_code[n] = serial;
        return n;
    }
    // C1, O2, a corner (radius 5), N4 (group 1, radii 0.3, 0.28, 0.26; shades 4, 11, 1);
    // bonds C1-O2 (1.2 A), a deleted bond, O2-N4 (1.6 A).
    static void property_model() {
        atom("C", 0, 0, 0, 0.3f, 2004);
        atom("O", 1.2f, 0, 0, 0.28f, 5011);
        corner(1, -4, -4, -4);
        atom_table.radius[3] = 5.0f;  // a corner's radius is never part of a range
        atom("N", 1.2f, 1.6f, 0, 0.26f, 3761);
        bond(1, 2, 1.068f);
        bond_table.bond_code[bond(1, 3)] = 0;  // deleted: no bond of atom 0
        bond(2, 4, 0.15f, 4030);
    }
    static int32_t bond(int32_t a, int32_t b, float radius = 0.2f, int32_t style = 6004) {
        const int32_t n = ++bond_table.bond_count;
        bond_table.bond_code[n] = make_bond_code(a, b);
        bond_table.style_code[n] = style;
        bond_table.bond_radius[n] = radius;
        bond_table.kind_flag[n] = 1;
        return n;
    }
};

}  // namespace gittron::test
