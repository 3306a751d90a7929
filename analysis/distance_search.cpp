// FINDA 5 and 6: the distance search between atom set A and atom set B. It makes new bonds
// (contacts, hydrogen bonds) between the pairs whose distance lies in the window, and for
// variant 3 copies of the partners into each other's group.
//
// The pairs are visited in the order of the plain scan (centres in table order, partners in
// table order), and every test reads the bond table as it stands at that pair, so bonds made
// earlier in the search count for later pairs. The fast form finds the partners in a grid of
// cells at least the window's reach wide and answers "already bonded" and "two bonds apart"
// from a hash of the bonded pairs and per-atom partner lists that grow with every new bond.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "analysis/selection.hpp"
#include "analysis/selection_internal.hpp"
#include "analysis/selection_words.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/element_table.hpp"
#include "common/view_block.hpp"
#include "shell/graphics_window.hpp"
#include "shell/keyboard.hpp"
#include "shell/messages.hpp"
#include "shell/hooks.hpp"
#include "structure/atom_flags.hpp"
#include "structure/atom_grid.hpp"

namespace gittron {

GITTRON_BLOCK(DistanceSearchSwitch, distance_search_switch);

namespace {

constexpr int kFlagCopy = 11;       // atom is a copy made by the contact search
constexpr int kFlagContact = 12;    // atom takes part in a found contact
constexpr int kFlagOnCarbon = 15;   // hydrogen bonded to carbon
constexpr int32_t kPlainStyle = 6004, kDashedStyle = 7004;
constexpr float kPlainRadius = 0.068f, kDashedRadius = 5.034f;
constexpr float kNoRadius = 0.00001f;

int32_t hydrogen() { return element_table.symbol_code[1]; }
int32_t carbon() { return element_table.symbol_code[6]; }
bool has_flag(int32_t atom, int flag) { return flag_is_set(atom_table.flag_word[atom], flag); }
void set_flag(int32_t atom, int flag, bool on) {
    atom_table.flag_word[atom] = with_flag(atom_table.flag_word[atom], flag, on);
}
bool in_set_a(int32_t atom) { return atom_table.label_code[atom] < 0; }
int32_t group_of(int32_t atom) {
    return static_cast<int32_t>(std::llabs(static_cast<int64_t>(atom_table.label_code[atom])) / kGroupFactor);
}
uint64_t pair_key(int32_t a, int32_t b) {
    const auto lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
    return (static_cast<uint64_t>(lo) << 32) | hi;
}

// p = 9: flag 15 of every hydrogen tells whether one of its bonds leads to a carbon.
void mark_hydrogens_on_carbon() {
    const int32_t n = atoms_in_use();
    std::vector<char> on_carbon(static_cast<std::size_t>(n) + 1, 0);
    for_each_bond([&](int32_t b) {
        const int32_t code = bond_table.bond_code[b];
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        if (a1 < 1 || a1 > n || a2 < 1 || a2 > n) return;
        if (element_of(a1) == hydrogen() && element_of(a2) == carbon()) on_carbon[static_cast<std::size_t>(a1)] = 1;
        if (element_of(a2) == hydrogen() && element_of(a1) == carbon()) on_carbon[static_cast<std::size_t>(a2)] = 1;
    });
    for (int32_t i = 1; i <= n; ++i) {
        if (element_of(i) == hydrogen()) set_flag(i, kFlagOnCarbon, on_carbon[static_cast<std::size_t>(i)] != 0);
    }
}

// p = 4: carbons and hydrogens on carbon leave the contacts of earlier searches.
void clear_contact_flags() {
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t e = element_of(i) % 10000;
        if (e == carbon() || (e == hydrogen() && has_flag(i, kFlagOnCarbon))) {
            set_flag(i, kFlagCopy, false);
            set_flag(i, kFlagContact, false);
        }
    }
}

// "Bonded" and "two bonds apart" of two atoms, read from the bond table as it stands.
class BondLookup {
public:
    explicit BondLookup(bool plain) : plain_(plain) {
        if (plain_) return;
        adjacent_.resize(static_cast<std::size_t>(kAtomLimit) + 1);
        for_each_bond([this](int32_t b) { add(bond_table.bond_code[b]); });
    }

    bool joined(int32_t i, int32_t j) const {
        if (!plain_) return pairs_.count(pair_key(i, j)) != 0;
        const int32_t* code = bond_table.bond_code.data();
        for (int32_t b = 0, n = bond_slots_in_use(); b < n; ++b) {
            if (code[b] == 0) continue;
            const int32_t a1 = bond_first_atom(code[b]), a2 = bond_second_atom(code[b]);
            if ((a1 == i && a2 == j) || (a1 == j && a2 == i)) return true;
        }
        return false;
    }

