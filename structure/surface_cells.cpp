/*
 * Turns the indices of a lattice plane into two surface vectors, the plane normal and side faces.
 * SRFPER drives the steps: it takes two lattice vectors straight from zero indices or through
 * general_plane, lets SRFCNT and SRFCHR add centring translations behind them, picks two vectors,
 * orients and shows them, and derives the side faces from their integer forms. Results pass
 * through surface_cell and data_set rather than return values. The plane indices, the candidate
 * count and the first-translation flag must therefore be set before SRFCNT runs, and the plane
 * indices before SRFPRP.
 */
#include "structure/surface_cells.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "common/card_numbers.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "platform/record_format.hpp"
#include "structure/faces.hpp"
#include "structure/model_messages.hpp"
#include "structure/symmetry_operators.hpp"

namespace gittron {

GITTRON_BLOCK(SurfaceCellState, surface_cell);

namespace {

// Compared with squared lengths, so it stands for 1000 Angstrom. It lies below
// kSurfaceDroppedLength, which is what keeps repeated candidates out of the first selection in
// general_plane.
constexpr float kNeverTakenSquare = 1000000.0f;

using Vec3i = std::array<int32_t, 3>;

// Scalar product of two direct-space vectors in fractional components, with the cell metric as
// weights. With u equal to v it gives the squared length.
float metric_dot(const float* u, const float* v) {
    const CellMetric& m = data_set.cell;
    return m.a2 * u[0] * v[0] + m.b2 * u[1] * v[1] + m.c2 * u[2] * v[2] +
           m.ab_cos_gamma * (u[0] * v[1] + u[1] * v[0]) + m.ac_cos_beta * (u[0] * v[2] + u[2] * v[0]) +
           m.bc_cos_alpha * (u[1] * v[2] + u[2] * v[1]);
}

// Integer triple over its common divisor (SRFPHR with 3 on the work vector).
Vec3i reduced(Vec3i v) {
    // Works through the shared work vector, so its earlier contents are lost. Signs survive the
    // division: (4, -2, 6) becomes (2, -1, 3).
    SurfaceCellState& s = surface_cell;
    for (int i = 0; i < 3; ++i) s.work[i + 1] = v[static_cast<std::size_t>(i)];
    int32_t n = 3;
    SRFPHR(n);
    return {s.work[1], s.work[2], s.work[3]};
}

// Two components over their common divisor (SRFPHR with 2).
std::array<int32_t, 2> reduced_pair(int32_t a, int32_t b) {
    SurfaceCellState& s = surface_cell;
    s.work[1] = a;
    s.work[2] = b;
    // SRFPHR divides all three components even when only two decide the divisor, so the third is
    // cleared of leftovers from an earlier triple.
    s.work[3] = 0;
    int32_t n = 2;
    SRFPHR(n);
    return {s.work[1], s.work[2]};
}

Vec3i candidate(int32_t c) {
    const SurfaceCellState& s = surface_cell;
    return {s.candidate(c, 1), s.candidate(c, 2), s.candidate(c, 3)};
}

void set_candidate(int32_t c, const Vec3i& v) {
    for (int i = 0; i < 3; ++i) surface_cell.candidate(c, i + 1) = v[static_cast<std::size_t>(i)];
}

float metric_square_of(const Vec3i& v) {
    const float f[3] = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
    return metric_dot(f, f);
}

Vec3i add(const Vec3i& a, const Vec3i& b, int32_t sign) {
    return {a[0] + sign * b[0], a[1] + sign * b[1], a[2] + sign * b[2]};
}

Vec3i scaled(const Vec3i& a, int32_t k) { return {k * a[0], k * a[1], k * a[2]}; }

float abs_cos(const Vec3i& a, float la, const Vec3i& b, float lb) {
    const float fa[3] = {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])};
    const float fb[3] = {static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2])};
    const float den = la * lb;
    // A zero length counts as parallel, the worst value, so that such a pair does not win the
    // search for the angle nearest 90 degrees.
    return den > 0.0f ? std::fabs(metric_dot(fa, fb) / den) : 1.0f;
}

