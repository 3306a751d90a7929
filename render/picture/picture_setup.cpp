/*
 * Readies one pass of a picture and undoes its changes afterwards. HEDRAW leads either into set_up
 * or into finish. The set-up copies the atom and bond tables into the projected model, then hides,
 * turns, lights, enlarges and clips that copy in a fixed order, each step working on what the one
 * before left. The words it changes belong to the picture's own settings, while the view block,
 * the light angles and the plot origin are shared, so their old values wait in one block of saves
 * until finish. A set-up must therefore be followed by its finish before the next one begins.
 */
#include "render/picture/picture_setup.hpp"

#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "common/scale_words.hpp"
#include "common/view_block.hpp"
#include "devices/colour_state.hpp"
#include "devices/device_layer.hpp"
#include "devices/depth_cue_words.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "devices/depth_cue.hpp"
#include "devices/segment_clip.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/setup_services.hpp"

namespace gittron {

namespace {

constexpr float kPi = 3.14159265f;

// What the set-up changed outside the projected copy and the finish gives back, exactly.
struct PassSaves {
    // Set by keep_pass_words and cleared by finish; while it is 0 there is nothing to give back
    // and finish returns at once.
    int32_t active = 0;
    int32_t shading_code_flag = 0, stick_hiding_mode = 0, perspective_flag = 0;
    float darkness = 0, colour_cue_a = 0, colour_cue_b = 0, stereo_angle = 0;
    float light_angles[6] = {0, 0, 0, 0, 0, 0};
    // Filled by limits_in_model_units, in the order x low, y low, x high, y high; the z limits are
    // not changed and need no place here.
    float window[4] = {0, 0, 0, 0};
    float plot_origin_x = 0, plot_origin_y = 0;
    // Tells finish that the view block was used for the stereo turn and must be put back.
    int32_t stereo_turned = 0;
    ViewBlock view{};
    float reference_1[3] = {0, 0, 0}, reference_2[3] = {0, 0, 0};
    // How many atoms had their hiding flags cleared at the start, so that finish clears the same
    // range even if the atom count has changed since.
    int32_t atoms_flagged = 0;
    int32_t graphics_on = 0;  // the set-up turned the graphics on
};
// There is only one set of saves. A second set-up before the finish would store limits already
// converted to model units as if they were the user's.
GITTRON_BLOCK(PassSaves, saves);

// Turns v in place by an angle in radians. A positive angle takes the z axis towards x: at a
// quarter turn (0, 0, 1) becomes (1, 0, 0). Both new values are computed before either is stored,
// since each needs the old pair.
void turn_about_y(float angle, float v[3]) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float x = c * v[0] + s * v[2], z = -s * v[0] + c * v[2];
    v[0] = x;
    v[2] = z;
}
// Here a positive angle takes the z axis towards minus y, which is why turn_for_stereo needs
// different signs for the two axes.
void turn_about_x(float angle, float v[3]) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float y = c * v[1] - s * v[2], z = s * v[1] + c * v[2];
    v[1] = y;
    v[2] = z;
}
void turn_about_z(float angle, float v[3]) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float x = c * v[0] - s * v[1], y = s * v[0] + c * v[1];
    v[0] = x;
    v[1] = y;
}

// The tens digit of the word, taken modulo 4: 1234 gives 34, then 3, so three quarter turns; 60
// gives 6, so two.
int32_t quarter_turns() {
    const int32_t w = picture_words().label_word_2;
    return ((w % 100) / 10) % 4;  // remainders keep the sign: a negative word gives no turn
}

// Tells whether any part of the segment lies in the rectangle, borders included. Overlapping boxes
// are not enough: from (-1, 0.5) to (0.5, 2) the box overlaps the unit square, but the line meets
// x = 0 at y = 1.5 and y = 1 at x = -0.5, so the answer is false.
bool segment_meets_rectangle(float x1, float y1, float x2, float y2, float lx, float ly, float hx, float hy) {
    if (std::fmax(x1, x2) < lx || std::fmin(x1, x2) > hx || std::fmax(y1, y2) < ly || std::fmin(y1, y2) > hy) return false;
    auto inside = [&](float x, float y) { return x >= lx && x <= hx && y >= ly && y <= hy; };
    if (inside(x1, y1) || inside(x2, y2)) return true;
    const float dx = x2 - x1, dy = y2 - y1;
    // A segment parallel to a pair of edges skips that pair, which avoids a division by zero; the
    // other pair still finds a crossing.
    if (dx != 0.0f) {
        for (float xe : {lx, hx}) {
            const float t = (xe - x1) / dx;
            const float y = y1 + t * dy;
            if (t >= 0.0f && t <= 1.0f && y >= ly && y <= hy) return true;
        }
    }
    if (dy != 0.0f) {
        for (float ye : {ly, hy}) {
            const float t = (ye - y1) / dy;
            const float x = x1 + t * dx;
            if (t >= 0.0f && t <= 1.0f && x >= lx && x <= hx) return true;
        }
    }
    return false;
}

