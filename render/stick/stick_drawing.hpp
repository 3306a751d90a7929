// The sticks of one atom (STAEBE): occluders of each stick (balls in front, other sticks,
// thin-end ellipses), then the stick itself in outline (UMSHAS), dash by dash.
#pragma once

#include <cstdint>
#include <vector>

#include "render/stick/stick_state.hpp"

namespace gittron {

struct DrawingContext;

void STAEBE(DrawingContext& cx, int32_t atom);

struct BallOccluderEntry {
    int32_t atom = 0;
    int32_t sphere = 0;
    float radius = 0.0f;
};

// The ball occluders one pass of a stick collects, in order (balls in front, or balls that
// cast shadows), the end ball that gives the eye-ball entry, and whether a ball covers it.
struct CollectedBalls {
    bool ready = false;
    bool covered = false;
    int32_t eye_atom = 0;
    std::vector<BallOccluderEntry> entries;
};

// What the occluder collection of a stick reads of its record.
struct StickShape {
    StickPoint corner[4];        // points 3, 4, 7, 8
    float near_x[2] = {0, 0}, near_y[2] = {0, 0};  // points 13 and 14 when the end code uses them
    float end_widening = 0.0f;   // 0 unless the end code widens the box
    float full_radius = 0.0f;
    float near_radius = 0.0f;    // near half-width
    int32_t end_code = 0, partner = 0;
};

// The words the tests of the other sticks near a stick leave: the taper ratio of the stick
// words and the crossing words, each as the last test that set it left it.
struct TestedWords {
    bool taper_set = false, crossing_set = false;
    float taper = 1.0f;
    int32_t crossing_mode = 0, other_thin = 0;
    Vec3 other_p1{}, other_p2{};
    float other_half_width = 0.0f, other_e1 = 0.0f, other_e2 = 0.0f;
};

// What a worker thread collects for one stick of an atom ahead of its drawing: the stick's
// frames ([0] view, [1] light) and ball occluders of both passes, the bonds near it that its
// stick occluders take and the words the tests of all bonds near it leave. The drawer takes them only for a stick whose own
// record has the same shape.
struct StickAhead {
    int32_t bond = 0;
    StickShape shape;
    PassFrame frame[2];
    CollectedBalls balls[2];
    bool bonds_ready = false;
    std::vector<int32_t> bonds;
    TestedWords left;
};

struct AtomSticksAhead {
    bool ready = false;
    int32_t count = 0;
    std::vector<StickAhead> sticks;  // the first count are this atom's
    std::vector<int32_t> work;       // candidates of one collection
};

struct BallStickPass;
struct GridScratch;
class OccluderCandidateGrid;

// What the collection ahead reads besides the projected model: the ball grids of the sticks
// in both frames (built already; null: none) and the element codes of atoms 1.. as the pass
// began (the drawer turns the code of a hidden atom negative as it goes; only the size of a
// code is read).
struct SticksAheadSource {
    const OccluderCandidateGrid* grids[2] = {nullptr, nullptr};
    std::vector<int32_t> elements;
};

// Collects ahead, for the picture pass p of atom p.atom (view stage), what its stick drawer
// would collect for each of its sticks, with the caller's stick words g and work lists.
void collect_sticks_ahead(const BallStickPass& p, const SticksAheadSource& source, AtomSticksAhead& out,
                          StickGeometry& g, GridScratch& scratch);

// Test of the sticks collected ahead: while on, the stick drawer also collects each stick
// ahead itself and counts, in its drawing context, the sticks and passes whose results
// differ from its own; the counts are added here when the pass ends.
struct SticksAheadCheck : SticksAheadCounts {
    bool on = false;
};
SticksAheadCheck& sticks_ahead_check();
// Adds the context's counts to the check's and clears them.
void add_sticks_ahead_counts(DrawingContext& cx);

// Draws stick k of the current atom's stick list.
void UMSHAS(DrawingContext& cx, int k);

// Result of a crossing test: the crossing flag and up to 4 records (x, y, depth on this
// stick, depth on the other stick).
struct StickCrossing {
    int32_t flag = 0;
    int32_t count = 0;
    float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0};
    float depth_this[4] = {0, 0, 0, 0}, depth_other[4] = {0, 0, 0, 0};
};

// Crossing test of stick k of the stick list against the other stick described in the
// stick words (ends, half-width, crossing mode). Mode 0 returns at the first crossing; other
// modes list up to 4 crossings of all four sides, completed by the end midpoints of the
// narrower stick that lie inside the wider one.
StickCrossing GERGER(const DrawingContext& cx, int k);

// Dash span of dash i of n: fractions f0 (start) and f1 (left after its end) along the
// axis, so that n equal dashes and n - 1 equal gaps fill the stick.
void dash_span(int i, int n, float& f0, float& f1);

// Start angle of the grid lines on a stick: 2 pi - acos((q . w) / (|w| r)), clamped, and 0
// when the reference direction w vanishes (a stick seen end-on).
float stick_grid_start_angle(const float d[3], const float v[3], const float q[3], float near_radius);

}  // namespace gittron
