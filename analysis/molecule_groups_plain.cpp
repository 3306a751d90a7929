// The steps of the molecule completion as plain scans: every atom against every atom of the
// model. The hashed forms give the same results; these stay as their test oracle.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysis/molecule_group_steps.hpp"
#include "structure/atom_flags.hpp"

namespace gittron::molecule_steps {

namespace {

void move_group(int32_t group, int32_t start, const Vec& by, int32_t new_group) {
    const int32_t n = atoms_in_use();
    for (int32_t a = start; a <= n; ++a) {
        if (pseudo(a) || group_of(a) != group) continue;
        atom_table.x[a] += by[0];
        atom_table.y[a] += by[1];
        atom_table.z[a] += by[2];
        set_group(a, new_group);
    }
}

void remove_group(int32_t g, int32_t start) {
    weight(g) = 0.0f;
    const int32_t n = atoms_in_use();
    for (int32_t a = start; a <= n; ++a) {
        if (group_of(a) == g && !pseudo(a)) mark(a);
    }
}

}  // namespace

// Step 5: fragments of one molecule a cell translation apart are joined.
bool join_fragments_plain(int32_t start, const Translations& cell, Progress& progress) {
    const int32_t n = atoms_in_use();
    const int32_t step = progress.step(7);
    for (int32_t m = start; m <= n; ++m) {
        if ((m - start) % step == step - 1 && !progress.at(static_cast<double>(m) * 0.333 / n)) return false;
        if (pseudo(m) || !flag(m, kFlagExpand) || flag(m, kFlagMarker)) continue;
        for (int32_t e = start; e <= n; ++e) {
            if (e == m || pseudo(e) || flag(e, kFlagMarker)) continue;
            const Vec pm = position(m), pe = position(e);
            const Vec d{pm[0] - pe[0], pm[1] - pe[1], pm[2] - pe[2]};
            std::array<int, 3> ijk{};
            if (!cell.find(d, ijk)) continue;
            const int32_t gm = group_of(m), ge = group_of(e);
            if (gm == ge) continue;
            if (ge > gm) {
                move_group(ge, start, d, gm);
            } else {
                move_group(gm, start, {-d[0], -d[1], -d[2]}, ge);
            }
            weight(std::max(gm, ge)) = 0.0f;
            weight(std::min(gm, ge)) = 1.0f;
        }
    }
    return true;
}

// Step 6: a molecule whose centre lies beyond a third of a cell outside moves back.
void centre_groups_plain(int32_t start, int32_t groups, const Translations& cell) {
    const int32_t n = atoms_in_use();
    for (int32_t g = 1; g <= groups; ++g) {
        if (!counts(g)) continue;
        CrystalSum sum;
        for (int32_t a = start; a <= n; ++a) {
            if (group_of(a) == g && !marked(a) && !pseudo(a) && !flag(a, kFlagMarker)) sum.add(a);
        }
        const Vec by = sum.move(cell);
        if (by == Vec{0.0f, 0.0f, 0.0f}) continue;
        for (int32_t a = start; a <= n; ++a) {
            if (group_of(a) != g || marked(a) || pseudo(a)) continue;
            atom_table.x[a] += by[0];
            atom_table.y[a] += by[1];
            atom_table.z[a] += by[2];
        }
    }
}

// Step 7: atoms on cell faces (flag 9) and the face weight of their groups.
void mark_face_groups_plain(int32_t start, int32_t groups, const Translations& cell) {
    const int32_t n = atoms_in_use();
    for (int32_t g = 1; g <= groups; ++g) {
        if (!counts(g)) continue;
        std::array<bool, 3> axes{false, false, false};
        for (int32_t a = start; a <= n; ++a) {
            if (group_of(a) != g || pseudo(a) || flag(a, kFlagMarker)) continue;
            set_flag(a, kFlagExpand, false);
            const Vec fa = crystal(a);
            if (inside_cell(fa)) continue;
            for (int32_t f = start; f <= n; ++f) {
                if (f == a || group_of(f) != g || pseudo(f) || flag(f, kFlagMarker)) continue;
                face_partner(a, fa, f, cell, axes);
            }
        }
        set_face_weight(g, axes);
    }
}

// Step 8: groups without a given atom go; within a group, the later of two atoms in one
// place goes.
void keep_groups_plain(int32_t start, int32_t groups, bool keep_faces) {
    const int32_t n = atoms_in_use();
    for (int32_t g = 1; g <= groups; ++g) {
        if (!counts(g)) continue;
        bool given = false;
        for (int32_t a = start; a <= n && !given; ++a) {
            given = group_of(a) == g && !pseudo(a) && !marked(a) && flag(a, kFlagGiven);
        }
        if (!(keep_faces && weight(g) > 1.5f) && !given) {
            remove_group(g, start);
            continue;
        }
        for (int32_t a = start; a <= n; ++a) {
            if (group_of(a) != g || pseudo(a) || marked(a)) continue;
            for (int32_t b = a + 1; b <= n; ++b) {
                if (group_of(b) == g && !pseudo(b) && !marked(b) && coincide(position(a), position(b))) mark(b);
            }
        }
    }
}

// Step 9: a later molecule that repeats an atom name of an earlier one goes.
void remove_repeats_plain(int32_t start, int32_t groups, bool keep_faces) {
    const int32_t n = atoms_in_use();
    auto usable = [&](int32_t a) { return !pseudo(a) && !marked(a) && !flag(a, kFlagMarker); };
    auto low = [](int32_t a) { return std::abs(atom_table.label_code[a]) % kGroupFactor; };
    for (int32_t g = 1; g <= groups; ++g) {
        if (!counts(g) || (keep_faces && weight(g) > 1.5f)) continue;
        for (int32_t i = start; i <= n; ++i) {
            if (group_of(i) != g || !usable(i)) continue;
            std::vector<int32_t> repeats;
            for (int32_t j = start; j <= n; ++j) {
                const int32_t h = group_of(j);
                if (h <= g || !counts(h) || !usable(j)) continue;
                if (element_of(j) == element_of(i) && low(j) == low(i) &&
                    std::find(repeats.begin(), repeats.end(), h) == repeats.end()) {
                    repeats.push_back(h);
                }
            }
            if (repeats.empty()) continue;
            for (int32_t h : repeats) remove_group(h, start);
            break;
        }
    }
}

// Copies made by the distance search: one standing on another atom goes (its twin gets flag
// 12 in mode 10); one alone is a cut-off atom (flag 9, a third of its radius).
void duplicate_copies_plain(int mode, int32_t start) {
    const int32_t n = atoms_in_use();
    for (int32_t i = start; i <= n; ++i) {
        if (marked(i) || pseudo(i) || !flag(i, kFlagMarker)) continue;
        int32_t twin = 0;
        for (int32_t j = start; j <= n && twin == 0; ++j) {
            if (j != i && !marked(j) && !pseudo(j) && coincide(position(i), position(j))) twin = j;
        }
        settle_copy(mode, i, twin);
    }
}

}  // namespace gittron::molecule_steps
