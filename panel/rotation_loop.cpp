/*
 * Runs the on-screen rotation: REALT repeats runs of steps, and after each run ARRDEC acts on the
 * key or click that ended it. A run copies the atom coordinates to the start arrays and, scaled to
 * pixels, to the old-position arrays; each step moves only the old positions and draws the bonds
 * and discs from them. At the end of the run the atom table is rebuilt from the start arrays by
 * the total angle. That angle also waits in pending_angle until a change of axis or mode makes
 * REALPR multiply it into the view transform. The rotation words carry axis, mode, angles and
 * flags between all these steps.
 */
#include "panel/rotation_loop.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "common/panel_state.hpp"
#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/pen_words.hpp"
#include "common/scale_words.hpp"
#include "common/view_block.hpp"
#include "devices/device_layer.hpp"
#include "devices/pen_plot.hpp"
#include "devices/segment_clip.hpp"
#include "panel/command_arguments_guard.hpp"
#include "panel/display_parameters.hpp"
#include "panel/frame_files.hpp"
#include "panel/rotation_actions.hpp"
#include "panel/rotation_words.hpp"
#include "platform/system_services.hpp"
#include "platform/window.hpp"
#include "shell/command_reader.hpp"
#include "shell/hooks.hpp"
#include "shell/keyboard.hpp"
#include "shell/messages.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/picture_scale.hpp"
#include "structure/view_geometry.hpp"
#include "structure/view_transform.hpp"

