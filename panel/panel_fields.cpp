/*
 * Draws the parts of a panel field as filled rectangles, dots and text. FIELD picks the part to
 * draw on the box held in panel_block, and SURCOL selects the pen before each group of fills or
 * text. Later parts cover earlier ones, so a field is built up as body, frame, label. A label's
 * text must already stand in the command reader's title buffer, which field_label takes care of.
 */
#include "panel/panel_fields.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/parameter_block.hpp"
#include "common/pen_words.hpp"
#include "devices/colour_state.hpp"
#include "devices/colour_steps.hpp"
#include "devices/depth_cue_words.hpp"
#include "devices/device_layer.hpp"
#include "devices/pen_plot.hpp"
#include "panel/colour_strip.hpp"
#include "panel/panel_block.hpp"
#include "panel/panel_services.hpp"
#include "shell/command_reader.hpp"

namespace gittron {

namespace {

// Label x-fractions of the label styles 1-6.
constexpr float kLabelFraction[6] = {0.29f, 0.215f, 0.23f, 0.125f, 0.15f, 0.17f};

int32_t round_px(float v) { return static_cast<int32_t>(std::lround(v)); }

// Fills pixels x0..x1, y0..y1 (any order) in the current pen colour.
void fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    pen.move_x = static_cast<float>(x0);
    pen.move_y = static_cast<float>(y0);
    pen.draw_x = static_cast<float>(x1);
    pen.draw_y = static_cast<float>(y1);
    GRAFTM(GraphicsService::fill);
}

// A horizontal or vertical line `w` pixels thick, its first `w` pixels from (x0, y0) inward.
void hline(int32_t x0, int32_t x1, int32_t y, int32_t w) { fill(x0, y, x1, y + std::max(w, 1) - 1); }
// Thickness grows to the left from x, so x 199 with w 2 fills columns 198 and 199; hline grows
// upward from y.
void vline(int32_t x, int32_t y0, int32_t y1, int32_t w) { fill(x - std::max(w, 1) + 1, y0, x, y1); }

int32_t line_pixels() { return std::max(1, round_px(panel_block.geometry.line_width)); }

// A dot texture for fields of style -10 and below: cells of six pixels in random steps.
void texture(const PixelBox& b, int32_t colour) {
    const int32_t m = 2 * line_pixels();
    const int32_t steps = std::max(parameters.colour_steps, 1);
    int32_t& seed = colour_state.random_seed;
    auto random = [&] {
        // The remainder lies in 0 to 39999 once a negative one is shifted up, so the fraction
        // stays below 1. Seed 1 gives 13822, or about 0.35. The seed lives in colour_state, so the
        // sequence runs on from field to field.
        const int64_t next = (static_cast<int64_t>(seed) * 13821 + 1) % 40000;
        seed = static_cast<int32_t>(next < 0 ? next + 40000 : next);
        return static_cast<float>(seed) / 40000.0f;
    };
    int32_t c = 1;
    const int32_t base = (std::max(colour, 1) - 1) * steps;
    for (int32_t y = b.bottom + m; y <= b.top - m; ++y) {
        if (y % 6 == 0) c = static_cast<int32_t>(6.0f * random());
        for (int32_t x = b.left + m; x <= b.right - m; ++x) {
            if (x % 6 == 0) c = (static_cast<int32_t>(static_cast<float>(c) + 6.0f * random()) % 5) + 1;
            // Spreads c, 1 to 5 here, over the lightness steps of one colour. With 10 steps and
            // colour 3 the base is 20, and c gives pen words from 22 to 30, inside that colour's
            // 21 to 30.
            pen.pen_word = base + static_cast<int32_t>(static_cast<float>(steps) * (static_cast<float>(c) - 0.5f) / 5.0f) + 1;
            NEWCOL();
            pen.draw_x = static_cast<float>(x);
            pen.draw_y = static_cast<float>(y);
            SDOTP();
        }
    }
}

// Style 1 takes the highlight colour, and 10 is a plain body in colour 1. Styles 2 to 4 set off a
// highlight strip on the right, three, two or one quarters wide. Styles -1 to -9 paint only about
// the left eighth, at shade 0.1, and leave the rest as it was.
void body(int style) {
    const PanelBlock& p = panel_block;
    const PixelBox& b = p.box;
    if (style < -9) {
        texture(b, p.colour);
        return;
    }
    int32_t colour = p.colour;
    const float s = p.shade;
    if (style == 10) {
        colour = 1;
        style = 0;
    }
    if (style == 1) colour = PanelBlock::highlight_colour;
    const float light = s + (1.0f - s) * 0.15f;
    float fill_shade = colour == PanelBlock::highlight_colour ? light : s;
    if (style < 0) fill_shade = 0.1f;
    float quarters = 0.0f;
    if (style >= 2 && style <= 4) quarters = static_cast<float>(5 - style);
    else if (style < 0) quarters = 3.5f;
    // For a box from 100 to 199, style 2 gives 75 pixels: the body fills 100 to 124 and the strip
    // 125 to 199.
    const int32_t divider = static_cast<int32_t>(static_cast<float>(b.right - b.left + 1) / 4.0f * quarters);
    SURCOL(colour, fill_shade);
    if (b.right - divider >= b.left) fill(b.left, b.bottom, b.right - divider, b.top);
    if (style >= 2 && style != 5 && divider > 0) {
        SURCOL(PanelBlock::highlight_colour, light);
        fill(b.right - divider + 1, b.bottom, b.right, b.top);
    }
}

void frame(int style) {
    const PanelBlock& p = panel_block;
    const PixelBox& b = p.box;
    const int32_t m = line_pixels();
    // The shadow rim along the bottom and the right.
    SURCOL(4, 0.8f);
    // The rim starts half a line left of the box, in the margin between fields.
    hline(b.left - m / 2, b.right, b.bottom, m);
    vline(b.right, b.bottom, b.top, m);
    if (style >= 0) {
        SURCOL(p.colour, (p.shade + 2.0f) / 3.0f);
        hline(b.left - m / 2, b.right - m, b.bottom + m, 1);
        vline(b.right - m, b.bottom + m, b.top, 1);
    }
    // The lit inner edge along the top and the left.
    SURCOL(p.colour, p.shade / 2.0f);
    hline(b.left, b.right - m - m / 2, b.top, 1);
    vline(b.left, b.bottom + m, b.top, 1);
    if (m > 1) {
        hline(b.left, b.right - m - m / 2, b.top - 1, 1);
        vline(b.left + 1, b.bottom + m, b.top, 1);
    }
}

void label(int kind, int style) {
    const PanelBlock& p = panel_block;
    const PanelGeometry& g = p.geometry;
    const PixelBox& b = p.box;
    const auto& title = command_reader.title_buffer;
    const int32_t length = title.length();
    if (length <= 0) return;
    const int32_t t = std::abs(style);
    const int32_t hx = std::max(1, round_px(g.label_shadow_x));
    const int32_t hy = std::max(1, round_px(g.label_shadow_y));
    int32_t dx = 0, dy = 0;
    // Shadow and face are moved half an offset each way around the text position: with hx 2 the
    // shadow stands 1 pixel right and the face 1 pixel left.
    if (style > 0) {
        dx = hx / 2;
        dy = -hy / 2;
    } else if (t == 3 || t == 5) {
        dy = hy;
    }
    int32_t shadow_colour = 1;
    float shadow_shade = 1.0f;
    if (t == 5) shadow_colour = 4, shadow_shade = 0.67f;
    // Comes last, so a negative kind overrides the shadow colour of style 5.
    if (kind < 0) shadow_colour = 2, shadow_shade = 0.85f;
    const float fraction = t >= 1 && t <= 6 ? kLabelFraction[t - 1] : 0.125f / 1.5f;
    int32_t x = b.left + static_cast<int32_t>(fraction * static_cast<float>(g.column_pixels)) + dx;
    const int32_t glyph_height = static_cast<int32_t>(parameters.text_size_y * 0.5f * g.units_per_cm * 0.5f);
    const int32_t y = b.bottom + (b.top - b.bottom + 1) / 2 - glyph_height / 2 - line_pixels() / 4 + dy;
    const char* text = title.data();
    if (t == 99) {
        // Centred: the middle of the drawn glyphs, shadow and face together (a label turned
        // by a quarter is centred on its base point).
        float left = 0.0f, right = 0.0f;
        if (parameters.label_word_2 % 100 / 10 == 0) panel_services.text_extent(text, length, left, right);
        // Example: box 100 to 199 has its middle at 149. Extents 0 to 40 with hx 2 give x 130, so
        // the shadow covers 130 to 170, the face 128 to 168, and the pair is centred on 149.
        const float face_shift = style < 0 ? 0.0f : static_cast<float>(hx);
        x = (b.left + b.right) / 2 - static_cast<int32_t>(std::lround((left + right - face_shift) / 2.0f));
    }
    SURCOL(shadow_colour, shadow_shade);
    panel_services.draw_text(x, y, text, length);
    // A negative style draws the text once, in the shadow colour, so highlight has no effect on
    // it.
    if (style < 0) return;
    int32_t colour = 5;
    float shade = 0.5f;
    if (p.highlight == 1 || p.highlight == 3) colour = 1, shade = 0.25f;
    if (p.highlight == 2) colour = 1, shade = 0.0f;
    SURCOL(colour, shade);
    panel_services.draw_text(x - hx, y + hy, text, length);
}

void fill_diamond(int32_t cx, int32_t cy, int32_t d) {
    for (int32_t k = -d; k <= d; ++k) {
        const int32_t half = d - std::abs(k);
        fill(cx - half, cy + k, cx + half, cy + k);
    }
    // The square blunts the diamond: for d 3 it reaches 2 pixels each way, its corners just
    // outside the slanted sides.
    const int32_t s = static_cast<int32_t>(0.7f * static_cast<float>(d));
    fill(cx - s, cy - s, cx + s, cy + s);
}

void diamond(int style) {
    const PanelBlock& p = panel_block;
    const PixelBox& b = p.box;
    const float cw = static_cast<float>(p.geometry.column_pixels);
    int32_t colour = 2;
    float f = 0.125f;
    if (style == 2) f = 1.83f;
    if (style == 1 || style == 3) {
        colour = 3;
        f = style == 1 ? 0.83f : 1.83f;
    }
    const int32_t cy = (b.bottom + b.top) / 2;
    // The offset counts in column widths, not box widths: with 48-pixel columns, style 1 puts the
    // centre 39 pixels from the left side.
    const int32_t cx = b.left + static_cast<int32_t>(f * cw);
    const int32_t d = std::max(1, static_cast<int32_t>(0.125f * cw));
    SURCOL(colour, style % 2 != 0 ? 0.66f : 0.5f);
    fill_diamond(cx, cy, d);
}

}  // namespace

