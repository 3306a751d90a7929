// Texts of the 2-D additions: the title buffer drawn in the stroke font with proportional
// advances, sub- and superscripts, the alternate (Greek) set and accents over the glyph
// before, in device units.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/control_block.hpp"
#include "common/device_coordinates.hpp"
#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "devices/cursor.hpp"
#include "devices/device_layer.hpp"
#include "render/addition/addition_internal.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/addition/additions.hpp"
#include "render/ball/outline_polygon.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/addition/stroke_font.hpp"
#include "shell/character_table.hpp"
#include "shell/command_reader.hpp"
#include "shell/graphics_window.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {

constexpr int32_t kBlankGlyph = 30101;
constexpr int32_t kAlternateShift = 200;
constexpr int32_t kCursorEnd = 1;
constexpr int32_t kCursorLastPoint = 13;
constexpr float kGlyphUnit = 0.017857144f;  // 1/56: a height factor of 1 gives 0.5 cm glyphs
constexpr float kScriptSize = 0.6f;
constexpr float kScriptRise = 0.7f;

// Positions of the switch characters in the character table.
constexpr int kSubscriptPosition = 93;
constexpr int kSuperscriptPosition = 94;
constexpr int kAlternatePosition = 95;
constexpr int kNoAdvancePosition = 96;
constexpr int kFixedPitchPosition = 97;

char table_char(int position) { return character_table.chars.at(position); }

// Glyph code of a character by its position in the character table; 0 when it has none.
int32_t glyph_of(char c) {
    for (int k = 1; k <= 92; ++k) {
        if (table_char(k) != c) continue;
        if (k <= 28) return 30010 + k;
        if (k <= 56) return 30012 + k;
        if (k <= 67) return 29943 + k;
        return 30033 + k;
    }
    return 0;
}

struct GlyphExtent {
    float x_min = -8.0f, x_max = 8.0f, y_max = 0.0f;
};

// Grid extent of a glyph (a blank, and every glyph in fixed pitch, spans -8..8).
GlyphExtent measure(int32_t glyph, bool fixed_pitch) {
    DrawingContext& cx = addition_context();
    GlyphExtent e;
    if (glyph == kBlankGlyph) return e;
    StrokeText& t = stroke_text;
    t.scratch_count = 0;
    t.glyph_code = glyph;
    CHARAC(cx, -4, nullptr);
    if (t.scratch_count > 0) {
        e.x_min = e.x_max = t.scratch_x[1];
        e.y_max = t.scratch_y[1];
        for (int32_t k = 2; k <= t.scratch_count; ++k) {
            e.x_min = std::min(e.x_min, t.scratch_x[k]);
            e.x_max = std::max(e.x_max, t.scratch_x[k]);
            e.y_max = std::max(e.y_max, t.scratch_y[k]);
        }
    }
    t.scratch_count = 0;
    if (fixed_pitch) e.x_min = -8.0f, e.x_max = 8.0f;
    return e;
}

// (along, across) turned by q quarter turns.
void turn(int32_t q, float along, float across, float& dx, float& dy) {
    switch (q) {
        case 1: dx = -across; dy = along; break;
        case 2: dx = -along; dy = -across; break;
        case 3: dx = across; dy = -along; break;
        default: dx = along; dy = across; break;
    }
}

// v rounded to whole device units; a position far off the device saturates.
float rounded(float v) { return static_cast<float>(saturating_trunc(v + (v < 0.0f ? -0.49f : 0.49f))); }

// Where a text from the arguments begins (not the cursor form).
void text_start(const AdditionCall& call, int32_t q, float& x, float& y) {
    const CommandReaderBlock& r = command_reader;
    const AdditionState& st = addition_state;
    const int32_t i1 = r.integer_arguments[1];
    const bool selected = atoms_selected();
    if (i1 == -3 && !selected) {
        x = st.next_line_x, y = st.next_line_y;
        return;
    }
    if (i1 == -4 && !selected) {
        float dx = 0.0f, dy = 0.0f;
        turn(q, static_cast<float>(r.integer_arguments[2] * call.w), static_cast<float>(r.integer_arguments[3] * call.w), dx, dy);
        x = st.anchor_x + dx, y = st.anchor_y + dy;
        return;
    }
    const float ps = picture_scale();
    if (panel_state.panel_active == 0) {
        x = r.real_arguments[1] * ps;
        y = r.real_arguments[2] * ps;
        return;
    }
    float cx = 0.0f, cy = 0.0f;
    int32_t n = 0;
    XLRATM(cx, cy, n);
    x = cm_to_device_x(r.real_arguments[1] + cx);
    y = cm_to_device_y(r.real_arguments[2] + cy);
}