namespace gittron {

GITTRON_BLOCK(RotationWords, rotation_words);
GITTRON_BLOCK(RotationArrays, rotation_arrays);

RotationHooks rotation_hooks;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kDegree = kPi / 180.0f;
constexpr double kMaxSteps = 36000.0;     // a run never counts more steps than this
// Half a degree in radians. step_count() counts smaller steps as this size, so the default run
// length stays near 7200 steps at most.
constexpr double kMinCountedStep = 0.5 * 3.14159265358979 / 180.0;
constexpr float kMinFactor = 1.0e-3f;     // nearer the eye than this a point is not drawn
constexpr double kStepInterval = 1.0 / 60.0;

RotationWords& W() { return rotation_words; }
RotationArrays& A() { return rotation_arrays; }

// What one run of the loop draws with.
struct RunGeometry {
    float s = 1.0f;                  // plot scale
    float ox = 0.0f, oy = 0.0f;      // plot origin
    float extent = 1.0f;             // model extent x s, at least one pixel
    float distance = 0.0f;           // viewing distance x s
    bool perspective = false;
    float factor = 0.0f;             // K of the depth colour mapping
    // Constant term of the depth mapping: a bond's palette index is the sum of its two depths
    // times factor, plus the start of its colour ramp, plus base0.
    float base0 = 0.0f;
};

// The ramp of palette entries of main colour index c (0-based).
void ramp_of(int32_t c, int32_t& low, int32_t& high) {
    const int32_t t = std::max(parameters.colour_steps, 1);
    low = c * t + 1;
    high = c * t + t;
}

// Values of m below 1 count as 1 and larger ones wrap round: with 4 main colours, m = 5 gives
// index 0 and m = 6 gives 1. A count of at least 1 keeps the remainder defined.
int32_t main_colour_index(int32_t m) {
    const int32_t count = std::max(parameters.main_colour_count, 1);
    return (std::max(m, 1) - 1) % count;
}

// The factor is meant for the sum of two depths. With 5 colour steps it is -1 / extent and base0
// is 4, so a bond with both ends at +extent, towards the eye, gets 4 - 2 = 2, and one with both
// ends at -extent gets 6, which ramp_index() cuts to 5.
void set_depth_mapping(RunGeometry& g) {
    const float t = static_cast<float>(parameters.colour_steps);
    g.extent = std::max(parameters.model_extent_xy[5] * g.s, 1.0f);
    if (W().three_step_flag != 0) {
        g.factor = -0.75f / g.extent;
        g.base0 = 3.5f;
    } else {
        g.factor = (1.0f - t) / (g.extent * 4.0f);
        g.base0 = (t + 3.0f) / 2.0f;
    }
    g.distance = g.s * parameters.viewing_distance;
    // A viewing distance of practically zero turns perspective off, because project() divides by
    // it.
    g.perspective = parameters.perspective_flag != 0 && g.distance > 1.0e-6f;
}

// Example with 5 colour steps and at least 3 main colours: m = 3 is colour index 2, so the base is
// 10 + 4 = 14, inside the ramp 11 to 15. The correction lowers the first colour's base by one in
// three-step mode.
float bond_base_of(const RunGeometry& g, int32_t m, bool corrected) {
    const int32_t c = main_colour_index(m);
    float base = static_cast<float>(c * parameters.colour_steps) + g.base0;
    if (corrected && W().three_step_flag != 0 && c == 0) base -= 1.0f;
    return base;
}

// A colour mode of 0 or more gives every bond the same main colour; a negative one takes the
// thousands of the bond's style code, so 4012 gives 4. The bases do not depend on the plot scale
// and therefore stay valid when a zoom changes it during the run.
void set_bond_bases(const RunGeometry& g) {
    const int32_t n = bond_slots_in_use();
    const int32_t mode = parameters.colour_mode;
    for (int32_t b = 1; b <= n; ++b) {
        const int32_t m = mode >= 0 ? mode : std::abs(bond_table.style_code[b]) / 1000;
        A().bond_base[b] = bond_base_of(g, m, true);
        A().bond_main[b] = main_colour_index(m);
    }
}

// Colour index from the depth mapping, kept inside the ramp of main colour index c.
int32_t ramp_index(float value, int32_t c) {
    int32_t low, high;
    ramp_of(c, low, high);
    // A NaN would pass through the clamp, and converting it to an integer is undefined, so values
    // that are not finite take the low end of the ramp.
    if (!std::isfinite(value)) return low;
    const float clamped = std::clamp(value, static_cast<float>(low), static_cast<float>(high));
    return std::clamp(static_cast<int32_t>(clamped), low, high);
}

// Screen point of a scaled position; false when it lies at or behind the eye.
bool project(const RunGeometry& g, float x, float y, float z, float& px, float& py) {
    if (g.perspective) {
        // Depth 0 keeps its size, and a point halfway to the eye has f = 0.5 and lies twice as far
        // from the plot origin.
        const float f = 1.0f - z / g.distance;
        // Written as a negated comparison so that a NaN factor is refused as well.
        if (!(f > kMinFactor)) return false;
        px = x / f + g.ox;
        py = y / f + g.oy;
    } else {
        px = x + g.ox;
        py = y + g.oy;
    }
    return std::isfinite(px) && std::isfinite(py);
}

// CLIPSL works on the end points in plot_layer, so they are stored there first and read back
// afterwards for the pen. Result 1 means there is nothing to draw.
void clipped_line(float x1, float y1, float x2, float y2) {
    plot_layer.previous_x = x1;
    plot_layer.previous_y = y1;
    plot_layer.x = x2;
    plot_layer.y = y2;
    int32_t result = 0;
    CLIPSL(1, result);
    if (result == 1) return;
    pen.move_x = plot_layer.previous_x;
    pen.move_y = plot_layer.previous_y;
    pen.draw_x = plot_layer.x;
    pen.draw_y = plot_layer.y;
    MOVEP();
    DRAWP();
}

void select_colour(int32_t index) {
    pen.pen_word = index;
    NEWCOL();
}

// The picture area in the background colour.
void clear_picture_area() {
    const ClipRectangle& c = clip_rectangle;
    // This overwrites the current pen word, so whatever is drawn next has to select its own
    // colour; draw_bonds() and draw_discs() do so for each item.
    pen.pen_word = 0;
    pen.move_x = c.low_x;
    pen.move_y = c.low_y;
    pen.draw_x = c.high_x;
    pen.draw_y = c.high_y;
    GRAFTM(GraphicsService::fill);
}

// Atom numbers start at 1. A negative colour code hides the atom and, through draw_bonds(), its
// bonds.
bool drawn_atom(int32_t i) { return i >= 1 && i <= atom_table.count() && atom_table.colour_code[i] >= 0; }

void draw_bonds(const RunGeometry& g) {
    RotationArrays& a = A();
    const int32_t n = bond_slots_in_use();
    for (int32_t b = 1; b <= n; ++b) {
        const int32_t code = bond_table.bond_code[b];
        if (code <= 0) continue;
        const int32_t i = bond_first_atom(code), j = bond_second_atom(code);
        if (!drawn_atom(i) || !drawn_atom(j)) continue;
        float x1, y1, x2, y2;
        // If either end is at or behind the eye the whole bond is left out, since such an end has
        // no usable screen point.
        if (!project(g, a.old_x[i], a.old_y[i], a.old_depth[i], x1, y1)) continue;
        if (!project(g, a.old_x[j], a.old_y[j], a.old_depth[j], x2, y2)) continue;
        select_colour(ramp_index((a.old_depth[i] + a.old_depth[j]) * g.factor + a.bond_base[b], a.bond_main[b]));
        clipped_line(x1, y1, x2, y2);
    }
}

void draw_discs(const RunGeometry& g) {
    RotationArrays& a = A();
    const int32_t n = atom_table.count();
    const bool small = parameters.model_code % 10 != 0;
    const int32_t mode = parameters.colour_mode;
    const float mode_base = bond_base_of(g, mode, true);
    const int32_t mode_main = main_colour_index(mode);
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t colour = atom_table.colour_code[i];
        if (colour < 0 || std::abs(atom_table.element_code[i]) == 1) continue;
        float cx, cy;
        if (!project(g, a.old_x[i], a.old_y[i], a.old_depth[i], cx, cy)) continue;
        float r = atom_table.radius[i] * g.s * 0.2f;
        if (small) r /= 5.0f;
        // A disc keeps a radius of at least one pixel, so it does not vanish at small scales.
        const float rh = std::max(r, 1.0f);
        // The upper limit bounds the number of scan lines below and keeps the conversion to an
        // integer in range.
        if (!std::isfinite(rh) || rh > 4096.0f) continue;
        const int32_t lines = static_cast<int32_t>(2.0f * rh);
        const int32_t middle = lines / 2;
        const float base = mode < 0 ? bond_base_of(g, colour / 1000, false) : mode_base;
        const int32_t main = mode < 0 ? main_colour_index(colour / 1000) : mode_main;
        // The depth mapping expects the sum of two depths, so the single depth of an atom counts
        // twice.
        int32_t index = static_cast<int32_t>(std::clamp(a.old_depth[i] * g.factor * 2.0f + base, -1.0e6f, 1.0e6f));
        // Colour codes below 1000 use a compressed range of the mapping: index 5 becomes 3 and
        // index 2 stays 2.
        if (colour / 1000 == 0) index = index / 2 + 1;
        select_colour(ramp_index(static_cast<float>(index), main));
        for (int32_t k = 0; k <= lines; ++k) {
            const float y = cy - rh + static_cast<float>(k);
            const float d = static_cast<float>(k - middle);
            const float w = std::sqrt(std::max(rh * rh - d * d, 0.0f));
            clipped_line(cx - w, y, cx + w, y);
        }
    }
}

