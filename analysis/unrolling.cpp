// Unrolling. Each atom's polar angle θ from the z axis (in the x-z plane for a cylinder about
// y, in space for the spread about z) becomes an arc of length R'·θ; the arc goes along x
// (cylinder) or along the atom's direction in the x-y plane (spread), and the atom's height
// becomes its distance from the axis. The cone measurement cuts 360 lines through the origin
// with every unrolled circle and keeps the farthest cut in each of the 720 directions.
#include "analysis/unrolling.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/panel_state.hpp"
#include "common/atom_table.hpp"
#include "common/device_coordinates.hpp"
#include "common/limits.hpp"
#include "common/parameter_block.hpp"
#include "platform/record_format.hpp"
#include "shell/command_reader.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/atom_flags.hpp"

namespace gittron {

namespace {

constexpr int kDirections = 360;           // lines through the origin, half a degree apart
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kPi;
constexpr double kOnAxis = 0.001;          // closer to the axis an atom has no direction

int32_t rounded(double v) { return saturating_trunc(v + 0.4999); }

// atan(num / den) in degrees, ±90 when den is 0.
double tilt(double num, double den) {
    if (den == 0.0) return num > 0.0 ? 90.0 : (num < 0.0 ? -90.0 : 0.0);
    return std::atan(num / den) * kDegrees;
}

// The farthest cut of the unrolled circles with each direction, and the centroid sums.
class ConeMeasure {
public:
    ConeMeasure() {
        for (int k = 1; k <= kDirections; ++k) slope_[k - 1] = std::tan((0.5 * k - 0.25) / kDegrees);
        bins_.fill(0.0);
    }

    void add(double x, double y, double z, double xu, double yu, double ru) {
        sum_[0] += ru * x;
        sum_[1] += ru * y;
        sum_[2] += ru * z;
        sum_[3] += ru;
        const double c = xu * xu + yu * yu - ru * ru;
        for (int k = 0; k < kDirections; ++k) {
            const double tn = slope_[k], q = 1.0 + tn * tn;
            const double b = (xu + yu * tn) / q;
            const double disc = b * b - c / q;
            // The half chord along the line, not its x extent, decides whether the line
            // cuts the circle, so steep directions count small circles as well.
            if (disc * q < 0.000001) continue;
            for (const double cx : {b - std::sqrt(disc), b + std::sqrt(disc)}) {
                const double cy = cx * tn;
                double& bin = bins_[cy > 0.0 ? k : kDirections + k];
                bin = std::max(bin, std::sqrt(cx * cx + cy * cy));
            }
        }
    }

