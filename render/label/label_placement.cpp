/*
 * Places one atom label at a time in three steps that INSCRB picks by number: measuring the label
 * and its limits, searching for a visible position, then storing that position as a packed word,
 * drawing it, or both. The steps pass their results through label_state, label_record and
 * stroke_text rather than arguments, so they must run in order for one atom before the next
 * begins. The search tries offsets on the ball's face or in a ring beside it, scores them through
 * test_at and keeps the best in label_state. Two further helpers read stored words back to tell
 * how far labels reach.
 */
#include "render/label/label_placement.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "common/scale_words.hpp"
#include "common/view_block.hpp"
#include "render/label/atom_labels.hpp"
#include "render/picture/axis_rotation.hpp"
#include "render/label/label_overlay.hpp"
#include "render/label/label_position_word.hpp"
#include "render/label/label_sectors.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/addition/stroke_font.hpp"
#include "shell/keyboard.hpp"
#include "structure/view_transform.hpp"

namespace gittron {

GITTRON_BLOCK(LabelState, label_state);

namespace {

constexpr float kPi = 3.14159265f;
constexpr int32_t kCellCorner = 1;

int32_t quarter_turns_of(int32_t word) { return ((word % 100) / 10) % 4; }

bool two_line_label(int32_t kind) { return kind <= 2 && label_record.number != 0; }

// Box half sizes of one layout of a two-line label.
void layout_box(int32_t layout, float& w, float& h) {
    const LabelRecord& r = label_record;
    if (layout == 1) {
        w = std::max(r.half_width1, r.half_width2);
        h = r.stacked_half_height;
    } else {
        w = r.side_half_width;
        h = 14.0f * r.unit1 + r.half_pen_y;
    }
}

void use_layout(int32_t layout) {
    LabelRecord& r = label_record;
    r.layout = layout;
    layout_box(layout, r.box_half_width, r.box_half_height);
}

// Label centre for the numbers of kinds 8 and above: the atom before perspective, turned
// back for the eye of a stereo pair; also builds the stereo label turn matrix.
void label_centre(int32_t atom, float& cx, float& cy, float& cz) {
    const ParameterBlock& pb = picture_words();
    StrokeText& t = stroke_text;
    const ProjectedModel& m = projected_model;
    const bool perspective = perspective_applied(pb);
    cx = m.x[atom];
    cy = m.y[atom];
    cz = m.z[atom];
    // Undoes the perspective division: with depth 2 and viewing distance 10, a is 0.8 and an x of
    // 5 goes back to 4.
    if (perspective) {
        const float a = 1.0f - m.depth[atom] / pb.viewing_distance;
        cx *= a;
        cy *= a;
        cz = m.depth[atom];
    }
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) t.label_turn(i, j) = i == j ? 1.0f : 0.0f;
    if (pb.stereo_code == 0) return;
    const float c = std::cos(view_block.stereo.turn_angle);
    float sn = std::sin(view_block.stereo.turn_angle);
    float shift = view_block.stereo.shift;
    const int32_t q = quarter_turns_of(pb.label_word_2);
    // The quarter turns choose the axis and signs of the eye's turn: even q shifts x and turns
    // about y, odd q shifts y and turns about x. The shift is taken off before the turn, so these
    // steps cannot be swapped.
    if (q == 1 || q == 2) sn = -sn;
    if (q == 2 || q == 3) shift = -shift;
    float mat[3][3];
    if (q == 0 || q == 2) {
        const float x = cx - shift;
        cx = c * x - sn * cz;
        cz = sn * x + c * cz;
        const float rows[3][3] = {{c, 0.0f, sn}, {0.0f, 1.0f, 0.0f}, {-sn, 0.0f, c}};
        std::copy(&rows[0][0], &rows[0][0] + 9, &mat[0][0]);
    } else {
        const float y = cy - shift;
        cy = c * y + sn * cz;
        cz = c * cz - sn * y;
        const float rows[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, c, -sn}, {0.0f, sn, c}};
        std::copy(&rows[0][0], &rows[0][0] + 9, &mat[0][0]);
    }
    if (perspective) {
        const float d = pb.viewing_distance;
        // The turned centre is projected again to get its place in this eye's picture. Each axis
        // lies in the picture plane at right angles to the line from the origin to the label. r1
        // takes its angle from the turned place, r2 from the original one with the opposite sign.
        const float p = 1.0f - cz / d;
        const float u = cx / p, v = cy / p;
        const float rho = std::max(std::sqrt(u * u + v * v), 0.000001f);
        const float axis1[3] = {v / rho, -u / rho, 0.0f};
        const Rotation r1(axis1, std::atan(rho / d));
        const float x0 = m.x[atom], y0 = m.y[atom];
        const float rho0 = std::max(std::sqrt(x0 * x0 + y0 * y0), 0.000001f);
        const float axis2[3] = {y0 / rho0, -x0 / rho0, 0.0f};
        const Rotation r2(axis2, -std::atan(rho0 / d));
        float tmp[3][3], out[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                tmp[i][j] = 0.0f;
                for (int k = 0; k < 3; ++k) tmp[i][j] += mat[i][k] * r1.m[k][j];
            }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                out[i][j] = 0.0f;
                for (int k = 0; k < 3; ++k) out[i][j] += r2.m[i][k] * tmp[k][j];
            }
        std::copy(&out[0][0], &out[0][0] + 9, &mat[0][0]);
    }
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) t.label_turn(i, j) = mat[i - 1][j - 1];
}