// Clears the picture area and draws the wire picture of the positions in the old-position
// arrays; one present.
void draw_wire_picture(const RunGeometry& g) {
    clear_picture_area();
    draw_bonds(g);
    if (W().disc_mode != 0) draw_discs(g);
    graphics_update();
    W().steps_drawn += 1;
}

// At most 60 steps a second while a window shows them.
void pace() {
    RotationWords& w = W();
    if (w.pace_switch == 0 || window_system_is_headless()) return;
    for (;;) {
        const double now = CLOCK();
        const double wait = w.last_step_time + kStepInterval - now;
        // A wait longer than one interval can only mean that the clock stands before the last
        // step's time; the loop then gives up instead of sleeping that long.
        if (wait <= 0.0 || wait > kStepInterval) break;
        // Short sleeps of at most 5 ms let the window be polled while waiting.
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wait, 0.005)));
        poll_window();
    }
    w.last_step_time = CLOCK();
}

// A positive angle turns x towards y for axis 3, z towards x for axis 2, and y towards z for any
// other value. At 90 degrees about axis 3 the point (1, 0, 0) becomes (0, 1, 0). The old values
// are copied first because both results need them.
void turn_pair(int32_t axis, float c, float s, float& x, float& y, float& z) {
    if (axis == 3) {
        const float x0 = x, y0 = y;
        x = x0 * c - y0 * s;
        y = x0 * s + y0 * c;
    } else if (axis == 2) {
        const float z0 = z, x0 = x;
        z = z0 * c - x0 * s;
        x = z0 * s + x0 * c;
    } else {
        const float y0 = y, z0 = z;
        y = y0 * c - z0 * s;
        z = y0 * s + z0 * c;
    }
}

