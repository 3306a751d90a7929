/*
 * Keeps the unit cell as corner positions, edge vectors and reciprocal vectors in transform_words,
 * and converts between cell and view-frame coordinates with them. Set-up reads the corner atoms,
 * writes the edges into the setting matrix and takes the reciprocal vectors from the card matrix
 * after M4INV and M4TRP. The conversions use the vectors of the last set-up, so a set-up has to
 * come first and again after the atoms have moved. Alignment with the x axis moves the atoms
 * themselves through the view block and the work vector.
 */
#include "structure/view_transform.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/model_card_values.hpp"
#include "structure/symmetry_operators.hpp"
#include "structure/view_geometry.hpp"

namespace gittron {

GITTRON_BLOCK(TransformWords, transform_words);

namespace {

constexpr float kPi = 3.1415927f;

float dot(const Vector3& a, float x, float y, float z) { return a[1] * x + a[2] * y + a[3] * z; }

void align();

// Mode 1: corners, edges and (mode >= 0) the reciprocal vectors.
void cell_set_up(int mode) {
    TransformWords& t = transform_words;
    const AtomTable& a = atom_table;
    const int32_t n = a.count();
    int counted = 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (std::abs(a.element_code[i]) != 1) continue;
        // The last four digits of the label are the serial, so label 20003 gives corner 3.
        // INT32_MIN is sorted out first because its magnitude does not fit an int32_t.
        const int32_t serial = a.label_code[i] == INT32_MIN ? 0 : std::abs(a.label_code[i]) % 10000;
        if (serial < 1 || serial > 4) continue;
        // The fifth match ends the scan before it is stored. Among the first four, a repeated
        // serial overwrites the earlier one, and a serial not found keeps its corner from the
        // previous set-up.
        if (++counted == 5) break;
        Vector3& p = t.corner[static_cast<std::size_t>(serial - 1)];
        p[1] = a.x[i];
        p[2] = a.y[i];
        p[3] = a.z[i];
    }
    const Vector3& origin = t.corner[3];
    FixedArray<float, 12>& cell = operator_matrices.setting;
    for (int e = 0; e < 3; ++e) {
        for (int k = 1; k <= 3; ++k) {
            t.edge[static_cast<std::size_t>(e)][k] = t.corner[static_cast<std::size_t>(e)][k] - origin[k];
            cell[4 * e + k] = t.edge[static_cast<std::size_t>(e)][k];
        }
        cell[4 * e + 4] = 0.0f;
    }
    // Reached from mode 7 after its half turn: the edges are fresh here, and align() needs no
    // reciprocal vectors.
    if (t.alignment_flag != 0) {
        align();
        return;
    }
    if (mode < 0) return;
    M4INV();
    M4TRP();
    for (int e = 0; e < 3; ++e) {
        for (int k = 1; k <= 3; ++k) t.reciprocal[static_cast<std::size_t>(e)][k] = card_values.card(4 * e + k);
    }
}

// Mode 7, from step 3: the longest projected edge along +x.
void align() {
    TransformWords& t = transform_words;
    t.alignment_flag = 0;
    const Vector3& a = t.edge[0];
    const Vector3& b = t.edge[1];
    const Vector3& c = t.edge[2];
    float l1 = a[1] * a[1] + a[2] * a[2];
    float l2 = b[1] * b[1] + b[2] * b[2];
    float l3 = c[1] * c[1] + c[2] * c[2];
    // Squared lengths closer than 0.01 count as a tie, and 0.1 added to one of them settles it: a
    // wins over c, c over b, b over a. With all three at 4.0, a and c become 4.1, b stays, and a
    // is kept because the tests below are strict.
    if (std::fabs(l1 - l3) < 0.01f) l1 += 0.1f;
    if (std::fabs(l3 - l2) < 0.01f) l3 += 0.1f;
    if (std::fabs(l2 - l1) < 0.01f) l2 += 0.1f;
    const Vector3* longest = &a;
    float best = l1;
    if (l2 > best) {
        longest = &b;
        best = l2;
    }
    if (l3 > best) longest = &c;
    work_vector.x = (*longest)[1];
    work_vector.y = (*longest)[2];
    PHIBER();
    view_block.rotation_axis_selector = 3;
    // PHIBER gives the angle from +x to the projected edge, so the opposite turn about z brings it
    // onto +x. An edge along +y has pi/2 and is turned by -pi/2.
    work_vector.angle = -work_vector.angle;
    ROTMAT(0);
    CHAPOS(1);
}

}  // namespace

void TRANSF(int mode) {
    TransformWords& t = transform_words;
    TransformationReference& ref = view_block.reference;
    Vector3& out = ref.vector;
    // The sign is dropped for choosing the case but still read from mode in case 2 and in the
    // set-up. INT32_MIN has no positive counterpart and goes to the set-up.
    const int m = mode < 0 ? (mode == INT32_MIN ? 1 : -mode) : mode;
    switch (m) {
        case 2: {
            float px, py, pz;
            if (mode > 0) {
                const int32_t i = ref.atom;
                if (i < 1 || i > atom_table.count()) return;  // no such atom
                px = atom_table.x[i];
                py = atom_table.y[i];
                pz = atom_table.z[i];
            } else {
                px = out[1];
                py = out[2];
                pz = out[3];
            }
            const Vector3& origin = t.corner[3];
            const float dx = px - origin[1], dy = py - origin[2], dz = pz - origin[3];
            // The reciprocal vectors carry no factor 2 pi: with a 10 Angstrom cubic cell along the
            // axes, a point 2.5 along a from the origin gives 0.25. The point was copied
            // beforehand because out may be the input too.
            for (int e = 0; e < 3; ++e) out[e + 1] = dot(t.reciprocal[static_cast<std::size_t>(e)], dx, dy, dz);
            return;
        }
        case 3:
        case 4: {
            const std::array<Vector3, 3>& basis = m == 3 ? t.edge : t.reciprocal;
            const float u = static_cast<float>(ref.indices[1]);
            const float v = static_cast<float>(ref.indices[2]);
            const float w = static_cast<float>(ref.indices[3]);
            for (int k = 1; k <= 3; ++k) out[k] = u * basis[0][k] + v * basis[1][k] + w * basis[2][k];
            return;
        }
        case 5:
            // The z component is the product with the viewing direction (0, 0, 1), which for a*,
            // b*, c* gives the lattice components u, v, w.
            for (int e = 0; e < 3; ++e) out[e + 1] = t.reciprocal[static_cast<std::size_t>(e)][3];
            return;
        case 6:
            for (int e = 0; e < 3; ++e) out[e + 1] = t.edge[static_cast<std::size_t>(e)][3];
            return;
        case 7:
            if (out[3] > 0.1f) {
                align();
                return;
            }
            // Pointing away from the viewer: half a turn about x first, then the set-up
            // again on the turned corners, which comes back to the alignment.
            view_block.rotation_axis_selector = 1;
            work_vector.angle = kPi;
            ROTMAT(0);
            CHAPOS(1);
            // Must be set before the set-up, which then ends in align(); align() clears it so that
            // later set-ups run in full.
            t.alignment_flag = 1;
            cell_set_up(1);
            return;
        default:
            cell_set_up(mode);
            return;
    }
}

}  // namespace gittron
