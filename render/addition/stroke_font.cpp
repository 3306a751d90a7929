/*
 * Turns glyph codes into pen strokes and draws them as flat text or on the surface of the current
 * ball, or only tests and collects their points. The caller fills stroke_text and, for work on a
 * ball, the ball geometry; CHARAC then decodes the glyph from the packed tables, transforms its
 * points and passes them on by mode. Flat strokes go out whole where they can, while label strokes
 * and strokes at the clip edge are cut into samples that are hidden or shown one by one. Test
 * results and collected points are left in stroke_text, where they add up from glyph to glyph.
 */
#include "common/panel_state.hpp"
#include "render/addition/stroke_font.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/blocks.hpp"
#include "devices/colour_state.hpp"
#include "devices/pen_plot.hpp"
#include "devices/segment_clip.hpp"
#include "render/picture/emit.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/addition/stroke_font_table.hpp"
#include "render/hiding/visibility.hpp"
#include "render/hiding/occluder_list.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

GITTRON_BLOCK(StrokeText, stroke_text);

namespace {

// The size of a glyph word tells its kind: from 30000 a glyph head, from 29000 an inserted glyph,
// below 4000 in size a point, and anything between a reference to a shared shape.
constexpr int32_t kHeadBase = 30000;
constexpr int32_t kInsertBase = 29000;
constexpr int kShapeHeadSearch = 160;
// Bounds on the work of one glyph: pen copies each way, samples a stroke, samples a glyph.
constexpr int32_t kMaxPenCopies = 16;
constexpr int32_t kMaxStrokeSamples = 4096;
constexpr int64_t kGlyphSampleBudget = int64_t{1} << 20;

// Index of the head word of glyph `code`, or -1.
int find_head(int32_t code) {
    // The code must be a full head word. A number below 30000 could match a stroke word inside
    // some glyph instead of a head.
    for (int i = 0; i < kStrokeGlyphWordCount; ++i)
        if (kStrokeGlyphWords[i] == code) return i;
    return -1;
}

struct PointSink {
    GlyphPoint* points;
    int capacity;
    int count = 0;
    // Points beyond the capacity are dropped quietly, so a glyph that is too long loses its tail
    // and nothing is written past the array.
    void add(int32_t x, int32_t y, int32_t pen) {
        if (count < capacity) points[count++] = GlyphPoint{x, y, pen};
    }
};

// The hundreds hold x + 8 and the last two digits hold y in two ranges: 0 to 49 mean -14 to 35,
// and 50 to 99 mean -24 to 25. Word 1234 is the point (4, 20) and word 1260 is (4, -14).
void decode_point_word(int32_t w, int32_t& x, int32_t& y) {
    const int32_t r = w % 100;
    x = w / 100 - 8;
    y = r < 50 ? r - 14 : r - 74;
}

// Expands shape reference `word` (its sign is the pen of the shape's first point).
void expand_shape(int32_t word, PointSink& sink) {
    // The hundreds pick the shape, the last two digits its mirroring and shift. Word 4725 is shape
    // 7 with m = 1 and b = 5: x mirrored and 10 units up. Word 10725 is the same shape shifted 10
    // units down, since sizes from 10000 reverse the shift.
    const int32_t a = std::abs(word);
    const int32_t s = ((a / 100) - 40) % 60;
    const int32_t r = a % 100, m = r / 20, b = r % 20;
    const int32_t fx = (m % 2 == 1) ? -1 : 1, fy = (m / 2 == 1) ? -1 : 1;
    const int32_t g = a < 10000 ? 1 : -1;
    int32_t dx = 0, dy = 0;
    if (b >= 1 && b <= 10) dy = 2 * b * g;
    if (b >= 11 && b <= 19) dx = 2 * (b - 10) * g;
    int head = -1;
    for (int i = 0; i < std::min(kShapeHeadSearch, kStrokeShapeWordCount); ++i)
        if (kStrokeShapeWords[i] == 4000 + s) {
            head = i;
            break;
        }
    if (head < 0) return;
    bool first = true;
    for (int i = head + 1; i < kStrokeShapeWordCount && kStrokeShapeWords[i] < 4000; ++i) {
        int32_t x = 0, y = 0;
        decode_point_word(kStrokeShapeWords[i], x, y);
        // Mirroring comes before the shift, so the shift keeps its direction in a mirrored shape.
        // Only the first point can be a move; the others are drawn.
        sink.add(fx * x + dx, fy * y + dy, first && word < 0 ? 0 : 1);
        first = false;
    }
}

// Decodes the words of the glyph whose head is at `head` up to the next head (at most 20).
void decode_words(int head, PointSink& sink, bool allow_insert) {
    int i = head + 1;
    // An insert word such as 29065 puts the strokes of glyph 30065 in front of this glyph's own.
    // Inserts are followed one level deep, which rules out endless recursion between glyphs that
    // name each other.
    if (allow_insert && i < kStrokeGlyphWordCount && kStrokeGlyphWords[i] >= kInsertBase &&
        kStrokeGlyphWords[i] < kHeadBase) {
        const int inserted = find_head(kHeadBase + kStrokeGlyphWords[i] - kInsertBase);
        if (inserted >= 0) decode_words(inserted, sink, false);
        ++i;
    }
    // The limit counts words, not points, and one shape word can add many points; the capacity of
    // the sink is what bounds the result.
    for (int n = 0; i < kStrokeGlyphWordCount && kStrokeGlyphWords[i] < kHeadBase && n < 20; ++i, ++n) {
        const int32_t w = kStrokeGlyphWords[i];
        if (std::abs(w) < 4000) {
            int32_t x = 0, y = 0;
            decode_point_word(std::abs(w), x, y);
            sink.add(x, y, w < 0 ? 0 : 1);
        } else {
            expand_shape(w, sink);
        }
    }
}

// Turns picture point (x, y) by q quarter turns about (cx, cy).
void quarter_turn(int32_t q, float cx, float cy, float& x, float& y) {
    // One turn takes the offset (2, 0) to (0, 2). The double remainder brings negative counts into
    // range, so -1 works as 3.
    const float dx = x - cx, dy = y - cy;
    switch (((q % 4) + 4) % 4) {
        case 1: x = cx - dy; y = cy + dx; break;
        case 2: x = cx - dx; y = cy - dy; break;
        case 3: x = cx + dy; y = cy - dx; break;
        default: break;
    }
}

// Depth of a point on the front of the current ball.
float ball_front_depth(DrawingContext& cx, float x, float y) {
    const BallGeometry& s = cx.ball;
    // With a squared radius of 25, a point 3 units from the centre lies 4 in front of it. Points
    // outside the outline take the depth of the centre, not the root of a negative number.
    return s.z + std::sqrt(std::max(0.0f, s.r2 - (x - s.x) * (x - s.x) - (y - s.y) * (y - s.y)));
}

bool outside_clip(float x, float y) {
    const ClipRectangle& c = clip_rectangle;
    return x < c.low_x || x > c.high_x || y < c.low_y || y > c.high_y;
}

// One sample of a label or clipped text stroke, handed to the sampled-run primitive.
void plot_sample(DrawingContext& cx, const OccluderList* hiding, int mode, float x, float y) {
    PlotLayer& p = plot_layer;
    const BallGeometry& s = cx.ball;
    const StrokeText& t = stroke_text;
    float px = x, py = y, depth = s.z;
    if (mode > 0) {
        // A label point is first lifted onto the front of the ball and only then turned about its
        // centre, because the turn needs all three coordinates.
        depth = ball_front_depth(cx, x, y);
        if (t.turn_switch != 0) {
            const float dx = x - s.x, dy = y - s.y, dz = depth - s.z;
            const Mat3& m = t.label_turn;
            px = s.x + m(1, 1) * dx + m(1, 2) * dy + m(1, 3) * dz;
            py = s.y + m(2, 1) * dx + m(2, 2) * dy + m(2, 3) * dz;
            depth = s.z + m(3, 1) * dx + m(3, 2) * dy + m(3, 3) * dz;
        }
    }
    p.x = px;
    p.y = py;
    p.depth = depth;
    bool hidden = false;
    // Labels need the clip test only when their ball crosses the frame. A clipped sample skips
    // VERKUS; for the others in a label the occluder list must be given, as it is used without a
    // check.
    if ((mode == 0 || s.frame_crossing != 0) && outside_clip(px, py)) hidden = true;
    if (!hidden && mode > 0) {
        VERKUS(cx, *hiding, plot_layer);
        hidden = p.hidden != 0;
    }
    p.pen_flag = hidden ? 0 : 1;
    p.hidden = hidden ? 1 : 0;
    emit_row_sample(cx, colour_state, false);
    p.previous_y = py;
}

// Draws the segment P0 -> P1 as samples one stroke step apart (at least two steps).
void sampled_segment(DrawingContext& cx, const OccluderList* hiding, int mode, float x0, float y0, float x1, float y1, bool after_move, int32_t max_samples) {
    PlotLayer& p = plot_layer;
    const StrokeText& t = stroke_text;
    // After a move the pen history is cleared, or the first sample would be joined to the end of
    // the last stroke.
    if (after_move) p.pen_flag = p.previous_pen_flag = p.earlier_pen_flag = 0;
    const float length = std::hypot(x1 - x0, y1 - y0);
    int32_t n = 2;
    // A stroke of length 10 with a step of 0.5 gets 20 steps. The division is limited before the
    // conversion, so a tiny step cannot overflow the integer, and both end points are sampled.
    if (t.step_x > 0.0f && length / t.step_x > 2.0f)
        n = static_cast<int32_t>(std::min(length / t.step_x, static_cast<float>(max_samples)));
    const float sx = (x1 - x0) / static_cast<float>(n), sy = (y1 - y0) / static_cast<float>(n);
    for (int32_t k = 0; k <= n; ++k) plot_sample(cx, hiding, mode, x0 + static_cast<float>(k) * sx, y0 + static_cast<float>(k) * sy);
    // Close the run at the end point, then let the next stroke join it.
    const int32_t oldest = p.earlier_pen_flag;
    p.pen_flag = 0;
    emit_row_sample(cx, colour_state, false);
    p.pen_flag = p.previous_pen_flag = p.earlier_pen_flag = oldest;
}

void direct_segment(DrawingContext& cx, float x0, float y0, float x1, float y1, bool after_move) {
    PlotLayer& p = plot_layer;
    // Without a move the stroke starts where the last one ended, so the caller must pass that
    // point as the start.
    if (after_move) {
        p.pen_flag = 0;
        p.x = x0;
        p.y = y0;
        emit_wire_point(cx);
    }
    p.x = x1;
    p.y = y1;
    p.pen_flag = 1;
    emit_wire_point(cx);
}

// Draws one segment of flat text or of a label.
void draw_segment(DrawingContext& cx, const OccluderList* hiding, int mode, float x0, float y0, float x1, float y1, bool& after_move, int32_t max_samples) {
    if (mode == 0 && panel_state.panel_active > 0) {
        const ClipRectangle& c = clip_rectangle;
        const float lo_x = std::min(x0, x1), hi_x = std::max(x0, x1);
        const float lo_y = std::min(y0, y1), hi_y = std::max(y0, y1);
        // Flat strokes fall into three cases by their bounding box: wholly outside is skipped,
        // strictly inside is drawn in one piece, and anything touching the edge is sampled. In the
        // first and last case the next stroke must begin with a move, since the pen is not at this
        // end point.
        if (hi_x < c.low_x || lo_x > c.high_x || hi_y < c.low_y || lo_y > c.high_y) {
            after_move = true;
            return;
        }
        if (!(lo_x > c.low_x && hi_x < c.high_x && lo_y > c.low_y && hi_y < c.high_y)) {
            sampled_segment(cx, hiding, mode, x0, y0, x1, y1, after_move, max_samples);
            after_move = true;
            return;
        }
    }
    if (mode == 0) direct_segment(cx, x0, y0, x1, y1, after_move);
    else sampled_segment(cx, hiding, mode, x0, y0, x1, y1, after_move, max_samples);
    after_move = false;
}

// Fit and visibility test of one decoded point; false ends the glyph.
bool test_point(DrawingContext& cx, const OccluderList* hiding, int mode, float x, float y) {
    StrokeText& t = stroke_text;
    const BallGeometry& s = cx.ball;
    const float dx = x - s.x, dy = y - s.y, d2 = dx * dx + dy * dy;
    const float h = std::sqrt(std::max(0.0f, s.r2 - d2));
    // Fit mode 0 wants the point inside the fit radius and on the side facing the given direction,
    // a negative mode wants it outside the radius, and a positive mode tests neither. fit_result
    // is written only on failure, so the caller must clear it beforehand.
    if (t.fit_mode == 0) {
        if (d2 >= t.fit_radius2) {
            t.fit_result = 1;
            return false;
        }
        if (t.facing_x * dx + t.facing_y * dy + t.facing_z * h - t.facing_threshold <= 0.0f) {
            t.fit_result = -1;
            return false;
        }
    } else if (t.fit_mode < 0 && d2 <= t.fit_radius2) {
        t.fit_result = 1;
        return false;
    }
    // Mode -1 also counts how many points are hidden. The disc test runs first, and the occluder
    // list is searched only for points it leaves visible. The counts keep growing over several
    // glyphs until the caller resets them.
    if (mode == -1) {
        PlotLayer& p = plot_layer;
        p.x = x;
        p.y = y;
        p.depth = s.z + h;
        ++t.point_count;
        VERCHA();
        if (p.hidden == 0) VERKUS(cx, *hiding, plot_layer);
        if (p.hidden != 0) ++t.hidden_count;
    }
    return true;
}

// The scratch list counts from 1 and ignores points once it is full. It is not emptied here, so
// points of several glyphs can be gathered in one list.
void append_scratch(float x, float y) {
    StrokeText& t = stroke_text;
    if (t.scratch_count >= kAtomLimit) return;
    ++t.scratch_count;
    t.scratch_x[t.scratch_count] = x;
    t.scratch_y[t.scratch_count] = y;
}

}  // namespace

