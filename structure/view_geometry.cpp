/*
 * Does the arithmetic of turning, shifting and mirroring the model and works out the stereo turn
 * and shift. Inputs and results pass through the view block, the work vector and the atom table
 * rather than through arguments. ROTMAT builds a rotation step and turns the stored axes with it;
 * the atoms follow only when CHAPOS(1) applies the matrix it left, so ROTMAT must run first.
 */
#include "structure/view_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "common/view_block.hpp"
#include "shell/text_lines.hpp"

namespace gittron {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTiny = 1.0e-6f;

// v := R v with the step R (row by row), in a fixed order of products and sums.
void turn_vector(const FixedArray<float, 9>& r, float& x, float& y, float& z) {
    // The arguments are references that get overwritten, so all three sums need the old values.
    const float x0 = x, y0 = y, z0 = z;
    x = r[1] * x0 + r[2] * y0 + r[3] * z0;
    y = r[4] * x0 + r[5] * y0 + r[6] * z0;
    z = r[7] * x0 + r[8] * y0 + r[9] * z0;
}

}  // namespace

bool refuse_zero_direction(float x, float y, float z) {
    const float d2 = x * x + y * y + z * z;
    // The limit is on the squared length, so a vector shorter than about 1e-6 is refused, and so
    // is one with a NaN or infinite component.
    if (std::isfinite(d2) && d2 >= 1.0e-12f) return false;
    show_line(" *** Zero direction: the view is not turned ***");
    status_word() = kStatusFailed;
    return true;
}

// Leaves in w.angle the polar angle of (x, y) in radians, counted from +x up to a full turn. A y
// close to zero is replaced by +1e-6 in the work vector itself, whatever its sign.
void PHIBER() {
    WorkVector& w = work_vector;
    if (std::fabs(w.y) < kTiny) w.y = kTiny;
    float phi;
    if (std::fabs(w.x) > kTiny) {
        phi = std::atan(w.y / w.x);
        // atan covers only the right half plane: (-1, -1) gives pi/4 + pi = 5pi/4, and (1, -1)
        // gives -pi/4 + 2pi = 7pi/4.
        if (w.x < 0.0f) {
            phi += kPi;
        } else if (w.y < 0.0f) {
            phi += 2.0f * kPi;
        }
    } else {
        phi = kPi / 2.0f + kTiny;
        if (w.y < 0.0f) phi += kPi;
    }
    w.angle = phi;
}

void OBROT() {
    ViewBlock& v = view_block;
    v.rotation_matrix = rotation_about_axis(v.rotation_axis[1], v.rotation_axis[2], v.rotation_axis[3], v.rotation_angle);
}

// Rodrigues' formula, row by row, with the angle in radians. The axis must have unit length, as it
// is not normalised here. About (0, 0, 1) by 90 degrees r[4] is 1 and r[2] is -1, so +x turns to
// +y.
FixedArray<float, 9> rotation_about_axis(float ux, float uy, float uz, float angle) {
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    FixedArray<float, 9> r{};
    r[1] = c + ux * ux * t;
    r[2] = ux * uy * t - uz * s;
    r[3] = ux * uz * t + uy * s;
    r[4] = ux * uy * t + uz * s;
    r[5] = c + uy * uy * t;
    r[6] = uy * uz * t - ux * s;
    r[7] = ux * uz * t - uy * s;
    r[8] = uy * uz * t + ux * s;
    r[9] = c + uz * uz * t;
    return r;
}

