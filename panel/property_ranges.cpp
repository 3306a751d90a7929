/*
 * Scans the model for the range of one property, or averages a property over a selection typed
 * into the parameter page. SFELPR derives the property from the page's letters and chooses the
 * path: model_range leaves low and high in page_memory, average leaves its result in slots 1 and 2
 * of parameter_page. The averaging path takes negative element and bond codes as selection marks
 * and makes the codes positive again before it returns.
 */
#include "panel/property_ranges.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/device_coordinates.hpp"
#include "common/parameter_block.hpp"
#include "common/view_block.hpp"
#include "panel/page_catalogue.hpp"
#include "panel/page_memory.hpp"
#include "panel/parameter_page.hpp"
#include "shell/command_reader.hpp"
#include "shell/hooks.hpp"
#include "shell/tokenizer.hpp"
#include "structure/view_transform.hpp"

namespace gittron {

namespace {

// Atoms with this element code, whatever its sign, are left out of the ranges.
constexpr int32_t kCornerElement = 1;

// The drawn radius of an atom: the ball model keeps a fifth of the full radius.
float shown_radius(int32_t atom) {
    const float r = atom_table.radius[atom];
    // A stored 0.3 counts as 1.5 when the units digit of the model code is 0. Range and average
    // both go through here, so a page's limits and its preview use the same scale.
    return parameters.model_code % 10 == 0 ? r * 5.0f : r;
}

// The argument's type picks the pair: an integer widens the integer range, a float the real one,
// so a cast at the call changes where the result goes.
void widen(int32_t v) {
    page_memory.integer_low = std::min(page_memory.integer_low, v);
    page_memory.integer_high = std::max(page_memory.integer_high, v);
}
void widen(float v) {
    page_memory.real_low = std::min(page_memory.real_low, v);
    page_memory.real_high = std::max(page_memory.real_high, v);
}

bool atom_property(AtomProperty p) {
    switch (p) {
        case AtomProperty::shade_index:
        case AtomProperty::label_group:
        case AtomProperty::label_number:
        case AtomProperty::radius:
        case AtomProperty::fraction_a:
        case AtomProperty::fraction_b:
        case AtomProperty::fraction_c:
        case AtomProperty::cartesian_x:
        case AtomProperty::cartesian_y:
        case AtomProperty::cartesian_z:
            return true;
        // Everything else goes to the bond loop of model_range, which leaves the range empty for a
        // property it does not handle.
        default:
            return false;
    }
}

void model_range(AtomProperty p) {
    PageMemory& m = page_memory;
    // Low starts above high, so the first value within -10000 to 10000 sets both ends, and an
    // untouched range shows by low lying above high.
    m.integer_low = 10000;
    m.integer_high = -10000;
    m.real_low = 10000.0f;
    m.real_high = -10000.0f;
    const bool fractional = p == AtomProperty::fraction_a || p == AtomProperty::fraction_b || p == AtomProperty::fraction_c;
    if (fractional) TRANSF(transf::cell_set_up);
    if (atom_property(p)) {
        const int32_t n = atoms_in_use();
        for (int32_t i = 1; i <= n; ++i) {
            if (std::abs(atom_table.element_code[i]) == kCornerElement) continue;
            switch (p) {
                case AtomProperty::shade_index: widen(std::abs(atom_table.colour_code[i]) % 20); break;
                // Label code 3000012 gives group 3 and number 12.
                case AtomProperty::label_group: widen(atom_table.label_code[i] / 1000000); break;
                case AtomProperty::label_number: widen(atom_table.label_code[i] % 10000); break;
                case AtomProperty::radius: widen(shown_radius(i)); break;
                case AtomProperty::cartesian_x: widen(atom_table.x[i]); break;
                case AtomProperty::cartesian_y: widen(atom_table.y[i]); break;
                case AtomProperty::cartesian_z: widen(atom_table.z[i]); break;
                default: {
                    // The atom number goes to TRANSF and the vector comes back through
                    // view_block.reference, so the atom number held there before is lost.
                    view_block.reference.atom = i;
                    TRANSF(transf::fractional_coordinates);
                    const int axis = p == AtomProperty::fraction_a ? 1 : (p == AtomProperty::fraction_b ? 2 : 3);
                    widen(view_block.reference.vector[axis]);
                    break;
                }
            }
        }
        return;
    }
    const int32_t atoms = atoms_in_use();
    for_each_bond([&](int32_t b) {
        const int32_t code = bond_table.bond_code[b];
        if (p == AtomProperty::bond_radius_fraction) {
            widen(std::fmod(std::fabs(bond_table.bond_radius[b]), 1.0f));
            return;
        }
        if (p != AtomProperty::bond_length) return;
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        // A bond with an end outside the atoms in use is passed over; its index must not reach the
        // coordinate tables.
        if (a1 < 1 || a1 > atoms || a2 < 1 || a2 > atoms) return;
        const float dx = atom_table.x[a1] - atom_table.x[a2];
        const float dy = atom_table.y[a1] - atom_table.y[a2];
        const float dz = atom_table.z[a1] - atom_table.z[a2];
        widen(std::sqrt(std::fabs(dx * dx + dy * dy + dz * dz)));
    });
}

// first and second become the integer values of slots 1 and 2, real the real value of slot 1.
struct Sums {
    int32_t count = 0;
    double first = 0.0, second = 0.0;
    double real = 0.0;
};

void add_packed(Sums& s, int32_t code, AtomProperty p) {
    const int32_t c = std::abs(code);
    if (p == AtomProperty::main_colour) {
        s.first += c / 1000;
        return;
    }
    // Shade 333 is 13 + 20 + 60 + 240: first gets 13 + 60 = 73, second gets 10 + 1 = 11.
    const int32_t shade = c % 1000;
    s.first += shade % 20 + ((shade % 240) / 60) * 60;
    s.second += ((shade % 60) / 20) * 10 + shade / 240;
}

// Tokenizes the typed selection and marks what it picks; returns the kind (1 atoms,
// 2 bonds, 3 both, 0 nothing). The command words it uses are put back afterwards.
int32_t mark_typed_selection() {
    const CommandReaderBlock saved_reader = command_reader;
    const ItemListBlock saved_items = item_list;
    command_reader.card_line.assign(parameter_page.typed_selection.full());
    item_list.scan_column = 1;
    item_list.letter_limit = 2;
    INTPRT(0);
    command_reader.first_argument_index = 1;
    command_reader.argument_count = 0;
    command_reader.hide_mark = 1;  // selection state: atoms
    hooks.DECAST(1);
    // The answer must be taken before the saved blocks are put back, which overwrites hide_mark
    // and the item count.
    const int32_t kind = item_list.item_count > 0 ? command_reader.hide_mark : 0;
    command_reader = saved_reader;
    item_list = saved_items;
    return kind;
}

void clear_every_mark() {
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) atom_table.element_code[i] = std::abs(atom_table.element_code[i]);
    const int32_t m = bond_slots_in_use();
    for (int32_t b = 1; b <= m; ++b) bond_table.bond_code[b] = std::abs(bond_table.bond_code[b]);
}

void average(AtomProperty p) {
    ParameterPageBlock& g = parameter_page;
    g.average_count = 0;
    const int32_t kind = mark_typed_selection();
    Sums s;
    if (kind == 1 || kind == 3) {
        const int32_t n = atoms_in_use();
        for (int32_t i = 1; i <= n; ++i) {
            if (atom_table.element_code[i] >= 0) continue;
            if (p == AtomProperty::main_colour || p == AtomProperty::packed_shade) {
                add_packed(s, atom_table.colour_code[i], p);
            } else if (p == AtomProperty::radius) {
                s.real += shown_radius(i);
            } else {
                // Leaves the count alone, so an atom without the property does not pull the
                // average down.
                continue;
            }
            s.count += 1;
        }
    }
    if (kind > 1) {
        for_each_bond([&](int32_t b) {
            if (bond_table.bond_code[b] >= 0) return;
            if (p == AtomProperty::main_colour || p == AtomProperty::packed_shade) {
                add_packed(s, bond_table.style_code[b], p);
            } else if (p == AtomProperty::bond_radius) {
                const float r = std::fabs(bond_table.bond_radius[b]);
                // first is whole already, so truncating the sum adds just the whole part of r:
                // 2.15 and 4.25 give 6 here and 0.40 in real, averaging to 3 and 0.20.
                s.first = std::trunc(s.first + r);
                s.real += std::fmod(r, 1.0f);
            } else {
                return;
            }
            s.count += 1;
        });
    }
    // Whatever the decoder reported, no mark outlives the preview.
    clear_every_mark();
    // With nothing picked the slots stay as they were, and the divisions below never see a count
    // of 0.
    if (s.count == 0) return;
    g.average_count = s.count;
    g.slots[1].integer_value = saturating_trunc(s.first / s.count);
    g.slots[2].integer_value = saturating_trunc(s.second / s.count);
    g.slots[1].real_value = static_cast<float>(s.real / s.count);
}

}  // namespace

void SFELPR(int32_t& k) {
    const AtomProperty p = page_property(parameter_page.letters[1], parameter_page.letters[2]);
    if (k == 3) return;
    if (k == 2) {
        // 3 is the code of the letter C; pages of other commands return with their slots and
        // average_count untouched.
        if (parameter_page.letters[1] == 3 && p != AtomProperty::none) average(p);
        return;
    }
    model_range(p);
}

}  // namespace gittron
