// ROTAT: turns the model to the direction vector and fixes the rest of the turn with
// reference atoms, or turns it about that direction; DETZSZ: the depth of the model.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "analysis/geometric_analyses.hpp"
#include "common/atom_table.hpp"
#include "common/parameter_block.hpp"
#include "common/view_block.hpp"
#include "structure/view_geometry.hpp"

namespace gittron {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kFlat = 1e-6f;  // a horizontal length below this has no direction

// The reference atom positions of the last call (P1, P2, P3), as the model stood then.
struct ReferencePositions {
    std::array<std::array<float, 3>, 3> p{};
};

}  // namespace

GITTRON_BLOCK(ReferencePositions, reference_positions);

namespace {

// Angle in [0, 2 pi) of (x, y); 0 for a vector along +x (and pi along -x) when y is 0.
float direction_angle(float x, float y) {
    if (std::fabs(y) < kFlat) return x >= 0.0f ? 0.0f : kPi;
    work_vector.x = x;
    work_vector.y = y;
    PHIBER();
    return work_vector.angle;
}

// One more turn about screen axis 1, 2 or 3, composed with the turns of this call.
class Turns {
public:
    void by(int32_t axis, float angle) {
        view_block.rotation_axis_selector = axis;
        work_vector.angle = angle;
        ROTMAT(first_ ? 0 : 1);
        first_ = false;
    }
    // Reference position k (0-2) as the turns so far place it.
    std::array<float, 3> at(int k) const {
        const auto& p = reference_positions.p[static_cast<std::size_t>(k)];
        if (first_) return p;
        const FixedArray<float, 9>& m = view_block.rotation_matrix;
        std::array<float, 3> out{};
        for (int r = 0; r < 3; ++r) {
            out[static_cast<std::size_t>(r)] = m[3 * r + 1] * p[0] + m[3 * r + 2] * p[1] + m[3 * r + 3] * p[2];
        }
        return out;
    }
    // Applies the turns to the atoms; the reference positions follow them.
    void apply() {
        if (first_) return;
        std::array<std::array<float, 3>, 3> turned{at(0), at(1), at(2)};
        reference_positions.p = turned;
        CHAPOS(1);
    }

private:
    bool first_ = true;
};

void capture_references(int mode) {
    const auto& list = view_block.reference_atoms[mode <= 1 ? 1 : 2];
    const int32_t n = atoms_in_use();
    for (int k = 0; k < 3; ++k) {
        const int32_t a = list[k + 1];
        auto& p = reference_positions.p[static_cast<std::size_t>(k)];
        p = a >= 1 && a <= n ? std::array<float, 3>{atom_table.x[a], atom_table.y[a], atom_table.z[a]}
                             : std::array<float, 3>{0.0f, 0.0f, 0.0f};
    }
}

}  // namespace

void ROTAT(int mode) {
    ViewBlock& v = view_block;
    if (mode >= 0) capture_references(mode);
    if (mode > 4) CHAPOS(2);
    const float vx = v.direction_vector[1], vy = v.direction_vector[2], vz = v.direction_vector[3];
    const float horizontal = std::sqrt(vx * vx + vy * vy);
    const float phi = horizontal < kFlat ? 0.0f : direction_angle(vx, vy);
    Turns turns;
    turns.by(3, -phi);
    if (mode != 2) {
        const float psi = horizontal < kFlat ? (vz >= 0.0f ? 0.0f : kPi) : direction_angle(vz, horizontal);
        if (mode == 3) {
            turns.by(2, kPi / 2.0f - psi);
        } else {
            turns.by(2, -psi);
            if (mode <= 0) {
                turns.by(1, turns.at(0)[2] < 0.0f ? kPi : 0.0f);
                turns.apply();
                return;
            }
            if (mode == 1) {
                const auto p1 = turns.at(0), p2 = turns.at(1);
                turns.by(3, -direction_angle(p2[0] - p1[0], p2[1] - p1[1]));
                // P1 -> P2 now runs along +x; the third reference atom decides which face
                // of the model looks at the viewer: it ends above that line.
                const auto q1 = turns.at(0), q3 = turns.at(2);
                turns.by(1, q3[1] < q1[1] - kFlat ? kPi : 0.0f);
                turns.apply();
                return;
            }
            float alpha = work_vector.spare;
            if (turns.at(0)[2] > turns.at(1)[2]) alpha = -alpha;
            turns.by(3, alpha);
            turns.by(2, psi);
            turns.by(3, phi);
            turns.apply();
            if (mode >= 5) {
                for (int k = 1; k <= 3; ++k) v.shift_vector[k] = -v.shift_vector[k];
                CHAPOS(2);
            }
            return;
        }
    }
    turns.by(3, turns.at(0)[0] > turns.at(1)[0] ? kPi : 0.0f);
    turns.apply();
}

int32_t DETZSZ(int mode, float& result) {
    const int32_t n = atoms_in_use();
    if (n <= 0) return -1;
    const bool reduced = mode < 0 && parameters.model_code % 10 == 0;
    // Without a visible ordinary atom the start values stand: -10000 for modes 0 and 1,
    // a depth of -20000 for mode 2.
    float z_max = -10000.0f, front = -10000.0f, back = 10000.0f;
    int32_t measured = 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (atom_table.colour_code[i] < 0 || element_of(i) == 1) continue;
        ++measured;
        const float z = atom_table.z[i];
        z_max = std::max(z_max, z);
        if (mode != 0) {
            const float r = atom_table.radius[i] * (reduced ? 5.0f : 1.0f);
            front = std::max(front, z + r);
            back = std::min(back, z - r);
        }
    }
    const int m = std::abs(mode);
    result = m == 0 ? z_max : m == 1 ? front : front - back;
    return measured;
}

}  // namespace gittron