// Gives kinds 8 and above their number in hundredths. The call to label_centre also leaves the
// stereo matrix in stroke_text, so lay_out builds it separately just for the lower kinds.
int32_t label_number(int32_t kind, int32_t atom) {
    float cx = 0.0f, cy = 0.0f, cz = 0.0f;
    label_centre(atom, cx, cy, cz);
    switch (kind) {
        case 8: return label_hundredths(cz);
        case 9: {
            // Distance from the x axis: cy = 3 and cz = 4 give 500.49, cut to 500. The cap at
            // 2.0e9 keeps the cast inside int32_t.
            const double v = 100.0 * std::sqrt(static_cast<double>(cy) * cy + static_cast<double>(cz) * cz) + 0.49;
            return static_cast<int32_t>(std::min(v, 2.0e9));
        }
        case 10: case 11: case 12: {
            // Crystal coordinates through the cell set-up of the command; the reference
            // words are the command's and come back unchanged.
            TransformationReference& tr = view_block.reference;
            const TransformationReference kept = tr;
            tr.vector[1] = cx;
            tr.vector[2] = cy;
            tr.vector[3] = cz;
            TRANSF(-transf::fractional_coordinates);
            // Kinds 10, 11 and 12 pick components 1, 2 and 3. The component is read before the
            // saved reference is put back, which would overwrite it.
            const float v = tr.vector[kind - 9];
            tr = kept;
            return label_hundredths(v);
        }
        case 13: return label_hundredths(cx);
        case 14: return label_hundredths(cy);
        case 15: return label_hundredths(cz);
        default: return 0;
    }
}

// ---- step 1 ---------------------------------------------------------------------------

