/*
 * Maps atoms from the view frame to the picture and on to device units. device_position builds on
 * project_atom and leaves its outputs untouched when that fails.
 */
#include "analysis/selection_projection.hpp"

#include "common/atom_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"

namespace gittron {

namespace {

constexpr float kSmallestDivisor = 0.001f;

}  // namespace

bool project_atom(int32_t i, ProjectedAtom& out) {
    const ParameterBlock& p = parameters;
    const float x = atom_table.x[i], y = atom_table.y[i], z = atom_table.z[i];
    out = ProjectedAtom{x, y, atom_table.radius[i], 1.0f, z};
    if (!perspective_applied(p)) return true;
    const float d = p.viewing_distance;
    const float f = 1.0f - z / d;
    // Written as a negation so that a NaN divisor is refused as well.
    if (!(f > kSmallestDivisor)) return false;
    out.x = x / f;
    out.y = y / f;
    out.radius = atom_table.radius[i] / f;
    out.divisor = f;
    // With z = 10 and D = 40, f is 0.75 and the depth is 10 / 0.875, about 11.43.
    out.depth = z / (1.0f - z / (2.0f * d));
    return true;
}

bool device_position(int32_t i, float& x, float& y) {
    ProjectedAtom a;
    if (!project_atom(i, a)) return false;
    x = a.x * colour_tables.plot_scale + colour_tables.plot_origin_x;
    y = a.y * colour_tables.plot_scale + colour_tables.plot_origin_y;
    return true;
}

}  // namespace gittron
