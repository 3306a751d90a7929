/*
 * Gives the listings the bonds of each atom and classes atom pairs by how closely they are bonded.
 * BondLists sorts the bond table into per-atom runs, or scans it whole in plain form. PairCodes
 * reads the shared bond_partners list, so partners() must run for a centre before prepare(), and
 * prepare() before code_of().
 */
#include "analysis/neighbour_lists.hpp"

#include <algorithm>

#include "common/limits.hpp"
#include "structure/bond_search.hpp"

namespace gittron {

BondLists::BondLists(bool plain) : plain_(plain) {
    if (plain_) return;
    const int32_t n = atoms_in_use();
    first_.assign(static_cast<std::size_t>(n) + 2, 0);
    const auto atoms_of = [n](int32_t b, int32_t& a1, int32_t& a2) {
        const int32_t code = bond_table.bond_code[b];
        a1 = bond_first_atom(code);
        a2 = bond_second_atom(code);
        if (a1 < 1 || a1 > n) a1 = 0;
        // A bond from an atom to itself counts once, as the plain scan visits it once.
        if (a2 < 1 || a2 > n || a2 == a1) a2 = 0;
    };
    for_each_bond([&](int32_t b) {
        int32_t a1, a2;
        atoms_of(b, a1, a2);
        if (a1 != 0) ++first_[static_cast<std::size_t>(a1) + 1];
        if (a2 != 0) ++first_[static_cast<std::size_t>(a2) + 1];
    });
    // Counts sit one place up, so the running sum turns them into start offsets. With 3 atoms and
    // bonds 1-2 and 2-3, first_ becomes 0 0 1 3 4, and atom 2 owns slots 1 and 2.
    for (std::size_t k = 1; k < first_.size(); ++k) first_[k] += first_[k - 1];
    bonds_.resize(static_cast<std::size_t>(first_.back()));
    std::vector<int32_t> next(first_.begin(), first_.end() - 1);
    for_each_bond([&](int32_t b) {
        int32_t a1, a2;
        atoms_of(b, a1, a2);
        if (a1 != 0) bonds_[static_cast<std::size_t>(next[static_cast<std::size_t>(a1)]++)] = b;
        if (a2 != 0) bonds_[static_cast<std::size_t>(next[static_cast<std::size_t>(a2)]++)] = b;
    });
}

void BondLists::partners(int32_t atom, int32_t mode) const {
    if (plain_) {
        BPART(atom, mode);
        return;
    }
    bond_partners.count = 0;
    for_bonds_of(atom, [&](int32_t b) { add_bond_partner(atom, b, mode); });
}

void PairCodes::prepare(int32_t centre) {
    centre_ = centre;
    partners_.clear();
    const int32_t kept = std::min(bond_partners.count, kPartnerLimit);
    for (int32_t k = 1; k <= kept; ++k) partners_.push_back(bond_partners.atom[k]);
    // Old stamps need no clearing between centres: they hold another centre's number, and 0
    // matches no atom.
    stamp_.resize(static_cast<std::size_t>(atoms_in_use()) + 1, 0);
    // Marks every atom bonded to one of the centre's partners.
    const auto mark_other = [&](int32_t p, int32_t b) {
        const int32_t code = bond_table.bond_code[b];
        const int32_t other = bond_first_atom(code) == p ? bond_second_atom(code) : bond_first_atom(code);
        if (other >= 1 && static_cast<std::size_t>(other) < stamp_.size()) stamp_[static_cast<std::size_t>(other)] = centre;
    };
    if (bonds_.plain()) {
        for_each_bond([&](int32_t b) {
            const int32_t code = bond_table.bond_code[b];
            for (int32_t p : partners_) {
                if (p == centre || (bond_first_atom(code) != p && bond_second_atom(code) != p)) continue;
                mark_other(p, b);
            }
        });
        return;
    }
    for (int32_t p : partners_) {
        if (p == centre) continue;
        bonds_.for_bonds_of(p, [&](int32_t b) { mark_other(p, b); });
    }
}

int32_t PairCodes::code_of(int32_t j) const {
    // Direct partners are tested first, so in a three-membered ring code 1 wins over 2.
    if (std::find(partners_.begin(), partners_.end(), j) != partners_.end()) return 1;
    return static_cast<std::size_t>(j) < stamp_.size() && stamp_[static_cast<std::size_t>(j)] == centre_ ? 2 : 0;
}

}  // namespace gittron
