// Range masks (MASKE, APPLMS): up to five ranges of one atom property that every later
// selection must pass, and the saved-visibility filter.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "analysis/selection.hpp"
#include "analysis/selection_words.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/card_numbers.hpp"
#include "common/view_block.hpp"
#include "shell/command_table.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "structure/atom_flags.hpp"
#include "structure/view_transform.hpp"

namespace gittron {

namespace {

SelectionWords& W() { return view_block.selection; }

constexpr int32_t kSavedVisibilityFlag = 14;  // atom flag of saved slot 2

// The property tests of the stored masks, in the direction d of the kind word.
struct MaskTest {
    // +1 keeps values inside a range, -1 values outside it; APPLMS takes it from the sign of
    // mask_kind.
    int32_t direction = 1;

    // One agreeing mask is enough, and both ends of a range belong to it. With the single range 10
    // to 20, the value 15 passes for direction +1 and fails for -1, and 25 does the reverse.
    // Without masks nothing passes, so APPLMS asks only when mask_count is above 0.
    bool passes(int64_t v) const {
        for (int32_t m = 1; m <= W().mask_count; ++m) {
            const bool in = v >= W().mask_integer_min[m] && v <= W().mask_integer_max[m];
            if ((in ? 1 : -1) * direction > 0) return true;
        }
        return false;
    }
    bool passes(float v) const {
        for (int32_t m = 1; m <= W().mask_count; ++m) {
            const bool in = v >= W().mask_real_min[m] && v <= W().mask_real_max[m];
            if ((in ? 1 : -1) * direction > 0) return true;
        }
        return false;
    }
    // Pair rule: one mask must hold both values.
    bool passes_pair(int64_t v1, int64_t v2) const {
        // With the range 10 to 20, the pair 12 and 25 counts as outside, so it fails for direction
        // +1 and passes for -1.
        for (int32_t m = 1; m <= W().mask_count; ++m) {
            const int32_t lo = W().mask_integer_min[m], hi = W().mask_integer_max[m];
            const bool in = v1 >= lo && v1 <= hi && v2 >= lo && v2 <= hi;
            if ((in ? 1 : -1) * direction > 0) return true;
        }
        return false;
    }
};

// Widened before the absolute value is taken, because the smallest 32-bit integer has no positive
// counterpart in 32 bits.
int64_t magnitude(int32_t v) { return std::llabs(static_cast<int64_t>(v)); }
// The serial is the last four digits of the label code and the group starts at the millions:
// 3020015 gives serial 15 and group 3, whatever the sign.
int64_t serial_of(int32_t atom) { return magnitude(atom_table.label_code[atom]) % 10000; }
int64_t group_of(int32_t atom) { return magnitude(atom_table.label_code[atom]) / 1000000; }
float coordinate(int32_t atom, int axis) {
    return axis == 1 ? atom_table.x[atom] : axis == 2 ? atom_table.y[atom] : atom_table.z[atom];
}
// TRANSF works on the shared reference block: the atom goes in there and the result comes back in
// its vector, so each call overwrites the previous result. APPLMS runs cell_known, which sets up
// the cell, before any test gets here.
float crystal_coordinate(int32_t atom, int axis) {
    view_block.reference.atom = atom;
    TRANSF(transf::fractional_coordinates);
    return view_block.reference.vector[axis];
}
bool has_flag(int32_t atom, int flag) { return flag_is_set(atom_table.flag_word[atom], flag); }
// The colour code against the kind word's sign: hidden atoms fail a positive kind.
bool colour_against(int32_t atom, int32_t kind_word) {
    // A colour code of 0 is against neither sign.
    const int32_t c = atom_table.colour_code[atom];
    return (c < 0 && kind_word > 0) || (c > 0 && kind_word < 0);
}

bool atom_stays(int32_t i, int32_t k, const MaskTest& t) {
    const int32_t kind_word = W().mask_kind;
    // Kinds 13 and 14 are bond properties, so atoms pass them untested. A kind without a case of
    // its own is tested by serial number.
    switch (k) {
        // Drops the last three digits and those from ten million up: 12345678 gives 2345.
        case 2: return t.passes((magnitude(atom_table.colour_code[i]) % 10000000) / 1000);
        case 3: return t.passes(magnitude(atom_table.colour_code[i]) % 20);
        case 4: return t.passes(atom_table.radius[i]);
        case 5: return t.passes(group_of(i));
        case 6: return !colour_against(i, kind_word);
        case 7: case 8: case 9: return t.passes(coordinate(i, k - 6));
        case 10: case 11: case 12: return t.passes(crystal_coordinate(i, k - 9));
        case 13: case 14: return true;
        // Kinds 15, 16 and 17 look at atom flags 7, 8 and 9; a negative kind keeps the atoms
        // without the flag.
        case 15: case 16: case 17: return has_flag(i, k - 8) == (t.direction > 0);
        case 18: return atom_table.flag_word[i] <= 0;
        default: return t.passes(serial_of(i));
    }
}

bool bond_stays(int32_t b, int32_t a1, int32_t a2, int32_t k, const MaskTest& t) {
    const int32_t kind_word = W().mask_kind;
    const int32_t style = bond_table.style_code[b];
    // The kinds are those of atom_stays, applied to the bond's own words, to both ends or to the
    // midpoint. Kind 4 is the atom radius, so bonds pass it untested.
    switch (k) {
        case 2: return t.passes((magnitude(style) % 10000000) / 1000);
        case 3: return t.passes(magnitude(style) % 1000);
        case 4: return true;
        case 5: return t.passes_pair(group_of(a1), group_of(a2));
        case 6: return !colour_against(a1, kind_word) && !colour_against(a2, kind_word);
        case 7: case 8: case 9: return t.passes(0.5f * (coordinate(a1, k - 6) + coordinate(a2, k - 6)));
        case 10: case 11: case 12:
            // Each call returns its value by copy, so the second one may overwrite the shared
            // vector, and the order of the two does not matter.
            return t.passes(0.5f * (crystal_coordinate(a1, k - 9) + crystal_coordinate(a2, k - 9)));
        // Only the fractional part of the stored radius is compared: 2.15 is tested as 0.15.
        case 13: return t.passes(std::fmod(std::fabs(bond_table.bond_radius[b]), 1.0f));
        case 14: {
            const float dx = atom_table.x[a2] - atom_table.x[a1], dy = atom_table.y[a2] - atom_table.y[a1],
                        dz = atom_table.z[a2] - atom_table.z[a1];
            return t.passes(std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        case 15: case 16: case 17: {
            const bool set1 = has_flag(a1, k - 8), set2 = has_flag(a2, k - 8);
            // A positive kind needs the flag on at least one end, a negative kind needs it missing
            // from at least one, so a bond with one flagged end passes both.
            return t.direction > 0 ? (set1 || set2) : !(set1 && set2);
        }
        case 18: return atom_table.flag_word[a1] <= 0 && atom_table.flag_word[a2] <= 0;
        default: return t.passes_pair(serial_of(a1), serial_of(a2));
    }
}

// Crystal coordinates need the four cell corners of this model and a cell with volume.
bool cell_known() {
    bool corner[4] = {false, false, false, false};
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) {
        // Corners are the pseudo atoms of element 1, told apart by the serials 1 to 4.
        if (element_of(i) != 1) continue;
        const int64_t serial = serial_of(i);
        if (serial >= 1 && serial <= 4) corner[serial - 1] = true;
    }
    if (!(corner[0] && corner[1] && corner[2] && corner[3])) return false;
    // Fills the edge vectors that the volume below is computed from.
    TRANSF(transf::cell_set_up);
    const auto& e = transform_words.edge;
    const double volume = double(e[0][1]) * (double(e[1][2]) * e[2][3] - double(e[1][3]) * e[2][2]) -
                          double(e[0][2]) * (double(e[1][1]) * e[2][3] - double(e[1][3]) * e[2][1]) +
                          double(e[0][3]) * (double(e[1][1]) * e[2][2] - double(e[1][2]) * e[2][1]);
    // The determinant's sign depends only on the order of the edges, so its size alone tells
    // whether the cell is flat.
    return std::fabs(volume) > 1.0e-6;
}

// The visibility-save command itself is neither masked nor filtered.
bool visibility_save_command() {
    const int32_t d = 'D' - 'A' + 1;
    return command_reader.command_letters[1] == d && letter_table_position(d, command_reader.command_letters[2]) == 8;
}

// A negative code marks a selected atom, so flipping the sign is right only for an atom that is
// selected now; on another it would select it and upset the count.
void deselect_atom(int32_t i) {
    atom_table.element_code[i] = -atom_table.element_code[i];
    selection_reader.selected_atoms -= 1;
}

void deselect_bond(int32_t b) {
    bond_table.bond_code[b] = -bond_table.bond_code[b];
    selection_reader.selected_bonds -= 1;
}

}  // namespace

void MASKE(int kind) {
    SelectionWords& w = W();
    if (kind == 0) {
        w.mask_count = 0;
        w.mask_continuation = 0;
        return;
    }
    // mask_continuation still holds the resume mode of the previous call. Only the value 2 adds
    // this range to the earlier ones; otherwise the list starts again.
    if (w.mask_continuation != 2) w.mask_count = 0;
    // Once the list is full, a further range replaces the last one.
    w.mask_count = std::min(w.mask_count + 1, kSelectionMaskCapacity);
    // There is one kind word for all ranges, so the latest call decides property and direction for
    // the earlier ranges too.
    w.mask_kind = kind;
    w.mask_continuation = item_list.resume_mode;
    const CommandReaderBlock& r = command_reader;
    const float a = r.real_arguments[1];
    // A single argument makes a range of one value, and the limits may be given in either order.
    const float b = r.argument_count >= 2 ? r.real_arguments[2] : a;
    const int32_t m = w.mask_count;
    w.mask_real_min[m] = std::min(a, b);
    w.mask_real_max[m] = std::max(a, b);
    w.mask_integer_min[m] = card_integer(w.mask_real_min[m]);
    w.mask_integer_max[m] = card_integer(w.mask_real_max[m]);
}

void APPLMS() {
    const SelectionWords& w = W();
    const int32_t filter = view_block.selection_word;
    if ((w.mask_count == 0 && filter == 0) || visibility_save_command()) return;
    // Filter 1 keeps only atoms, 2 only bonds and 3 both, in each case just those that carry the
    // saved-visibility mark.
    const bool atom_filter = filter == 1 || filter == 3;
    const bool bond_filter = filter == 2 || filter == 3;
    const bool masks = w.mask_count > 0;
    const int32_t k = std::abs(w.mask_kind);
    const MaskTest test{w.mask_kind < 0 ? -1 : 1};
    // Checked before anything is deselected, so without a usable cell the selection stays as it
    // was.
    if (masks && k >= 10 && k <= 12 && !cell_known()) {
        WRITS(kMessageNoInformation);
        return;
    }
    const int32_t state = selection_state();
    if (state != 2) {
        const int32_t n = atoms_in_use();
        for (int32_t i = 1; i <= n; ++i) {
            // Skips unselected atoms and also selected corner pseudo atoms, whose code is -1.
            if (atom_table.element_code[i] > -2) continue;
            bool stays = filter != 2 && !(atom_filter && !has_flag(i, kSavedVisibilityFlag));
            if (stays && masks) stays = atom_stays(i, k, test);
            if (!stays) deselect_atom(i);
        }
    }
    if (state == 1) return;
    const int32_t n = atoms_in_use();
    for_each_bond([&](int32_t b) {
        const int32_t code = bond_table.bond_code[b];
        if (code > 0) return;
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        bool stays = filter != 1 && !(bond_filter && std::abs(bond_table.kind_flag[b]) < 3);
        // A bond that ends at a corner or at an atom number outside the table skips the masks, but
        // not the visibility filter.
        const bool ends_known = a1 >= 1 && a1 <= n && a2 >= 1 && a2 <= n;
        if (stays && masks && ends_known && element_of(a1) != 1 && element_of(a2) != 1) {
            stays = bond_stays(b, a1, a2, k, test);
        }
        if (!stays) deselect_bond(b);
    });
}

}  // namespace gittron