// The shift for axes 1 and 2 goes the way the near side of the model moves in a positive turn
// about the same axis: down in y for axis 1, up in x for axis 2. Axis 3 shifts along the depth.
void shift_point(int32_t axis, float d, float& x, float& y, float& z) {
    if (axis == 3) z += d;
    else if (axis == 2) x += d;
    else y -= d;
}

// The vectors that turn with the model: the view axes and the reference directions.
void turn_attached_vectors(int32_t axis, float c, float s) {
    // The view axes are indexed from 1 and the reference directions from 0. Both are directions,
    // so callers use this for turns and not for shifts.
    for (Vector3& v : view_block.view_axes) turn_pair(axis, c, s, v[1], v[2], v[3]);
    float* refs[2] = {control_block.reference_direction_1, control_block.reference_direction_2};
    for (float* r : refs) turn_pair(axis, c, s, r[0], r[1], r[2]);
}

// Multiplies R (3 x 4) in front of the accumulated view transform.
void compose(const float r[12]) {
    // The stored matrix is indexed from 1, row by row, with the translation in elements 4, 8 and
    // 12. The product is collected in d because each new row still needs all the old rows.
    FixedArray<float, 12>& m = W().view_transform;
    float d[12];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) sum += r[4 * i + k] * m[4 * k + j + 1];
            if (j == 3) sum += r[4 * i + 3];
            d[4 * i + j] = sum;
        }
    }
    for (int i = 0; i < 12; ++i) m[i + 1] = d[i];
}