    // Some atom has bonds to both i and j.
    bool two_apart(int32_t i, int32_t j) const {
        if (!plain_) {
            for (int32_t k : adjacent_[static_cast<std::size_t>(i)]) {
                if (pairs_.count(pair_key(k, j)) != 0) return true;
            }
            return false;
        }
        const int32_t* code = bond_table.bond_code.data();
        for (int32_t b = 0, n = bond_slots_in_use(); b < n; ++b) {
            if (code[b] == 0) continue;
            const int32_t a1 = bond_first_atom(code[b]), a2 = bond_second_atom(code[b]);
            if ((a1 == i && joined(a2, j)) || (a2 == i && joined(a1, j))) return true;
        }
        return false;
    }

    void add(int32_t code) {
        if (plain_) return;
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        pairs_.insert(pair_key(a1, a2));
        if (a1 >= 1 && a1 <= kAtomLimit) adjacent_[static_cast<std::size_t>(a1)].push_back(a2);
        if (a2 >= 1 && a2 <= kAtomLimit) adjacent_[static_cast<std::size_t>(a2)].push_back(a1);
    }

private:
    bool plain_;
    std::unordered_set<uint64_t> pairs_;
    std::vector<std::vector<int32_t>> adjacent_;
};

class DistanceSearch {
public:
    DistanceSearch() : lookup_(distance_search_switch.plain_scan != 0) {
        const SelectionWords& w = view_block.selection;
        p_ = command_reader.integer_arguments[1];
        max2_ = w.max_distance_squared;
        min2_ = w.min_distance_squared;
        if (max2_ >= 1.0e6f) max2_ = p_ == 0 ? 9.0f : p_ == 1 ? 6.25f : 5.0625f;
        if (p_ != 0 && std::fabs(min2_) < 0.000001f) min2_ = 2.25f;
        reach_ = std::sqrt(std::max(max2_, 0.0f));
        q_ = std::abs(p_);
        if (q_ == 5) {
            p_ = 0;
            q_ = -1;
        }
        carbon_rule_ = q_ >= 2;
        const bool dashed = q_ >= 2 || q_ < 0;
        style_ = dashed ? kDashedStyle : kPlainStyle;
        radius_ = dashed ? kDashedRadius : kPlainRadius;
        atoms_ = atoms_in_use();
    }

    void run() {
        const bool progress = atoms_ > 1000 && q_ >= 0;
        const int32_t step = std::max(atoms_ / 20, 1);
        if (progress) hooks.SFINTA(PanelStatus::distance_search_starts);
        const bool plain = distance_search_switch.plain_scan != 0;
        std::vector<int32_t> partners, room;
        if (!plain) {
            for (int32_t j = 1; j <= atoms_; ++j) {
                if (partner_usable(j)) partners.push_back(j);
            }
        }
        const AtomGrid cells(partners, reach_);
        for (int32_t i = 1; i <= atoms_; ++i) {
            if (progress && (i - 1) % step == step - 1) {
                hooks.SFINTA(PanelStatus::progress);
                WINFUN(WindowService::poll_escape);
                if (control_block.status != 0) break;
            }
            KEYCHK(key_check::events_then_escape);
            if (control_block.status != 0) break;
            if (!centre_usable(i)) continue;
            const int32_t group = group_of(i);
            if (plain) {
                for (int32_t j = 1; j <= atoms_; ++j) visit(i, j, group);
            } else {
                // The partners within reach_ along each axis: visit skips every other one.
                for (int32_t j : cells.near(i, 0, reach_, AtomGrid::kNoDistanceLimit, room)) visit(i, j, group);
            }
        }
        if (progress) hooks.SFINTA(PanelStatus::long_work_ends);
        atom_table.atom_count = atoms_ + copies_;
        if (dropped_) {
            message_block.message_ints[1] = selection_reader.selected_bonds;
            message_block.message_ints[2] = wanted_;
            WRITS(kMessageTooManyBondsTaken);
        }
    }

private:
    bool centre_usable(int32_t i) const {
        if (q_ >= 3 && has_flag(i, kFlagCopy)) return false;
        if (!in_set_a(i) || atom_table.radius[i] < kNoRadius) return false;
        return !(carbon_rule_ && element_of(i) == carbon());
    }
    bool partner_usable(int32_t j) const {
        // The tables are read through plain pointers here: every pair of the plain scan comes by.
        if (!(std::abs(element_[j - 1]) > kSetBMark) || (q_ >= 3 && has_flag(j, kFlagCopy))) return false;
        if (carbon_rule_ && element_of(j) == carbon()) return false;
        return !(radius_of_[j - 1] < kNoRadius);
    }