void set_surface_vector(int32_t r, const float* v, float length) {
    for (int i = 0; i < 3; ++i) data_set.surface_vector(r, i + 1) = v[i];
    data_set.surface_length[r] = length;
}

void set_surface_vector(int32_t r, const Vec3i& v) {
    const float f[3] = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
    set_surface_vector(r, f, std::sqrt(std::max(metric_dot(f, f), 0.0f)));
}

void surface_vector_of(int32_t r, float* v) {
    for (int i = 0; i < 3; ++i) v[i] = data_set.surface_vector(r, i + 1);
}

void show(const RecordWriter& line) { model_show_line(line.str()); }

void show_vector_line(int32_t number, const float* v, float length, int decimals) {
    RecordWriter line;
    line.x(4).lit("Vector").i(2, number).lit(":");
    for (int i = 0; i < 3; ++i) line.f(7, decimals, v[i]);
    line.f(9, 2, length).lit(" A");
    show(line);
}

// Steps 5 to 8: the two shortest suitable lattice vectors of a plane with no zero index.
void general_plane(const Vec3i& w) {
    SurfaceCellState& s = surface_cell;
    // Each pair of intercepts gives a vector along the line where the plane cuts one cell face.
    // For (1 2 3) the intercepts are (6, 3, 2), giving (2, -1, 0), (3, 0, -1) and (0, 3, -2); each
    // has a zero product with the indices and so lies in the plane.
    const auto c1 = reduced_pair(w[0], -w[1]);
    const auto c2 = reduced_pair(w[0], -w[2]);
    const auto c3 = reduced_pair(w[1], -w[2]);
    set_candidate(1, {c1[0], c1[1], 0});
    set_candidate(2, {c2[0], 0, c2[1]});
    set_candidate(3, {0, c3[0], c3[1]});
    // Sums and differences stay in the plane and can be shorter than the vectors they come from
    // once reduced. For (1 1 2), (2, 0, -1) plus (0, 2, -1) is (2, 2, -2), which reduces to (1, 1,
    // -1).
    set_candidate(4, reduced(add(candidate(1), candidate(2), 1)));
    set_candidate(5, reduced(add(candidate(1), candidate(2), -1)));
    set_candidate(6, reduced(add(candidate(1), candidate(3), 1)));
    set_candidate(7, reduced(add(candidate(1), candidate(3), -1)));
    set_candidate(8, reduced(add(candidate(2), candidate(3), 1)));
    set_candidate(9, reduced(add(candidate(2), candidate(3), -1)));
    for (int32_t c = 1; c <= 9; ++c) {
        bool repeated = false;
        for (int32_t e = 1; e < c && !repeated; ++e) {
            // A vector and its negative describe the same lattice row; without this test one row
            // could fill two of the three places.
            repeated = candidate(c) == candidate(e) || candidate(c) == scaled(candidate(e), -1);
        }
        s.candidate_length[c] = repeated ? kSurfaceDroppedLength : metric_square_of(candidate(c));
    }
    // The three shortest, each time the smallest (the later one on equal lengths).
    bool taken[10] = {};
    for (int k = 1; k <= 3; ++k) {
        int32_t best = 0;
        for (int32_t c = 1; c <= 9; ++c) {
            if (taken[c] || s.candidate_length[c] > kNeverTakenSquare) continue;
            if (best == 0 || s.candidate_length[c] <= s.candidate_length[best]) best = c;
        }
        s.order[k] = best;
        if (best != 0) taken[best] = true;
    }
    // Squares were enough for ranking, but abs_cos needs plain lengths. A dropped candidate now
    // has length 10000.
    for (int32_t c = 1; c <= 9; ++c) s.candidate_length[c] = std::sqrt(std::max(s.candidate_length[c], 0.0f));
    // Fewer than three short candidates: fill in from the first ones (a huge cell).
    for (int k = 1; k <= 3; ++k) {
        for (int32_t c = 1; c <= 9 && s.order[k] == 0; ++c) {
            if (!taken[c]) {
                s.order[k] = c;
                taken[c] = true;
            }
        }
    }
    // If two of the vectors add up to, or differ by, twice the third, they span a cell with twice
    // the area of the smallest one. The third vector then replaces the longer of the two. In the
    // plane (1 1 2), (2, 0, -1) and (0, 2, -1) are such a pair, with (1, 1, -1) as the third.
    const int pairs[3][3] = {{1, 2, 3}, {1, 3, 2}, {2, 3, 1}};
    int32_t first = 0, second = 0;
    for (const auto& pr : pairs) {
        const int32_t a = s.order[pr[0]], b = s.order[pr[1]], c = s.order[pr[2]];
        const Vec3i twice = scaled(candidate(c), 2), minus_twice = scaled(candidate(c), -2);
        const Vec3i sum = add(candidate(a), candidate(b), 1), difference = add(candidate(a), candidate(b), -1);
        if (sum == twice || sum == minus_twice || difference == twice || difference == minus_twice) {
            first = s.candidate_length[b] < s.candidate_length[a] ? b : a;
            second = c;
            break;
        }
    }
    // No such pair: take the two vectors whose angle is nearest 90 degrees, the later pair on
    // equal cosines.
    if (first == 0) {
        float best = 0.0f;
        for (const auto& pr : pairs) {
            const int32_t a = s.order[pr[0]], b = s.order[pr[1]];
            const float c = abs_cos(candidate(a), s.candidate_length[a], candidate(b), s.candidate_length[b]);
            if (first == 0 || c <= best) {
                best = c;
                first = a;
                second = b;
            }
        }
    }
    set_surface_vector(1, candidate(first));
    set_surface_vector(2, candidate(second));
}

}  // namespace