// The pending angle about the last composed axis, composed into the view transform.
void compose_pending() {
    RotationWords& w = W();
    if (w.last_composed_axis == 0 || std::fabs(w.pending_angle) <= 1.0e-4f) return;
    float r[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    const int32_t axis = w.last_composed_axis;
    // The units digit of the mode tells turn from shift. The matrices below have to agree with
    // turn_pair() and shift_point(), signs included, or the view transform no longer describes the
    // coordinates.
    if (w.last_composed_mode % 10 < kMotionShift) {
        const float c = std::cos(w.pending_angle), s = std::sin(w.pending_angle);
        if (axis == 1) {
            r[5] = c; r[6] = -s; r[9] = s; r[10] = c;
        } else if (axis == 2) {
            r[0] = c; r[2] = s; r[8] = -s; r[10] = c;
        } else if (axis == 3) {
            r[0] = c; r[1] = -s; r[4] = s; r[5] = c;
        }
    } else {
        const float t = w.pending_angle * kShiftPerRadian;
        if (axis == 1) r[7] = -t;
        else if (axis == 2) r[3] = t;
        else if (axis == 3) r[11] = t;
    }
    compose(r);
    w.pending_angle = 0.0f;
}

// The end of a run: the coordinates are recomputed from the run's start by the whole run's
// turn or shift, so rounding does not build up over many steps.
void end_run(const RunGeometry& g) {
    RotationWords& w = W();
    RotationArrays& a = A();
    w.previous_scale = g.s;
    // With the flag set, a zoom run that follows keeps the old positions and applies its zoom
    // factor to them in its first step.
    w.first_step_flag = 1;
    const int32_t n = atom_table.count();
    const bool moved = w.motion_axis != 0 && w.motion_mode % 10 != kMotionStep;
    float total = 0.0f;
    if (moved) {
        // run_angle adds up plain step angles and the speed factor enters only here: 30 steps of 1
        // degree at factor 2 give a total of 60 degrees.
        total = w.state0_speed_factor * w.run_angle;
        // REALPR comes before the addition. If the axis or mode has changed, it first composes the
        // angle still pending for the old axis; adding the total earlier would credit it to that
        // axis.
        REALPR();
        w.pending_angle += total;
    }
    const bool shift = w.motion_mode % 10 == kMotionShift;
    const int32_t axis = w.motion_axis;
    const bool turns = moved && axis > 0 && !shift && std::fabs(total) > 0.0f;
    const bool shifts = moved && axis > 0 && shift;
    // The atom table is not scaled to pixels, so the shift has no plot scale in it, unlike the one
    // in one_step().
    const float c = std::cos(total), s = std::sin(total), d = total * kShiftPerRadian;
    for (int32_t i = 1; i <= n; ++i) {
        float x = a.start_x[i], y = a.start_y[i], z = a.start_z[i];
        if (turns) turn_pair(axis, c, s, x, y, z);
        if (shifts) shift_point(axis, d, x, y, z);
        // Written even when nothing moved; the atoms then get their start values back.
        atom_table.x[i] = x;
        atom_table.y[i] = y;
        atom_table.z[i] = z;
    }
    if (turns) turn_attached_vectors(axis, c, s);
}

// One step: the positions move by one step angle and the picture is drawn again.
void one_step(RunGeometry& g, int32_t h) {
    RotationWords& w = W();
    RotationArrays& a = A();
    if (w.held_group == 4) return;
    if (w.held_group == 5) w.held_group = 0;
    // A zoom or viewing distance acts once, so after the first step there is nothing new to draw
    // unless a group is held.
    if (w.motion_axis < 0 && w.first_step_flag == 0 && h == 0) return;
    const int32_t n = atom_table.count();
    const float angle = w.state0_speed_factor * w.step_angle;
    const int32_t mode = w.motion_mode % 10;
    const int32_t axis = w.motion_axis;
    if (axis == -1 && w.first_step_flag == 1) {
        // A zoom factor that is zero, negative or not finite counts as 1 and leaves the picture as
        // it is.
        const float zoom = std::isfinite(w.zoom_factor) && w.zoom_factor > 0.0f ? w.zoom_factor : 1.0f;
        for (int32_t i = 1; i <= n; ++i) {
            a.old_x[i] *= zoom;
            a.old_y[i] *= zoom;
            a.old_depth[i] *= zoom;
        }
        // The plot scale follows the positions, so later runs scale the atom table the same way: a
        // scale of 40 and a zoom of 1.25 give 50. Resetting the factor keeps it from being applied
        // twice, and the depth mapping is redone because the extent in pixels has changed.
        g.s *= zoom;
        w.zoom_factor = 1.0f;
        set_depth_mapping(g);
    } else if (axis >= 1 && axis <= 3 && mode != kMotionStep && angle != 0.0f) {
        // The old positions are in pixels, hence the plot scale in the shift.
        const float c = std::cos(angle), s = std::sin(angle), d = angle * g.s * kShiftPerRadian;
        for (int32_t i = 1; i <= n; ++i) {
            if (mode == kMotionShift) shift_point(axis, d, a.old_x[i], a.old_y[i], a.old_depth[i]);
            else turn_pair(axis, c, s, a.old_x[i], a.old_y[i], a.old_depth[i]);
        }
    }
    w.first_step_flag = 0;
    // Added without the speed factor, which end_run() applies to the sum.
    w.run_angle += w.step_angle;
    draw_wire_picture(g);
}

// Steps of a run: n at most, fewer when a key or click arrives.
void run_steps(RunGeometry& g, int32_t n) {
    RotationWords& w = W();
    // Read before the first step, because one_step() clears a held group of 5; the copy still ends
    // the run after that one step.
    const int32_t h = w.held_group;
    for (int32_t counter = 1; counter <= n; ++counter) {
        one_step(g, h);
        w.previous_disc_flag = w.disc_mode;
        // Without repetition the run is one picture and no input is polled here.
        if (w.repeat_flag == 0) return;
        KEYCHK(key_check::read_key);
        w.previous_action_code = control_block.status;
        // The pointer is polled only if no key arrived, so a key action is not replaced by a
        // click.
        if (control_block.status == 0) CURCHK(0);
        if (control_block.status != 0 || h != 0) return;
        pace();
    }
}

// One run: the scaled positions of the run's start, then the steps.
void one_run(RunGeometry& g, int32_t n) {
    RotationWords& w = W();
    RotationArrays& a = A();
    const int32_t count = atom_table.count();
    for (int32_t i = 1; i <= count; ++i) {
        a.start_x[i] = atom_table.x[i];
        a.start_y[i] = atom_table.y[i];
        a.start_z[i] = atom_table.z[i];
        // A zoom run after a finished run keeps the old positions for one_step() to scale. In
        // every other case they are taken afresh from the start coordinates, which also removes
        // the rounding of the previous run's steps.
        if (w.first_step_flag == 0 || w.motion_axis != -1) {
            a.old_x[i] = a.start_x[i] * g.s;
            a.old_y[i] = a.start_y[i] * g.s;
            a.old_depth[i] = a.start_z[i] * g.s;
        }
    }
    set_depth_mapping(g);
    set_bond_bases(g);
    w.run_angle = 0.0f;
    if (n >= 1) run_steps(g, n);
    // Called before end_run(), so the atom table still holds the coordinates of the run's start
    // while the screen shows its last step.
    rotation_hooks.run_drawn();
    end_run(g);
}

// A request of 0 means about ten full turns: a 2 degree step gives some 1800 steps. A negative
// request gives -1, and one_run() then draws no steps.
int32_t step_count() {
    const RotationWords& w = W();
    double n = std::trunc(static_cast<double>(w.step_count_request));
    if (n == 0.0) {
        const double a = std::fabs(static_cast<double>(w.step_angle));
        // Ten full turns, but never more steps than ten turns at the default speed take.
        n = std::trunc(2.0 * 3.14159265358979 * 10.0 / std::max(a, kMinCountedStep));
    }
    return static_cast<int32_t>(std::clamp(n, -1.0, kMaxSteps));
}

// True for a step given with the command, after which REALT stops at the end of one run. Values
// below -100000 ask for the default speed, see REALIN, and do not count as explicit.
bool explicit_run() {
    const float e = W().explicit_step;
    return std::fabs(e) > 1.0e-4f && e >= -100000.0f;
}

// The picture area: the drawing limits, within the device frame once it is set, in pixels.
void set_clip_rectangle() {
    const PictureFrame& f = device_table.frame;
    const ParameterBlock& p = parameters;
    const float ps = device_table.picture_scale;
    float lx = p.window_x_lo, ly = p.window_y_lo, hx = p.window_x_hi, hy = p.window_y_hi;
    if (f.upper_right_x > f.lower_left_x && f.upper_right_y > f.lower_left_y) {
        lx = std::max(f.lower_left_x, lx);
        ly = std::max(f.lower_left_y, ly);
        hx = std::min(f.upper_right_x, hx);
        hy = std::min(f.upper_right_y, hy);
    }
    clip_rectangle.low_x = lx * ps;
    clip_rectangle.low_y = ly * ps;
    clip_rectangle.high_x = hx * ps;
    clip_rectangle.high_y = hy * ps;
}

void leave(const RunGeometry&) {
    RotationWords& w = W();
    // 4 is none of the turning axes, so REALPR sees a change of axis and composes whatever angle
    // is still pending.
    w.motion_axis = 4;
    REALPR();
    w.run_angle = w.run_angle * 180.0f / kPi;
    FACBER(2);
    CURCHK(-1);
    GRAFTM(GraphicsService::off);
    if (parameters.magnification_flag <= 0) {
        // The magnification is set again with no value (automatic).
        CommandArgumentsGuard guard;
        guard.set(0, 0.0f, 0.0f);
        hooks.CHAPAR(31);
    }
}

}  // namespace

