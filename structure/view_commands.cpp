/*
 * Puts a command's axis, angle, shift or lattice indices into shared words of the view block and
 * work vector, then runs the view routines that read them. Those words must be filled before the
 * call. Turns, shifts and mirrors finish in CHAPOS, which moves the atoms.
 */
#include "structure/view_commands.hpp"

#include "common/view_block.hpp"
#include "structure/view_geometry.hpp"
#include "structure/view_transform.hpp"

namespace gittron {

void turn_model(int32_t axis, float degrees) {
    view_block.rotation_axis_selector = axis;
    work_vector.angle = degrees * kRadiansPerDegree;
    // With 0 the rotation matrix holds this step alone, or the identity when the angle is refused,
    // so CHAPOS applies no earlier turn again.
    ROTMAT(0);
    CHAPOS(1);
}

void shift_model_along(int32_t axis, float distance) {
    ViewBlock& v = view_block;
    v.rotation_axis_selector = axis;
    // An axis outside 1 to 3 gives a zero shift.
    for (int k = 1; k <= 3; ++k) v.shift_vector[k] = k == axis ? distance : 0.0f;
    CHAPOS(2);
}

void shift_model(float dx, float dy, float dz) {
    ViewBlock& v = view_block;
    v.shift_vector[1] = dx;
    v.shift_vector[2] = dy;
    v.shift_vector[3] = dz;
    CHAPOS(2);
}

void mirror_model(int32_t selector) {
    view_block.rotation_axis_selector = selector;
    CHAPOS(3);
}

namespace {

bool lattice_vector(int mode, int32_t u, int32_t v, int32_t w) {
    TransformationReference& r = view_block.reference;
    r.indices[1] = u;
    r.indices[2] = v;
    r.indices[3] = w;
    TRANSF(transf::cell_set_up);
    TRANSF(mode);
    return !refuse_zero_direction(r.vector[1], r.vector[2], r.vector[3]);
}

}  // namespace

void align_lattice_direction(int32_t u, int32_t v, int32_t w) {
    if (!lattice_vector(transf::lattice_direction, u, v, w)) return;
    TRANSF(transf::align_longest_edge);
}

bool set_direction_from_lattice(int mode, int32_t u, int32_t v, int32_t w) {
    // Every mode other than plane_normal counts as a lattice direction.
    const int kind = mode == transf::plane_normal ? transf::plane_normal : transf::lattice_direction;
    if (!lattice_vector(kind, u, v, w)) return false;
    ViewBlock& b = view_block;
    for (int k = 1; k <= 3; ++k) {
        b.direction_vector[k] = b.reference.vector[k];
        b.view_axes[0][k] = b.reference.vector[k];
    }
    return true;
}

}  // namespace gittron