// Picture words of the set-up: line widths, dot step, hiding margin and halo width.
void set_line_widths(float f) {
    // These words are computed afresh from the user's widths in every set-up, so finish need not
    // restore them and the later factor on the dot step does not build up from pass to pass.
    ParameterBlock& p = settings_being_made().words;
    p.hiding_margin_flag = 0;
    depth_cue_block.line_width_mode = std::abs(p.line_width_cue_mode);
    depth_cue_block.colour_mode = std::abs(p.colour_cue_mode);
    depth_cue_block.density_mode = std::abs(p.density_cue_mode);
    // One device step expressed in model units, hence the division by the scale; f must not be
    // zero.
    p.picture_line_width = device_resolution() / f;
    p.half_line_width = p.picture_line_width / 2.0f;
    const float lf = colour_capability() == 1 ? 1.0f : p.line_width_scale * 1.5f;
    p.dot_step = p.picture_line_width * lf * 1.25f;
    // A negative width is also divided by the scale. With resolution 0.1 and scale 5, a width of 2
    // gives 0.25 and a width of -2 gives 0.05; a stereo picture takes a fifth of either.
    auto margin_of = [&](float w) {
        float m = std::fabs(w) * device_resolution() * 1.25f;
        if (p.stereo_code != 0) m /= 5.0f;
        if (w < 0.0f) m /= f;
        return m;
    };
    p.hiding_margin = margin_of(p.width_parameter_1);
    p.halo_width = margin_of(p.width_parameter_2);
}

// Must run before the first change to any of these words, and before the window and light angles
// are saved, because it resets the whole block, graphics_on included.
void keep_pass_words() {
    const ParameterBlock& p = picture_words();
    saves = PassSaves{};
    saves.active = 1;
    saves.shading_code_flag = p.shading_code_flag;
    saves.stick_hiding_mode = p.stick_hiding_mode;
    saves.perspective_flag = p.perspective_flag;
    saves.darkness = p.darkness;
    saves.colour_cue_a = p.colour_cue_a;
    saves.colour_cue_b = p.colour_cue_b;
    saves.stereo_angle = p.stereo_angle;
    saves.plot_origin_x = colour_tables.plot_origin_x;
    saves.plot_origin_y = colour_tables.plot_origin_y;
    saves.view = view_block;
    for (int i = 0; i < 3; ++i) {
        saves.reference_1[i] = control_block.reference_direction_1[i];
        saves.reference_2[i] = control_block.reference_direction_2[i];
    }
    const int32_t n = projected_model.atom_count;
    // Hiding flags from an earlier pass would make hide_outside_limits test bonds whose atoms are
    // now visible.
    for (int32_t i = 1; i <= n; ++i) picture_scratch.picture_flags[i] &= ~(kPictureLimitHidden | kPictureEyeHidden);
    saves.atoms_flagged = n;
}

// The command's temporary selection is shown inverted, and a pen-group sub-pass shows
// only the atoms and bonds of its pen.
void hide_for_pass() {
    // Hiding works by sign: a negative element or bond code is not shown. Only the copy is
    // changed, and the next copy from the tables brings the signs back.
    ProjectedModel& m = projected_model;
    if (picture_command.selection_active != 0) {
        for (int32_t i = 1; i <= m.atom_count; ++i) m.element_code[i] = -m.element_code[i];
        for_each_projected_bond([&](int32_t b) { m.bond_code[b] = -m.bond_code[b]; });
    }
    // The pen test comes after the inversion and uses -abs, so it can only hide more and never
    // shows again what the selection hid.
    const int32_t g = renderer.pen_group_pass;
    if (g == 0) return;
    for (int32_t i = 1; i <= m.atom_count; ++i) {
        if ((picture_scratch.picture_flags[i] & kPictureShown) != 0 && pen_group_of(m.colour_code[i]) != g)
            m.element_code[i] = -std::abs(m.element_code[i]);
    }
    for_each_projected_bond([&](int32_t b) {
        if ((picture_scratch.picture_flags[b] & kPictureBondShown) != 0 && pen_group_of(m.style_code[b]) != g)
            m.bond_code[b] = -std::abs(m.bond_code[b]);
    });
}