float surface_metric_length(float x, float y, float z) {
    const float v[3] = {x, y, z};
    // Rounding could leave a tiny negative square, which would make the root NaN.
    return std::sqrt(std::max(metric_dot(v, v), 0.0f));
}

void SRFPHR(int32_t& n) {
    SurfaceCellState& s = surface_cell;
    int32_t g = std::gcd(std::abs(s.work[1]), std::abs(s.work[2]));
    if (n == 3) g = std::gcd(g, std::abs(s.work[3]));
    // Besides coprime input this catches the all-zero vector, whose divisor is 0 and would
    // otherwise be divided by.
    if (g < 2) return;
    for (int i = 1; i <= 3; ++i) s.work[i] /= g;
}

// Multiplying the indices by the reciprocal metric gives the reciprocal-lattice vector in
// direct-space components, and its metric length is 1/d. A cubic cell with a = 4 and the plane (1
// 0 0) gives a normal of (0.0625, 0, 0), a length of 0.25 and a spacing of 4.
void SRFPRP() {
    SurfaceCellState& s = surface_cell;
    const CellMetric& m = data_set.cell;
    const float g11 = m.a_star * m.a_star, g22 = m.b_star * m.b_star, g33 = m.c_star * m.c_star;
    const float g12 = m.a_star * m.b_star * m.cos_gamma_star, g13 = m.a_star * m.c_star * m.cos_beta_star;
    const float g23 = m.b_star * m.c_star * m.cos_alpha_star;
    const float h = static_cast<float>(s.plane[1]), k = static_cast<float>(s.plane[2]), l = static_cast<float>(s.plane[3]);
    s.normal[1] = g11 * h + g12 * k + g13 * l;
    s.normal[2] = g12 * h + g22 * k + g23 * l;
    s.normal[3] = g13 * h + g23 * k + g33 * l;
    const float length = surface_metric_length(s.normal[1], s.normal[2], s.normal[3]);
    s.spacing = length > 0.0f ? 1.0f / length : 0.0f;
}

