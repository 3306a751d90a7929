// FINDA: matching one atom specification (modes 1-3) and choosing the bonds between two
// marked sets (mode 4); modes 5-6 (distance search) and 7-9 (picking) have files of their own.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "analysis/selection.hpp"
#include "analysis/selection_internal.hpp"
#include "analysis/selection_words.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/selection_lists.hpp"
#include "common/view_block.hpp"
#include "shell/selection_keywords.hpp"
#include "structure/atom_flags.hpp"

namespace gittron {

namespace {

SelectionReaderWords& S() { return selection_reader; }

constexpr int32_t kSavedSlotFlag = 10;  // atom flag of saved slot 1

bool saved_name(int32_t name) { return name != 0 && name == keyword_code_of(KeywordRole::saved_atoms); }
bool marked_bonds_name(int32_t name) { return name != 0 && name == keyword_code_of(KeywordRole::marked_bonds); }

// Whether atom i answers one end of a specification (names compared).
bool answers(int32_t i, const SpecificationEnd& end) {
    const int64_t n = end.number;
    const int64_t label = std::llabs(static_cast<int64_t>(atom_table.label_code[i]));
    if (end.name == kNumberName) {
        // A whole multiple of 1,000,000 asks for the millions part of the label, any other number
        // for the atom's place in the table: 3000000 takes the atoms labelled 3000000 to 3999999,
        // 17 takes atom 17 alone.
        const int64_t value = n % 1000000 == 0 ? label / 1000000 * 1000000 : i;
        return value == n;
    }
    if (element_of(i) != end.name) return false;
    // Only the parts of the label that are non-zero in n are compared, so a zero part accepts any
    // value. With n = 2030000 label 2030005 gives 2000000 + 30000 and answers, 2040005 gives
    // 2040000 and does not; n = 0 accepts every atom of the element.
    int64_t value = 0;
    if (n / 1000000 != 0) value += label / 1000000 * 1000000;
    if (n % 1000000 / 10000 != 0) value += label % 1000000 / 10000 * 10000;
    if (n % 10000 != 0) value += label % 10000;
    return value == n;
}

void add_reference_atom(int32_t i) {
    SelectionWords& w = view_block.selection;
    if (w.reference_atom_count >= 3) return;
    w.reference_atom_count += 1;
    view_block.reference_atoms[0][w.reference_atom_count] = i;
}

// Marks atom i as the mode asks: selected (1), set A (2), set B (3).
void mark(int32_t i, int mode) {
    SelectionReaderWords& s = S();
    bool marked = false;
    if (mode == 1) {
        // The atom is listed before the sign test, so one already in the wanted state is listed
        // too.
        if (command_form_flag() != 0) append_found_atom(i);
        int32_t& e = atom_table.element_code[i];
        // A negative code means selected. An atom already in the state that group_direction asks
        // for is left alone, which keeps selected_atoms from counting it twice.
        if (!((e < 0 && s.group_direction > 0) || (e > 0 && s.group_direction < 0))) {
            e = -e;
            s.selected_atoms += s.group_direction;
            marked = true;
        }
    } else if (mode == 2) {
        int32_t& label = atom_table.label_code[i];
        if (label >= 0) {
            label = -label;
            marked = true;
        }
    } else {
        int32_t& e = atom_table.element_code[i];
        // Set B is carried by the size of the code and leaves the sign, and with it the selection,
        // as it was. The limit below stops a second match from adding kSetBMark again.
        const int32_t raised = std::abs(e) + kSetBMark;
        if (std::abs(e) < kSetBMark) {
            e = e < 0 ? -raised : raised;
            marked = true;
        }
    }
    if (marked) add_reference_atom(i);
}

// The atoms to visit for the current group, and whether names are compared.
struct Visit {
    int32_t first = 1, last = 0;
    bool compare_names = true;
};

Visit atoms_to_visit() {
    const SelectionReaderWords& s = S();
    Visit v;
    v.last = atoms_in_use();
    if (s.name_specifications != 0) return v;
    v.compare_names = false;
    const int32_t a = s.first_end.number;
    const bool second_given = s.second_end.name != 0;
    // A zero number at either given end stands for the whole table.
    if (a == 0 || (second_given && s.second_end.number == 0)) return v;
    const int32_t b = s.second_end.number;
    v.first = a;
    // A second number below the first is ignored: 5 to 9 visits five atoms, 9 to 5 visits atom 9
    // alone. The cut to the table size leaves an empty range when the first number lies beyond it.
    v.last = (!second_given || b < a) ? a : b;
    v.last = std::min(v.last, atoms_in_use());
    return v;
}

// Walks the table in one of two states: end 1 looks for an atom that answers the first end, end 2
// marks on until one answers the second. After closing, the search starts afresh, so a range can
// occur repeatedly; without a closing atom it runs to the last one.
void match_group(int mode) {
    SelectionReaderWords& s = S();
    const Visit v = atoms_to_visit();
    const SpecificationEnd& first = s.first_end;
    const bool special = first.name == kDollarName || saved_name(first.name) || marked_bonds_name(first.name);
    const bool range = s.second_end.name != 0 && v.compare_names && !special;
    int32_t end = 1;
    bool closed = false;
    for (int32_t i = std::max(v.first, 1); i <= v.last; ++i) {
        if (closed) {
            // The atom after the one that closed a range is passed over.
            closed = false;
            end = 1;
            continue;
        }
        const SpecificationEnd& current = end == 1 ? first : s.second_end;
        // Corners are passed over inside a range too, unless the end being looked for names them.
        if (element_of(i) == kCornerName && current.name != kCornerName) continue;
        if (special) {
            const bool hit = first.name == kDollarName ? atom_table.flag_word[i] < 0
                             : saved_name(first.name)  ? flag_is_set(atom_table.flag_word[i], kSavedSlotFlag)
                                                       : false;
            if (hit) mark(i, mode);
            continue;
        }
        if (!v.compare_names) {
            mark(i, mode);
            continue;
        }
        if (end == 1) {
            if (!answers(i, first)) continue;
            mark(i, mode);
            if (range) {
                // An atom that answers both ends is a complete range by itself.
                if (answers(i, s.second_end)) {
                    closed = true;
                } else {
                    end = 2;
                }
            }
        } else {
            mark(i, mode);
            if (answers(i, s.second_end)) closed = true;
        }
    }
    // Cleared so that the next specification starts without these; first_end stays, because FINDA
    // still reads its name.
    s.name_specifications = 0;
    s.second_end.name = 0;
}

// Bonds between set A and set B (or, for the special names, by their bond kind flag).
void choose_bonds() {
    SelectionReaderWords& s = S();
    const int32_t name = s.first_end.name;
    const SelectionWords& w = view_block.selection;
    const int32_t n = atoms_in_use();
    for_each_bond([&](int32_t b) {
        int32_t& code = bond_table.bond_code[b];
        if (marked_bonds_name(name) || saved_name(name)) {
            const int32_t kind = bond_table.kind_flag[b];
            const bool chosen = marked_bonds_name(name) ? kind < 0 : (std::abs(kind) == 2 || std::abs(kind) == 4);
            if (chosen) {
                code = -code;
                s.selected_bonds += s.group_direction;
            }
            return;
        }
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        // Both ends index the atom table below, so a bond pointing outside it is passed over.
        if (a1 < 1 || a1 > n || a2 < 1 || a2 > n) return;
        const bool a_in_a = atom_table.label_code[a1] < 0, b_in_a = atom_table.label_code[a2] < 0;
        const bool a_in_b = std::abs(atom_table.element_code[a1]) > kSetBMark;
        const bool b_in_b = std::abs(atom_table.element_code[a2]) > kSetBMark;
        if (!((a_in_a && b_in_b) || (b_in_a && a_in_b))) return;
        if ((code < 0 && s.group_direction > 0) || (code > 0 && s.group_direction < 0)) return;
        if (w.distance_window_flag != 0) {
            const float dx = atom_table.x[a2] - atom_table.x[a1], dy = atom_table.y[a2] - atom_table.y[a1],
                        dz = atom_table.z[a2] - atom_table.z[a1];
            // Squares are compared, without a root, and both limits are included: squared limits
            // of 1.0 and 4.0 keep lengths from 1.0 to 2.0.
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (d2 > w.max_distance_squared || d2 < w.min_distance_squared) return;
        }
        code = -code;
        s.selected_bonds += s.group_direction;
    });
    // The marks serve one choice of bonds and go after the loop, which still reads them.
    remove_set_marks();
}

}  // namespace

// The count goes on past the capacity while storing stops, so a reader must not take it for the
// number of stored atoms.
void append_found_atom(int32_t atom) {
    FoundAtomList& f = found_atoms;
    f.count += 1;
    if (f.count < kFoundAtomCapacity) f.atoms[f.count] = atom;
}

void remove_set_marks() {
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) {
        atom_table.label_code[i] = std::abs(atom_table.label_code[i]);
        int32_t& e = atom_table.element_code[i];
        if (std::abs(e) > kSetBMark) e = e < 0 ? e + kSetBMark : e - kSetBMark;
    }
}

void FINDA(int mode) {
    if (mode >= 1 && mode <= 3) {
        match_group(mode);
        const int32_t name = S().first_end.name;
        if (saved_name(name) || marked_bonds_name(name)) choose_bonds();
    } else if (mode == 4) {
        choose_bonds();
    } else if (mode == 5 || mode == 6) {
        distance_search();
    } else if (mode >= 7 && mode <= 9) {
        pick_with_cursor(mode);
    }
}

}  // namespace gittron