void SURCOL(int colour, float shade) {
    ParameterBlock& p = parameters;
    p.colour_mode = colour;
    // Shade 0 still gives step 1; 10 steps at shade 0.66 give step 6.
    const int32_t step = std::max(1, static_cast<int32_t>(static_cast<float>(p.colour_steps) * shade));
    int m = colour;
    GRAB(colour_state, m, step);
    colour_state.current_main_colour = m;
    pen.last_colour = -1;
    PLOTTD(colour_state);
}

void CLRTXT(int k) {
    auto& title = command_reader.title_buffer;
    // Columns are counted from 1. With k nonzero, text behind column 15 stays in the buffer.
    const int32_t n = k != 0 ? 15 : kTitleWidth;
    for (int32_t i = 1; i <= n; ++i) title.at(i) = ' ';
}

void FIELD(int kind, int style) {
    // The sign matters only to label; the other parts are drawn alike for either sign.
    switch (std::abs(kind)) {
        case 1: body(style); break;
        case 2: frame(style); break;
        case 3: label(kind, style); break;
        case 4: diamond(style); break;
        case 5: colour_strip(style, panel_block.box); break;
        default: break;
    }
}

void field_label(std::string_view text, int kind, int style) {
    // Blanking everything first keeps the tail of a longer earlier label from showing. The text
    // must therefore not be a view into the title buffer itself. Characters beyond kTitleWidth are
    // dropped.
    CLRTXT(0);
    auto& title = command_reader.title_buffer;
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(text.size()), kTitleWidth);
    for (int32_t i = 1; i <= n; ++i) title.at(i) = text[static_cast<std::size_t>(i - 1)];
    FIELD(kind, style);
}

}  // namespace gittron
