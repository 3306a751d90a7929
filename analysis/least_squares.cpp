// LSQPL 1-6: the normal of the best plane through the atoms with flag 1, the best line
// through the atoms with flag 2, or the axis of a chosen bond.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "analysis/geometric_analyses.hpp"
#include "analysis/selection_words.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/model_dataset.hpp"
#include "common/parameter_block.hpp"
#include "common/view_block.hpp"
#include "shell/messages.hpp"
#include "structure/atom_flags.hpp"

namespace gittron {

GITTRON_BLOCK(GeometrySwitches, geometry_switches);

// Groups by connectivity and the completion of molecules (modes 7 and above).
void molecule_groups(int mode);

namespace {

constexpr double kShortest = 1e-6;  // shorter results cannot give a direction

using Vec = std::array<double, 3>;

Vec position(int32_t i) { return {atom_table.x[i], atom_table.y[i], atom_table.z[i]}; }
Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vec& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

void fail(int message) {
    WRITS(message);
    selection_stop_flag() = 1;
}

// The unit result into the direction vector; a result too short for a direction fails.
void set_direction(const Vec& raw) {
    const double l = norm(raw);
    if (!(l >= kShortest)) {
        fail(kMessageFitFailed);
        return;
    }
    for (int k = 0; k < 3; ++k) view_block.direction_vector[k + 1] = static_cast<float>(raw[static_cast<std::size_t>(k)] / l);
}

// Eigenvalue of the symmetric moment matrix m (row by row): the smallest for a plane, the
// largest for a line, from the closed form of the three roots of its characteristic
// polynomial (an iteration converges too slowly at the double root of collinear atoms).
// False when the wanted root does not stand apart from its neighbour: the direction is then
// undefined (collinear atoms for a plane, atoms spread evenly about an axis for a line).
bool extreme_eigenvalue(const std::array<double, 9>& m, bool plane, double& mu) {
    const double sxx = m[0], syy = m[4], szz = m[8], sxy = m[1], sxz = m[2], syz = m[5];
    const double mean = (sxx + syy + szz) / 3.0;
    const double off = sxy * sxy + sxz * sxz + syz * syz;
    const double spread2 = (sxx - mean) * (sxx - mean) + (syy - mean) * (syy - mean) + (szz - mean) * (szz - mean) + 2.0 * off;
    const double w = std::sqrt(spread2 / 6.0);
    if (!(w > 0.0)) return false;  // all three equal
    const double bxx = (sxx - mean) / w, byy = (syy - mean) / w, bzz = (szz - mean) / w;
    const double bxy = sxy / w, bxz = sxz / w, byz = syz / w;
    const double half_det =
        (bxx * (byy * bzz - byz * byz) - bxy * (bxy * bzz - byz * bxz) + bxz * (bxy * byz - byy * bxz)) / 2.0;
    const double angle = std::acos(std::clamp(half_det, -1.0, 1.0)) / 3.0;
    const double largest = mean + 2.0 * w * std::cos(angle);
    const double smallest = mean + 2.0 * w * std::cos(angle + 2.0 * std::numbers::pi / 3.0);
    const double middle = 3.0 * mean - largest - smallest;
    const double gap = plane ? middle - smallest : largest - middle;
    if (!(gap > 1e-6 * std::max(std::fabs(largest), std::fabs(smallest)))) return false;
    mu = plane ? smallest : largest;
    return true;
}

// Eigenvector of m for the eigenvalue mu: the longest cross product of two rows of m - mu I
// (each is perpendicular to both rows, so it spans the null space when that is a line).
bool eigenvector(const std::array<double, 9>& m, double mu, Vec& v) {
    const Vec r1{m[0] - mu, m[1], m[2]}, r2{m[3], m[4] - mu, m[5]}, r3{m[6], m[7], m[8] - mu};
    const std::array<Vec, 3> candidates{cross(r1, r2), cross(r1, r3), cross(r2, r3)};
    double best = 0.0, scale = 0.0;
    for (const Vec& r : {r1, r2, r3}) scale = std::max(scale, norm(r));
    for (const Vec& c : candidates) {
        if (norm(c) > best) {
            best = norm(c);
            v = c;
        }
    }
    return best > 1e-12 * std::max(scale * scale, 1e-30) && best > 0.0;
}

void plane_or_line(int mode) {
    const bool plane = mode == 1;
    const int flag = plane ? kFlagPlane : kFlagLine;
    const int32_t n = atoms_in_use();
    std::vector<int32_t> atoms;
    for (int32_t i = 1; i <= n; ++i) {
        if (flag_is_set(atom_table.flag_word[i], flag)) atoms.push_back(i);
    }
    const std::size_t need = plane ? 3 : 2;
    if (atoms.size() < need) {
        fail(kMessageFitFailed);
        return;
    }
    if (atoms.size() == need) {
        const Vec p1 = position(atoms[0]), p2 = position(atoms[1]);
        set_direction(plane ? cross(minus(p2, p1), minus(position(atoms[2]), p1)) : minus(p2, p1));
        return;
    }
    Vec sum{0.0, 0.0, 0.0};
    for (int32_t i : atoms) {
        const Vec p = position(i);
        for (std::size_t k = 0; k < 3; ++k) sum[k] += p[k];
    }
    const double count = static_cast<double>(atoms.size());
    for (std::size_t k = 0; k < 3; ++k) view_block.shift_vector[static_cast<int>(k) + 1] = static_cast<float>(-sum[k] / count);
    std::array<double, 9> m{};
    for (int32_t i : atoms) {
        const Vec p = position(i);
        const Vec d{p[0] - sum[0] / count, p[1] - sum[1] / count, p[2] - sum[2] / count};
        for (std::size_t r = 0; r < 3; ++r) {
            for (std::size_t c = 0; c < 3; ++c) m[r * 3 + c] += d[r] * d[c];
        }
    }
    double mu = 0.0;
    Vec v{};
    if (!extreme_eigenvalue(m, plane, mu) || !eigenvector(m, mu, v)) {
        fail(kMessageFitFailed);
        return;
    }
    set_direction(v);
}

// A kept axis bond is usable while its slot still joins the two kept atoms.
bool kept_bond_usable() {
    const ParameterBlock& p = parameters;
    const int32_t b = p.axis_bond;
    if (b < 1 || b > bond_slots_in_use() || p.axis_atom_1 < 1 || p.axis_atom_2 < 1) return false;
    const int32_t code = bond_table.bond_code[b];
    if (code == 0) return false;
    const int32_t i = bond_first_atom(code), j = bond_second_atom(code);
    return (i == p.axis_atom_1 && j == p.axis_atom_2) || (i == p.axis_atom_2 && j == p.axis_atom_1);
}

void bond_axis() {
    ParameterBlock& p = parameters;
    const int32_t state = selection_state();
    if (state == 0) {
        if (!kept_bond_usable()) {
            fail(kMessageAtomCodesNotUnique);
            return;
        }
        int32_t& code = bond_table.bond_code[p.axis_bond];
        code = -std::abs(code);
    } else if (state == 2 && view_block.selection.reference_atom_count == 2) {
        p.axis_atom_1 = view_block.reference_atoms[0][1];
        p.axis_atom_2 = view_block.reference_atoms[0][2];
        p.axis_bond = 0;
        for_each_bond([&](int32_t b) {
            if (p.axis_bond == 0 && bond_table.bond_code[b] < 0) p.axis_bond = b;
        });
    } else {
        fail(kMessageAtomCodesNotUnique);
        return;
    }
    const int32_t a1 = p.axis_atom_1, a2 = p.axis_atom_2;
    const int32_t n = atoms_in_use();
    if (a1 < 1 || a1 > n || a2 < 1 || a2 > n) {
        fail(kMessageAtomCodesNotUnique);
        return;
    }
    // The following turn moves only the selected atoms.
    view_block.move_selection_word = 2;
    for (int k = 1; k <= 3; ++k) {
        const float first = k == 1 ? atom_table.x[a1] : k == 2 ? atom_table.y[a1] : atom_table.z[a1];
        const float second = k == 1 ? atom_table.x[a2] : k == 2 ? atom_table.y[a2] : atom_table.z[a2];
        view_block.direction_vector[k] = second - first;
        view_block.shift_vector[k] = -first;
    }
    selection_state() = 3;
    atom_table.label_code[a2] = -std::abs(atom_table.label_code[a2]);
    FICOGR(1);
}

}  // namespace

void LSQPL(int mode) {
    const int m = std::abs(mode);
    selection_stop_flag() = 0;
    if (m >= 1 && m <= 5) {
        plane_or_line(m);
    } else if (m == 6) {
        bond_axis();
    } else if (m >= 7) {
        molecule_groups(mode);
    }
}

}  // namespace gittron