// Changes the coordinates only. The angle is not recorded for the view transform; REALFL adds it
// to pending_angle itself. As a shift, 10 degrees move the model by 1 unit.
void turn_or_shift_model(int32_t axis, float a, bool shift) {
    const int32_t n = atom_table.count();
    const float c = std::cos(a), s = std::sin(a), d = a * kShiftPerRadian;
    for (int32_t i = 1; i <= n; ++i) {
        if (shift) shift_point(axis, d, atom_table.x[i], atom_table.y[i], atom_table.z[i]);
        else turn_pair(axis, c, s, atom_table.x[i], atom_table.y[i], atom_table.z[i]);
    }
    if (!shift) turn_attached_vectors(axis, c, s);
}

void REALIN(int k) {
    RotationWords& w = W();
    if (k == 0) {
        w.run_angle = 0.0f;
        w.pending_angle = 0.0f;
        w.last_composed_axis = 0;
        if (w.speed_request > 1.0e-6f) {
            w.default_speed = w.speed_request;
            w.base_step = w.speed_request * kDegree;
            // The negative sign marks the request as taken, so a later call does not reset the
            // step size again.
            w.speed_request = -w.speed_request;
        }
        if (std::fabs(w.explicit_step) < 1.0e-4f) {
            w.step_angle = w.default_speed * kDegree;
            // base_step is in radians and holds the size of the last step used, so a speed changed
            // or given earlier carries over to the next start.
            if (w.base_step > 1.0e-8f) w.step_angle = w.base_step;
        } else {
            const float e = w.explicit_step < -100000.0f ? w.default_speed : w.explicit_step;
            w.step_angle = e * kDegree;
        }
        // Steps beyond a full turn or too small to count are brought into range.
        w.step_angle = std::clamp(w.step_angle, -2.0f * kPi, 2.0f * kPi);
        // Only the size is kept: an explicit step of -5 degrees turns backwards now and leaves 5
        // degrees as the base.
        w.base_step = std::fabs(w.step_angle);
        w.shown_step = w.base_step;
    } else if (k == 2) {
        const CommandReaderBlock& args = command_reader;
        float r[3] = {args.real_arguments[1], args.real_arguments[2], args.real_arguments[3]};
        // Missing or zero arguments count as 1, which also keeps the divisions below defined.
        // Arguments 2, 4 and 1 give a speed request of 4 and factors of 0.5 and 0.25.
        for (float& v : r) {
            if (std::fabs(v) < 1.0e-6f) v = 1.0f;
        }
        w.speed_request = r[1];
        w.state0_speed_factor = r[0] / r[1];
        w.state3_speed_factor = r[2] / r[1];
    }
}