// The remainder accepts a short code as well as a full head word: 65 and 30065 both look for
// 30065.
bool glyph_present(int32_t code) { return find_head(kHeadBase + (std::abs(code) % kHeadBase)) >= 0; }

int decode_glyph(int32_t code, GlyphPoint* points, int capacity) {
    PointSink sink{points, capacity};
    int head = find_head(std::abs(code));
    // A code without strokes is shown as a question mark; the result is 0 only if that is not
    // found either.
    if (head < 0) head = find_head(kGlyphQuestionMark);
    if (head >= 0) decode_words(head, sink, true);
    return sink.count;
}

void VERCHA() {
    const StrokeText& t = stroke_text;
    PlotLayer& p = plot_layer;
    p.hidden = 0;
    for (int i = 1; i <= std::min(t.occluder_count, kTextOccluderCapacity); ++i) {
        const float dx = p.x - t.disc_x[i], dy = p.y - t.disc_y[i];
        // The test is flat and ignores depth, so the list must hold only discs that lie in front.
        // A point exactly on the rim stays visible.
        if (dx * dx + dy * dy < t.disc_r2[i]) {
            p.hidden = 1;
            return;
        }
    }
}

// Mode 0 draws flat text and positive modes draw on the ball. Mode -1 tests fit and visibility, -3
// collects turned points relative to the ball centre, -4 collects raw glyph points, and other
// negative modes test the fit alone. The ball's circle_ellipse is 1 during the work and is put
// back on both ways out.
void CHARAC(DrawingContext& cx, int mode, const OccluderList* hiding) {
    StrokeText& t = stroke_text;
    BallGeometry& s = cx.ball;
    PlotLayer& p = plot_layer;
    const int32_t saved_circle_ellipse = s.circle_ellipse;
    s.circle_ellipse = 1;
    p.start_offset_x = renderer.pen_offset_device;
    p.start_offset_y = p.inner_offset_x = p.inner_offset_y = p.end_offset_x = p.end_offset_y = 0.0f;
    p.depth = s.z;

    GlyphPoint points[kGlyphPointCapacity];
    const int count = decode_glyph(t.glyph_code, points, kGlyphPointCapacity);

    // A pen of more copies, or strokes of more samples, than these add nothing a device can show;
    // absurd line widths or a hatch spacing near 0 would otherwise make one glyph take hours.
    int32_t across = std::clamp(t.line_width_dots, 1, kMaxPenCopies), up = std::clamp(t.copy_count, 1, kMaxPenCopies);
    // The budget is shared by all pen copies and points. One copy of a glyph with 40 points
    // reaches the ceiling of 4096 samples a stroke, while 16 by 16 copies leave 102.
    const int32_t max_samples = static_cast<int32_t>(std::clamp<int64_t>(
        kGlyphSampleBudget / (int64_t{across} * up * std::max(count, 1)), 2, kMaxStrokeSamples));
    // In flat text the copy offsets lie along the screen axes and do not turn with the glyph, so
    // an odd number of quarter turns swaps the two pen widths.
    if (((t.quarter_turns % 4) + 4) % 4 % 2 == 1) std::swap(across, up);
    // Tests and collections make one pass, or each point would be counted or stored once for every
    // pen copy.
    if (mode < 0) across = up = 1;
    const int32_t q = t.quarter_turns;
    for (int32_t i = 1; i <= across; ++i) {
        for (int32_t j = 1; j <= up; ++j) {
            // The copies are centred on the base point: three lie at -1, 0 and 1 steps, two at
            // -0.5 and 0.5.
            const float bx = t.base_x + (static_cast<float>(i) - (static_cast<float>(across) / 2.0f + 0.5f)) * t.step_x;
            const float by = t.base_y + (static_cast<float>(j) - (static_cast<float>(up) / 2.0f + 0.5f)) * t.step_y;
            p.pen_flag = 0;
            bool after_move = true;
            float x0 = 0.0f, y0 = 0.0f;
            for (int k = 0; k < count; ++k) {
                const float gx = static_cast<float>(points[k].x), gy = static_cast<float>(points[k].y);
                if (mode == -4) {
                    append_scratch(gx, gy);
                    continue;
                }
                float x = gx * t.m11 + gy * t.m12 + bx;
                float y = gx * t.m21 + gy * t.m22 + by;
                // The slant shifts a point sideways in proportion to its height above the base
                // line: a slant of 7 moves it by a quarter of that height. It must come before the
                // quarter turn, while that height is still measured along y.
                if (t.slant != 0 && mode != -3) x += static_cast<float>(t.slant) * (y - by) / 28.0f;
                if (mode == 0) quarter_turn(q, bx, by, x, y);
                else quarter_turn(q, s.x, s.y, x, y);
                if (mode == -3) {
                    append_scratch(x - s.x, y - s.y);
                    continue;
                }
                if (mode < 0) {
                    // One failed point settles the whole glyph, so the rest are not looked at and
                    // the counts of mode -1 are then incomplete.
                    if (!test_point(cx, hiding, mode, x, y)) {
                        s.circle_ellipse = saved_circle_ellipse;
                        return;
                    }
                    continue;
                }
                // The first point of a glyph is a move whatever its stored pen.
                const bool draw = k > 0 && points[k].pen != 0;
                if (draw) draw_segment(cx, hiding, mode, x0, y0, x, y, after_move, max_samples);
                else after_move = true;
                x0 = x;
                y0 = y;
            }
        }
    }
    s.circle_ellipse = saved_circle_ellipse;
}

}  // namespace gittron
