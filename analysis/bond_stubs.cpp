// Bond stubs. A cut-off atom moves along its bond towards its partner so that a fraction t
// of the gap between the two spheres stays, and shrinks to 1/100,000 of its effective
// radius; for every further partner a shrunk copy (flag 13) stands on that bond instead.
// Undoing inverts the move with the same t and deletes the copies. Atoms and bonds that go
// are marked (negative codes) and deleted at the end by the parameter changer.
#include "analysis/bond_stubs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "analysis/parameter_changer.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/limits.hpp"
#include "common/parameter_block.hpp"
#include "shell/command_reader.hpp"
#include "shell/messages.hpp"
#include "structure/atom_flags.hpp"

namespace gittron {

namespace {

constexpr int kFlagStubCopy = 13;
constexpr float kShrink = 100000.0f;       // a stub's radius is its effective radius / this
constexpr float kStubRadius = 0.00011f;    // radii up to this are stubs already
constexpr float kFullRadiusFactor = 5.0f;  // full radii are 5 x the effective ones

using Vec = std::array<float, 3>;

bool flag(int32_t i, int f) { return flag_is_set(atom_table.flag_word[i], f); }
void mark_atom(int32_t i) { atom_table.element_code[i] = -std::abs(atom_table.element_code[i]); }
Vec position(int32_t i) { return {atom_table.x[i], atom_table.y[i], atom_table.z[i]}; }
void place(int32_t i, const Vec& p) {
    atom_table.x[i] = p[0];
    atom_table.y[i] = p[1];
    atom_table.z[i] = p[2];
}

struct Partner {
    int32_t atom;
    int32_t bond;
};

class StubRun {
public:
    StubRun(int32_t sub, float t) : sub_(sub), t_(t) {
        const int32_t hide = command_reader.hide_mark;
        const bool atoms_selected = hide == 1 || hide == 3;
        atoms_ = atoms_in_use();
        candidate_.assign(static_cast<std::size_t>(atoms_) + 1, 0);
        for (int32_t i = 1; i <= atoms_; ++i) {
            const bool c = atoms_selected ? atom_table.element_code[i] < 0 : element_of(i) != 1;
            candidate_[static_cast<std::size_t>(i)] = c ? 1 : 0;
            atom_table.element_code[i] = std::abs(atom_table.element_code[i]);
        }
        // Only the bonds this run marks are deleted, never ones a selection chose.
        bonds_of_.resize(static_cast<std::size_t>(atoms_) + 1);
        for_each_bond([&](int32_t b) {
            int32_t& code = bond_table.bond_code[b];
            code = std::abs(code);
            const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
            if (in_model(a1)) bonds_of_[static_cast<std::size_t>(a1)].push_back(b);
            if (in_model(a2) && a2 != a1) bonds_of_[static_cast<std::size_t>(a2)].push_back(b);
        });
        command_reader.hide_mark = 3;
        full_radii_ = parameters.model_code % 10 != 0;
    }

    void run() {
        for (int32_t a = 1; a <= atoms_; ++a) {
            if (is_candidate(a) && flag(a, kFlagExpand)) reshape(a);
        }
        if (reshaping()) {
            for_each_bond([](int32_t b) {
                int32_t& code = bond_table.bond_code[b];
                const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
                const int32_t n = atoms_in_use();
                const bool both = a1 >= 1 && a1 <= n && a2 >= 1 && a2 <= n && flag(a1, kFlagExpand) && flag(a2, kFlagExpand);
                if (both) code = -std::abs(code);
            });
            CHAPAR(8);
        }
        CHAPAR(72);
    }

private:
    bool in_model(int32_t a) const { return a >= 1 && a <= atoms_; }
    bool is_candidate(int32_t a) const { return in_model(a) && candidate_[static_cast<std::size_t>(a)] != 0; }
    bool reshaping() const { return sub_ != 0 && sub_ != 2; }
    float effective(float r) const { return full_radii_ ? r / kFullRadiusFactor : r; }

