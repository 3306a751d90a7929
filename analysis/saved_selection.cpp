// Saved selections (ABCSAV) and the cell-outline selection (XUNIT).
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "analysis/selection.hpp"
#include "analysis/selection_words.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "structure/atom_flags.hpp"

namespace gittron {

namespace {

// Atom flag of each slot: slot 1 the pattern set, slot 2 the saved visibility.
int slot_flag(int32_t slot) { return slot == 1 ? 10 : 14; }

}  // namespace

// The sign of the code chooses between saving and clearing, its size the slot: 0 saves in slot 1,
// -2 clears slot 2, and 5 is limited to slot 2. With no selection active, a save takes in the
// whole model.
void ABCSAV(int code) {
    const int32_t slot = std::clamp(std::abs(code), 1, 2);
    const bool nothing_selected = selection_state() <= 0;
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) {
        const bool saved = code >= 0 && (nothing_selected || atom_table.element_code[i] < 1);
        atom_table.flag_word[i] = with_flag(atom_table.flag_word[i], slot_flag(slot), saved);
    }
    for_each_bond([&](int32_t b) {
        int32_t& kind = bond_table.kind_flag[b];
        // The size of the kind flag is 1 + slot 1 + 2 * slot 2, and its sign is kept apart. From
        // -2 the bits are 1, so slot 1 is set; saving a selected bond in slot 2 gives 2 * 1 + 1 +
        // 1 = 4, stored as -4.
        const int32_t bits = std::max(std::abs(kind) - 1, 0);
        int32_t slot1 = bits % 2, slot2 = bits / 2;
        const int32_t saved = code >= 0 && (nothing_selected || bond_table.bond_code[b] <= 0) ? 1 : 0;
        (slot == 1 ? slot1 : slot2) = saved;
        const int32_t value = 2 * slot2 + slot1 + 1;
        kind = kind < 0 ? -value : value;
    });
}

void XUNIT() {
    const bool nothing_selected = selection_state() == 0;
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) {
        if (atom_table.colour_code[i] < 0) continue;
        int32_t& e = atom_table.element_code[i];
        // Corners are marked only when nothing was selected before; otherwise they keep the mark
        // they have, while other atoms lose theirs.
        if (element_of(i) == kCornerName) {
            if (nothing_selected) e = -kCornerName;
        } else {
            e = std::abs(e);
        }
    }
    for_each_bond([&](int32_t b) {
        int32_t& code = bond_table.bond_code[b];
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        if (a1 < 1 || a1 > n || a2 < 1 || a2 > n) return;
        if (atom_table.colour_code[a1] < 0 || atom_table.colour_code[a2] < 0) return;
        // The first atom alone decides: a bond that runs from another atom to a corner is
        // unselected.
        if (element_of(a1) != kCornerName) {
            code = std::abs(code);
        } else if (nothing_selected) {
            code = -std::abs(code);
        }
    });
    if (nothing_selected) selection_state() = 3;
}

}  // namespace gittron
