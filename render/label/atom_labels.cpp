/*
 * Lays out the one- or two-line label of an atom and feeds its glyphs to CHARAC. lay_out_label
 * fills the single shared label_record with glyph codes, x positions and box sizes, chooses
 * between a side-by-side and a stacked layout, and puts the stroke steps into stroke_text. INSCHR
 * then reads both and adds the ball centre and the record's offsets, so a layout for the same kind
 * has to come first. Glyph slots are counted from 1, while second_first and second_last are
 * 0-based.
 */
#include "render/label/atom_labels.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/parameter_block.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/addition/stroke_font.hpp"

namespace gittron {

GITTRON_BLOCK(LabelRecord, label_record);

namespace {

constexpr int32_t kGlyphDigitZero = 30000;
constexpr int32_t kGlyphCapitalBase = 30010;
constexpr int32_t kGlyphSmallBase = 30040;
constexpr int32_t kGlyphGroupMarkBase = 30069;

// Half advance of a glyph in grid units: narrow small letters on the first line; '1',
// 'i' and the narrow group marks on the second.
float half_advance(int32_t glyph, bool second_line) {
    if (!second_line) return glyph == 30049 || glyph == 30052 || glyph == 30058 ? 4.0f : 8.0f;
    switch (glyph) {
        case 30001: case 30049: case 30072: case 30075: case 30077: case 30078: return 4.0f;
        // 30071 is the mark of group 2 (30069 + 2); it advances the line by the gap and the pen
        // width alone.
        case 30071: return 0.0f;
        default: return 8.0f;
    }
}

// Centres the glyphs first..last (0-based) of a line; returns the half width.
float place_line(int first, int last, float gap, float unit, bool second_line) {
    LabelRecord& r = label_record;
    // Starting one gap to the left cancels the gap added before the first glyph. With gap 2, unit
    // 1, no pen width and two glyphs of half advance 8, the centres come out at 8 and 26 and the
    // end at 34; the final shift by 17 makes them -9 and 9.
    float end = -(gap * unit);
    for (int k = first; k <= last; ++k) {
        const float a = half_advance(r.glyphs[k + 1], second_line);
        end += (gap + 2.0f * a) * unit + 2.0f * r.half_pen_x;
        r.positions[k + 1] = end - a * unit - r.half_pen_x;
    }
    for (int k = first; k <= last; ++k) r.positions[k + 1] -= end / 2.0f;
    return end / 2.0f;
}

}  // namespace

int32_t label_hundredths(float v) {
    // The cast cuts towards zero, so adding 0.49 rounds to the nearest: 1.236 gives 124.09 and
    // thus 124, -1.236 gives -124. The clamp keeps the cast inside the int32_t range.
    double x = 100.0 * static_cast<double>(v) + (v > 0.0f ? 0.49 : v < 0.0f ? -0.49 : 0.0);
    x = std::clamp(x, -2.0e9, 2.0e9);
    return static_cast<int32_t>(x);
}

// Writes at most eight codes (sign, five places, suffix, mark), which the caller's buffer must
// hold. -407 becomes 30079, 30004, 30000, 30007.
int append_number_glyphs(int32_t number, int32_t suffix, int32_t group, int32_t* out) {
    int n = 0;
    if (number < 0) out[n++] = kGlyphMinus;
    const int64_t v = std::llabs(static_cast<long long>(number));
    // The 0.2 keeps exact powers of ten from losing a digit if log10 comes out slightly low: 1000
    // gives 4 digits, while 999 still gives 3.
    const int digits = v == 0 ? 1 : static_cast<int>(std::log10(static_cast<double>(v) + 0.2)) + 1;
    if (digits > 5) {
        // Five places: a cut number would read as a wrong one.
        for (int k = 0; k < 5; ++k) out[n++] = kGlyphAsterisk;
    } else {
        int64_t scale = 1;
        for (int k = 1; k < digits; ++k) scale *= 10;
        for (; scale >= 1; scale /= 10) out[n++] = kGlyphDigitZero + static_cast<int32_t>((v / scale) % 10);
    }
    if (suffix != 0) out[n++] = kGlyphCapitalBase + suffix;
    if (group > 1) out[n++] = kGlyphGroupMarkBase + group;
    return n;
}

void lay_out_label(int32_t kind, int32_t atom, const LabelInputs& in) {
    LabelRecord& r = label_record;
    const ParameterBlock& pb = picture_words();
    StrokeText& t = stroke_text;
    // The reset also puts draw_mode back to 1 and the offsets to 0, so a caller has to set those
    // after the layout.
    r = LabelRecord{};
    r.unit1 = pb.line1_glyph_scale * in.size;
    r.unit2 = pb.line2_size_ratio * pb.label_size_2 * r.unit1;
    // Stroke thickness from the ball's line width.
    const float e = in.hatch_spacing;
    const float w = static_cast<float>(in.line_width_dots) * e / 1.3f;
    // Rounds w / e up to whole copies: 3 dots give 2.31 and so 3 copies, 0.77 e apart. A zero
    // spacing must not reach the division.
    int32_t copies = e > 0.0f ? static_cast<int32_t>(w / e + 0.99f) : 1;
    if (copies < 1) copies = 1;
    const float up_step = w / static_cast<float>(copies);
    if (up_step < pb.picture_line_width / 4.0f) copies = 1;
    t.copy_count = copies;
    t.step_x = e;
    t.step_y = up_step;
    r.half_pen_x = 0.5f * static_cast<float>(in.line_width_dots) * e;
    r.half_pen_y = 0.5f * static_cast<float>(copies) * up_step;

    const int32_t code = std::abs(atom_table.label_code[atom]);
    // The code packs group, suffix and serial as decimal fields: 2030012 is group 2, suffix 3,
    // serial 12.
    const int32_t serial = code % 10000, suffix = (code % 1000000) / 10000;
    int32_t group = code / 1000000;
    if (kind < 6 && group > 7) group = 8;
    int count = 0;
    if (kind <= 3) {
        int32_t letters = std::abs(atom_table.element_code[atom]);
        for (int k = 0; k < 4; ++k, letters /= 100) {
            // Letters are two-digit pairs, lowest first, ending at the first pair outside 1 to 26:
            // 1203 gives capital 3, then small 12, which reads Cl.
            const int32_t letter = letters % 100;
            if (letter < 1 || letter > 26) break;
            r.glyphs[++count] = (k == 0 ? kGlyphCapitalBase : kGlyphSmallBase) + letter;
            if (k > 0 && (letter == 7 || letter == 10 || letter == 16 || letter == 17)) r.descender = 1;
        }
        // Without a serial number kind 2 gets no second line, so its group mark joins the first.
        if (kind == 2 && serial == 0 && group > 1) r.glyphs[++count] = kGlyphGroupMarkBase + group;
        r.first_count = count;
        r.half_width1 = place_line(0, count - 1, pb.line1_gap, r.unit1, false);
    }
    r.box_half_width = r.half_width1;
    r.box_half_height = 14.0f * r.unit1 + r.half_pen_y;
    if (kind == 3) return;

    int32_t number = 0, shown_suffix = 0, shown_group = 0;
    switch (kind) {
        case 1: case 2: case 4: case 5:
            number = serial;
            shown_suffix = suffix;
            if (kind == 2 || kind == 5) shown_group = group;
            break;
        case 6: number = group; break;
        case 7: number = atom; break;
        default: number = in.value; break;
    }
    r.number = std::abs(number);
    const bool two_lines = kind >= 4 || r.number != 0;
    if (!two_lines) {
        r.side_half_width = r.half_width1;
        r.stacked_half_height = r.box_half_height;
        return;
    }
    int32_t digits[12];
    const int n = append_number_glyphs(number, shown_suffix, shown_group, digits);
    r.second_first = count;
    for (int k = 0; k < n; ++k) r.glyphs[++count] = digits[k];
    r.second_last = count - 1;
    r.half_width2 = place_line(r.second_first, r.second_last, pb.line2_gap, r.unit2, true);
    const int32_t brackets = kind <= 2 ? (std::abs(pb.label_placement_word) / 1000) % 10 : 0;
    const float pen_width = 2.0f * r.half_pen_x;
    if (brackets >= 1 && brackets <= 3) {
        // Shift the number right by one slot to put the opening bracket first.
        for (int k = count; k > r.second_first; --k) {
            r.glyphs[k + 1] = r.glyphs[k];
            r.positions[k + 1] = r.positions[k];
        }
        ++count;
        const int first = r.second_first + 1, last = count;
        const float a_first = half_advance(r.glyphs[first + 1], true), a_last = half_advance(r.glyphs[last], true);
        r.glyphs[first] = 30114 + 2 * (brackets - 1);
        r.positions[first] = r.positions[first + 1] - (pb.line2_gap + a_first + 1.5f) * r.unit2 - pen_width;
        r.glyphs[++count] = 30115 + 2 * (brackets - 1);
        r.positions[count] = r.positions[last] + (pb.line2_gap + a_last + 1.5f) * r.unit2 + pen_width;
        r.half_width2 = r.positions[count] + 1.5f * r.unit2 + r.half_pen_x;
        r.second_last = count - 1;
    }
    if (kind >= 4) {
        r.box_half_width = r.half_width2;
        r.box_half_height = 14.0f * r.unit2 + r.half_pen_y;
        return;
    }
    r.side_half_width = r.half_width1 + r.half_width2 + pb.line1_gap * r.unit1;
    const float bracket_rise = brackets >= 1 && brackets <= 3 ? 4.0f * r.unit2 : 0.0f;
    // Half the height of the stack. With unit1 1, unit2 0.5 and no pen width, descender or
    // brackets, h is 14 + 5 + 7 = 26; the first line is then centred at 12 and the second at -19,
    // with 10 units between them.
    const float h = 14.0f * r.unit1 + r.half_pen_y + (4.0f * static_cast<float>(r.descender) + 5.0f) * r.unit1 +
                    14.0f * r.unit2 + r.half_pen_y + bracket_rise;
    r.stacked_half_height = h;
    r.rise1 = h - (14.0f * r.unit1 + r.half_pen_y);
    r.drop2 = h - (14.0f * r.unit2 + r.half_pen_y) - bracket_rise;
    r.side_drop = 14.0f * (r.unit1 - r.unit2);
    // Takes the layout with the smaller extent, unless the hundreds digit of the placement word
    // forces one: 1 side by side, 2 stacked.
    r.layout = h < r.side_half_width ? 1 : 0;
    const int32_t forced = (std::abs(pb.label_placement_word) / 100) % 10;
    if (forced == 1) r.layout = 0;
    if (forced == 2) r.layout = 1;
    if (r.layout == 1) {
        r.box_half_width = std::max(r.half_width1, r.half_width2);
        r.box_half_height = h;
    } else {
        r.box_half_width = r.side_half_width;
    }
}

void INSCHR(DrawingContext& cx, OccluderList& hiding, int32_t kind) {
    const LabelRecord& r = label_record;
    StrokeText& t = stroke_text;
    const BallGeometry& s = cx.ball;
    const bool both = kind <= 2 && r.number != 0;
    auto draw_line = [&](int first, int last, float unit, float shift_x, float shift_y) {
        t.m11 = t.m22 = unit;
        t.m12 = t.m21 = 0.0f;
        t.base_y = t.label_dot_shift_y * t.step_y + r.offset_y + s.y + shift_y;
        for (int k = first; k <= last; ++k) {
            t.glyph_code = r.glyphs[k + 1];
            t.base_x = t.label_dot_shift_x * t.step_x + r.positions[k + 1] + shift_x + r.offset_x + s.x;
            CHARAC(cx, r.draw_mode, &hiding);
        }
    };
    if (kind <= 3) {
        float sx = 0.0f, sy = 0.0f;
        if (both && r.layout == 1) sy = r.rise1;
        // Side by side, the first line starts at -side_half_width and the second ends at
        // +side_half_width, which leaves two line-1 gaps between them.
        if (both && r.layout == 0) sx = r.half_width1 - r.side_half_width;
        draw_line(0, r.first_count - 1, r.unit1, sx, sy);
    }
    if (kind == 3 || (kind <= 2 && r.number == 0)) return;
    float sx = 0.0f, sy = 0.0f;
    if (both && r.layout == 1) sy = -r.drop2;
    if (both && r.layout == 0) {
        sx = r.side_half_width - r.half_width2;
        sy = -r.side_drop;
    }
    draw_line(r.second_first, r.second_last, r.unit2, sx, sy);
}

}  // namespace gittron