void ROTMAT(int accumulate) {
    ViewBlock& v = view_block;
    const FixedArray<float, 9> before = v.rotation_matrix;
    const int32_t selector = v.rotation_axis_selector;
    // Selectors 1 to 3 take a screen axis and the work vector's angle; with any other value the
    // rotation axis and angle already in the view block are used.
    if (selector >= 1 && selector <= 3) {
        v.rotation_angle = work_vector.angle;
        for (int k = 1; k <= 3; ++k) v.rotation_axis[k] = k == selector ? 1.0f : 0.0f;
    }
    // A non-finite angle short-circuits the axis test, so only one message is shown.
    if (!std::isfinite(v.rotation_angle) ||
        refuse_zero_direction(v.rotation_axis[1], v.rotation_axis[2], v.rotation_axis[3])) {
        if (!std::isfinite(v.rotation_angle)) {
            show_line(" *** Invalid angle: the view is not turned ***");
            status_word() = kStatusFailed;
        }
        // Nothing turns: a following CHAPOS(1) leaves the atoms where they are.
        if (accumulate != 0) {
            v.rotation_matrix = before;
        } else {
            v.rotation_matrix = FixedArray<float, 9>{{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
        }
        return;
    }
    OBROT();
    // Copied because the accumulating loop below overwrites the matrix while it still needs the
    // step.
    const FixedArray<float, 9> step = v.rotation_matrix;
    // The axes and reference directions already carry the earlier turns, so they get the step
    // alone even when the matrix accumulates.
    for (Vector3& axis : v.view_axes) turn_vector(step, axis[1], axis[2], axis[3]);
    float* d1 = control_block.reference_direction_1;
    float* d2 = control_block.reference_direction_2;
    turn_vector(step, d1[0], d1[1], d1[2]);
    turn_vector(step, d2[0], d2[1], d2[2]);
    if (accumulate != 0) {
        // The new step applied after the earlier ones: R := step * before.
        for (int r = 0; r < 3; ++r) {
            for (int c = 1; c <= 3; ++c) {
                v.rotation_matrix[3 * r + c] = step[3 * r + 1] * before[c] + step[3 * r + 2] * before[3 + c] +
                                               step[3 * r + 3] * before[6 + c];
            }
        }
    }
}

void CHAPOS(int mode) {
    const ViewBlock& v = view_block;
    AtomTable& a = atom_table;
    const bool selected_only = v.move_selection_word > 0;
    const int32_t n = atom_table.count();
    for (int32_t i = 1; i <= n; ++i) {
        // With a positive move-selection word, only atoms whose element code is zero or negative
        // move.
        if (selected_only && a.element_code[i] > 0) continue;
        if (mode == 3) {
            switch (v.rotation_axis_selector) {
                case 1:
                    a.x[i] = -a.x[i];
                    a.y[i] = -a.y[i];
                    a.z[i] = -a.z[i];
                    break;
                case 3:
                    a.y[i] = -a.y[i];
                    break;
                case 4:
                    a.z[i] = -a.z[i];
                    break;
                // Selector 2, and any value not listed above, negates x.
                default:
                    a.x[i] = -a.x[i];
                    break;
            }
        } else if (mode == 2) {
            a.x[i] += v.shift_vector[1];
            a.y[i] += v.shift_vector[2];
            a.z[i] += v.shift_vector[3];
        } else {
            turn_vector(v.rotation_matrix, a.x[i], a.y[i], a.z[i]);
        }
    }
}

void STEWIN(ParameterBlock& p) {
    StereoWords& st = view_block.stereo;
    const int32_t s = p.stereo_code;
    // The tens of the code pick the arrangement and its sign the direction: -25 gives arrangement
    // 3 with sign -1.
    const int32_t arrangement = (s < 0 ? -(s / 10) : s / 10) + 1;
    const float sign = s < 0 ? -1.0f : 1.0f;
    st.shift = 0.0f;
    // A missing or negative angle is replaced in the parameter block too, so later readers see
    // 0.044.
    if (p.stereo_angle < 0.0001f) p.stereo_angle = 0.044f;
    const float alpha = p.stereo_angle;
    st.full_angle = alpha;
    float theta = alpha;
    if (p.perspective_flag != 0) {
        // 1.6 cm on the page in Angstrom; without a scale there is no page distance to
        // shift by (an infinite shift would ruin every coordinate).
        const float f = scale_factor();
        if (f > 0.0f) {
            const float s0 = 1.6f / f;
            // tau is the angle that twice s0 spans at the viewing distance, and the shift is s0
            // scaled by alpha / tau. With s0 = 2, distance 40 and alpha 0.044, tau is about 0.0997
            // and the shift about 0.88.
            const float tau = std::atan(2.0f * s0 / p.viewing_distance);
            if (tau != 0.0f && std::isfinite(tau)) st.shift = s0 * alpha / tau;
        }
        // Arrangement 1 only turns, 2 only shifts, and the others do half of each. Without
        // perspective the full turn stays and the shift is zero.
        if (arrangement == 1) {
            st.shift = 0.0f;
            theta = alpha;
        } else if (arrangement == 2) {
            theta = 0.0f;
        } else {
            st.shift = st.shift / 2.0f;
            theta = alpha / 2.0f;
        }
    }
    st.turn_angle = sign * theta;
    st.shift = sign * st.shift;
    st.sine = std::sin(st.turn_angle);
    st.cosine = std::cos(st.turn_angle);
}

}  // namespace gittron
