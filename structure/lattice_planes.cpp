/*
 * Finds the box in cell coordinates that encloses a crystal form, given as the half-spaces h x + k
 * y + l z <= d of its faces. HKLPL first brings the plane values into one unit, then lets INTPLA
 * intersect three faces at a time and stretches the box over the points that are vertices. INTPLA
 * hands its result back through the generated position and the vertex status word, and uses the
 * result words of the card values and the second operator matrix as work space, so neither
 * survives a call. The box ends in card items 1-6.
 */
#include "structure/lattice_planes.hpp"

#include <algorithm>
#include <cmath>

#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "structure/dataset_reader.hpp"
#include "structure/faces.hpp"

namespace gittron {

namespace {

constexpr float kUnsetLow = 10000.0f;
constexpr float kPlaneTolerance = 0.001f;

float& item(int k) { return card_values.item[k]; }

// The margin that widens face f under the expand switch: the expand margin, or in surface
// mode the margin of the face's pair (faces 1-2 the third, 3-4 the first, 5-6 the second).
float face_margin(int32_t f) {
    if (data_set.surface_mode != 2) return packing_words.expand_margin;
    // Faces from 7 on share the third margin with faces 1-2.
    if (f <= 2 || f >= 7) return packing_words.pair_margin[3];
    return f <= 4 ? packing_words.pair_margin[1] : packing_words.pair_margin[2];
}

// Plane side of a point: d_f - (h x + k y + l z).
float plane_side(int32_t f, float x, float y, float z) {
    // Positive on the side of the form, zero on the plane, negative outside.
    const FaceList& fl = face_list;
    return fl.plane_value[f] - (static_cast<float>(fl.index(f, 1)) * x + static_cast<float>(fl.index(f, 2)) * y +
                                static_cast<float>(fl.index(f, 3)) * z);
}

}  // namespace

float reciprocal_length(int32_t h, int32_t k, int32_t l) {
    const CellMetric& m = data_set.cell;
    const float fh = static_cast<float>(h), fk = static_cast<float>(k), fl = static_cast<float>(l);
    // With right angles the mixed terms vanish: a* = 0.2 and indices 2 0 0 give s = 0.16 and a
    // length of 0.4.
    const float s = m.a_star * m.a_star * fh * fh + m.b_star * m.b_star * fk * fk + m.c_star * m.c_star * fl * fl +
                    2.0f * (m.a_star * m.b_star * m.cos_gamma_star * fh * fk + m.a_star * m.c_star * m.cos_beta_star * fh * fl +
                            m.b_star * m.c_star * m.cos_alpha_star * fk * fl);
    // Rounding can leave s just below zero, which would make the root a NaN.
    return std::sqrt(std::max(s, 0.0f));
}

void convert_face_planes() {
    FaceList& fl = face_list;
    const int32_t count = std::clamp(data_set.face_count, 0, kFaceLimit);
    for (int32_t f = 1; f <= count; ++f) {
        const float length = reciprocal_length(fl.index(f, 1), fl.index(f, 2), fl.index(f, 3));
        fl.reciprocal_length[f] = length;
        float d = fl.plane_value[f];
        if (fl.angstrom[f] != 0) {
            // A distance D along the normal is the plane value D |H|; Angstrom distances are held
            // negative, so -10 with |H| = 0.2 becomes 2. Clearing the mark keeps a later call from
            // scaling the value again.
            d = -length * d;
            fl.angstrom[f] = 0;
        }
        fl.unwidened_value[f] = d;
        if (data_set.expand_switch != 0) d += face_margin(f) * length;
        fl.plane_value[f] = d;
    }
}

void DETERM(float& result) {
    const auto& s = operator_matrices.second;
    // Rows are four words long, so m(3, 3) is word 11; the fourth word of each row is not read.
    const auto m = [&](int r, int c) { return s[4 * (r - 1) + c]; };
    result = m(1, 1) * m(2, 2) * m(3, 3) + m(1, 2) * m(2, 3) * m(3, 1) + m(1, 3) * m(2, 1) * m(3, 2) -
             m(1, 3) * m(2, 2) * m(3, 1) - m(1, 1) * m(2, 3) * m(3, 2) - m(1, 2) * m(2, 1) * m(3, 3);
}

void INTPLA(int32_t& f1, int32_t& f2, int32_t& f3) {
    FaceList& fl = face_list;
    fl.vertex_status = 0;
    const int32_t faces[3] = {f1, f2, f3};
    for (int r = 0; r < 3; ++r) {
        const int32_t f = faces[r];
        for (int c = 1; c <= 3; ++c) card_values.result(4 * r + c) = static_cast<float>(fl.index(f, c));
        card_values.result(4 * r + 4) = fl.plane_value[f];
    }
    for (int k = 1; k <= 12; ++k) operator_matrices.second[k] = card_values.result(k);
    float det = 0.0f;
    DETERM(det);
    // Parallel planes, or three planes along one common direction, have no single meeting point;
    // the generated position then keeps its old content.
    if (std::fabs(det) <= 0.0001f) {
        fl.vertex_status = 1;
        return;
    }
    // Cramer's rule: the d column in place of column 1, 2 and 3 in turn.
    for (int c = 1; c <= 3; ++c) {
        // The whole matrix is loaded again for each column, because the previous turn overwrote
        // one with the d values.
        for (int k = 1; k <= 12; ++k) operator_matrices.second[k] = card_values.result(k);
        for (int r = 0; r < 3; ++r) operator_matrices.second[4 * r + c] = card_values.result(4 * r + 4);
        float part = 0.0f;
        DETERM(part);
        data_set.generated_position[c] = part / det;
    }
    const auto& g = data_set.generated_position;
    const int32_t count = std::clamp(data_set.face_count, 0, kFaceLimit);
    for (int32_t f = 1; f <= count; ++f) {
        // The point lies on its own three planes by construction, so only the others can cut it
        // off.
        if (f == f1 || f == f2 || f == f3) continue;
        if (plane_side(f, g[1], g[2], g[3]) < -kPlaneTolerance) {
            fl.vertex_status = -1;
            return;
        }
    }
}

void HKLPL() {
    DataSetBlock& d = data_set;
    float low[3] = {kUnsetLow, kUnsetLow, kUnsetLow};
    float high[3] = {-kUnsetLow, -kUnsetLow, -kUnsetLow};
    convert_face_planes();
    const int32_t count = std::clamp(d.face_count, 0, kFaceLimit);
    for (int32_t f1 = 1; f1 <= count; ++f1) {
        for (int32_t f2 = f1 + 1; f2 <= count; ++f2) {
            for (int32_t f3 = f2 + 1; f3 <= count; ++f3) {
                int32_t a = f1, b = f2, c = f3;
                INTPLA(a, b, c);
                if (face_list.vertex_status != 0) continue;
                for (int r = 0; r < 3; ++r) {
                    low[r] = std::min(low[r], d.generated_position[r + 1]);
                    high[r] = std::max(high[r], d.generated_position[r + 1]);
                }
            }
        }
    }
    if (d.central_atom_word != 0 || count == 0) {
        // A sphere of radius r reaches r a* along the first axis in cell units: a* = 0.1 and r = 5
        // give half a cell each way. The box is only ever widened here, so it holds form and
        // sphere together.
        const float r = std::sqrt(std::max(packing_words.widened_sphere_radius_squared, 0.0f));
        const float reach[3] = {d.cell.a_star * r, d.cell.b_star * r, d.cell.c_star * r};
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], d.centre_point[i + 1] - reach[i]);
            high[i] = std::max(high[i], d.centre_point[i + 1] + reach[i]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        // A bound still at its start value means that no vertex was found, and the axis falls back
        // to the range 0 to 1.
        if (low[i] > kUnsetLow - 1.0f) low[i] = 0.0f;
        if (high[i] < -(kUnsetLow - 1.0f)) high[i] = 1.0f;
        item(2 * i + 1) = low[i];
        item(2 * i + 2) = high[i];
    }
    if (d.expand_switch != 0) {
        for (int k = 1; k <= 6; ++k) item(12 + k) = item(k);
    }
}

}  // namespace gittron
