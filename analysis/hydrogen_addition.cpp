// A parent's hydrogens go along the directions left free by its bonds: opposite the sum of
// its bond directions (one), in the plane of a neighbour's bonds or tetrahedrally (two), or
// tetrahedrally about the bond sum (three). Parents are visited in table order and each
// hydrogen's bond is stored at once, so a later parent sees the hydrogens of earlier ones
// among its neighbour's bonds.
#include "analysis/hydrogen_addition.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/element_table.hpp"
#include "common/limits.hpp"
#include "common/model_bond_lists.hpp"
#include "common/parameter_block.hpp"
#include "shell/command_reader.hpp"
#include "shell/messages.hpp"
#include "structure/bond_search.hpp"

namespace gittron {

GITTRON_BLOCK(HydrogenSwitch, hydrogen_switch);

namespace {

using Vec = std::array<double, 3>;

constexpr int32_t kCellCorner = 1;
constexpr int32_t kAddedAtomFlags = 90000;
constexpr float kHydrogenRadius = 1.2f;
constexpr float kReducedHydrogenRadius = 0.24f;

Vec operator+(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec operator-(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec operator*(double s, const Vec& a) { return {s * a[0], s * a[1], s * a[2]}; }
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Unit vector of v; a squared length below 1e-8 counts as 1e-8.
Vec NORM(const Vec& v) { return (1.0 / std::sqrt(std::max(dot(v, v), 1e-8))) * v; }

// A vector perpendicular to the unit vector u.
Vec perpendicular(const Vec& u) {
    if (std::fabs(u[0]) >= 0.1 || std::fabs(u[1]) >= 0.1) return {u[1], -u[0], 0.0};
    return {0.0, u[2], -u[1]};
}

int32_t hydrogen_code() { return element_table.symbol_code[1]; }

// Boron 0, carbon 1, nitrogen 2, oxygen 3, any other element -2. Selected atoms carry a
// negative element code, so the element comes through element_of.
int32_t element_class(int32_t atom) {
    const int32_t e = element_of(atom);
    for (int32_t k = 0; k <= 3; ++k) {
        if (e == element_table.symbol_code[5 + k]) return k;
    }
    return -2;
}

Vec position_of(int32_t atom) { return {atom_table.x[atom], atom_table.y[atom], atom_table.z[atom]}; }

// The unit vector from the atom to stored partner k of the bond partner list.
Vec partner_direction(int32_t k) { return {bond_partners.dx[k], bond_partners.dy[k], bond_partners.dz[k]}; }

// The bonds of each atom in table order. The lists grow with every hydrogen's bond, so they
// always answer as the bond table stands; the plain form scans the bond table instead.
class PartnerIndex {
public:
    explicit PartnerIndex(bool plain) : plain_(plain) {
        if (plain_) return;
        bonds_of_.resize(static_cast<std::size_t>(atoms_in_use()) + 1);
        for_each_bond([this](int32_t b) { bond_added(b); });
    }

    // The partners of the atom, with unit vectors and bond lengths, as BPART(atom, 0) gives them.
    void partners(int32_t atom) const {
        int32_t a = atom, mode = 0;
        if (plain_) {
            BPART(a, mode);
            return;
        }
        bond_partners.count = 0;
        if (static_cast<std::size_t>(atom) >= bonds_of_.size()) return;
        for (int32_t b : bonds_of_[static_cast<std::size_t>(atom)]) add_bond_partner(atom, b, mode);
    }

    void bond_added(int32_t b) {
        if (plain_) return;
        const int32_t code = bond_table.bond_code[b];
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        list(a1, b);
        if (a2 != a1) list(a2, b);
    }

private:
    void list(int32_t atom, int32_t b) {
        if (atom < 1 || atom > kAtomLimit) return;
        if (static_cast<std::size_t>(atom) >= bonds_of_.size()) bonds_of_.resize(static_cast<std::size_t>(atom) + 1);
        bonds_of_[static_cast<std::size_t>(atom)].push_back(b);
    }

    bool plain_;
    std::vector<std::vector<int32_t>> bonds_of_;
};

// Appends a hydrogen at h bonded to the parent; false (message 308 or -308) when a table is full.
bool ADDH(int32_t parent, const Vec& h, PartnerIndex& index) {
    if (atom_table.atom_count >= kAtomLimit) {
        WRITS(kMessageTooManyAtoms);
        return false;
    }
    if (bond_table.bond_count >= kAtomLimit) {
        WRITS(kMessageTooManyBonds);
        return false;
    }
    const int32_t n = ++atom_table.atom_count;
    atom_table.element_code[n] = hydrogen_code();
    atom_table.label_code[n] = atom_table.label_code[parent];
    atom_table.colour_code[n] = 122;
    atom_table.flag_word[n] = kAddedAtomFlags;
    atom_table.label_position[n] = 0;
    atom_table.radius[n] = std::abs(parameters.model_code) % 10 == 0 ? kReducedHydrogenRadius : kHydrogenRadius;
    atom_table.x[n] = static_cast<float>(h[0]);
    atom_table.y[n] = static_cast<float>(h[1]);
    atom_table.z[n] = static_cast<float>(h[2]);
    atom_table.tolerance_factor[n] = 0.0f;
    atom_table.element_radius[n] = 0.0f;
    const int32_t b = ++bond_table.bond_count;
    bond_table.bond_code[b] = make_bond_code(parent, n);
    bond_table.style_code[b] = kAtomBondStyle;
    bond_table.kind_flag[b] = 1;
    bond_table.bond_radius[b] = kAtomBondRadius;
    index.bond_added(b);
    return true;
}

// The positions of up to `number` hydrogens on the parent in the geometry, from the parent's
// bond partner list (just filled). The one-partner pair looks at the partner's own bonds.
std::vector<Vec> hydrogen_positions(int32_t parent, int32_t number, int32_t geometry, double d,
                                    const PartnerIndex& index) {
    const int32_t count = bond_partners.count;
    const int32_t stored = std::min(count, kPartnerLimit);
    Vec u{0.0, 0.0, 0.0};
    for (int32_t k = 1; k <= stored; ++k) u = u + partner_direction(k);
    u = NORM(u);
    std::array<Vec, 4> b{};
    for (int32_t k = 1; k <= std::min(stored, 3); ++k) b[static_cast<std::size_t>(k)] = partner_direction(k);
    const int32_t first_partner = bond_partners.atom[1];

    const double radians = parameters.radians_per_degree;
    const double a = d * std::cos(60.0 * radians), bb = d * std::sin(60.0 * radians);
    const double e = 0.57735 * d, f = 0.81650 * d;
    const double c70 = d * std::cos(70.53 * radians), s70 = d * std::sin(70.53 * radians);
    const double s30 = s70 * std::sin(30.0 * radians), c30 = s70 * std::cos(30.0 * radians);
    const Vec p = position_of(parent);

    std::vector<Vec> out;
    if (geometry == 1) {
        if (count <= 2) {
            out.push_back(p - d * u);
        } else {
            const Vec n = NORM(cross(b[2] - b[1], b[3] - b[1]));
            out.push_back(dot(n, u) > 0.0 ? p - d * n : p + d * n);
        }
    } else if (geometry == 2) {
        Vec w{};
        double along = e, across = f;
        if (count == 1) {
            along = a;
            across = bb;
            index.partners(first_partner);
            // Two of the partner's first three bonds other than the one to the parent.
            std::array<int32_t, 2> pick{};
            int32_t picked = 0;
            if (bond_partners.count >= 3) {
                for (int32_t k = 1; k <= 3 && picked < 2; ++k) {
                    if (bond_partners.atom[k] != parent) pick[static_cast<std::size_t>(picked++)] = k;
                }
            }
            w = picked == 2 ? partner_direction(pick[0]) - partner_direction(pick[1]) : perpendicular(u);
        } else {
            w = cross(u, b[2] - b[1]);
        }
        w = NORM(w);
        out.push_back(p - along * u + across * w);
        if (number >= 2) out.push_back(p - along * u - across * w);
    } else if (geometry == 3) {
        const Vec w = NORM(perpendicular(u));
        const Vec q = NORM(cross(u, w));
        out.push_back(p + s70 * w - c70 * u);
        out.push_back(p + c30 * q - s30 * w - c70 * u);
        out.push_back(p - c30 * q - s30 * w - c70 * u);
    }
    if (static_cast<int32_t>(out.size()) > number) out.resize(static_cast<std::size_t>(std::max(number, 0)));
    return out;
}

}  // namespace

void NHAUT(int32_t k, int32_t& number, int32_t& geometry) {
    geometry = 0;
    if (k < 0) return;
    if (k == 0) {
        geometry = 1;
        return;
    }
    const int32_t m = std::min(bond_partners.count, 4);
    int32_t hydrogens = 0;
    int32_t highest = 0;
    std::array<int32_t, 5> order{};
    for (int32_t j = 1; j <= m; ++j) {
        const int32_t partner = bond_partners.atom[j];
        if (element_of(partner) == hydrogen_code()) {
            ++hydrogens;
            continue;
        }
        const float limit = 1.54f - 0.05f * static_cast<float>(element_class(partner) + k);
        const float length = bond_partners.distance[j];
        int32_t mark = 0;
        if (length < limit) mark = length < limit - 0.16f ? 2 : 1;
        order[static_cast<std::size_t>(j)] = mark;
        highest = std::max(highest, mark);
    }
    if (k == 3) {
        number = 2 - m - highest;
        geometry = 3;
    } else if (k == 2) {
        if (m - hydrogens == 2 && (order[1] == 0 || order[2] == 0) && highest != 0) {
            number = 1;
            geometry = 1;
        } else {
            number = 3 - m - highest;
            geometry = number + 1;
        }
    } else {
        number = 4 - m - highest;
        geometry = number;
    }
}

void HADD() {
    const CommandReaderBlock& r = command_reader;
    // An expression that chose nothing adds nothing (it does not mean the whole model).
    if (r.no_selection_flag != 0) return;
    const int32_t given = std::min(r.integer_arguments[1], 3);
    const int32_t given_geometry = std::min(r.integer_arguments[2], 3);
    const bool automatic = given == 0;
    const bool selected_only = r.hide_mark != 0;
    PartnerIndex index(hydrogen_switch.plain_scan != 0);
    const int32_t atoms = atoms_in_use();
    for (int32_t i = 1; i <= atoms; ++i) {
        if (selected_only && atom_table.element_code[i] >= 0) continue;
        const int32_t e = element_of(i);
        if (e == kCellCorner || e == hydrogen_code()) continue;
        index.partners(i);
        if (bond_partners.count < 1) continue;
        const int32_t k = element_class(i);
        const double d = 1.13 - 0.06 * k;
        int32_t number = given;
        int32_t geometry = given_geometry != 0 ? given_geometry : given;
        if (automatic) {
            NHAUT(k, number, geometry);
        } else if (given_geometry == 0 && ((k == 3 && given == 1) || (k == 2 && given == 2))) {
            geometry = 3;
        }
        if (number < 1) continue;
        for (const Vec& h : hydrogen_positions(i, number, geometry, d, index)) {
            if (!ADDH(i, h, index)) return;
        }
    }
}

}  // namespace gittron
