/*
 * Collects page positions or polygon corners for the atoms marked by the current command. XLRATM
 * averages their projected positions and then either returns that centroid in cm with a turned
 * label offset, or fills outline_polygon through ATOMXR from the found-atom list or the convex
 * outline. Selection and averaging work in projected model units, and the change to cm and then to
 * device units comes only as a corner is stored. Atom, corner and argument arrays count from 1,
 * which leaves 0 free to mean no atom.
 */
#include "common/panel_state.hpp"
#include "render/ball/outline_polygon.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "common/selection_lists.hpp"
#include "common/view_block.hpp"
#include "shell/command_reader.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/view_geometry.hpp"

namespace gittron {

GITTRON_BLOCK(OutlinePolygon, outline_polygon);

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kOutlineSteps = 360;   // two full turns in 2-degree steps
// Starting values for the searches below: a candidate must lie above the first or below the second
// to be taken at all.
constexpr float kNoExtreme = -100000.0f;
constexpr float kNoAngle = 1000.0f;

// The atoms marked by the current command's selection of atoms.
bool in_group(int32_t i) { return atom_table.colour_code[i] >= 0 && atom_table.element_code[i] < 0; }

// Position of atom i as the picture projects it (perspective, of either sign of its flag,
// divides by 1 - z/D).
void projected(int32_t i, float& x, float& y) {
    const ParameterBlock& p = parameters;
    x = atom_table.x[i];
    y = atom_table.y[i];
    if (perspective_applied(p)) {
        // With D = 20 and z = 10, f is 0.5 and the position doubles. Close to f = 0 the division
        // is skipped, as it would throw the point far off the page.
        const float f = 1.0f - atom_table.z[i] / p.viewing_distance;
        if (std::fabs(f) > 0.001f) {
            x /= f;
            y /= f;
        }
    }
}

// A projected model position to cm on the page.
float model_to_cm_x(float x) { return x * scale_factor() + picture_origin_x(); }
float model_to_cm_y(float y) { return y * scale_factor() + picture_origin_y(); }

// PHIBER takes its input and returns its angle through the shared work_vector, so this call
// overwrites what was held there.
float angle_about(float x, float y) {
    work_vector.x = x;
    work_vector.y = y;
    PHIBER();
    return work_vector.angle;
}

// The convex outline: the atoms extreme in 180 directions, ordered by their angle about
// the centroid.
void convex_outline(int32_t atoms, float cx, float cy, int32_t& n) {
    OutlinePolygon& g = outline_polygon;
    g.extreme_count = 0;
    for (int k = 1; k <= kOutlineSteps; ++k) {
        const float theta = static_cast<float>(k) * kPi / 90.0f;
        const float c = std::cos(theta), s = std::sin(theta);
        float best = kNoExtreme;
        int32_t chosen = 0;
        for (int32_t i = 1; i <= atoms; ++i) {
            if (!in_group(i)) continue;
            float x = 0.0f, y = 0.0f;
            projected(i, x, y);
            // This is the atom's reach along the direction (c, -s). The strict comparison leaves a
            // tie with the lower atom number.
            const float v = x * c - y * s;
            if (v > best) {
                best = v;
                chosen = i;
            }
        }
        if (chosen == 0) continue;
        bool listed = false;
        // One corner is usually extreme in several neighbouring directions but must enter the list
        // once. Corners beyond the capacity are dropped.
        for (int32_t e = 1; e <= g.extreme_count && !listed; ++e) listed = g.extreme_atoms[e] == chosen;
        if (!listed && g.extreme_count < kExtremeAtomCapacity) g.extreme_atoms[++g.extreme_count] = chosen;
    }
    // A selection sort by angle: each round emits the unused corner with the smallest angle, so
    // the polygon goes round the centroid without crossing itself. The centre must be in the same
    // projected units as the atoms.
    for (int32_t round = 1; round <= g.extreme_count; ++round) {
        float smallest = kNoAngle;
        int32_t pick = 0;
        for (int32_t e = 1; e <= g.extreme_count; ++e) {
            const int32_t i = g.extreme_atoms[e];
            if (i <= 0) continue;
            float x = 0.0f, y = 0.0f;
            projected(i, x, y);
            const float phi = angle_about(x - cx, y - cy);
            if (phi < smallest) {
                smallest = phi;
                pick = e;
            }
        }
        if (pick == 0) break;
        const int32_t i = g.extreme_atoms[pick];
        float x = 0.0f, y = 0.0f;
        projected(i, x, y);
        ATOMXR(model_to_cm_x(x), model_to_cm_y(y), n);
        // The negative sign marks the corner as used; this works because atom numbers start at 1.
        g.extreme_atoms[pick] = -i;
    }
}

}  // namespace