void lay_out(DrawingContext& cx, int32_t kind, int32_t atom) {
    const ParameterBlock& pb = picture_words();
    const BallGeometry& s = cx.ball;
    LabelState& L = label_state;
    LabelRecord& r = label_record;
    StrokeText& t = stroke_text;
    // A positive label_size is used as given, doubled for a nonzero model_code. Zero or a negative
    // size asks for an automatic one from the scale, and a negative size then multiplies it: -1.5
    // gives 1.5 times the automatic size.
    float size = pb.label_size;
    if (pb.model_code != 0) size *= 2.0f;
    if (size < 0.001f) size = 3.2468f / std::max(scale_factor(), 1.0e-6f);
    if (pb.label_size < -0.001f) size *= -pb.label_size;
    if (pb.scaled_echo_level > 0 && pb.label_size < 0.001f) size *= pb.frame_fit_x;
    if (perspective_applied(pb)) {
        const float a = 1.0f - saved_depth(atom) / pb.viewing_distance;
        if (a > 1.0e-6f) size /= a;
    }
    LabelInputs in;
    in.size = size;
    in.line_width_dots = std::max(1, s.outline_copies);
    in.hatch_spacing = label_state.hatch_spacing;
    in.value = kind >= 8 ? label_number(kind, atom) : 0;
    if (kind < 8) {
        float ax = 0.0f, ay = 0.0f, az = 0.0f;
        label_centre(atom, ax, ay, az);  // the stereo turn matrix
    }
    lay_out_label(kind, atom, in);
    t.line_width_dots = in.line_width_dots;
    t.quarter_turns = quarter_turns_of(pb.label_word_2);
    t.slant = pb.label_word_2 % 10;
    t.turn_switch = 0;
    L.quarter_turns = t.quarter_turns;

    // Half diagonal: kinds 1 and 2 take the larger of the two layouts.
    float w = r.box_half_width, h = r.box_half_height;
    L.half_diagonal = std::sqrt(w * w + h * h);
    if (two_line_label(kind)) {
        float w2 = 0.0f, h2 = 0.0f;
        // Layouts are 0 and 1, so 1 - layout is the other one. The search may switch to it, and
        // the half diagonal must cover either choice.
        layout_box(1 - r.layout, w2, h2);
        L.half_diagonal = std::max(L.half_diagonal, std::sqrt(w2 * w2 + h2 * h2));
    }
    // The decimal digits of the placement word steer the search. For 123, units 3 is the level.
    // Tens 2 is even and so starts on the face, where an odd digit means beside the ball, yet
    // being at least 2 it lets search ask for a place beside the ball afterwards. A nonzero
    // hundreds digit stops the try with the other layout.
    const int32_t lpw = std::abs(pb.label_placement_word);
    L.level = lpw % 10;
    const float e = label_state.hatch_spacing;
    L.margin = static_cast<float>(in.line_width_dots - 1) * e * 1.5f + pb.halo_width + pb.picture_line_width;
    // This start value lies above the 10000 that test_at gives a label that does not fit, so even
    // a failed trial becomes the best so far, and search can tell from it that nothing was tried.
    L.best_hidden = 1000000;
    L.hidden_fraction = 1.0f;
    L.other_layout_tried = 0;
    L.search_result = 0;
    r.offset_x = r.offset_y = 0.0f;
    // A nonzero interactive offset or level 0 switches the search off: fixed makes step 2 return
    // early with this offset in place. forced_layout is one more than the layout it asks for, 0
    // meaning none.
    const bool offset_given = std::fabs(L.interactive_x) > 0.0001f || std::fabs(L.interactive_y) > 0.0001f;
    if (offset_given || L.level == 0) {
        L.fixed = 1;
        r.offset_x = L.interactive_x;
        r.offset_y = L.interactive_y;
        L.storing_fit_mode = (pb.model_code % 10 == 0 && s.r <= 1.0f) ? 1 : 0;
        L.ring_flag = 0;
        L.clearance_diameter = 0.0f;
        if (L.forced_layout != 0 && two_line_label(kind)) use_layout(L.forced_layout - 1);
        return;
    }
    L.fixed = 0;
    const int32_t tens = pb.model_code >= 10 ? 0 : (lpw / 10) % 10;
    L.fit_mode = tens % 2;
    L.ring_flag = L.fit_mode;
    L.storing_fit_mode = L.fit_mode;
    L.clearance_diameter = 2.0f * L.half_diagonal + L.margin;
}

// ---- step 2 ---------------------------------------------------------------------------

// Tests the label at offset (ox, oy); returns the hidden count (10000 when it does not fit).
int32_t test_at(DrawingContext& cx, OccluderList& hiding, int32_t kind, float ox, float oy) {
    LabelRecord& r = label_record;
    StrokeText& t = stroke_text;
    r.offset_x = ox;
    r.offset_y = oy;
    t.hidden_count = t.point_count = 0;
    t.fit_result = 0;
    INSCHR(cx, hiding, kind);
    return t.fit_result != 0 ? 10000 : t.hidden_count;
}

void take_if_better(int32_t hidden, float ox, float oy) {
    LabelState& L = label_state;
    const StrokeText& t = stroke_text;
    // A trial with nothing hidden replaces the best even when that is also 0, so the latest free
    // position stands; equal nonzero counts keep the earlier one. The fraction uses the
    // point_count of the last trial, so this must be called straight after test_at: 30 hidden of
    // 120 points gives 0.25.
    if (!(hidden == 0 || hidden < L.best_hidden)) return;
    L.best_hidden = hidden;
    L.hidden_fraction = hidden >= 10000 ? 1.0f
                        : t.point_count > 0 ? static_cast<float>(hidden) / static_cast<float>(t.point_count) : 0.0f;
    L.best_x = ox;
    L.best_y = oy;
    L.best_layout = label_record.layout;
    L.best_fit = L.fit_mode;
}

bool escape_pressed() {
    KEYCHK(-1);
    if (status_word() == 0) return false;
    status_word() = -1;
    return true;
}

// Positions (x 10000, as kept for the run) of the samples of a ring.
struct Ring {
    int32_t count = 0;
    FixedArray<int32_t, 1000> x{}, y{};
};