// Adapts the words to the kind of pass. It runs after set_line_widths, whose hiding margin and dot
// step it may replace, and before the depth cues, which can still switch the perspective off.
void adapt_pass_words(int k, int mode) {
    ParameterBlock& p = settings_being_made().words;
    RendererState& s = renderer;
    if (p.perspective_flag < 0 && p.shading_code_flag == 0) p.shading_code_flag = 1;
    // Flags 1 and 2 are combined with the model code: flag 1 becomes the model code plus 1, flag 2
    // its distance from 2. With model code 2, flag 1 gives 3 and flag 2 gives 0, which means no
    // perspective.
    if (p.perspective_flag >= 1 && p.model_code < 10 && p.perspective_flag < 3)
        p.perspective_flag = std::abs(3 * p.perspective_flag - p.model_code - 4);
    // Moves each of the three words 33 percent of the way to 10: a darkness of 4 becomes 5.98.
    // finish restores them, so the shift does not repeat itself in later passes.
    if (mode == -2) {
        p.darkness += (10.0f - p.darkness) * 0.33f;
        p.colour_cue_a += (10.0f - p.colour_cue_a) * 0.33f;
        p.colour_cue_b += (10.0f - p.colour_cue_b) * 0.33f;
    }
    if (k < 1) {
        p.shading_switch = 0;
        p.shading_code_flag = std::abs(p.shading_code_flag);
    }
    // In a label pass the shading switch was just set to 0, so neither case holds and the margin
    // flag stays 0.
    if (picture_shading_code() != 0 &&
        ((p.shading_switch >= 1 && p.shading_code_flag >= 0) ||
         (picture_shading_code() != 1 && p.shading_switch >= -29 && p.shading_switch < 0))) {
        p.hiding_margin_flag = 1;
        p.dot_step *= 0.75f;
        // Replaces the margin from set_line_widths by one counted in half line widths, thus in
        // model units.
        p.hiding_margin = std::fabs(p.width_parameter_1) * p.half_line_width * (p.model_code != 0 ? 2.5f : 1.0f);
    }
    s.pen_offset = (colour_capability() == 1 && p.shading_switch > 0 && k > 0) ? 0.005f : 0.0f;
    s.pen_offset_device = s.pen_offset * picture_scale();
}

