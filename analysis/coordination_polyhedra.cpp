// The centres are visited in table order and every pair of a centre's partners in the
// order of the plain scan; each test reads the bond table as it stands at that pair, so
// edges made for one centre count for the next. The fast form answers "already joined"
// from a count of bonds per atom pair and finds a centre's partners in per-atom lists of
// its bonds in table order; both are updated whenever an edge is stored, so the bond
// table ends exactly as with the plain scan.
#include "analysis/coordination_polyhedra.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/limits.hpp"
#include "common/model_bond_lists.hpp"
#include "shell/messages.hpp"
#include "structure/bond_search.hpp"

namespace gittron {

GITTRON_BLOCK(PolyhedraSwitch, polyhedra_switch);

namespace {

constexpr int32_t kCellCorner = 1;

// Smallest cosine of the angle at the centre for which two of its n partners are joined.
float cosine_limit(int32_t n) {
    if (n <= 4) return -0.87f;
    if (n == 5) return -0.65f;
    if (n == 6) return -0.5f;
    if (n == 7) return -0.25f;
    if (n == 8) return 0.0f;
    return 0.1f;
}

bool atom_in_range(int32_t a) { return a >= 1 && a <= kAtomLimit; }

uint64_t pair_key(int32_t a, int32_t b) {
    const auto lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
    return (static_cast<uint64_t>(lo) << 32) | hi;
}

// Which atoms are joined by a bond, and which bonds each atom has.
class BondIndex {
public:
    explicit BondIndex(bool plain) : plain_(plain) {
        if (plain_) return;
        bonds_of_.resize(static_cast<std::size_t>(kAtomLimit) + 1);
        for_each_bond([this](int32_t b) { add(b, bond_table.bond_code[b], false); });
    }

    // The partners of the atom into the bond partner list, as BPART(atom, 0) gives them.
    void partners(int32_t atom) {
        int32_t a = atom, mode = 0;
        if (plain_) {
            BPART(a, mode);
            return;
        }
        bond_partners.count = 0;
        for (const int32_t b : bonds_of_[static_cast<std::size_t>(atom)]) add_bond_partner(atom, b, mode);
    }

    bool joined(int32_t i, int32_t j) const {
        if (!plain_) return pairs_.count(pair_key(i, j)) != 0;
        bool found = false;
        for_each_bond([&](int32_t b) {
            const int32_t code = bond_table.bond_code[b];
            const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
            found = found || (a1 == i && a2 == j) || (a1 == j && a2 == i);
        });
        return found;
    }

    // Bond b now has the code new_code (old_code before; 0 for a bond just appended).
    void changed(int32_t b, int32_t old_code, int32_t new_code) {
        if (plain_) return;
        if (old_code != 0) remove(b, old_code);
        add(b, new_code, true);
    }

private:
    std::vector<int32_t>* list_of(int32_t atom) {
        return atom_in_range(atom) ? &bonds_of_[static_cast<std::size_t>(atom)] : nullptr;
    }

    void add(int32_t b, int32_t code, bool keep_order) {
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        ++pairs_[pair_key(a1, a2)];
        // A bond of an atom with itself is listed once.
        for (const int32_t a : {a1, a1 == a2 ? 0 : a2}) {
            std::vector<int32_t>* list = list_of(a);
            if (list == nullptr) continue;
            if (keep_order) list->insert(std::lower_bound(list->begin(), list->end(), b), b);
            else list->push_back(b);
        }
    }

    void remove(int32_t b, int32_t code) {
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        const auto it = pairs_.find(pair_key(a1, a2));
        if (it != pairs_.end() && --it->second <= 0) pairs_.erase(it);
        for (const int32_t a : {a1, a2}) {
            std::vector<int32_t>* list = list_of(a);
            if (list == nullptr) continue;
            const auto at = std::lower_bound(list->begin(), list->end(), b);
            if (at != list->end() && *at == b) list->erase(at);
        }
    }

    bool plain_;
    std::unordered_map<uint64_t, int32_t> pairs_;     // bonds per atom pair
    std::vector<std::vector<int32_t>> bonds_of_;      // bond numbers of each atom, ascending
};

void store_edge(int32_t b, int32_t code, int32_t style) {
    bond_table.bond_code[b] = code;
    bond_table.style_code[b] = style;
    bond_table.kind_flag[b] = 1;
    bond_table.bond_radius[b] = kEdgeBondRadius;
}

// The bond of partner slot k when it still joins the centre (a slot the partner search
// could not fill keeps an older entry).
int32_t centre_bond(int32_t centre, int32_t k) {
    const int32_t b = bond_partners.bond[k];
    if (b < 1 || b > bond_slots_in_use()) return 0;
    const int32_t code = bond_table.bond_code[b];
    if (code == 0) return 0;
    return bond_first_atom(code) == centre || bond_second_atom(code) == centre ? b : 0;
}

}  // namespace

void POLY(int mode) {
    BondIndex index(polyhedra_switch.use_plain_scan != 0);
    const int32_t atoms = atom_table.count();
    for (int32_t centre = 1; centre <= atoms; ++centre) {
        const int32_t element = atom_table.element_code[centre];
        if (element >= 0 || element == -kCellCorner) continue;
        index.partners(centre);
        const BondPartnerList& p = bond_partners;
        const int32_t n = p.count;
        const float limit = cosine_limit(n);
        // The list keeps the first 15 partners; the count goes on.
        const int32_t stored = std::min(n, kPartnerLimit);
        int32_t edges = 0;
        for (int32_t i = 1; i <= stored; ++i) {
            for (int32_t j = 1; j <= stored; ++j) {
                if (i == j) continue;
                const float cosine = p.dx[i] * p.dx[j] + p.dy[i] * p.dy[j] + p.dz[i] * p.dz[j];
                if (cosine < limit) continue;
                const int32_t a = p.atom[i], b = p.atom[j];
                if (index.joined(a, b)) continue;
                ++edges;
                const int32_t code = make_bond_code(std::min(a, b), std::max(a, b));
                const int32_t replaced = mode == 0 && edges <= stored ? centre_bond(centre, edges) : 0;
                if (replaced != 0) {
                    const int32_t old_code = bond_table.bond_code[replaced];
                    store_edge(replaced, code, kEdgeStyle);
                    index.changed(replaced, old_code, code);
                    continue;
                }
                if (bond_table.bond_count >= kAtomLimit) {
                    WRITS(kMessageTooManyBonds);
                    return;
                }
                const int32_t added = ++bond_table.bond_count;
                store_edge(added, code, mode == 0 ? kEdgeStyle : kAddedEdgeStyle);
                index.changed(added, 0, code);
            }
        }
    }
}

}  // namespace gittron