// Middle of samples first..last of a ring (the mean of the two middle ones for an even run).
void run_middle(const Ring& ring, int32_t first, int32_t last, float& ox, float& oy) {
    auto at = [&](int32_t i, float& px, float& py) {
        // Takes a zero-based index that may be negative after a backward sweep and wraps it into
        // the one-based arrays: in a ring of 12, index -2 is sample 11. A run from -2 to 3 has six
        // samples, so the result is the mean of indices 0 and 1.
        const int32_t k = ((i % ring.count) + ring.count) % ring.count + 1;
        px = static_cast<float>(ring.x[k]) / 10000.0f;
        py = static_cast<float>(ring.y[k]) / 10000.0f;
    };
    const int32_t n = last - first + 1;
    float ax = 0.0f, ay = 0.0f;
    at(first + (n - 1) / 2, ax, ay);
    if (n % 2 == 0) {
        float bx = 0.0f, by = 0.0f;
        at(first + n / 2, bx, by);
        ax = (ax + bx) / 2.0f;
        ay = (ay + by) / 2.0f;
    }
    ox = ax;
    oy = ay;
}

// Tests the samples of one ring; true when a fully visible run was found (the label is
// then at its middle). `all_failed` reports a ring in which nothing fitted.
bool test_ring(DrawingContext& cx, OccluderList& hiding, int32_t kind, const Ring& ring, bool sweep_back, bool& all_failed, bool& aborted) {
    all_failed = true;
    int32_t first = -1, last = -1;
    FixedArray<int32_t, 1000> hidden_of{};
    for (int32_t k = 1; k <= ring.count; ++k) {
        if (escape_pressed()) {
            aborted = true;
            return false;
        }
        const float ox = static_cast<float>(ring.x[k]) / 10000.0f, oy = static_cast<float>(ring.y[k]) / 10000.0f;
        const int32_t h = test_at(cx, hiding, kind, ox, oy);
        hidden_of[k] = h;
        if (h < 10000) all_failed = false;
        take_if_better(h, ox, oy);
        // first and last are zero-based while k counts from 1. Only the first free run is used:
        // the loop ends at the next sample that is not free.
        if (h == 0) {
            if (first < 0) first = k - 1;
            last = k - 1;
        } else if (first >= 0) {
            break;
        }
    }
    if (first < 0) return false;
    if (sweep_back && first == 0) {
        // Sweep the other way from the first sample, so the label sits in the middle of the
        // visible arc around the free direction.
        int32_t back = 0;
        // Goes down from the ring's end and stops short of the samples already in the run. Each
        // free sample moves first one further below zero, which run_middle wraps round.
        for (int32_t k = ring.count; k > last + 1; --k) {
            if (escape_pressed()) {
                aborted = true;
                return false;
            }
            const float ox = static_cast<float>(ring.x[k]) / 10000.0f, oy = static_cast<float>(ring.y[k]) / 10000.0f;
            if (hidden_of[k] == 0 && k <= last + 1) break;
            if (test_at(cx, hiding, kind, ox, oy) != 0) break;
            ++back;
        }
        first -= back;
    }
    float ox = 0.0f, oy = 0.0f;
    // Taking the middle of a full ring would land roughly opposite the starting direction instead.
    if (first == 0 && last == ring.count - 1) {
        // The whole ring is free: the label stays in the first direction tried.
        last = 0;
    }
    run_middle(ring, first, last, ox, oy);
    LabelState& L = label_state;
    L.best_hidden = 0;
    L.hidden_fraction = 0.0f;
    L.best_x = ox;
    L.best_y = oy;
    L.best_layout = label_record.layout;
    L.best_fit = L.fit_mode;
    return true;
}

void add_sample(Ring& ring, int32_t q, float dx, float dy) {
    // The limit matches the array size. Offsets pass through turn_label_offset before they are
    // stored, so the callers lay out their rings without regard to quarter turns.
    if (ring.count >= 1000) return;
    turn_label_offset(q, false, dx, dy);
    ++ring.count;
    ring.x[ring.count] = static_cast<int32_t>(dx * 10000.0f);
    ring.y[ring.count] = static_cast<int32_t>(dy * 10000.0f);
}

float pen_width() { return std::max(picture_words().picture_line_width, 1.0e-4f); }