// Depth range and depth-cue maps; the line-width channel enlarges the balls.
void prepare_depth_cues() {
    ParameterBlock& p = settings_being_made().words;
    ProjectedModel& m = projected_model;
    const int32_t n = m.atom_count;
    // Automatic means that the depth range is measured on the atoms rather than taken from the z
    // limits. One cue with a mode that is not negative is enough to need it, even if the others
    // use the limits.
    bool automatic = true;
    float lo = 100000.0f, hi = -100000.0f;
    const bool any_cue = p.line_width_cue_mode != 0 || p.colour_cue_mode != 0 || p.density_cue_mode != 0;
    const bool all_user = p.line_width_cue_mode < 0 && p.colour_cue_mode < 0 && p.density_cue_mode < 0;
    if (p.depth_intensity_switch != 0) {
        p.perspective_flag = 0;
        if (std::abs(p.depth_intensity_switch) != 1) {
            p.depth_near = p.window_z_lo;
            p.depth_far = p.window_z_hi;
            automatic = false;
        }
    } else if (!any_cue || all_user) {
        automatic = false;
    }
    if (automatic) {
        int32_t front = 0;
        for (int32_t i = 1; i <= n; ++i) {
            // Atoms with a negative colour code and those of element code 1 or -1 do not count;
            // atoms hidden by another negative element code still do.
            if (m.colour_code[i] < 0 || std::abs(m.element_code[i]) == 1) continue;
            lo = std::fmin(lo, m.z[i]);
            if (m.z[i] > hi) {
                hi = m.z[i];
                front = i;
            }
        }
        if (p.depth_intensity_switch != 0) {
            p.depth_near = lo;
            // The radius of the atom with the largest z is added so that the range reaches the
            // front of its ball, not just its centre.
            p.depth_far = hi + (front > 0 ? m.radius[front] : 0.0f);
        }
        // A flat model would give a range of no depth. With all atoms at z = 2 the cues get 1 to
        // 3.
        if (hi - lo < 0.1f) {
            hi += 1.0f;
            lo -= 1.0f;
        }
    }
    if (!any_cue) return;
    auto range_of = [&](int32_t mode, float& l, float& h) {
        // Each cue chooses its own range: a negative mode takes the z limits even when a range was
        // measured for the others.
        if (mode < 0 || !automatic) {
            l = p.window_z_lo;
            h = p.window_z_hi;
        } else {
            l = lo;
            h = hi;
        }
    };
    float l = 0, h = 0;
    if (p.colour_cue_mode != 0) {
        range_of(p.colour_cue_mode, l, h);
        prepare_depth_cue_channel(1, p.colour_cue_mode, l, h, p);
    }
    if (p.density_cue_mode != 0) {
        range_of(p.density_cue_mode, l, h);
        prepare_depth_cue_channel(2, p.density_cue_mode, l, h, p);
    }
    if (p.line_width_cue_mode != 0) {
        range_of(p.line_width_cue_mode, l, h);
        prepare_depth_cue_channel(0, p.line_width_cue_mode, l, h, p);
        // Balls grow by half the extra width of their outline: line width 3 with a half width of
        // 0.01 adds 0.02. This must precede apply_perspective, which keeps the radius found here
        // as the plain one and then scales it.
        for (int32_t i = 1; i <= n; ++i) {
            if (m.radius[i] <= 0.01f) continue;
            colour_state.input_depth = m.z[i];
            BROADV(colour_state, 0, p);
            m.radius[i] += std::fmax(colour_state.line_width - 1.0f, 0.0f) * p.half_line_width;
        }
    }
}

// Turns the copy by the rotation matrix of the view block, as the model turn does.
void turn_copy(const FixedArray<float, 9>& r) {
    ProjectedModel& m = projected_model;
    for (int32_t i = 1; i <= m.atom_count; ++i) {
        // All three old coordinates are taken first, since each new one depends on them.
        const float x0 = m.x[i], y0 = m.y[i], z0 = m.z[i];
        m.x[i] = r[1] * x0 + r[2] * y0 + r[3] * z0;
        m.y[i] = r[4] * x0 + r[5] * y0 + r[6] * z0;
        m.z[i] = r[7] * x0 + r[8] * y0 + r[9] * z0;
    }
}

// The copy turned for the current eye of a stereo pair (and moved by the perspective
// shift); returns the stereo angle, 0 without stereo.
float turn_for_stereo(int32_t qt) {
    const ParameterBlock& p = picture_words();
    RendererState& s = renderer;
    ProjectedModel& m = projected_model;
    const bool vertical_axis = qt == 0 || qt == 2;
    s.line_of_sight[1] = 0.0f;
    s.line_of_sight[2] = 0.0f;
    s.line_of_sight[3] = 1.0f;
    if (p.stereo_code == 0) return 0.0f;
    // The turn angle and the shift are read from the view block only after this call.
    STEWIN(settings_being_made().words);
    float stereo_angle = view_block.stereo.turn_angle;
    // With the signs chosen here and below, for 0 to 3 quarter turns, the line of sight is the z
    // axis turned by the returned angle about the same axis as the model.
    if (qt == 1 || qt == 2) stereo_angle = -stereo_angle;
    view_block.rotation_axis_selector = vertical_axis ? 2 : 1;
    work_vector.angle = stereo_angle;
    // Takes the axis and angle set just above and leaves the matrix in the view block, overwriting
    // the user's view there; finish puts the saved view back.
    ROTMAT(0);
    turn_copy(view_block.rotation_matrix);
    saves.stereo_turned = 1;
    float sn = std::sin(view_block.stereo.turn_angle);
    const float cs = std::cos(view_block.stereo.turn_angle);
    if (qt >= 2) sn = -sn;
    s.line_of_sight[1] = vertical_axis ? sn : 0.0f;
    s.line_of_sight[2] = vertical_axis ? 0.0f : sn;
    s.line_of_sight[3] = cs;
    float shift = view_block.stereo.shift;
    if (qt >= 2) shift = -shift;
    // The atoms move by minus the shift and the plot origin by plus the shift in plot units. The
    // perspective later divides about zero, so the eye gets its own centre of perspective, while
    // points at z = 0 keep their net place.
    if (p.perspective_flag != 0 && std::fabs(shift) >= 0.0001f) {
        if (vertical_axis) colour_tables.plot_origin_x += shift * plot_scale();
        else colour_tables.plot_origin_y += shift * plot_scale();
        for (int32_t i = 1; i <= m.atom_count; ++i) {
            if (vertical_axis) m.x[i] -= shift;
            else m.y[i] -= shift;
        }
    }
    return stereo_angle;
}

