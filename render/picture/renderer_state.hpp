// Renderer object state: what the picture set-up prepares for the whole picture, the geometry
// of the ball being drawn (kept in the drawing context), plus the renderer's own per-atom
// scratch arrays.
#pragma once

#include <cstdint>
#include <vector>

#include "common/fixed_array.hpp"
#include "common/limits.hpp"

namespace gittron {

using Mat3 = FixedArray2<float, 3, 3>;

// What the picture set-up prepares for the whole picture. The passes only read it.
struct RendererState {
    int32_t picture_shading_switch = 0;   // shading switch before forcing
    int32_t forced_shading_flag = 0;
    float eye_cut_depth = 0.0f;
    float pen_offset = 0.0f, pen_offset_device = 0.0f;
    // Towards the eye: (0, 0, 1), tilted for the eye of a stereo pair. Balls and sticks take
    // it for their highlight.
    FixedArray<float, 3> line_of_sight{{0.0f, 0.0f, 1.0f}};
    int32_t automatic_scale = 0;          // the scale was fitted for this picture
    int32_t pen_group_pass = 0;           // pen group drawn by this sub-pass, 0 = all
    float point_tolerance = 0.0f;         // point-suppression tolerance (model units x scale)
    int32_t dither_mode = 0;
    int32_t dither_sign = 0;             // 1: DITHER's threshold offset is fixed (a negative dot pattern)
    // ---- test switches -------------------------------------------------------------------
    int32_t use_plain_scan = 0;          // 1: occluder candidates by the plain scan (test oracle)
    int32_t replay_strokes = 0;          // 1: each ball is recorded, then replayed (test oracle)
};

// The geometry of the ball (or stick, or label, or 2-D text) being drawn: its centre and
// radius, its light frame, the sphere cut and circle walk records, the prepared shading, the
// rows and samples, and the words of the stick being drawn. The drawing context holds the
// pass's; the 2-D additions draw with one of their own.
struct BallGeometry {
    int32_t atom = 0;
    // The picture's forced shading flag, copied at the start of every pass; the outline pass
    // over a dot-shaded stick sets it for a while.
    int32_t forced_shading_flag = 0;
    float x = 0, y = 0, z = 0, r = 0, r2 = 0;
    float radius_test = 0;
    FixedArray<float, 3> light_centre{};       // light-frame centre of the atom
    FixedArray<float, 3> light_ball_centre{};  // centre in the tilted light frame
    FixedArray<float, 3> tilted_light{{0.0f, 0.0f, 1.0f}};
    FixedArray<float, 3> second_light{{0.0f, 0.0f, 1.0f}};
    Mat3 tilted_light_matrix{};
    float perspective_factor = 1.0f;
    int32_t light_pass = 0;
    int32_t shadow_stage_done = 0;
    int32_t nested = 0;
    int32_t plane_missed = 0;  // section mode: the plane misses the ball, which draws nothing
    int32_t shaded = 0;
    int32_t stick_flag = 0;
    int32_t shaded_ball_drawn = 0;
    int32_t frame_crossing = 0;
    int32_t outline_copies = 1;
    float half_outline_thickness = 0.0f;
    float outline_reduction = 0.0f;
    int32_t object_main_colour = 0;
    int32_t clip_or_dash = 0;
    int32_t circle_ellipse = 0;          // non-zero: VERKUS also tests slots 3 and 4
    int32_t polyline_pen_up = 0;         // 1: the last polyline point was hidden (the pen is up)
    // ---- current point and rows (plot-layer words the devices layer does not keep) --------
    float shadow_x = 0, shadow_y = 0, shadow_depth = 0;
    float nearest_shadow = 0.0f;
    float row_left = 0, row_right = 0, row_radius = 0;
    float own_x = 0, own_depth = 0;      // x and depth of the current object's own atom
    // ---- surface point --------------------------------------------------------------------
    float dx = 0, dy = 0, dz = 0, q = 0;
    // ---- sphere cut record (ELKR) ------------------------------------------------------------
    int32_t cut_code = 0;
    int32_t cut_outline_switch = 0;
    float centre_distance = 0, projected_distance = 0;
    float cut_radius = 0, half_minor = 0, contact_radius = 0;
    FixedArray<float, 3> cut_axis{}, cut_centre{}, cut_start{};
    // ---- circle walk (ELKKS) -----------------------------------------------------------------
    FixedArray<float, 3> walk_start{};
    int32_t walk_steps = 0, gap1 = 0, gap2 = 0, lit_side_off = 0, shadow_grid = 0;
    float walk_angle = 0.0f;  // turn per step of a sphere cut (negative: walked backwards)
    // ---- prepared shading (PREJSW) --------------------------------------------------------
    int32_t shadow_occluders = 0, own_stick_shadows = 0, perspective_or_stereo = 0;
    int32_t perspective_variant = 0;
    FixedArray<float, 3> half_light_centre{};
    Mat3 half_light_matrix{};
    FixedArray<float, 3> highlight_vector{};
    float highlight_offset = 0.0f, rim_radius2 = 0.0f, rim_factor = 0.0f;
    int32_t stick_occluders = 0;
    // ---- rows and samples --------------------------------------------------------------------
    int32_t row_axis = 2, row_count = 0, sample_count = 0;
    float row_low = 0, row_high = 0;
    float row_step = 0, row_offset_fraction = 0.5f, row_length = 0, sample_step = 0;
    float sample_start_fraction = 1.0f, row_tolerance = 0, column_tolerance = 0;
    float jitter_step_x = 0, jitter_step_y = 0;
    float base_points[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    float jitter_points[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    int32_t dither_row = 0, dither_index = 1;
    // ---- wire model element request ------------------------------------------------------------
    int32_t element_first = 0, element_second = 0, element_kind = 0;
    // ---- what is being drawn ----------------------------------------------------------------
    int32_t drawing_atom = 0;            // the atom whose primitives are being emitted
    int32_t drawing_bond = 0;            // the bond whose stick is being emitted (0: a ball)
    int32_t stick_index = 0;             // the stick of the current atom being drawn
    // ---- sticks of one atom: words set per atom or stick for the drawing of a stick -------------
    int32_t stick_corner_atom = 0;       // 1: the atom is a unit-cell corner
    int32_t stick_highlight_switch = 0;  // 1: hatch lines get the extra highlight passes
    int32_t stick_raster_switch = 0;     // >0: dot shading by raster rows; -1 during the outline pass
    int32_t eye_ball_flag = 0;           // 1: the end ball towards the light shades the stick
    float eye_ball_x = 0, eye_ball_y = 0, eye_ball_z = 0, eye_ball_r2 = 0;  // tilted light frame
};

extern RendererState renderer;

// Per-atom scratch arrays owned by the picture: light-frame coordinates and the picture's
// flags. Separate from every other subsystem's scratch.
struct PictureScratch {
    FixedArray<float, kAtomLimit> light_x{}, light_y{}, light_z{};
    FixedArray<int32_t, kAtomLimit> picture_flags{};  // bit flags of the picture (below)
    FixedArray<float, kAtomLimit> light_radius{};     // radius in the light frame
};
extern PictureScratch picture_scratch;

// Bits of picture_flags.
inline constexpr int32_t kPictureShown = 1;        // atom shown when a pen-group picture began
inline constexpr int32_t kPictureBondShown = 2;    // bond shown when a pen-group picture began
inline constexpr int32_t kPictureLimitHidden = 4;  // hidden by the drawing limits in this pass
inline constexpr int32_t kPictureEyeHidden = 8;    // not drawn: too close to the eye
inline constexpr int32_t kPictureWireDone = 16;    // atom done by the depth-ordered wire model
inline constexpr int32_t kPictureBondDrawn = 32;   // bond drawn by the depth-ordered wire model

// Depth (z before perspective) and radius before perspective of atom i in the pass.
float saved_depth(int32_t i);
float saved_radius(int32_t i);

// Optional observer of every emitted point: atom being drawn, x, y (model units), pen
// (1 draw/dot, 0 move). Tests install it as a recording device.
using PointObserver = void (*)(int32_t atom, float x, float y, int32_t pen);
extern PointObserver point_observer;
// The pen-plot inputs of the point the observer is told about (its depth and the rest), set
// before each call of the observer by the drawer's front or the plot-layer path.
struct PenPlotInputs;
extern const PenPlotInputs* observed_inputs;

// Optional call at the start of every ball of the ball pass, before the ball is drawn, with
// the drawing context. Tests garble the per-ball words there: a ball that read a word left by
// the ball before it would change the picture.
struct DrawingContext;
using BallStartHook = void (*)(DrawingContext& cx);
extern BallStartHook ball_start_hook;

// Optional call before (after = false) and after (after = true) the atom loop of every pass
// (KUSTA). Tests check there which global blocks the pass wrote.
using PassHook = void (*)(bool after);
extern PassHook pass_hook;

}  // namespace gittron