void REALPR() {
    RotationWords& w = W();
    const int32_t m = w.motion_mode;
    const int32_t u = m % 10;
    if (w.motion_axis != 0) {
        // Nothing has been turned and nothing is pending, so only the tens are dropped from the
        // mode and the last composed axis stays.
        if (rotation_mode_state() == 0 && std::fabs(w.run_angle) < 1.0e-4f && u != kMotionStep &&
            std::fabs(w.pending_angle) <= 1.0e-4f) {
            w.motion_mode = u;
            return;
        }
        // Turns about different axes cannot be exchanged, so the old axis's angle has to enter the
        // transform before angles about a new one are collected. While axis and mode stay the
        // same, the angle simply keeps growing.
        if (w.last_composed_axis != 0 && (w.last_composed_axis != w.motion_axis || m != w.last_composed_mode)) {
            compose_pending();
        }
        w.last_composed_axis = w.motion_axis;
        w.last_composed_mode = m;
    }
    w.motion_mode = u;
}

void REALFL(int k) {
    RotationWords& w = W();
    if (k == 0) {
        if (w.motion_mode % 10 < kMotionShift) {
            SRCOOR(1);
            SRCOOR(3);
        } else {
            // Centring on the selected atoms; the shift enters the view transform.
            compose_pending();
            ViewBlock& v = view_block;
            v.rotation_axis_selector = 0;
            for (int i = 1; i <= 3; ++i) v.shift_vector[i] = 0.0f;
            hooks.CHAPAR(10);
            if (v.rotation_axis_selector > 0) {
                const float count = static_cast<float>(v.rotation_axis_selector);
                // The selector serves as the number of atoms found and the vector as their
                // coordinate sum: sums of 6, 0 and -3 over 3 atoms give the shift -2, 0, 1, which
                // brings their centre to the origin.
                for (int i = 1; i <= 3; ++i) v.shift_vector[i] = -(v.shift_vector[i] / count);
                CHAPOS(2);
                for (int i = 1; i <= 3; ++i) w.view_transform[4 * (i - 1) + 4] += v.shift_vector[i];
            }
        }
        w.pending_angle = 0.0f;
        // The added tens make REALPR see a mode different from the plain one; it removes them
        // again.
        w.motion_mode += 10;
    } else if (std::abs(k) == 1) {
        // Without a y or z motion axis the quarter turn is about x.
        turn_or_shift_model(w.motion_axis == 3 || w.motion_axis == 2 ? w.motion_axis : 1,
                            static_cast<float>(k) * kPi / 2.0f, false);
    } else {
        SRCOOR(1);
        const int32_t c = k % 10;
        const int32_t u = c == 1 ? -1 : 0, vv = c == 2 ? -1 : 0, ww = c == 3 ? -1 : 0;
        // One decimal digit for each lattice axis: k = 11 gives 100, 12 gives 10 and 13 gives 1.
        w.aligned_direction_code = std::abs(u) * 100 + std::abs(vv) * 10 + std::abs(ww);
        align_on_lattice(u, vv, ww);
        w.pending_angle = 0.0f;
    }
    REALPR();
    // Added after REALPR, as in end_run(), so that an angle pending for another axis is composed
    // first.
    if (std::abs(k) == 1) w.pending_angle += static_cast<float>(k) * kPi / 2.0f;
    w.motion_axis = 0;
    // A held group of 5 lets one_step() draw the new view once and makes run_steps() stop after
    // it.
    if (display_state() == 0) w.held_group = 5;
}

