// The bonds of each atom in bond order, for the neighbour and ligand listings. The fast form
// sorts the bond table once into per-atom lists; the plain form scans the whole bond table
// for every atom (the oracle). Both give the same partners in the same order.
#pragma once

#include <cstdint>
#include <vector>

#include "common/model_bond_lists.hpp"

namespace gittron {

class BondLists {
public:
    explicit BondLists(bool plain);
    bool plain() const { return plain_; }
    // Fills the bond partner list of the atom as BPART does (mode as there).
    void partners(int32_t atom, int32_t mode) const;
    // Calls visit(b) for every bond that touches the atom, in bond order, deleted bonds left out.
    template <class Visit>
    void for_bonds_of(int32_t atom, Visit&& visit) const;

private:
    bool plain_;
    std::vector<int32_t> first_;  // per atom 0..count: offset into bonds_
    std::vector<int32_t> bonds_;
};

// Codes of a pair for the contact table: 1 the partner is bonded to the centre, 2 it is
// bonded to one of the centre's bond partners (the kept ones of the bond partner list).
class PairCodes {
public:
    explicit PairCodes(const BondLists& bonds) : bonds_(bonds) {}
    // Takes the centre's partners from the bond partner list just filled.
    void prepare(int32_t centre);
    int32_t code_of(int32_t j) const;

private:
    const BondLists& bonds_;
    int32_t centre_ = 0;
    std::vector<int32_t> partners_;
    std::vector<int32_t> stamp_;  // per atom: the centre whose partners it is bonded to
};

// ---- implementation of the template ----------------------------------------------------------

}  // namespace gittron

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"

namespace gittron {

template <class Visit>
void BondLists::for_bonds_of(int32_t atom, Visit&& visit) const {
    if (plain_) {
        for_each_bond([&](int32_t b) {
            const int32_t code = bond_table.bond_code[b];
            if (bond_first_atom(code) == atom || bond_second_atom(code) == atom) visit(b);
        });
        return;
    }
    if (atom < 1 || static_cast<std::size_t>(atom) + 1 >= first_.size()) return;
    for (int32_t k = first_[static_cast<std::size_t>(atom)]; k < first_[static_cast<std::size_t>(atom) + 1]; ++k)
        visit(bonds_[static_cast<std::size_t>(k)]);
}

}  // namespace gittron