// Rings of candidate centres on the face; false when Esc stopped the search.
bool ring_search_on_ball(DrawingContext& cx, OccluderList& hiding, int32_t kind, bool big, float big_half, float small_half) {
    LabelState& L = label_state;
    LabelRecord& r = label_record;
    const float rf = std::max(L.r_fit, 0.0f), rf2 = rf * rf;
    // How far the label's centre can move inside the fit circle. room_a moves it along its longer
    // side until the corners touch: radius 13 with half sides 7 and 5 gives sqrt(169 - 25) - 7 =
    // 5. room_b moves it along the shorter side and counts half of that half side, giving about
    // 8.45. With no room, the range is 0 and just the centre is tried.
    const float room_a = std::max(0.0f, std::sqrt(std::max(rf2 - small_half * small_half, 0.0001f)) - big_half);
    const float room_b = std::max(0.0f, std::sqrt(std::max(rf2 - big_half * big_half, 0.0001f)) - small_half / 2.0f);
    int32_t most = 2;
    float range = 0.8f * room_a;
    r.draw_mode = -1;
    switch (std::min(L.level, 5)) {
        case 1: break;
        case 2: most = 4; break;
        case 3: most = 6; range = 0.99f * room_a; break;
        case 4: most = 8; range = room_b; r.draw_mode = -2; break;
        default: most = big ? 8 : 16; range = room_b; r.draw_mode = -2; break;
    }
    // With range 6, a pen of 0.5 and most 4, 6 / 0.75 = 8 is cut to 4 rings with a step of 2 and
    // radii 0, 2, 4 and 6. Their samples come to 1, 6, 12 and 18, about one step apart. The cap
    // before the cast keeps a tiny pen from overflowing it.
    const int32_t n = std::clamp(static_cast<int32_t>(std::min(range / (1.5f * pen_width()), 1.0e6f)), 1, most);
    const float step = range / static_cast<float>(std::max(n - 1, 1));
    for (int32_t i = 1; i <= n; ++i) {
        const float radius = static_cast<float>(i - 1) * step;
        Ring ring;
        const int32_t samples = radius < 0.001f || step <= 0.0f
                                    ? 1
                                    : std::clamp(static_cast<int32_t>(2.0f * kPi * radius / step), 1, 1000);
        for (int32_t k = 0; k < samples; ++k) {
            const float a = kPi / 2.0f + static_cast<float>(k) * 2.0f * kPi / static_cast<float>(samples);
            add_sample(ring, L.quarter_turns, radius * std::cos(a), radius * std::sin(a));
        }
        bool all_failed = false, aborted = false;
        const bool found = test_ring(cx, hiding, kind, ring, false, all_failed, aborted);
        if (aborted) return false;
        if (found || all_failed) break;
    }
    r.draw_mode = -1;
    return true;
}

// One ring of candidates around the ball, starting in the widest free direction.
bool ring_search_beside(DrawingContext& cx, OccluderList& hiding, int32_t kind, bool big) {
    const ParameterBlock& pb = picture_words();
    const BallGeometry& s = cx.ball;
    LabelState& L = label_state;
    LabelRecord& r = label_record;
    StrokeText& t = stroke_text;
    const float rf = s.r + 0.5f * static_cast<float>(t.line_width_dots) * label_state.hatch_spacing +
                     2.0f * pb.line1_gap * pb.label_distance_factor * r.unit1;
    L.r_fit = rf;
    t.fit_radius2 = rf * rf;
    const int32_t k_count = std::max(1, static_cast<int32_t>(std::min(kPi * rf / pen_width(), 1000.0f)));
    int32_t samples = 6;
    r.draw_mode = -1;
    switch (std::min(L.level, 5)) {
        case 1: break;
        case 2: samples = 12; break;
        case 3: samples = std::min(k_count, 24); break;
        case 4: samples = std::min(k_count, 48); r.draw_mode = -2; break;
        default: samples = big ? std::min(k_count, 72) : k_count; break;
    }
    samples = std::clamp(samples, 1, 1000);
    const float w = r.box_half_width, h = r.box_half_height;
    const float big_half = std::max(w, h), small_half = std::min(w, h);
    // Along its axes the label's centre must be small_half + rf or big_half + rf away, which gives
    // an ellipse with e as its squared eccentricity. On the diagonal the corner matters: centre
    // (B, A) puts a box corner on the circle at 45 degrees, and kk stretches the ellipse towards
    // that distance. For half sides of 1 and rf 1.414, b is 2.414, the corner distance is sqrt(8)
    // = 2.828 and kk is about 0.17.
    const float b = small_half + rf, R = big_half + rf;
    const float e = 1.0f - (b * b) / (R * R);
    const float g = rf / 1.414f, A = g + small_half, B = g + big_half;
    const float alpha = std::atan(A / B);
    const float ca = std::cos(alpha);
    const float kk = std::sqrt((1.0f - e * ca * ca) * (A * A + B * B)) / b - 1.0f;
    Ring ring;
    for (int32_t j = 0; j < samples; ++j) {
        const float phi = label_sectors.label_angle + static_cast<float>(j) * 2.0f * kPi / static_cast<float>(samples);
        // The ellipse has its long axis at th = 0, so a box taller than wide has its angle turned
        // by 90 degrees; the offset itself still uses phi.
        const float th = h > w ? phi - kPi / 2.0f : phi;
        const float c = std::cos(th);
        const float dist = b * (1.0f + kk * std::fabs(std::sin(2.0f * th))) / std::sqrt(std::max(1.0f - e * c * c, 1.0e-6f));
        add_sample(ring, L.quarter_turns, dist * std::cos(phi), dist * std::sin(phi));
    }
    bool all_failed = false, aborted = false;
    const bool sweep = L.level >= 4 && label_sectors.count >= 2;
    test_ring(cx, hiding, kind, ring, sweep, all_failed, aborted);
    r.draw_mode = -1;
    return !aborted;
}