// The text is placed with the cursor: no position in the arguments, no atoms selected.
bool cursor_form() {
    const CommandReaderBlock& r = command_reader;
    const int32_t i1 = r.integer_arguments[1];
    if ((i1 == -3 || i1 == -4) && !atoms_selected()) return false;
    return std::fabs(r.real_arguments[1]) < 0.001f && std::fabs(r.real_arguments[2]) < 0.001f && !atoms_selected();
}

// Where the boxes of the drawn glyphs of a text reach along its base line, from its first
// base point.
struct TextExtent {
    float left = 0.0f, right = 0.0f;
    bool found = false;  // a glyph is drawn
};

// The title text with its first glyph at (x0, y0); false when Esc stopped it. With `measured`
// nothing is drawn and no state changes: the extent of the laid-out text is all it gives.
bool draw_text(const AdditionCall& call, float x0, float y0, TextExtent* measured = nullptr) {
    DrawingContext& cx = addition_context();
    const CommandReaderBlock& r = command_reader;
    const ParameterBlock& p = parameters;
    AdditionState& st = addition_state;
    const int32_t pitch_before = st.fixed_pitch;
    const int32_t length = r.title_buffer.length();
    const int32_t word = p.label_word_2 == INT32_MIN ? 0 : p.label_word_2;
    const int32_t q = ((std::abs(word) % 100) / 10) % 4;
    const int32_t slant = word % 10;
    const float ps = picture_scale();
    const int32_t across = std::max(1, static_cast<int32_t>(std::clamp(p.text_copies_across, 1.0f, 100.0f)));
    const int32_t up = std::max(1, static_cast<int32_t>(std::clamp(p.text_copies_up, 1.0f, 100.0f)));
    const float step = call.line_width * ps;
    const float spacing = p.character_spacing * ps;
    if (measured == nullptr) st.anchor_x = x0, st.anchor_y = y0;

    StrokeText& t = stroke_text;
    BallGeometry& s = cx.ball;
    s.x = s.y = s.z = 0.0f;
    t.line_width_dots = across;
    t.copy_count = up;
    t.step_x = t.step_y = step;
    t.quarter_turns = q;
    t.slant = slant;
    t.m12 = t.m21 = 0.0f;
    int32_t script = 0;  // -1 subscript, 0 line, 1 superscript
    bool alternate = false, no_advance = false, first = true;
    float along = 0.0f;
    float full_m22 = p.text_size_y * ps * kGlyphUnit;
    GlyphExtent previous;
    float previous_m11 = 0.0f;
    for (int32_t k = 1; k <= length; ++k) {
        const char c = r.title_buffer.at(k);
        if (c == table_char(kSubscriptPosition) || c == table_char(kSuperscriptPosition)) {
            const int32_t before = script;
            script = c == table_char(kSubscriptPosition) ? -1 - script : 1 - script;
            if (std::abs(script) == 2) script = 0;
            along += static_cast<float>(slant) * static_cast<float>(script - before) * full_m22 * 1.1f;
            continue;
        }
        if (c == table_char(kAlternatePosition)) {
            alternate = true;
            continue;
        }
        if (c == table_char(kNoAdvancePosition)) {
            no_advance = true;
            continue;
        }
        if (c == table_char(kFixedPitchPosition)) {
            const bool doubled = k < length && r.title_buffer.at(k + 1) == c;
            st.fixed_pitch = doubled ? 0 : 1;
            if (doubled) ++k;
            continue;
        }
        int32_t glyph = glyph_of(c);
        if (glyph == 0) continue;
        if (alternate) glyph += kAlternateShift;
        alternate = false;
        const bool accent = glyph == 30200 || glyph > 30300;
        const float unit = ps * kGlyphUnit * (script != 0 ? kScriptSize : 1.0f);
        const float m11 = p.text_size_x * unit, m22 = p.text_size_y * unit;
        const GlyphExtent extent = measure(glyph, st.fixed_pitch != 0);
        if (!(first || accent || no_advance)) {
            along += previous.x_max * previous_m11 + 6.0f * std::min(m11, m22) + std::fabs(extent.x_min) * m11 +
                     1.25f * static_cast<float>(across) * step + spacing;
        }
        no_advance = false;
        // Scripts rise and drop less while the control panel is off, and in the panel's own
        // labels (painted with the flag at -1), whose cells are sized for that.
        const float rise = panel_state.panel_active > 0 ? 1.0f : kScriptRise;
        float across_offset = static_cast<float>(script) * m22 * rise * 28.0f;
        float accent_shift = 0.0f;
        if (accent) {
            // Over the glyph before: its top above the base line, four grid units clear.
            const float top = (previous.y_max + 14.0f + 4.0f) * m22;
            across_offset += top + spacing + 1.25f * static_cast<float>(up) * step;
            accent_shift = static_cast<float>(slant) / 28.0f * top;
        }
        if (measured != nullptr) {
            if (!accent) {
                // The glyphs drawn count; a blank is advanced over, not drawn.
                if (glyph != kBlankGlyph) {
                    const float left = along + extent.x_min * m11, right = along + extent.x_max * m11;
                    measured->left = measured->found ? std::min(measured->left, left) : left;
                    measured->right = measured->found ? std::max(measured->right, right) : right;
                    measured->found = true;
                }
                previous = extent;
                previous_m11 = m11;
                first = false;
            }
            continue;
        }
        float dx = 0.0f, dy = 0.0f;
        turn(q, along + accent_shift, across_offset, dx, dy);
        if (glyph != kBlankGlyph) {
            t.glyph_code = glyph;
            t.m11 = m11;
            t.m22 = m22;
            t.base_x = rounded(x0 + dx);
            t.base_y = rounded(y0 + dy);
            CHARAC(cx, 0, nullptr);
        }
        if (!accent) {
            previous = extent;
            previous_m11 = m11;
            first = false;
        }
        WINFUN(WindowService::poll_escape);
        if (status_word() != 0) return false;
    }
    if (measured != nullptr) {
        st.fixed_pitch = pitch_before;
        return true;
    }
    // A text on the next line (a negative first argument, not the offset form) moves the
    // text position to the line after it and leaves the cursor there, so a cursor form
    // after it starts there; a text at given points leaves both alone. The lines of a
    // Writing text file follow each other from the first, wherever that was put.
    const int32_t i1 = r.integer_arguments[1];
    if ((i1 < 0 && !(i1 == -4 && !atoms_selected())) || r.data_line_mode > 0) {
        float dx = 0.0f, dy = 0.0f;
        turn(q, 0.0f, -(full_m22 * 52.0f + 1.25f * static_cast<float>(up) * step + spacing), dx, dy);
        st.next_line_x = rounded(x0 + dx);
        st.next_line_y = rounded(y0 + dy);
        device_table.cursor_device_x = saturating_trunc(st.next_line_x);
        device_table.cursor_device_y = saturating_trunc(st.next_line_y);
    }
    if (panel_state.panel_active != 0) WINFUN(WindowService::update);
    return true;
}