// Light direction, light matrix and the light-frame coordinates of the atoms.
void prepare_light(int k, int32_t qt, float stereo_angle) {
    ParameterBlock& p = settings_being_made().words;
    const ProjectedModel& m = projected_model;
    // An unshaded drawing pass keeps the light values of an earlier set-up. A label pass goes on,
    // although its switch is 0, and computes the direction and matrix.
    if (p.shading_switch == 0 && k >= 1) return;
    const bool vertical_axis = qt == 0 || qt == 2;
    float l[3] = {0.0f, 0.0f, 1.0f};
    // Starting from the z axis, angles of 90 and 0 degrees give (1, 0, 0), and 90 and 90 give (0,
    // 1, 0). The eye's turn comes last, so the light stays fixed to the model in both eyes.
    turn_about_y(control_block.light_angles[0], l);
    turn_about_z(control_block.light_angles[1], l);
    if (std::fabs(stereo_angle) > 0.0001f) {
        if (vertical_axis) turn_about_y(stereo_angle, l);
        else turn_about_x(stereo_angle, l);
    }
    for (int i = 0; i < 3; ++i) p.light_direction[i + 1] = l[i];
    // The light matrix undoes the turns: rows are the images of the unit vectors.
    for (int col = 0; col < 3; ++col) {
        float e[3] = {0.0f, 0.0f, 0.0f};
        e[col] = 1.0f;
        if (std::fabs(stereo_angle) > 0.0001f) {
            if (vertical_axis) turn_about_y(-stereo_angle, e);
            else turn_about_x(-stereo_angle, e);
        }
        turn_about_z(-control_block.light_angles[1], e);
        turn_about_y(-control_block.light_angles[0], e);
        for (int row = 0; row < 3; ++row) p.light_matrix(row + 1, col + 1) = e[row];
    }
    if (k < 0) return;
    // Uses the coordinates before the perspective, which is why prepare_light must run before
    // apply_perspective.
    for (int32_t i = 1; i <= m.atom_count; ++i) {
        if (m.colour_code[i] < 0) continue;
        const float x = m.x[i], y = m.y[i], z = m.z[i];
        picture_scratch.light_x[i] = p.light_matrix(1, 1) * x + p.light_matrix(1, 2) * y + p.light_matrix(1, 3) * z;
        picture_scratch.light_y[i] = p.light_matrix(2, 1) * x + p.light_matrix(2, 2) * y + p.light_matrix(2, 3) * z;
        picture_scratch.light_z[i] = p.light_matrix(3, 1) * x + p.light_matrix(3, 2) * y + p.light_matrix(3, 3) * z;
    }
    // The second direction (the grid axis and the section-plane normal): angles 4 and 5.
    float l2[3] = {0.0f, 0.0f, 1.0f};
    // Unlike the first direction, this one is not turned for the eye of a stereo pair.
    turn_about_y(control_block.light_angles[3], l2);
    turn_about_z(control_block.light_angles[4], l2);
    for (int i = 0; i < 3; ++i) p.second_light_direction[i + 1] = l2[i];
}