// Moves the best position beside the ball radially until it just clears the fit circle.
void settle_beside(DrawingContext& cx, OccluderList& hiding, int32_t kind) {
    LabelState& L = label_state;
    StrokeText& t = stroke_text;
    // Any nonzero fit_mode sends search to the ring beside the ball, so -1 still leads there if
    // the other layout gets a turn.
    L.fit_mode = -1;
    t.fit_mode = -1;
    label_record.draw_mode = -1;
    float x = L.best_x, y = L.best_y;
    const float len = std::sqrt(x * x + y * y);
    if (len < 1.0e-6f) return;
    const float ux = x / len * pen_width(), uy = y / len * pen_width();
    int32_t h = test_at(cx, hiding, kind, x, y);
    if (h == 0) {
        // Steps in by one pen width while the next place stays free, 100 steps at most. h keeps
        // its 0 through a failed last trial, so the fraction below is 0 whatever counts that trial
        // left.
        for (int n = 0; n < 100; ++n) {
            if (test_at(cx, hiding, kind, x - ux, y - uy) != 0) break;
            x -= ux;
            y -= uy;
        }
    } else {
        // A label that does not fit moves out until it does, or until a trial counts hidden
        // points. One that fits but is partly hidden stays where it is.
        for (int n = 0; n < 100 && t.fit_result != 0; ++n) {
            x += ux;
            y += uy;
            h = test_at(cx, hiding, kind, x, y);
            if (t.point_count > 0 && t.hidden_count > 0) break;
        }
        h = test_at(cx, hiding, kind, x, y);
    }
    if (h < 10000) {
        L.best_hidden = h;
        L.hidden_fraction = t.point_count > 0 ? static_cast<float>(h) / static_cast<float>(t.point_count) : 0.0f;
    }
    L.best_x = x;
    L.best_y = y;
    L.best_fit = -1;
}

// Refines a fully visible face position along one axis: the middle of the first run of
// fully visible samples.
void refine_on_face(DrawingContext& cx, OccluderList& hiding, int32_t kind, float& ox, float& oy) {
    const LabelState& L = label_state;
    const int32_t n = L.level >= 5 ? 17 : L.level == 4 ? 9 : 5;
    const float spacing = L.level >= 5 ? 0.25f : 0.5f;
    const bool along_y = (L.quarter_turns % 2 + L.wide) % 2 == 1;
    const float cell = along_y ? (L.sy > 0.0f ? 1.0f / L.sy : 0.0f) : (L.sx > 0.0f ? 1.0f / L.sx : 0.0f);
    int32_t first = -1, last = -1;
    for (int32_t i = 0; i < n; ++i) {
        const float d = (static_cast<float>(i) - static_cast<float>(n - 1) / 2.0f) * spacing * cell;
        const float px = along_y ? ox : ox + d, py = along_y ? oy + d : oy;
        if (test_at(cx, hiding, kind, px, py) == 0) {
            if (first < 0) first = i;
            last = i;
        } else if (first >= 0) {
            break;
        }
    }
    if (first < 0) return;
    // With five samples at half-cell spacing, a free run from 2 to 4 has its middle at 3, one past
    // the centre sample 2, and shifts the label by half a cell.
    const float d = ((static_cast<float>(first + last) / 2.0f) - static_cast<float>(n - 1) / 2.0f) * spacing * cell;
    if (along_y) oy += d;
    else ox += d;
}

