// Placing an atom label: INSCRB lays the label out, searches a place for it on or beside
// the ball where least of it is hidden, keeps the place in the atom's label position word
// and draws it; ZNTBER and ZNTHR search the visible face of a large ball.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/limits.hpp"

namespace gittron {

struct DrawingContext;
struct OccluderList;

inline constexpr int kFaceGridCapacity = 40 * 1100;  // rows x (columns + 1) of the face grid

// Words shared by the ball routine and the label placement.
struct LabelState {
    // ---- from the ball routine ---------------------------------------------------------
    int32_t label_flag = 0;          // -1 redraw from the stored word, 0 store and draw, 1 store only
    int32_t active_kind = 0;         // label kind being searched, 0 when not searched
    int32_t ring_flag = 0;           // non-zero: the label goes beside the ball
    int32_t ring_switch = 0;         // ring flag x active kind
    int32_t search_stage = 1;
    int32_t no_search = 0;           // cursor form with search level 2 and above: no occluders
    int32_t forced_layout = 0;       // 1 side by side, 2 stacked (a stored cursor placement)
    float interactive_x = 0.0f, interactive_y = 0.0f;  // label offset given (model units)
    int32_t cursor_count = 0;
    float hatch_spacing = 0.0f;      // spacing of the ball's outline copies, as INSCRB is called
    // ---- to the ball routine -----------------------------------------------------------
    float clearance_diameter = 0.0f;
    int32_t storing_fit_mode = 0;
    int32_t search_result = 0;       // 0 done, -1 no place (store -1), 1 try beside the ball
    // ---- label parameters of the current label ------------------------------------------
    int32_t fixed = 0;               // no search: the interactive offset or none
    int32_t level = 0;               // search level
    int32_t fit_mode = 0;            // 0 on the ball, 1 beside (searched), -1 beside (settled)
    float half_diagonal = 0.0f;      // D of the current label
    float margin = 0.0f;
    int32_t quarter_turns = 0;
    // ---- search: best so far ------------------------------------------------------------
    int32_t best_hidden = 1000000;
    float hidden_fraction = 1.0f;
    float best_x = 0.0f, best_y = 0.0f;
    int32_t best_layout = 0, best_fit = 0;
    int32_t other_layout_tried = 0;
    int32_t ever_fitted = 0;
    // ---- face search --------------------------------------------------------------------
    int32_t row_result = 0;          // free intervals of a row (> 0), or 0, -1, -2: none
    FixedArray<float, 5> row_start{}, row_end{};
    int32_t found = 0;               // 1 found, 0 nothing free, -1 no placeable centre
    int32_t wide = 0;
    float sx = 0.0f, sy = 0.0f, row_spacing = 0.0f, r_fit = 0.0f;
    float face_x = 0.0f, face_y = 0.0f;  // label centre found on the face (picture)
    float box_w = 0.0f, box_h = 0.0f;    // box half sizes used by the face search
    FixedArray<int32_t, kFaceGridCapacity> cells{};
    // ---- per atom: the exact half diagonal kept with the word it was stored in ----------
    FixedArray<int32_t, kAtomLimit> stored_word{};
    FixedArray<float, kAtomLimit> exact_half_diagonal{};
    float label_reach = 0.0f;        // largest |offset| + D of the stored words of the pass
    // Labels placed in the pass, and of these the ones whose position was optimized.
    int32_t label_count_total = 0, label_count_optimized = 0;
};
extern LabelState label_state;

// kind 1..15; step 1 layout, 2 placement search, 3 store and draw.
void INSCRB(DrawingContext& cx, OccluderList& hiding, float hatch_spacing, int32_t kind, int32_t atom, int32_t step);
// Free x-intervals of the face row at the current point's y.
void ZNTHR(DrawingContext& cx, OccluderList& hiding);
// Grid search of a label centre on the ball's face.
void ZNTBER(DrawingContext& cx, OccluderList& hiding, int32_t kind);

// The half diagonal of atom j's stored label: exact when its word is the one stored with
// it in this run, else from the two-digit field of the word.
float stored_half_diagonal(int32_t j);
// Largest reach (|offset| in x or y plus half diagonal) of the stored words; set at the
// start of a label pass and raised whenever a word is stored.
void refresh_label_reach();

}  // namespace gittron