// Variant 1 is the translation as given; the later ones shift one component back by a whole cell,
// six sixths. From (3, 3, 3) come (-3, 3, 3), (3, -3, 3) and (3, 3, -3). The loop ends once slots
// 3 and 4 of the surface vectors are filled, so a further call changes nothing.
void SRFCHR(int32_t& t1, int32_t& t2, int32_t& t3, int32_t& setting_switch) {
    SurfaceCellState& s = surface_cell;
    DataSetBlock& d = data_set;
    const int32_t lattice = d.lattice_code;
    const bool face_centring = lattice >= 4 && lattice <= 7;
    const int variants = (lattice <= 3 || lattice == 9) ? 4 : 3;
    for (int v = 1; v <= variants && d.surface_candidate_count < 4; ++v) {
        Vec3i t = {t1, t2, t3};
        if (v > 1) {
            t[static_cast<std::size_t>(v - 2)] -= 6;
            // A component that was 0 becomes -6 here, which only adds a whole cell edge to the
            // translation already tested.
            if (face_centring && t[static_cast<std::size_t>(v - 2)] == -6) continue;
        }
        // This is the negative of (-3, 3, 0), which the variant before it has already tested.
        if (face_centring && t == Vec3i{3, -3, 0}) continue;
        if (setting_switch != 0) {
            Vec3i r{};
            for (int i = 0; i < 3; ++i) {
                // Rows of three coefficients and a shift, applied while the translation is still
                // in sixths; the plane test below needs the transformed components.
                const float value = card_values.card(4 * i + 1) * static_cast<float>(t[0]) +
                                    card_values.card(4 * i + 2) * static_cast<float>(t[1]) +
                                    card_values.card(4 * i + 3) * static_cast<float>(t[2]) + card_values.card(4 * i + 4);
                r[static_cast<std::size_t>(i)] = card_integer(value);
            }
            t = r;
        }
        // A zero product with the plane indices means that the translation lies in the plane.
        if (s.plane[1] * t[0] + s.plane[2] * t[1] + s.plane[3] * t[2] != 0) continue;
        for (int i = 0; i < 3; ++i) s.translation[i + 1] = t[static_cast<std::size_t>(i)];
        if (s.have_first_translation != 0) {
            const Vec3i first = {s.first_translation[1], s.first_translation[2], s.first_translation[3]};
            // The second candidate must not be parallel to the first, or the two could be picked
            // together and span no cell. Both directions are tested, for a multiple and for a
            // half; factor 0 also refuses a zero vector.
            bool refused = scaled(t, 2) == first || scaled(t, -2) == first;
            for (int k = -2; k <= 2 && !refused; ++k) refused = t == scaled(first, k);
            if (refused) continue;
        } else {
            s.have_first_translation = 1;
            for (int i = 0; i < 3; ++i) s.first_translation[i + 1] = t[static_cast<std::size_t>(i)];
        }
        const int32_t n = ++d.surface_candidate_count;
        const float f[3] = {static_cast<float>(t[0]) / 6.0f, static_cast<float>(t[1]) / 6.0f,
                            static_cast<float>(t[2]) / 6.0f};
        set_surface_vector(n, f, surface_metric_length(f[0], f[1], f[2]));
    }
}

// Hands SRFCHR the centring translations of the lattice code in sixths: 3 is a half, 2 and 4 are
// thirds. Codes without a case add nothing, which leaves the two lattice vectors as they are.
void SRFCNT(int32_t& setting_switch) {
    const auto check = [&](int32_t a, int32_t b, int32_t c) { SRFCHR(a, b, c, setting_switch); };
    switch (data_set.lattice_code) {
        case 2: check(3, 3, 3); break;
        case 3:
            check(4, 2, 2);
            if (data_set.surface_candidate_count < 4) check(2, 4, 4);
            break;
        case 9:
            check(2, 4, 2);
            if (data_set.surface_candidate_count < 4) check(4, 2, 4);
            break;
        case 5: check(0, 3, 3); break;
        case 6: check(3, 0, 3); break;
        case 7: check(3, 3, 0); break;
        case 4:
            check(0, 3, 3);
            check(3, 0, 3);
            if (data_set.surface_candidate_count < 4) check(3, 3, 0);
            break;
        default: break;
    }
}