// Face search of a large ball. Returns 1 when the search ends, 0 to go on with the rings,
// 2 to end step 2 with the other layout.
int32_t face_search(DrawingContext& cx, OccluderList& hiding, int32_t kind) {
    LabelState& L = label_state;
    const BallGeometry& s = cx.ball;
    const LabelRecord& r = label_record;
    // A first pass with half the box finds out whether there is a place at all; if the full box
    // then finds none, the half-box position is still used.
    L.box_w = r.box_half_width / 2.0f;
    L.box_h = r.box_half_height / 2.0f;
    ZNTBER(cx, hiding, kind);
    if (L.found != 1) {
        L.hidden_fraction = 1.0f;
        return 2;
    }
    float px = L.face_x, py = L.face_y;
    L.box_w = r.box_half_width;
    L.box_h = r.box_half_height;
    ZNTBER(cx, hiding, kind);
    if (L.found == 1) {
        px = L.face_x;
        py = L.face_y;
    }
    float ox = px - s.x, oy = py - s.y;
    label_record.draw_mode = -1;
    const int32_t h = test_at(cx, hiding, kind, ox, oy);
    if (stroke_text.fit_result != 0) return 0;
    L.ever_fitted = 1;
    if (h < L.best_hidden) take_if_better(h, ox, oy);
    if (h == 0) {
        if (L.level >= 3) {
            refine_on_face(cx, hiding, kind, ox, oy);
            L.best_x = ox;
            L.best_y = oy;
        }
        return 1;
    }
    return L.hidden_fraction < (L.level > 3 ? 0.1f : 0.2f) ? 1 : 2;
}

bool can_try_other_layout(int32_t kind) {
    const LabelState& L = label_state;
    // Switching is allowed once per step 1, which resets other_layout_tried, so the loop in search
    // runs at most twice.
    return two_line_label(kind) && L.forced_layout == 0 &&
           (std::abs(picture_words().label_placement_word) / 100) % 10 == 0 && L.other_layout_tried == 0;
}

void search(DrawingContext& cx, OccluderList& hiding, int32_t kind) {
    const ParameterBlock& pb = picture_words();
    const BallGeometry& s = cx.ball;
    LabelState& L = label_state;
    LabelRecord& r = label_record;
    StrokeText& t = stroke_text;
    L.search_result = 0;
    r.draw_mode = -1;
    if (L.fixed != 0) return;
    const bool big = pb.model_code % 10 != 0 || s.r > 1.0f;
    for (;;) {
        const float w = r.box_half_width, h = r.box_half_height;
        const float big_half = std::max(w, h), small_half = std::min(w, h);
        t.fit_mode = L.fit_mode;
        if (L.fit_mode == 0) {
            L.r_fit = s.r - L.margin;
            // No face left inside the margin: nothing fits on the ball.
            t.fit_radius2 = L.r_fit > 0.0f ? L.r_fit * L.r_fit : 0.0f;
            int32_t face = 0;
            if (big) face = face_search(cx, hiding, kind);
            // When the face trial of a large ball does not fit, the other layout gets its own face
            // trial before any rings are tried. If no switch is open, the rings run.
            if (face == 0 && !(big && t.fit_result != 0 && can_try_other_layout(kind))) {
                if (!ring_search_on_ball(cx, hiding, kind, big, big_half, small_half)) return;
            } else if (face == 0) {
                use_layout(1 - r.layout);
                L.other_layout_tried = 1;
                continue;
            }
        } else if (label_sectors.no_free_sector == 0) {
            if (!ring_search_beside(cx, hiding, kind, big)) return;
            settle_beside(cx, hiding, kind);
        }
        // End of step 2: accept, try the other layout, or give up.
        const float limit = L.best_fit == 0 && L.level < 4 ? 0.2f : 0.1f;
        const bool accepted = big ? L.hidden_fraction < limit : L.best_hidden == 0;
        if (!accepted && can_try_other_layout(kind)) {
            use_layout(1 - r.layout);
            L.other_layout_tried = 1;
            continue;
        }
        break;
    }
    const bool accepted_big = L.hidden_fraction < (L.best_fit == 0 && L.level < 4 ? 0.2f : 0.1f);
    if (L.best_hidden >= 1000000) {
        // Nothing was tried (no free direction): the label keeps its zero offset.
        L.best_x = L.best_y = 0.0f;
        L.best_layout = r.layout;
        L.best_fit = L.fit_mode;
    }
    use_layout(L.best_layout);
    r.offset_x = L.best_x;
    r.offset_y = L.best_y;
    L.storing_fit_mode = L.best_fit;
    const int32_t tens = pb.model_code >= 10 ? 0 : (std::abs(pb.label_placement_word) / 10) % 10;
    // A result of -1 means no acceptable place beside a large ball. 1 means the face left
    // something hidden and the tens digit allows more: fit_mode is now 1, so a repeated step 2
    // looks beside the ball.
    if (big && L.fit_mode != 0 && !accepted_big) {
        L.search_result = -1;
    } else if (tens >= 2 && L.fit_mode == 0 && L.best_hidden > 0) {
        L.search_result = 1;
        L.fit_mode = 1;
    }
}

