// DRILL: the ligands of each centre in a right-handed frame fixed by its first bonds, with
// a warning when a unit-cell edge passes through the centre's sphere. The bonds come from
// the bond iterator, so a deleted bond (code 0) never shows up as a bond of atom 0.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "analysis/listing_pager.hpp"
#include "analysis/neighbour_lists.hpp"
#include "analysis/neighbour_listing.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/parameter_block.hpp"
#include "common/view_block.hpp"
#include "platform/record_format.hpp"
#include "shell/command_reader.hpp"
#include "shell/text_lines.hpp"
#include "structure/atom_flags.hpp"
#include "structure/view_geometry.hpp"

namespace gittron {

namespace {

using Vec = std::array<double, 3>;

Vec position(int32_t atom) { return {atom_table.x[atom], atom_table.y[atom], atom_table.z[atom]}; }
Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// The length is held at 0.000001 or more, so a zero vector comes back as zero instead of dividing
// by zero. Callers can therefore pass a vanishing cross product without getting NaN.
Vec unit(const Vec& a) {
    const double l = std::max(std::sqrt(dot(a, a)), 0.000001);
    return {a[0] / l, a[1] / l, a[2] / l};
}

// Atoms count from 1, so the index is checked against both ends before colour_code is read. A
// negative colour code makes an atom invisible.
bool visible(int32_t atom) { return atom >= 1 && atom <= atoms_in_use() && atom_table.colour_code[atom] >= 0; }

// The centre lies within its radius of the line of a cell edge.
bool edge_through(int32_t centre, int32_t b) {
    const int32_t code = bond_table.bond_code[b];
    const Vec p1 = position(bond_first_atom(code));
    const Vec u = minus(position(bond_second_atom(code)), p1);
    const Vec w = minus(position(centre), p1);
    const double uu = dot(u, u);
    double d2 = dot(w, w);
    // Pythagoras: the squared distance to the line is the squared length of w less the square of
    // its projection on u. With w = (3, 4, 0) and u = (10, 0, 0) this is 25 - 900 / 100 = 16, a
    // distance of 4. An edge of almost no length skips the division and leaves the distance to its
    // first end.
    if (uu > 1.0e-12) d2 -= dot(w, u) * dot(w, u) / uu;
    const double r = atom_table.radius[centre];
    return d2 <= r * r;
}

// Orthogonal axes: e1 points along the first ligand, e2 lies in the plane of the two defining
// vectors, and e3 is normal to that plane.
struct Frame {
    Vec e1, e2, e3;
};

// Needs at least two vectors, which show_ligands checks before it calls.
Frame local_frame(const std::vector<Vec>& v) {
    Frame f;
    f.e1 = unit(v[0]);
    Vec r = v[1];
    const Vec sum{v[0][0] + v[1][0], v[0][1] + v[1][1], v[0][2] + v[1][2]};
    // The sum vanishes when the second vector is the opposite of the first. Their cross product
    // would then be zero and give no normal, so another vector has to take its place.
    if (std::fabs(sum[0]) < 0.00001 && std::fabs(sum[1]) < 0.00001 && std::fabs(sum[2]) < 0.00001) {
        // Two opposite ligands: the third fixes the frame, else any direction off the line.
        if (v.size() >= 3) {
            r = v[2];
        } else if (std::fabs(f.e1[1]) >= 0.001 || std::fabs(f.e1[2]) >= 0.001) {
            r = {0.0, f.e1[2], f.e1[1]};
        } else {
            r = {f.e1[2], 0.0, f.e1[0]};
        }
    }
    // The order matters: e3 needs only e1 and r, and e2 then follows from e3 and e1, which makes
    // the frame right-handed. For ligands (2, 0, 0) and (1, 1, 0), e1 is (1, 0, 0), e3 is (0, 0,
    // 1) and e2 is (0, 1, 0).
    f.e3 = unit(cross(f.e1, r));
    f.e2 = unit(cross(f.e3, f.e1));
    return f;
}

// The two lists run in parallel: v[k] is the vector from the centre to ligands[k]. A single ligand
// defines no frame, so it is listed at x = its distance with the other coordinates and both angles
// zero.
void show_ligands(const std::vector<int32_t>& ligands, const std::vector<Vec>& v) {
    show_line("  Atom     #     Xint  Yint  Zint      Phi     Rho     Dist");
    const Frame f = v.size() >= 2 ? local_frame(v) : Frame{};
    for (std::size_t k = 0; k < ligands.size(); ++k) {
        const double d = std::sqrt(dot(v[k], v[k]));
        double x = d, y = 0.0, z = 0.0, phi = 0.0, rho = 0.0;
        if (v.size() >= 2) {
            x = dot(f.e1, v[k]);
            y = dot(f.e2, v[k]);
            z = dot(f.e3, v[k]);
            // Rho is the angle between the ligand and e1. The clamp keeps a quotient such as
            // 1.0000000002, left by rounding, inside the domain of acos.
            rho = std::acos(std::clamp(x / std::max(d, 0.000001), -1.0, 1.0)) * parameters.degrees_per_radian;
            if (std::fabs(rho) >= 0.001) {
                // PHIBER takes its two components from work_vector and leaves the angle there, so
                // both must be set before the call and the result read straight after it. A ligand
                // along e1 has no azimuth and keeps phi at 0.
                work_vector.x = static_cast<float>(y);
                work_vector.y = static_cast<float>(z);
                PHIBER();
                phi = work_vector.angle * parameters.degrees_per_radian;
            }
        }
        const int32_t a = ligands[k];
        RecordWriter w;
        w.x(2).a(6, atom_label_text(element_of(a), atom_table.label_code[a])).i(4, a).x(4);
        w.f(5, 2, x).x(1).f(5, 2, y).x(1).f(5, 2, z).x(1);
        w.x(2).f(6, 2, phi).x(2).f(6, 2, rho).x(3).f(6, 3, d);
        show_line(w.str());
    }
}

}  // namespace

void DRILL() {
    const bool selection = command_reader.hide_mark >= 1;
    // A page length above 100000 turns the pauses off.
    const bool pauses = parameters.page_length <= 100000;
    const BondLists bonds(neighbour_words.plain_scan != 0);
    // Cell edges: bonds that start at a pseudo atom, in bond order.
    std::vector<int32_t> edges;
    for_each_bond([&](int32_t b) {
        const int32_t code = bond_table.bond_code[b];
        if (visible(bond_first_atom(code)) && visible(bond_second_atom(code)) && element_of(bond_first_atom(code)) == 1)
            edges.push_back(b);
    });
    bool first = true;
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) {
        // With a selection, atoms whose element code is positive are passed over.
        if (selection && atom_table.element_code[i] > 0) continue;
        // The question comes before every listed centre but the first. Skipped atoms do not reach
        // this point, so they cause no pause.
        if (!first && pauses && !listing_goes_on()) return;
        first = false;
        int32_t count = 0;
        std::vector<int32_t> ligands;
        std::vector<Vec> vectors;
        bonds.for_bonds_of(i, [&](int32_t b) {
            const int32_t code = bond_table.bond_code[b];
            const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
            if (!visible(a1) || !visible(a2)) return;
            // Counted before the limit is tested: the heading gives the full number of visible
            // bonds even when only the first kPartnerLimit ligands are kept for the table.
            ++count;
            if (ligands.size() >= static_cast<std::size_t>(kPartnerLimit)) return;
            const int32_t other = a1 == i ? a2 : a1;
            ligands.push_back(other);
            vectors.push_back(minus(position(other), position(i)));
        });
        bool edge_warning = false;
        if (element_of(i) != 1) {
            for (int32_t b : edges) {
                const int32_t code = bond_table.bond_code[b];
                // An edge that ends at this atom lies at distance zero from it and would raise the
                // warning every time.
                if (bond_first_atom(code) == i || bond_second_atom(code) == i) continue;
                if (edge_through(i, b)) {
                    edge_warning = true;
                    break;
                }
            }
        }
        WROUT(-2);
        RecordWriter head;
        head.lit(" *** Central atom ").a(6, atom_label_text(element_of(i), atom_table.label_code[i]));
        // The sign of the label code is dropped before the division, so a negative code gives the
        // same group number.
        head.lit("(#").i(4, i).lit(";  G").i(3, std::abs(atom_table.label_code[i]) / kGroupFactor);
        head.lit("): Bonded to").i(3, count).lit(" atoms:");
        show_line(head.str());
        if (edge_warning) show_line("    A (unit cell) edge penetrates this sphere !");
        WROUT(-1);
        if (!ligands.empty()) show_ligands(ligands, vectors);
    }
}

}  // namespace gittron