// Perspective: an atom too close to the eye is not drawn; the others are enlarged and
// moved outwards. The depth and radius before it stay in the copy.
void apply_perspective() {
    const ParameterBlock& p = picture_words();
    RendererState& s = renderer;
    ProjectedModel& m = projected_model;
    const int32_t n = m.atom_count;
    // Done even without perspective, because hide_outside_limits compares this depth, not the
    // changed z, with the z limits.
    for (int32_t i = 1; i <= n; ++i) {
        m.depth[i] = m.z[i];
        m.plain_radius[i] = m.radius[i];
    }
    s.eye_cut_depth = 0.95f * p.viewing_distance;
    if (p.perspective_flag == 0 || p.viewing_distance == 0.0f) return;
    const float d = p.viewing_distance;
    const float d2 = p.double_viewing_distance != 0.0f ? p.double_viewing_distance : 2.0f * d;
    for (int32_t i = 1; i <= n; ++i) {
        if (m.colour_code[i] < 0) continue;
        const float z = m.z[i];
        // With a positive viewing distance the cut keeps the divisor below above 0.05, so no ball
        // grows more than twentyfold and none is divided by zero or turned inside out.
        if (z >= s.eye_cut_depth) {
            // Negative even when the code was 0.
            m.colour_code[i] = -std::abs(m.colour_code[i]) - 1;
            picture_scratch.picture_flags[i] |= kPictureEyeHidden;
            continue;
        }
        // At distance 10 an atom at z = 5 gets a = 0.5, so x, y and radius double. With the
        // default d2 of 20 its z becomes 5 / 0.75 = 6.67; this milder change keeps the atoms in
        // their order of depth.
        const float a = 1.0f - z / d;
        m.x[i] /= a;
        m.y[i] /= a;
        m.radius[i] /= a;
        m.z[i] = z / (1.0f - z / d2);
    }
}

// The x and y drawing limits in model units, for the duration of the picture.
void limits_in_model_units(float f) {
    ParameterBlock& p = settings_being_made().words;
    RendererState& s = renderer;
    saves.window[0] = p.window_x_lo;
    saves.window[1] = p.window_y_lo;
    saves.window[2] = p.window_x_hi;
    saves.window[3] = p.window_y_hi;
    const PictureFrame& fr = device_table.frame;
    const float area_lo_x = fr.lower_left_x, area_lo_y = fr.lower_left_y;
    // A frame without extent in a direction sets no upper limit there, and the user's own limit
    // stands.
    const float area_hi_x = fr.upper_right_x > fr.lower_left_x ? fr.upper_right_x : p.window_x_hi;
    const float area_hi_y = fr.upper_right_y > fr.lower_left_y ? fr.upper_right_y : p.window_y_hi;
    // The tighter of frame and user limit counts. With a frame from 2 to 12, limits 0 to 20,
    // origin 7 and scale 5, x runs from -1 to 1.
    p.window_x_lo = (std::fmax(area_lo_x, p.window_x_lo) - picture_origin_x()) / f;
    p.window_y_lo = (std::fmax(area_lo_y, p.window_y_lo) - picture_origin_y()) / f;
    p.window_x_hi = (std::fmin(area_hi_x, p.window_x_hi) - picture_origin_x()) / f;
    p.window_y_hi = (std::fmin(area_hi_y, p.window_y_hi) - picture_origin_y()) / f;
    clip_rectangle = {p.window_x_lo, p.window_y_lo, p.window_x_hi, p.window_y_hi};
    s.automatic_scale = scale_words.automatic_scale_flag;
}

// A ball many times wider than the drawing limits cannot be drawn as a ball: its outline
// and rows would be walked point by point far outside them. Such radii are bounded to that
// many times the diagonal of the limits (in model units), which no picture within them
// comes near.
void bound_huge_balls() {
    // Limits of 3 by 4 have a diagonal of 5 and bound the radius to 50. This runs after the
    // perspective, which can enlarge balls, and after the limits are converted.
    constexpr float kWidestBall = 10.0f;  // times the diagonal of the drawing limits
    const ClipRectangle& c = clip_rectangle;
    const float widest = kWidestBall * std::hypot(c.high_x - c.low_x, c.high_y - c.low_y);
    // Limits without a usable size give no bound, and the radii stay as they are.
    if (!(widest > 0.0f) || !std::isfinite(widest)) return;
    ProjectedModel& m = projected_model;
    for (int32_t i = 1; i <= m.atom_count; ++i) {
        // Written as a negation so that a radius that is not a number is bounded too.
        if (!(m.radius[i] <= widest)) m.radius[i] = widest;
    }
}