// ---- step 3 ---------------------------------------------------------------------------

void store_and_draw(DrawingContext& cx, OccluderList& hiding, int32_t kind, int32_t atom) {
    const ParameterBlock& pb = picture_words();
    LabelState& L = label_state;
    LabelRecord& r = label_record;
    StrokeText& t = stroke_text;
    const int32_t dx = label_offset_hundredths(r.offset_x), dy = label_offset_hundredths(r.offset_y);
    r.offset_x = static_cast<float>(dx) / 100.0f;
    r.offset_y = static_cast<float>(dy) / 100.0f;
    t.quarter_turns = quarter_turns_of(pb.label_word_2);
    int32_t word = label_word(atom);
    // A negative label_flag draws from the stored word without changing it, or returns if there is
    // none; 0 stores and draws; a positive one stores without drawing.
    if (L.label_flag < 0) {
        if (word <= 0) return;
        const LabelPosition p = unpack_label_position(word);
        if (two_line_label(kind)) use_layout(p.layout);
        r.offset_x = p.offset_x;
        r.offset_y = p.offset_y;
        t.turn_switch = pb.stereo_code != 0 ? 1 - p.fit_mode : 0;
    } else {
        word = pack_label_position(L.storing_fit_mode, r.layout, L.half_diagonal, r.offset_x, r.offset_y);
        set_label_word(atom, word);
        L.stored_word[atom] = word;
        L.exact_half_diagonal[atom] = L.half_diagonal;
        const LabelPosition p = unpack_label_position(word);
        L.label_reach = std::max(L.label_reach, std::max(std::fabs(p.offset_x), std::fabs(p.offset_y)) + L.half_diagonal);
        if (L.label_flag > 0) return;
        // Drawn as a redraw from the word will draw it.
        t.turn_switch = pb.stereo_code != 0 ? 1 - L.storing_fit_mode : 0;
    }
    r.draw_mode = 1;
    INSCHR(cx, hiding, kind);
}

}  // namespace

// The exact value holds as long as the atom's word is the one stored with it. Otherwise the two
// digits kept in the word serve: 137025050 leaves 37025050, then 37, giving 0.37. An atom without
// a positive word gets 0.
float stored_half_diagonal(int32_t j) {
    const LabelState& L = label_state;
    const int32_t w = label_word(j);
    if (w > 0 && L.stored_word[j] == w) return L.exact_half_diagonal[j];
    return w > 0 ? static_cast<float>((w % 100000000) / 1000000) / 100.0f : 0.0f;
}

// Rebuilds the reach from zero, which lets it shrink; store_and_draw can only raise it.
void refresh_label_reach() {
    LabelState& L = label_state;
    L.label_reach = 0.0f;
    const int32_t n = atom_table.count();
    for (int32_t j = 1; j <= n; ++j) {
        const int32_t w = label_word(j);
        if (w <= 0) continue;
        const LabelPosition p = unpack_label_position(w);
        L.label_reach = std::max(L.label_reach, std::max(std::fabs(p.offset_x), std::fabs(p.offset_y)) + stored_half_diagonal(j));
    }
}

// The spacing is stored before the checks because the steps read it from label_state. An atom,
// kind or step out of range, or a cell corner entry, ends the call quietly. The atom range is
// checked first, as the next test uses it as an index.
void INSCRB(DrawingContext& cx, OccluderList& hiding, float hatch_spacing, int32_t kind, int32_t atom, int32_t step) {
    label_state.hatch_spacing = hatch_spacing;
    if (atom < 1 || atom > projected_model.atom_count) return;
    if (std::abs(projected_model.element_code[atom]) == kCellCorner) return;
    if (kind < 1 || kind > 15) return;
    switch (step) {
        case 1: lay_out(cx, kind, atom); break;
        case 2: search(cx, hiding, kind); break;
        case 3: store_and_draw(cx, hiding, kind, atom); break;
        default: break;
    }
}

}  // namespace gittron