void SRFPER(int32_t& setting_switch) {
    SurfaceCellState& s = surface_cell;
    DataSetBlock& d = data_set;
    FaceList& fl = face_list;
    if (setting_switch != 0) M4INV();

    // 2-3. Plane indices and intercepts.
    const Vec3i h = reduced({fl.index(1, 1), fl.index(1, 2), fl.index(1, 3)});
    for (int i = 0; i < 3; ++i) s.plane[i + 1] = h[static_cast<std::size_t>(i)];
    // A zero index counts as 1, so the product is not zero and every other index divides it
    // exactly. For (2 0 3) it is 6, and the intercepts become (3, 0, 2), with 0 marking the axis
    // that the plane does not cut.
    const int32_t p = std::max(std::abs(h[0]), 1) * std::max(std::abs(h[1]), 1) * std::max(std::abs(h[2]), 1);
    const auto div = [p](int32_t index) { return index == 0 ? 0 : p / index; };
    const Vec3i w = reduced({div(h[0]), div(h[1]), div(h[2])});
    for (int i = 0; i < 3; ++i) s.intercepts[i + 1] = w[static_cast<std::size_t>(i)];

    // 4-8. Two lattice vectors in the plane.
    if (h[0] == 0) {
        set_surface_vector(1, Vec3i{1, 0, 0});
        set_surface_vector(2, h[1] == 0 ? Vec3i{0, 1, 0} : h[2] == 0 ? Vec3i{0, 0, 1} : Vec3i{0, w[1], -w[2]});
    } else if (h[1] == 0) {
        set_surface_vector(1, Vec3i{0, 1, 0});
        set_surface_vector(2, h[2] == 0 ? Vec3i{0, 0, 1} : Vec3i{w[0], 0, -w[2]});
    } else if (h[2] == 0) {
        set_surface_vector(1, Vec3i{0, 0, 1});
        set_surface_vector(2, Vec3i{w[0], -w[1], 0});
    } else {
        general_plane(w);
    }

    // 9. Centring translations in the plane.
    d.surface_candidate_count = 2;
    s.have_first_translation = 0;
    SRFCNT(setting_switch);
    const bool added = d.surface_candidate_count > 2;
    if (added) {
        float u[3], v[3];
        for (int32_t r = 1; r <= 2; ++r) {
            surface_vector_of(r, u);
            for (int32_t c = 3; c <= d.surface_candidate_count; ++c) {
                surface_vector_of(c, v);
                const float den = d.surface_length[r] * d.surface_length[c];
                const float cosine = den > 0.0f ? metric_dot(u, v) / den : 0.0f;
                // A lattice vector within about 2.6 degrees of a centring candidate's direction
                // gives way to it, so that the two cannot be picked as a pair.
                if (std::fabs(std::fabs(cosine) - 1.0f) < 0.001f) d.surface_length[r] = kSurfaceDroppedLength;
            }
        }
        int32_t pick[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            for (int32_t c = 1; c <= d.surface_candidate_count; ++c) {
                if (k == 1 && c == pick[0]) continue;
                // On equal lengths the later slot wins, which favours a centring candidate over a
                // lattice vector.
                if (pick[k] == 0 || d.surface_length[c] <= d.surface_length[pick[k]]) pick[k] = c;
            }
        }
        // Both picks are copied out first, because writing slot 1 could overwrite a vector still
        // needed for slot 2.
        float chosen[2][3];
        float lengths[2];
        for (int k = 0; k < 2; ++k) {
            surface_vector_of(pick[k], chosen[k]);
            lengths[k] = d.surface_length[pick[k]];
        }
        set_surface_vector(1, chosen[0], lengths[0]);
        set_surface_vector(2, chosen[1], lengths[1]);
    }

    // 10. The angle, made 90 degrees or more.
    float u[3], v[3];
    surface_vector_of(1, u);
    surface_vector_of(2, v);
    float lu = d.surface_length[1], lv = d.surface_length[2];
    const float den = lu * lv;
    float cosine = den > 0.0f ? metric_dot(u, v) / den : 0.0f;
    // Rounding can carry the cosine just past 1, where acos returns NaN.
    cosine = std::clamp(cosine, -1.0f, 1.0f);
    float angle = std::acos(cosine) * 57.29578f;
    // Reversing one vector keeps the same cell and turns an angle of 60 degrees into 120. The
    // limit just below 90 keeps rounding from flipping a right angle, and zeros are kept apart so
    // that none turns into -0.
    if (angle < 89.999f) {
        for (float& c : v) c = c == 0.0f ? 0.0f : -c;
        angle = 180.0f - angle;
    }
    // 11. Right-handed with the plane normal.
    const float cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    if (static_cast<float>(h[0]) * cross[0] + static_cast<float>(h[1]) * cross[1] + static_cast<float>(h[2]) * cross[2] <
        0.0f) {
        std::swap(u, v);
        std::swap(lu, lv);
    }
    set_surface_vector(1, u, lu);
    set_surface_vector(2, v, lv);

    // 12. Report.
    model_show_line("");
    show_vector_line(1, u, lu, 2);
    show_vector_line(2, v, lv, 2);
    {
        RecordWriter line;
        line.x(4).lit("Angle between Vectors 1 and 2:").f(9, 2, angle).lit(" o");
        show(line);
    }

    // 13. Integer surface vectors (in sixths when centring candidates were added).
    s.factor = added ? 6 : 1;
    const float f = static_cast<float>(s.factor);
    Vec3i c1{}, c2{};
    for (int i = 0; i < 3; ++i) {
        c1[static_cast<std::size_t>(i)] = card_integer(f * u[i]);
        c2[static_cast<std::size_t>(i)] = card_integer(f * v[i]);
    }
    set_candidate(1, c1);
    set_candidate(2, c2);

    // 14. The plane normal and spacing, and the normal as small integers.
    SRFPRP();
    {
        const float normal[3] = {s.normal[1], s.normal[2], s.normal[3]};
        show_vector_line(3, normal, s.spacing, 4);
    }
    // Plain root of the summed squares of the components, not a metric length; it only scales the
    // normal to 100 before rounding. For (1 1 2) in a cubic cell this gives (41, 41, 82), which
    // reduces to (1, 1, 2).
    const float e = std::sqrt(s.normal[1] * s.normal[1] + s.normal[2] * s.normal[2] + s.normal[3] * s.normal[3]);
    Vec3i wn{};
    for (int i = 0; i < 3; ++i) {
        wn[static_cast<std::size_t>(i)] =
            e > 0.0f ? static_cast<int32_t>(std::trunc(s.normal[i + 1] * 100.0f / e + 0.49f)) : 0;
    }
    wn = reduced(wn);
    for (int i = 0; i < 3; ++i) s.normal_indices[i + 1] = wn[static_cast<std::size_t>(i)];
    {
        const float shown[3] = {static_cast<float>(wn[0]), static_cast<float>(wn[1]), static_cast<float>(wn[2])};
        show_vector_line(3, shown, 0.0f, 2);
    }
    model_show_line("");

    // 15. Side faces: two along each surface vector, as many cells away as the slab
    // limits in their slots say.
    const Vec3i vectors[2] = {c1, c2};
    for (int i = 0; i < 2; ++i) {
        const Vec3i& along = vectors[i];
        const Vec3i& other = vectors[1 - i];
        // The cross product of the normal and the other surface vector gives the indices of a
        // plane containing both, so this side face stands upright on the surface and cuts across
        // the vector it bounds.
        Vec3i n = {wn[1] * other[2] - wn[2] * other[1], wn[2] * other[0] - wn[0] * other[2],
                   wn[0] * other[1] - wn[1] * other[0]};
        n = reduced(n);
        int32_t dot = along[0] * n[0] + along[1] * n[1] + along[2] * n[2];
        if (dot >= 0) {
            n = scaled(n, -1);
            dot = -dot;
        }
        // How far the index product changes over one surface vector, which converts a limit in
        // surface cells into a plane value. For (0 0 1) in a primitive cubic cell the first vector
        // gives the faces (-1 0 0) and (1 0 0) with q = 1, so a limit of 3 becomes the value 3.
        const float q = static_cast<float>(std::abs(dot)) / f;
        for (int side = 0; side < 2; ++side) {
            const Vec3i face = side == 0 ? n : scaled(n, -1);
            // The limit comes from the slot right after the current faces, so the limits in slots
            // 3 to 6 are met only if two faces are present on entry. Past the face limit it counts
            // as 0.
            const int32_t slot = d.face_count + 1;
            const float limit = slot <= kFaceLimit ? std::fabs(fl.plane_value[slot]) : 0.0f;
            const float value = limit * q;
            if (!append_face(face[0], face[1], face[2], value)) continue;
            RecordWriter line;
            line.x(8).lit(" FACE").i(6, face[0]).i(6, face[1]).i(6, face[2]).f(9, 3, value);
            show(line);
        }
    }
}

}  // namespace gittron