    // The bonded atoms of a that take part and are not cut off themselves, in bond order.
    std::vector<Partner> partners(int32_t a) const {
        std::vector<Partner> out;
        for (const int32_t b : bonds_of_[static_cast<std::size_t>(a)]) {
            const int32_t code = bond_table.bond_code[b];
            if (code == 0) continue;
            const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
            const int32_t p = a1 == a ? a2 : a1;
            if (p == a || !is_candidate(p) || flag(p, kFlagExpand)) continue;
            out.push_back({p, b});
        }
        return out;
    }

    void reshape(int32_t a) {
        float& radius = atom_table.radius[a];
        float r_s = 0.0f;
        if (sub_ == 2) {
            if (radius > kStubRadius) return;
            radius *= kShrink;
            r_s = radius;
        } else if (sub_ != 0) {
            if (radius < kStubRadius) return;
            r_s = effective(radius);
        }
        const std::vector<Partner> list = partners(a);
        if (list.empty()) {
            mark_atom(a);
            return;
        }
        if (sub_ == 0) return;
        // Every stub is measured from where the atom stood before this run.
        const Vec from = position(a);
        for (std::size_t k = 0; k < list.size(); ++k) {
            const int32_t p = list[k].atom;
            const float r_p = effective(atom_table.radius[p]);
            const Vec at = position(p);
            const Vec v{from[0] - at[0], from[1] - at[1], from[2] - at[2]};
            const float d = std::max(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 0.001f);
            const float s = sub_ == 2 ? ((d - r_p) / t_ + r_p + r_s) / d : ((d - r_p - r_s) * t_ + r_p) / d;
            const Vec stub{at[0] + s * v[0], at[1] + s * v[1], at[2] + s * v[2]};
            if (k == 0) {
                place(a, stub);
            } else if (!add_copy(a, list[k], stub, r_s)) {
                break;
            }
        }
        if (sub_ == 2) {
            if (flag(a, kFlagStubCopy)) {
                mark_atom(a);
            } else if (full_radii_) {
                radius *= kFullRadiusFactor;
            }
        } else {
            radius = r_s / kShrink;
        }
    }

    // A shrunk copy of a at the stub on partner's bond, bonded to the partner like a was;
    // a's own bond to it goes. False when the atom or bond table is full.
    bool add_copy(int32_t a, const Partner& partner, const Vec& stub, float r_s) {
        if (atom_table.atom_count >= kAtomLimit) {
            if (!atoms_full_shown_) WRITS(kMessageTooManyAtoms);
            atoms_full_shown_ = true;
            return false;
        }
        if (bond_slots_in_use() >= kAtomLimit) {
            if (!bonds_full_shown_) WRITS(kMessageTooManyBonds);
            bonds_full_shown_ = true;
            return false;
        }
        const int32_t c = ++atom_table.atom_count;
        atom_table.copy_atom(c, a);
        place(c, stub);
        atom_table.label_position[c] = 0;
        atom_table.radius[c] = r_s / kShrink;
        atom_table.flag_word[c] = with_flag(atom_table.flag_word[c], kFlagStubCopy, true);

        const int32_t b = partner.bond;
        const int32_t old_code = bond_table.bond_code[b];
        const int32_t nb = ++bond_table.bond_count;
        bond_table.bond_code[nb] = bond_first_atom(old_code) == a ? make_bond_code(c, partner.atom)
                                                                  : make_bond_code(partner.atom, c);
        bond_table.style_code[nb] = bond_table.style_code[b];
        bond_table.kind_flag[nb] = bond_table.kind_flag[b];
        bond_table.bond_radius[nb] = bond_table.bond_radius[b];
        bond_table.bond_code[b] = -std::abs(old_code);
        return true;
    }

    int32_t sub_;
    float t_;
    int32_t atoms_ = 0;
    bool full_radii_ = false;
    bool atoms_full_shown_ = false, bonds_full_shown_ = false;
    std::vector<char> candidate_;
    std::vector<std::vector<int32_t>> bonds_of_;  // bond numbers of each atom, ascending
};

}  // namespace

void FORM(int code) {
    const int32_t magnitude = std::abs(code);
    const int32_t main = magnitude / 10, sub = magnitude % 10;
    if (main >= 2 && main <= 4) return;
    const float given = command_reader.real_arguments[2];
    const float t = given > 0.001f ? std::min(given, 1.0f) : 0.5f;
    StubRun run(sub, t);
    run.run();
}

}  // namespace gittron
