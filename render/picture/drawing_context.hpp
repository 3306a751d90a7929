// The drawing context of the ball pass: what a drawer writes while it draws a ball with its
// sticks (or places a label), passed by reference from the atom loop (KUSTA) down to the
// drawers. The picture pass owns the one it draws with; nothing in it is reachable as a global.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/projected_model.hpp"
#include "common/work_lists.hpp"
#include "devices/colour_state.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/ball_words.hpp"
#include "render/picture/pass_control.hpp"
#include "render/picture/pen_plot_front.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/stick/stick_entries.hpp"
#include "render/stick/stick_geometry.hpp"
#include "render/stick/stick_illumination.hpp"
#include "render/stick/stick_raster.hpp"
#include "render/stick/stick_state.hpp"

namespace gittron {

// Candidate lists filled from the grids by the drawers, kept between calls so that their
// memory is reused: atoms near a ball, atoms near a stick, bonds near a stick and bonds near
// a ball.
struct CandidateLists {
    std::vector<int32_t> ball_atoms, stick_atoms, stick_bonds, ball_bonds;
};

struct DrawingContext {
    // A context of the pass keeps recent stick outlines in tables of `recent_outline_entries`
    // (a worker's draws fewer balls and keeps fewer).
    explicit DrawingContext(int recent_outline_entries = kRecentOutlineEntries)
        : recent_outlines(recent_outline_entries) {}
    BallGeometry ball;       // the ball, stick or label being drawn: centre, light frame, records
    BallWords ball_words;    // the visible rows, section flag and shading words of the ball
    OccluderList occluders;  // what can hide the ball or stick being drawn, and the row's spans
    CandidateLists candidates;
    GridScratch atom_grid_scratch, bond_grid_scratch;  // work lists of the grid queries
    ObjectShading object_shading;  // shading values of the object being drawn
    StickGeometry stick_geometry;  // the stick outline BINKR made last
    RecentOutlines recent_outlines;
    StickListBlock stick_list;  // the sticks the current atom draws (KUBIN for STAEBE)
    StickDraw stick_draw;       // the words of the stick being drawn (STAEBE)
    StickLines stick_lines;     // the lines and dots of the dash being drawn
    StickIllumination stick_light;  // the light of the stick surface (STABOB)
    // The ball a ball in front was found to hide while it is drawn (0: none). Its element
    // code reads negative until its drawing ends; the projected model is left alone.
    int32_t hidden_atom = 0;
    // The largest count each work list was asked to take beyond its limit, merged into
    // work_lists.needed when the pass ends.
    FixedArray<int32_t, kWorkLists> needed{};
    SticksAheadCounts ahead_counts;  // the test of the sticks collected ahead
    PassControl control;             // the keyboard poll, or the stop flag of another thread
    // The colour words of the object being drawn: copied from the global colour_state when
    // the atom loop starts and back when it ends.
    ColourState colour;
    PenPlotFront plot{colour};  // the pen-plot inputs and primitives of the drawers
};

// The element code of an atom as the ball being drawn sees it: negative for the ball found
// hidden.
inline int32_t element_code_in_pass(const DrawingContext& cx, int32_t atom) {
    const int32_t code = projected_model.element_code[atom];
    return atom == cx.hidden_atom ? -std::abs(code) : code;
}

}  // namespace gittron
