// FICOGR, the flood fill through bonds: as repeated passes over all atoms and bonds (the
// oracle), or breadth first over the bonds of each atom from the seeds in increasing order;
// both reach the same sets.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysis/flood_fill.hpp"
#include "analysis/geometric_analyses.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/model_dataset.hpp"

namespace gittron {

namespace {

// The atoms and bonds that the flood fill may pass: its start atom and the contact rule.
struct FloodFill {
    int32_t start = 1;
    bool stop_at_contacts = false;
    bool passes(int32_t b) const {
        return bond_table.bond_code[b] > 0 && !(stop_at_contacts && std::fabs(bond_table.bond_radius[b]) > 1.0f);
    }
    // A seed joins the set: its bonds make their other atoms seeds and are used. (An element
    // code of 0 cannot carry the mark, so such an atom never joins.)
    bool seed(int32_t i) const { return atom_table.element_code[i] > 0 && atom_table.label_code[i] < 1; }
};

// The fill as repeated passes over all atoms and, per joined atom, all bonds.
void flood_fill_plain(const FloodFill& f) {
    const int32_t n = atoms_in_use();
    for (bool added = true; added;) {
        added = false;
        for (int32_t i = f.start; i <= n; ++i) {
            if (!f.seed(i)) continue;
            added = true;
            atom_table.label_code[i] = std::abs(atom_table.label_code[i]);
            atom_table.element_code[i] = -atom_table.element_code[i];
            for_each_bond([&](int32_t b) {
                if (!f.passes(b)) return;
                const int32_t code = bond_table.bond_code[b];
                const int32_t a = bond_first_atom(code), c = bond_second_atom(code);
                if (a != i && c != i) return;
                const int32_t other = a == i ? c : a;
                if (other >= 1 && other <= n && atom_table.label_code[other] >= 1) {
                    atom_table.label_code[other] = -atom_table.label_code[other];
                }
                bond_table.bond_code[b] = -code;
            });
        }
    }
}

// The same sets through adjacency lists, breadth first from the seeds in increasing order.
void flood_fill_listed(const FloodFill& f, const BondLists& lists, const std::vector<int32_t>& seeds,
                       std::vector<int32_t>* reached, std::vector<int32_t>* touched) {
    std::vector<int32_t> queue;
    for (int32_t s : seeds) {
        if (!f.seed(s)) continue;
        queue.assign(1, s);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int32_t i = queue[head];
            if (!f.seed(i)) continue;
            atom_table.label_code[i] = std::abs(atom_table.label_code[i]);
            atom_table.element_code[i] = -atom_table.element_code[i];
            if (reached != nullptr) reached->push_back(i);
            for (int32_t b : lists[static_cast<std::size_t>(i)]) {
                if (!f.passes(b)) continue;
                const int32_t code = bond_table.bond_code[b];
                const int32_t a = bond_first_atom(code), c = bond_second_atom(code);
                const int32_t other = a == i ? c : a;
                if (atom_table.label_code[other] >= 1) {
                    atom_table.label_code[other] = -atom_table.label_code[other];
                    if (touched != nullptr) touched->push_back(other);
                }
                bond_table.bond_code[b] = -code;
                if (other >= f.start && f.seed(other)) queue.push_back(other);
            }
        }
    }
}

FloodFill fill_of(int code) {
    FloodFill f;
    f.stop_at_contacts = code % 10 != 0;
    f.start = code > 9 ? std::max(data_set.first_atom, 1) : 1;
    return f;
}

void labels_positive(const FloodFill& f) {
    const int32_t n = atoms_in_use();
    for (int32_t i = f.start; i <= n; ++i) atom_table.label_code[i] = std::abs(atom_table.label_code[i]);
}

}  // namespace

BondLists bonds_by_atom() {
    const int32_t n = atoms_in_use();
    BondLists lists(static_cast<std::size_t>(n) + 1);
    for_each_bond([&](int32_t b) {
        const int32_t code = bond_table.bond_code[b];
        const int32_t a = bond_first_atom(code), c = bond_second_atom(code);
        if (a < 1 || a > n || c < 1 || c > n) return;
        lists[static_cast<std::size_t>(a)].push_back(b);
        if (c != a) lists[static_cast<std::size_t>(c)].push_back(b);
    });
    return lists;
}

void flood_fill_from(const BondLists& lists, int code, const std::vector<int32_t>& seeds, std::vector<int32_t>& reached) {
    const FloodFill f = fill_of(code);
    std::vector<int32_t> touched;
    flood_fill_listed(f, lists, seeds, &reached, &touched);
    // Only the partners met can have been made negative (the reached atoms are positive).
    for (int32_t a : touched) {
        if (a >= f.start) atom_table.label_code[a] = std::abs(atom_table.label_code[a]);
    }
}

void FICOGR(int code) {
    const FloodFill f = fill_of(code);
    if (geometry_switches.plain_scan != 0) {
        flood_fill_plain(f);
    } else {
        std::vector<int32_t> seeds;
        for (int32_t i = f.start; i <= atoms_in_use(); ++i) {
            if (f.seed(i)) seeds.push_back(i);
        }
        flood_fill_listed(f, bonds_by_atom(), seeds, nullptr, nullptr);
    }
    labels_positive(f);
}

}  // namespace gittron
