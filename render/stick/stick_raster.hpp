// Drawing words of the stick being drawn and the routines that put its lines, caps and
// dot rows on the device: one line as tested dots (UMSHHR 1), the cap ellipse (UMSHHR 2),
// the dots of one row (UMSHHH), raster shading of body and cap (UMSHR2) and clipping of a
// line to the drawing limits (UMSHSZ).
#pragma once

#include <cstdint>

#include "render/stick/stick_state.hpp"

namespace gittron {
class PenPlotFront;
struct PenPlotInputs;
}

namespace gittron {

struct DrawingContext;
struct OccluderList;
struct BallWords;

struct StickLines {
    // ---- the stick ---------------------------------------------------------------------
    float near_radius = 0.0f, far_radius = 0.0f;
    float far_over_near = 1.0f;       // far radius / near radius
    Vec3 p1{}, p2{};                  // axis points at the near and the far end
    Vec3 axis{1.0f, 0.0f, 0.0f};      // unit axis vector, near end to far end
    float axis_length = 0.0f;
    int32_t line_count = 1;
    float spacing = 0.0f;             // distance between lines
    float min_distance = 0.0f;        // least distance of two lines drawn
    int32_t all_lines = 0;            // 1: the stick is drawn with every line
    float exclusion = 0.0f;           // squared radius of the near-end exclusion
    Vec3 near_centre{};               // centre of the near atom
    float near_ball_radius = 0.0f;
    int32_t near_small = 0;           // 1: the near ball is not wider than the stick
    float atom_depth_difference = 0.0f;
    // ---- the dash ------------------------------------------------------------------------
    int32_t dash = 1, dash_count = 1;
    float f0 = 0.0f, f1 = 0.0f;       // dash span along the axis
    float r0 = 0.0f, r1 = 0.0f;       // radii at the dash's near and far end
    Vec3 origin{};                    // axis point at the dash's near end
    // ---- the line or row ------------------------------------------------------------------
    Vec3 start{}, end{}, step{};
    int32_t dots = 1;                 // intervals of the line; dots 0..dots
    int32_t dash_period = 0, dash_length = 0;  // dots i with (i mod period) > length are left out
    int32_t first = 0, last = 0;      // dot range
    int32_t lit = 0;                  // 1: dots are lit point by point
    int32_t polyline = 0;             // 1: full-colour line joined as a polyline
    int32_t use_exclusion = 1;
    float line_intensity = 1.0f;      // intensity of a hatch line (mode 0)
    // ---- caps -----------------------------------------------------------------------------
    int32_t cap = 1;                  // 1 the rim at the dash's far end, 2 its near end face
    int32_t segments = 16, rings = 1;
    int32_t crossing = 0;             // 1: the cap crosses the drawing limits
    int32_t front_only = 1;           // 1: walk from the start around the front only
    int32_t light_factor_set = 0;
    float light_factor = 0.0f;
    int32_t dark = 0;
    Vec3 cap_centre{}, cap_start{};
    float cap_radius = 0.0f;
    int32_t marked = 0;               // grid line or ring lit point by point
    // ---- grid style ----------------------------------------------------------------------
    int32_t grid_mode = 0, grid_sub_mode = 0;
    float grid_period = 0.0f;
    float grid_start[2] = {0.0f, 0.0f};  // angle of the two outline lines, in the grid frame
};

// Intensity from depth: (far - z)/(far - near) + 0.01, or 1.01 minus that when the
// depth-intensity switch is negative.
float stick_depth_intensity(float z);

// Squared distance of a point from the near atom's centre for the near-end exclusion: the
// projected distance, plus the depth difference when the point lies in front of the centre.
float near_exclusion_distance(DrawingContext& cx, float x, float y, float z);

// True when (x, y) lies outside the x and y drawing limits.
bool outside_drawing_limits(float x, float y);

// Stick drawing switches of the atom: corner-atom flag, stick highlight switch and stick
// raster switch (renderer state), from the parameters and the atom alone.
void set_stick_switches(DrawingContext& cx, const BallWords& w, int32_t atom);

void UMSHSZ(DrawingContext& cx);  // clips the current line to the drawing limits
void UMSHHR(DrawingContext& cx, int mode);  // 1: one line as dots; 2: the cap ellipse
void UMSHHH(DrawingContext& cx, int mode);  // dots of the current dot range; 0 linear depth, 1 stick surface
void UMSHR2(DrawingContext& cx, int mode);  // 1: raster shading of the dash body; 2: of the near cap

// Solves the front point of the stick surface seen at (x, y): its depth, its axis point,
// and the across-position. False when the point lies outside the dash.
bool stick_surface_point(DrawingContext& cx, float x, float y, Vec3& surface, Vec3& axis_point, float& across);

// Cast-shadow tests of one view-frame point: inside the eye-ball entry, or shadowed by a
// shadow ball (the nearest shadow depth is left in the renderer state).
bool in_eye_ball_shadow(DrawingContext& cx, Vec3 pt);
bool in_ball_shadow(DrawingContext& cx, const OccluderList& o, PenPlotInputs& p, Vec3 pt);

// Joins the visible points of a line or ring into polylines, one per run of visible
// points; hidden points lift the pen and are only reported to the point observer.
class VisibleRuns {
public:
    explicit VisibleRuns(DrawingContext& cx) : cx_(cx) {}
    void point(bool visible);  // the current point of the plot layer
    void finish();

private:
    DrawingContext& cx_;
    bool open_ = false;
};

void stick_raster_row(DrawingContext& cx);  // one row of the dash body from start to end (UMSHHH 1)
void stick_cap_ellipse(DrawingContext& cx);  // the cap ellipse of the current cap words (UMSHHR 2)

}  // namespace gittron