// The text placed with the cursor. Each further point moves it: the copy at the old place
// is taken back (rolled back in a plot file, drawn over in the background colour on the
// screen) and the text drawn at the new one. The right button leaves the text where it
// stands and places another copy; the end of the cursor leaves the last one.
void text_with_cursor(const AdditionCall& call) {
    AdditionState& st = addition_state;
    const bool plot_file = colour_capability() == 1;
    bool placed = false;
    // Every copy of one text starts in the pitch its first drawing started in.
    int32_t pitch = st.fixed_pitch;
    for (;;) {
        CURSOR(-2);
        const int32_t state = cursor_words.key;
        st.last_cursor_state = state;
        status_word() = 0;
        if (state == kCursorEnd || state < 0) return;
        const float x = static_cast<float>(device_table.cursor_device_x);
        const float y = static_cast<float>(device_table.cursor_device_y);
        if (placed && command_reader.data_line_mode <= 2) {
            if (plot_file) {
                INTEP(PictureControl::flush);
                INTEP(PictureControl::erase_current_drawing);
                INTEP(PictureControl::mark);
            } else {
                const int32_t colour = pen.pen_word;
                pen.pen_word = 0;
                NEWCOL();
                st.fixed_pitch = pitch;
                const bool drawn = draw_text(call, st.anchor_x, st.anchor_y);
                pen.pen_word = colour;
                NEWCOL();
                if (!drawn) return;
            }
        } else {
            pitch = st.fixed_pitch;
            if (plot_file) INTEP(PictureControl::mark);  // what this copy draws can be taken back alone
        }
        st.fixed_pitch = pitch;
        if (!draw_text(call, x, y)) return;
        placed = state != kCursorLastPoint && command_reader.data_line_mode <= 2;
        if (!placed && state != kCursorLastPoint) return;
    }
}

}  // namespace

void measure_title_text(float& left, float& right) {
    AdditionCall call;
    call.mode = 10;
    call.line_width = device_table.line_width;
    TextExtent extent;
    draw_text(call, 0.0f, 0.0f, &extent);
    left = extent.left;
    right = extent.right;
}

void addition_text(const AdditionCall& call) {
    if (command_reader.title_buffer.length() <= 0) return;
    if (cursor_form()) {
        text_with_cursor(call);
        return;
    }
    const int32_t word = parameters.label_word_2 == INT32_MIN ? 0 : parameters.label_word_2;
    const int32_t q = ((std::abs(word) % 100) / 10) % 4;
    float x0 = 0.0f, y0 = 0.0f;
    text_start(call, q, x0, y0);
    draw_text(call, x0, y0);
}

}  // namespace gittron