// Atoms and bonds outside the drawing limits (and balls too small to see) are hidden. A label
// pass widens each ball's square by a little, and one that only places and stores its labels
// by so much that every label is stored, also those of atoms beyond the limits.
void hide_outside_limits(int k) {
    const ParameterBlock& p = picture_words();
    const RendererState& s = renderer;
    const ClipRectangle& c = clip_rectangle;
    ProjectedModel& m = projected_model;
    const int32_t n = m.atom_count;
    // The extra half width is 0 in a drawing pass; in a label pass it is 1 for a label request of
    // 0 and 1001 for a request of 1.
    const float e = k > 0 ? 0.0f : std::max(picture_command.label_request, 0.0f) * 1000.0f + 1.0f;
    for (int32_t i = 1; i <= n; ++i) {
        if (m.colour_code[i] < 0) continue;
        int32_t& code = m.element_code[i];
        const bool corner = std::abs(code) == 1;
        const float r = m.radius[i];
        if ((!corner && r <= 0.01f) || (corner && r < 0.001f)) {
            // Only a visible atom is flipped and flagged, so the flag marks what this routine hid,
            // apart from atoms hidden by the selection or the pen group.
            if (code > 0) {
                code = -code;
                picture_scratch.picture_flags[i] |= kPictureLimitHidden;
            }
            continue;
        }
        // From model code 10 on, only the centre is tested, and the label margin does not count
        // either.
        const float half = p.model_code >= 10 ? 0.0f : r + e;
        const float z = m.depth[i];
        bool out = z < p.window_z_lo || z > p.window_z_hi;
        // Under automatic scale only the depth limits hide atoms and bonds.
        if (!out && s.automatic_scale == 0) {
            const float x = m.x[i], y = m.y[i];
            out = x + half < c.low_x || x - half > c.high_x || y + half < c.low_y || y - half > c.high_y;
        }
        if (out && code > 0) {
            code = -code;
            picture_scratch.picture_flags[i] |= kPictureLimitHidden;
        }
    }
    for_each_projected_bond([&](int32_t b) {
        const int32_t bc = m.bond_code[b];
        if (bc < 1 || m.style_code[b] < 0) return;
        const int32_t a1 = bond_first_atom(bc), a2 = bond_second_atom(bc);
        if (a1 < 1 || a1 > n || a2 < 1 || a2 > n) return;
        // A bond is tested only if both its ends were hidden here. It then stays if its line
        // crosses the limits, so a long bond through the picture survives, as do bonds between
        // balls too small to draw.
        if ((picture_scratch.picture_flags[a1] & kPictureLimitHidden) == 0 ||
            (picture_scratch.picture_flags[a2] & kPictureLimitHidden) == 0)
            return;
        const float mz = (m.depth[a1] + m.depth[a2]) / 2.0f;
        bool out = mz < p.window_z_lo || mz > p.window_z_hi;
        if (!out && s.automatic_scale == 0)
            out = !segment_meets_rectangle(m.x[a1], m.y[a1], m.x[a2], m.y[a2], c.low_x, c.low_y,
                                           c.high_x, c.high_y);
        if (out) m.bond_code[b] = -bc;
    });
}

// Runs every step of the set-up in its required order. If the status word is set after the first
// call it stops before saving anything, so the finish that follows a completed pass has nothing to
// undo.
void set_up(int k, int mode) {
    saves.graphics_on = 0;
    FACBER(1, settings_being_made().words);
    if (status_word() != 0) return;
    request_positive_codes_after_command();
    copy_model_for_picture();
    hide_for_pass();
    // Without a positive scale the value 1 stands in, as later steps divide by it.
    const float f = scale_factor() > 0.0f ? scale_factor() : 1.0f;
    set_line_widths(f);
    keep_pass_words();
    adapt_pass_words(k, mode);
    GRAFTM(GraphicsService::on);
    // Set only now, because keep_pass_words has cleared the whole block of saves.
    saves.graphics_on = 1;
    prepare_depth_cues();

    // Light angles and quarter turns.
    const int32_t qt = quarter_turns();
    for (int i = 0; i < 6; ++i) saves.light_angles[i] = control_block.light_angles[i];
    // The quarter turns turn both directions about the line of sight (the second angle of
    // each pair).
    control_block.light_angles[1] += static_cast<float>(qt) * kPi / 2.0f;
    control_block.light_angles[4] += static_cast<float>(qt) * kPi / 2.0f;

    const float stereo_angle = turn_for_stereo(qt);
    prepare_light(k, qt, stereo_angle);
    apply_perspective();
    limits_in_model_units(f);
    bound_huge_balls();
    hide_outside_limits(k);
    // The copy was made with the grids already invalid, but its positions, radii and signs have
    // changed since.
    invalidate_picture_grids();
}