    void visit(int32_t i, int32_t j, int32_t group) {
        if (j == i || !partner_usable(j)) return;
        const float dx = x_[j - 1] - x_[i - 1], dy = y_[j - 1] - y_[i - 1], dz = z_[j - 1] - z_[i - 1];
        if (!(std::fabs(dx) <= reach_ && std::fabs(dy) <= reach_ && std::fabs(dz) <= reach_)) return;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (!(d2 <= max2_ && d2 >= min2_)) return;
        if (q_ >= 0) {
            if (p_ > 0 && group_of(j) == group) return;
            if (p_ < 0 && group_of(j) != group) return;
            if (carbon_rule_ && (has_flag(i, kFlagOnCarbon) || has_flag(j, kFlagOnCarbon))) return;
            if (lookup_.joined(i, j)) return;
            if (p_ < 0 && lookup_.two_apart(i, j)) return;
        } else {
            const bool i_in = has_flag(i, kFlagCopy) || has_flag(i, kFlagContact);
            const bool j_in = has_flag(j, kFlagCopy) || has_flag(j, kFlagContact);
            if (!(i_in && j_in)) return;
        }
        found(i, j);
    }

    void found(int32_t i, int32_t j) {
        const bool copies = q_ >= 3 && p_ >= 0;
        if (!copies) {
            append_bond(i, j, style_, radius_);
        } else {
            // The partner is copied into the centre's group and the centre into the partner's;
            // the contact joins each atom to the copy of the other. Without room for the
            // partner's copy the contact joins the two atoms themselves; without room for the
            // centre's copy its dashed bond is dropped.
            const int32_t partner_copy = copy_atom(j, i);
            const int32_t centre_copy = copy_atom(i, j);
            append_bond(i, partner_copy != 0 ? partner_copy : j, style_, radius_);
            append_bond(j, centre_copy, kDashedStyle, kDashedRadius);
        }
        if (q_ >= 3) {
            set_flag(i, kFlagContact, true);
            set_flag(j, kFlagContact, true);
        }
    }

    // A new selected bond a-b; a missing copy (b = 0) or a full table drops it.
    void append_bond(int32_t a, int32_t b, int32_t style, float radius) {
        wanted_ += 1;
        if (b == 0 || bond_table.bond_count + 1 > kAtomLimit) {
            dropped_ = true;
            return;
        }
        const int32_t n = ++bond_table.bond_count;
        const int32_t code = make_bond_code(std::min(a, b), std::max(a, b));
        bond_table.bond_code[n] = -code;
        bond_table.style_code[n] = style;
        bond_table.bond_radius[n] = radius;
        bond_table.kind_flag[n] = 1;
        selection_reader.selected_bonds += 1;
        lookup_.add(code);
    }

    // Copy of atom source in the group of atom owner, with owner's flag word; 0 when the
    // atom table is full.
    int32_t copy_atom(int32_t source, int32_t owner) {
        const int32_t c = atoms_ + copies_ + 1;
        if (c > kAtomLimit) return 0;
        copies_ += 1;
        AtomTable& t = atom_table;
        t.copy_atom(c, source);
        t.label_position[c] = 0;
        const int32_t label = t.label_code[source];
        const int64_t member = std::llabs(static_cast<int64_t>(label)) % kGroupFactor;
        int32_t code = 0;
        if (!make_label_code(group_of(owner), static_cast<int32_t>(member), code)) code = static_cast<int32_t>(member);
        t.label_code[c] = label < 0 ? -code : code;
        t.flag_word[c] = t.flag_word[owner];
        set_flag(c, kFlagContact, false);
        set_flag(c, kFlagCopy, true);
        return c;
    }

    BondLookup lookup_;
    const int32_t* element_ = atom_table.element_code.data();
    const float* radius_of_ = atom_table.radius.data();
    const float* x_ = atom_table.x.data();
    const float* y_ = atom_table.y.data();
    const float* z_ = atom_table.z.data();
    int32_t p_ = 0, q_ = 0;
    float max2_ = 0.0f, min2_ = 0.0f, reach_ = 0.0f;
    bool carbon_rule_ = false;
    int32_t style_ = kPlainStyle;
    float radius_ = kPlainRadius;
    int32_t atoms_ = 0, copies_ = 0;
    int32_t wanted_ = 0;
    bool dropped_ = false;
};

}  // namespace

void distance_search() {
    const int32_t p = command_reader.integer_arguments[1];
    if (p == 9) {
        mark_hydrogens_on_carbon();
    } else if (p == 4) {
        clear_contact_flags();
    } else {
        DistanceSearch search;
        search.run();
    }
    remove_set_marks();
}

}  // namespace gittron