    // Lists the cone and half angles and the centroid; returns the root mean square half
    // angle in degrees.
    double report(double radius) const {
        double squares = 0.0, largest = 0.0, smallest = 180.0;
        for (const double bin : bins_) {
            const double phi = bin / radius * kDegrees;
            squares += phi * phi;
            largest = std::max(largest, phi);
            smallest = std::min(smallest, phi);
        }
        const double mean = std::sqrt(squares / static_cast<double>(bins_.size()));
        RecordWriter cone;
        cone.lit(" Cone angle >> Average:").i(5, rounded(2.0 * mean)).lit(";   Max:").i(5, rounded(2.0 * largest));
        cone.lit(";   Min:").i(5, rounded(2.0 * smallest));
        show_line(cone.str());
        RecordWriter half;
        half.lit(" Half angle >> Average:").i(5, rounded(mean)).lit(";   Max:").i(5, rounded(largest));
        half.lit(";   Min:").i(5, rounded(smallest));
        show_line(half.str());
        if (sum_[3] > 0.0) {
            const double cx = sum_[0] / sum_[3], cy = sum_[1] / sum_[3], cz = sum_[2] / sum_[3];
            RecordWriter centre;
            centre.lit(" Centroid    :").f(7, 2, cx).f(7, 2, cy).lit(";  rotX:").f(5, 1, tilt(cy, cz));
            centre.lit(",  rotY:").f(5, 1, -tilt(cx, cz));
            show_line(centre.str());
        }
        return mean;
    }

private:
    std::array<double, kDirections> slope_{};
    std::array<double, 2 * kDirections> bins_{};
    std::array<double, 4> sum_{};
};

void add_marker(int32_t element, int32_t label, int32_t colour, double z, double radius) {
    const int32_t n = ++atom_table.atom_count;
    atom_table.element_code[n] = element;
    atom_table.label_code[n] = label;
    atom_table.colour_code[n] = colour;
    atom_table.flag_word[n] = kFlagOffset;
    atom_table.label_position[n] = 0;
    atom_table.radius[n] = static_cast<float>(radius);
    atom_table.x[n] = 0.0f;
    atom_table.y[n] = 0.0f;
    atom_table.z[n] = static_cast<float>(z);
    atom_table.tolerance_factor[n] = 0.0f;
    atom_table.element_radius[n] = 0.0f;
}

}  // namespace

void ABROLL() {
    const int32_t n = atoms_in_use();
    if (n < 4) return;
    const CommandReaderBlock& r = command_reader;
    const int32_t kind = r.integer_arguments[1], mode = r.integer_arguments[2];
    const int32_t k1 = std::abs(kind), k2 = std::abs(mode);
    const bool about_z = (k1 & 1) != 0, angular_radii = (k1 & 2) != 0;
    const bool given_arc = (k2 & 1) != 0, flat = (k2 & 2) != 0;
    const double R = r.real_arguments[3] < 0.001f ? 3.0 : static_cast<double>(r.real_arguments[3]);
    panel_state.rolling_kind = kind;
    panel_state.rolling_mode = mode;
    panel_state.rolling_radius = saturating_trunc(1000.0 * R);

    ParameterBlock& p = parameters;
    const bool enlarge = p.model_code % 10 == 0;
    if (enlarge) p.model_code += 1;  // full radii from now on
    const bool measuring = angular_radii && given_arc;
    ConeMeasure cone;
    double top = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        const float xf = atom_table.x[i], yf = atom_table.y[i], zf = atom_table.z[i];
        if (element_of(i) == 1 || atom_table.colour_code[i] < 0) continue;
        if (zf < p.window_z_lo || zf > p.window_z_hi) continue;
        if (std::max({std::fabs(xf), std::fabs(yf), std::fabs(zf)}) < 0.001f) continue;
        if (enlarge) atom_table.radius[i] *= 5.0f;
        const double x = xf, y = yf, z = zf, radius = atom_table.radius[i];
        const double rho = about_z ? std::sqrt(x * x + y * y + z * z) : std::sqrt(x * x + z * z);
        if (rho < kOnAxis) continue;
        const double theta = std::acos(std::clamp(z / rho, -1.0, 1.0));
        const double arc_radius = given_arc ? R : rho;
        const double arc = std::fabs(arc_radius * theta);
        double xu = x, yu = y;
        if (!about_z) {
            xu = std::copysign(arc, x);
        } else {
            const double s = x * x + y * y;
            if (s < 0.0001) {
                if (z < 0.0) {
                    atom_table.colour_code[i] = -std::abs(atom_table.colour_code[i]);
                    continue;
                }
            } else {
                xu = std::copysign(std::fabs(arc / std::sqrt(s) * x), x);
                yu = std::copysign(std::fabs(arc / std::sqrt(s) * y), y);
            }
        }
        const double ru = angular_radii ? std::asin(std::min(0.98 * rho, radius) / rho) * arc_radius : radius;
        const double zu = flat ? R : rho;
        if (measuring) cone.add(x, y, z, xu, yu, ru);
        top = std::max(top, zu + ru);
        atom_table.x[i] = static_cast<float>(xu);
        atom_table.y[i] = static_cast<float>(yu);
        atom_table.z[i] = static_cast<float>(zu);
        atom_table.radius[i] = static_cast<float>(ru);
    }
    if (!measuring || !about_z) return;
    const double mean = cone.report(R);
    if (atom_table.atom_count + 3 > kAtomLimit) {
        WRITS(kMessageTooManyAtoms);
        return;
    }
    const double arc = mean / kDegrees * R;
    add_marker(24, rounded(2.0 * mean), 1001, -arc, arc);
    add_marker(24, 360, 2001, -(kPi * R) - 2.0 * arc, kPi * R);
    add_marker(25, 2, 1001, top + 1.0, R * kPi / 180.0);
}

}  // namespace gittron