// Gives back what the pass changed, once: a second call, or one after a set-up that stopped early,
// returns without touching anything.
void finish() {
    ParameterBlock& p = settings_being_made().words;
    if (saves.active == 0) return;
    const int32_t n = std::min(saves.atoms_flagged, kAtomLimit);
    for (int32_t i = 1; i <= n; ++i) picture_scratch.picture_flags[i] &= ~(kPictureLimitHidden | kPictureEyeHidden);
    p.window_x_lo = saves.window[0];
    p.window_y_lo = saves.window[1];
    p.window_x_hi = saves.window[2];
    p.window_y_hi = saves.window[3];
    colour_tables.plot_origin_x = saves.plot_origin_x;
    colour_tables.plot_origin_y = saves.plot_origin_y;
    if (saves.stereo_turned != 0) {
        view_block = saves.view;
        for (int i = 0; i < 3; ++i) {
            control_block.reference_direction_1[i] = saves.reference_1[i];
            control_block.reference_direction_2[i] = saves.reference_2[i];
        }
    }
    for (int i = 0; i < 6; ++i) control_block.light_angles[i] = saves.light_angles[i];
    p.shading_code_flag = saves.shading_code_flag;
    p.stick_hiding_mode = saves.stick_hiding_mode;
    p.perspective_flag = saves.perspective_flag;
    p.darkness = saves.darkness;
    p.colour_cue_a = saves.colour_cue_a;
    p.colour_cue_b = saves.colour_cue_b;
    p.stereo_angle = saves.stereo_angle;
    p.hiding_margin_flag = 0;
    saves.active = 0;
    invalidate_picture_grids();
    // Called last, when the words hold their values from before the pass again.
    FACBER(2, p);
}

}  // namespace

// Maps a colour or style code to a pen from 1 to the number of main colours. The thousands give
// the group, 100 and 0 count as 1, and higher groups wrap round: with two colours, 3012 gives
// group 3 and so pen 1. The sign is ignored, so hidden atoms keep their group.
int32_t pen_group_of(int32_t code) {
    int32_t g = std::abs(code) / 1000;
    if (g == 100) g = 1;
    if (colour_class() == 1 && picture_words().pen_group_mode > 1) g %= 10;
    g = std::max(g, 1);
    const int32_t count = std::max(main_colour_count(), 1);
    return (g - 1) % count + 1;
}

// Rewrites every atom and bond in use, numbered from 1, so no sign, turn or enlargement of an
// earlier pass remains. Depth and plain radius are filled too, which makes the copy usable without
// the perspective step.
void copy_model_for_picture() {
    ProjectedModel& m = projected_model;
    const int32_t n = atom_table.count();
    m.atom_count = n;
    for (int32_t i = 1; i <= n; ++i) {
        m.x[i] = atom_table.x[i];
        m.y[i] = atom_table.y[i];
        m.z[i] = atom_table.z[i];
        m.radius[i] = atom_table.radius[i];
        m.depth[i] = atom_table.z[i];
        m.plain_radius[i] = atom_table.radius[i];
        m.element_code[i] = atom_table.element_code[i];
        m.colour_code[i] = atom_table.colour_code[i];
    }
    const int32_t bonds = bond_slots_in_use();
    m.bond_count = bonds;
    for (int32_t b = 1; b <= bonds; ++b) {
        m.bond_code[b] = bond_table.bond_code[b];
        m.style_code[b] = bond_table.style_code[b];
        m.bond_radius[b] = bond_table.bond_radius[b];
    }
    invalidate_picture_grids();
}

// k = 1 sets up a drawing pass and k = -1 a label pass; any other value finishes the pass. The
// mode matters only to the set-up, where -2 shifts the darkness and colour cue words.
void HEDRAW(int k, int mode) {
    if (std::abs(k) == 1) set_up(k, mode);
    else finish();
}

// Still answers for the last set-up after its finish, since finish leaves this word alone; the
// next set-up clears it first.
bool set_up_turned_graphics_on() { return saves.graphics_on != 0; }

}  // namespace gittron