void REALT(int axis) {
    RotationWords& w = W();
    const int32_t atoms = atom_table.count();
    if (atoms == 0 || bond_slots_in_use() == 0 || !graphics_window_is_open()) return;
    bool any = false;
    for (int32_t i = 1; i <= atoms && !any; ++i) any = atom_table.colour_code[i] >= 1;
    if (!any) return;
    FACBER(3);
    // The rotation could not be prepared: the saved display state is put back and the status
    // cleared, so that it is not taken for an action later.
    if (control_block.status != 0) {
        if (w.saved_display_state != 0) {
            display_state() = w.saved_display_state;
            panel_status_value() = 41 + display_state();
            CHRMEN(1);
        }
        control_block.status = 0;
        return;
    }
    RunGeometry g;
    g.s = colour_tables.plot_scale;
    g.ox = colour_tables.plot_origin_x;
    g.oy = colour_tables.plot_origin_y;
    set_clip_rectangle();
    // Zero makes the first run fill the old positions from the atom table, whatever the axis.
    w.first_step_flag = 0;
    w.three_step_flag = parameters.colour_steps == 3 ? 1 : 0;
    w.motion_axis = axis;
    // Axis 0 leaves this at zero, and each run then draws a single picture.
    w.repeat_flag = axis;
    // Has to come before step_count(), which divides by the step angle set here.
    REALIN(0);
    const int32_t n = step_count();
    CURCHK(1);
    // A still picture is handled as a turn about y with a zero step, so the rest of the loop needs
    // no special case.
    if (w.motion_axis == 0) {
        w.motion_axis = 2;
        w.step_angle = 0.0f;
    }
    GRAFTM(GraphicsService::on);
    if (parameters.clear_switch != 0) {
        GRAFTM(GraphicsService::clear);
        ANIBGR(0, 0);
    }
    if (panel_state.panel_active == 0) WRITS(kMessageRotationModeHint);
    w.last_step_time = CLOCK();
    for (;;) {
        one_run(g, n);
        if (explicit_run()) break;
        // Without a display and with no key left to come nothing could stop a motion that
        // runs until Esc: the mode is left after its run (an action that ended the run is
        // still acted on).
        if (control_block.status == 0 && rotation_input_ended()) break;
        ARRDEC();
        const int32_t st = control_block.status;
        // These codes need no clearing; the next run goes on from the coordinates that end_run()
        // left.
        if (st == 0 || st == 15 || st > 100) continue;
        if (st == 22) {
            // Makes the next run rebuild the old positions, even for a zoom.
            w.first_step_flag = 0;
            GRAFTM(GraphicsService::clear);
            continue;
        }
        if (st >= 2 && st <= 10) {
            if (w.motion_mode % 10 == kMotionStep) {
                w.first_step_flag = 0;
                GRAFTM(GraphicsService::clear);
            }
            continue;
        }
        // Any other code ends the rotation, and the status stays set for the caller.
        break;
    }
    leave(g);
}

}  // namespace gittron