float cm_to_device_x(float x) {
    const DeviceTable& t = device_table;
    // The shifts are in device units, so they come after scaling. At scale 100, shift 50, tiles
    // 800 wide and column 1, 10 cm becomes 1000 - 50 - 800 = 150.
    return x * t.picture_scale - control_block.plot_shift[0] -
           static_cast<float>(t.frame.pixel_width) * static_cast<float>(panel_state.tile_column);
}

float cm_to_device_y(float y) {
    const DeviceTable& t = device_table;
    return y * t.picture_scale - control_block.plot_shift[1] -
           static_cast<float>(t.frame.pixel_height) * static_cast<float>(panel_state.tile_row);
}

void ATOMXR(float x, float y, int32_t& n) {
    // The count goes on past the capacity while the points are dropped, so n may exceed the number
    // stored and a reader of the polygon must limit it.
    n += 1;
    if (n < 1 || n > kOutlinePolygonCapacity) return;
    outline_polygon.x[n] = cm_to_device_x(x);
    outline_polygon.y[n] = cm_to_device_y(y);
}

// Without the hide mark or a marked atom the result stays x = y = 0 and n = 0. The centroid path
// sets only x and y, the polygon paths only n and the stored corners.
void XLRATM(float& x, float& y, int32_t& n) {
    x = y = 0.0f;
    n = 0;
    CommandReaderBlock& r = command_reader;
    if (r.hide_mark != 1) return;
    const int32_t atoms = atom_table.count();
    // The mean is taken after projection, so under perspective it is the centre as seen in the
    // picture.
    double sx = 0.0, sy = 0.0;
    int32_t members = 0;
    for (int32_t i = 1; i <= atoms; ++i) {
        if (!in_group(i)) continue;
        float px = 0.0f, py = 0.0f;
        projected(i, px, py);
        sx += px;
        sy += py;
        ++members;
    }
    if (members == 0) return;
    const float cx = static_cast<float>(sx / members), cy = static_cast<float>(sy / members);
    if (r.command_variant_flag == 0) {
        x = model_to_cm_x(cx);
        y = model_to_cm_y(cy);
        // The offset from the centroid turns with the label choice's quarter turns.
        const int32_t word = panel_state.label_choice_word;
        // INT32_MIN has no positive counterpart in int32_t, so std::abs must not see it. A word of
        // 5 gives one turn, and the offset (2, 1) becomes (-1, 2). The result replaces the
        // arguments, so a second call on them would turn them again.
        const int32_t turns = word == INT32_MIN ? 0 : std::abs(word) % 4;
        const float a1 = r.real_arguments[1], a2 = r.real_arguments[2];
        const float turned[4][2] = {{a1, a2}, {-a2, a1}, {-a1, -a2}, {a2, -a1}};
        r.real_arguments[1] = turned[turns][0];
        r.real_arguments[2] = turned[turns][1];
        return;
    }
    // A zero argument takes the found atoms in stored order, whether marked or not, though at
    // least one marked atom was needed to get here. Numbers outside the table are skipped.
    if (r.integer_arguments[1] == 0) {
        const int32_t stored = found_atoms_stored();
        for (int32_t k = 1; k <= stored; ++k) {
            const int32_t i = found_atoms.atoms[k];
            if (i < 1 || i > atoms) continue;
            float px = 0.0f, py = 0.0f;
            projected(i, px, py);
            ATOMXR(model_to_cm_x(px), model_to_cm_y(py), n);
        }
        return;
    }
    // Clearing the arguments means another call with the same reader state would take the
    // found-atom path above.
    r.real_arguments[1] = 0.0f;
    r.integer_arguments[1] = 0;
    r.argument_count = 0;
    convex_outline(atoms, cx, cy, n);
}

}  // namespace gittron
