/*
 * Paints the choice, shade and slider rows of an item's page on the panel and turns clicks on them
 * into values of the command line. open_item_page lays out the rows from the item's digits;
 * choice_click and slider_click then store the picked value in the page's slots, repaint what
 * depends on it and let write_values rebuild the line. Digit 4, the page kind, decides which rows
 * exist and which slot a click fills. Repainting after a click runs between the enter and leave
 * actions of SURFAC, and the painting functions called there pass negative slots to SURFNR so that
 * it adds no second pair.
 */
#include "panel/choice_page.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/blocks.hpp"
#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "panel/colour_strip.hpp"
#include "panel/input_line.hpp"
#include "panel/panel_block.hpp"
#include "panel/panel_fields.hpp"
#include "panel/panel_painter.hpp"
#include "panel/parameter_page.hpp"
#include "panel/parameter_slots.hpp"
#include "shell/messages.hpp"

namespace gittron {

// The fields are indexed by number: 2 and 3 for the choice and shade rows, 4 to 6 for slider rows
// 1 to 3. The row painters set these boxes; current and text then carry a single value to
// paint_value_field.
GITTRON_BLOCK(ValueFieldBlock, value_fields);

namespace {

constexpr int32_t kFirstKeyQuarter = 15;  // choice column c lies in quarter column 14 + c
// choice_click repeats this limit as c >= 20, so the two must change together.
constexpr int32_t kShadeKeys = 19;
constexpr int32_t kLastKey = 22;          // quarter column 36, the end of half column 18
constexpr int32_t kValueWidth = 4;        // one value written behind the command (I4)

// Kinds 1 to 4 have a choice row, 2 and 3 a shade row as well, 4 hue and saturation sliders for
// the chosen colour; from 5 on the page has sliders without a choice row.
int32_t page_kind() { return panel_block.digits[4]; }

// The main colour count of the screen (the panel's colours), also outside painting.
int32_t main_colours() {
    const int32_t code = std::abs(device_table.screen_colour_code);
    // The last three decimal digits count, and the sign does not: -1016 gives 16. The lower limit
    // of 1 keeps the clamp in paint_shade_row valid.
    return std::max(code % 1000, 1);
}

int32_t slot_value(int32_t s) { return parameter_page.slots[s].integer_value; }

// The item's code from its digits (a page that writes one more value knows it by its code).
int32_t item_code() {
    int32_t code = 0;
    // Digit 1 is the units place, so code 2045 has digit 4 equal to 2 and is a page of kind 2.
    for (int d = 9; d >= 1; --d) code = code * 10 + panel_block.digits[d];
    return code;
}

// The line: the command part, then integer slots 1..m (I4 each), then `behind`.
void write_values(int32_t m, const std::string& behind = {}) {
    auto& line = message_block.message_line;
    int32_t& length = message_block.message_length;
    const PanelBlock& p = panel_block;
    line.assign("");
    length = std::min(p.command_part_length, kMessageLineWidth);
    for (int32_t i = 1; i <= length; ++i) line.at(i) = p.saved_line.at(i);
    std::string values;
    char text[16];
    for (int32_t s = 1; s <= m; ++s) {
        // The clamp keeps each value within four columns, so later values stay in place and
        // choice_click can skip a value by kValueWidth.
        std::snprintf(text, sizeof text, "%4d", std::clamp(slot_value(s), -999, 9999));
        values += text;
    }
    if (item_code() == 2045) values += "   1";
    values += behind;
    for (char c : values) {
        if (length >= kMessageLineWidth) break;
        line.at(++length) = c;
    }
    SURFWR(length);
    // Only the command part of the saved line is reused by the next call, so a new choice replaces
    // the old values instead of adding to them.
    panel_block.saved_line.assign(line.slice(1, length));
}

// The key of choice column c in row `row`.
PixelBox key_box(int32_t row, int32_t c) {
    const int32_t q = kFirstKeyQuarter + c - 1;
    return panel_quarter_field(row, q, q);
}

// Columns of the choice row that take a click: the first and the last.
void accepted_columns(int32_t& first, int32_t& last) {
    const int32_t d4 = page_kind(), colours = main_colours();
    first = d4 == 4 ? 2 : 1;
    last = d4 == 2 ? colours + 5 : d4 == 4 ? colours + 1 : colours + 2;
}

// Value of choice column c: the colour c - 1, and after the colours 99 (all), -2 (the
// extra keys of the shade pages) or 0.
int32_t column_value(int32_t c) {
    const int32_t d4 = page_kind(), colours = main_colours();
    if (c == colours + 2) return d4 == 3 ? 0 : 99;
    if (d4 == 2 && c >= colours + 4) return -2;
    return c - 1;
}

void paint_key(int32_t row, int32_t c, int32_t colour, float shade, bool chosen) {
    paint_field(key_box(row, c), colour, shade, 0, chosen ? -1 : 0);
}

void value_field_at(int32_t k, const PixelBox& b) { value_fields.fields[k] = b; }

}  // namespace

void paint_choice_rows(bool shades) {
    int32_t first = 0, last = 0;
    accepted_columns(first, last);
    const int32_t colours = main_colours();
    const int32_t chosen = slot_value(1);
    // The keys stand on a band over the command-file cells; they stop before the value field
    // in half columns 19-20.
    paint_field(panel_field(2, 7, 18), 2, 0.8f, 0, -1);
    if (shades) paint_field(panel_field(3, 7, 18), 2, 0.8f, 0, -1);
    for (int32_t c = 1; c <= std::min(last, kLastKey); ++c) {
        // Columns that take no click get the band's colour: column 1 on kind 4 and the gap before
        // the extra keys on kind 2.
        if (c < first || (page_kind() == 2 && c == colours + 3)) {
            paint_field(key_box(2, c), 2, 0.8f, 0, -1);
            continue;
        }
        const int32_t v = column_value(c);
        // Slot 1 holds a value before any click, so without choice_made a key would look chosen on
        // a fresh page.
        const bool is_chosen = panel_block.choice_made != 0 && v == chosen;
        if (v >= 1 && v <= colours) {
            paint_key(2, c, v, is_chosen ? 1.0f : 0.5f, is_chosen);
        } else {
            paint_key(2, c, 1, c == 1 ? 0.0f : 0.5f, is_chosen);
        }
    }
    // SURFNR copies its box out of value_fields, so the box has to be set first.
    value_field_at(2, panel_field(2, 19, 20));
    SURFNR(2, -1);
    if (shades) {
        value_field_at(3, panel_field(3, 19, 20));
        // The shade keys stay grey and unlabelled until a colour has been chosen.
        paint_shade_row(false);
    }
}

void paint_shade_row(bool shown) {
    const int32_t colour = std::clamp(slot_value(1), 1, main_colours());
    const int32_t steps = std::max(parameters.colour_steps, 1);
    for (int32_t c = 1; c <= kShadeKeys; ++c) {
        if (!shown) {
            paint_field(key_box(3, c), 1, 0.25f, 0);
            continue;
        }
        const bool chosen = slot_value(2) == c;
        // Each key shows the middle of its colour step: with 16 steps, key 4 gets 4.5 / 16 = 0.28.
        // From key 16 on the shade stays at 1.
        paint_key(3, c, colour, std::min((static_cast<float>(c) + 0.5f) / static_cast<float>(steps), 1.0f), chosen);
        if (chosen) {
            PixelBox mark = key_box(3, c);
            // The mark covers the top quarter of the key, at least one pixel: 5 pixels on a key 20
            // high.
            mark.bottom = mark.top - std::max((mark.top - mark.bottom) / 4, 1);
            paint_field(mark, PanelBlock::highlight_colour, 0.5f, 0, -1);
        }
    }
    if (shown) SURFNR(3, -2);
}

void paint_slider_row(int32_t row) {
    static constexpr const char* kNames[3] = {"hue", "sat", "lgt"};
    const PanelGeometry& g = panel_block.geometry;
    paint_field(panel_field(row, 21, 22), 2, 0.8f, 0);
    field_label(kNames[row - 1], 3, -2);
    PixelBox strip = panel_field(row, 23, 28);
    // slider_click turns a pixel back into a value with these same offsets of 11 and 14 columns;
    // changing one side alone would shift every picked value.
    strip.left = g.x0 + 11 * g.column_pixels + 1;
    strip.right = g.x0 + 14 * g.column_pixels;
    paint_field(strip, 1, 0.25f, 0, -1);
    panel_block.box = strip;
    FIELD(5, row);
    value_field_at(3 + row, panel_field(row, 29, 30));
    // The slots the row writes: hue, saturation and lightness of the pure slider page; the
    // colour's hue and saturation (slots 2-3) after a colour was chosen.
    const int32_t slot = page_kind() > 4 ? row : row + 1;
    // On kind 4, row 1 shows slot 2 and row 2 shows slot 3; a third row would need slot 4, which
    // the test leaves out.
    if (slot <= 3) SURFNR(3 + row, -slot);
}

// The size of action selects colour, shade and label style, while a negative sign puts @ marks
// around the text. An empty box paints nothing.
void paint_value_field(int32_t action) {
    const int32_t a = std::abs(action);
    const PixelBox& b = value_fields.current;
    if (b.right <= b.left) return;
    const int32_t colour = a >= 22 ? 4 : 1;
    const float shade = a == 23 ? 0.15f : 0.25f;
    paint_field(b, colour, shade, 0);
    std::string text(value_fields.text.view());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    if (action < 0) text = "@" + text + "@";
    panel_block.highlight = 1;
    field_label(text, 3, a == 21 ? -4 : a == 23 ? -5 : -2);
    panel_block.highlight = 0;
}

// A positive slot brings its own enter and leave actions unless painting is already under way; a
// negative one relies on the caller. Kinds outside 1 to 6 and slots outside 1 to kSlots are
// ignored.
void SURFNR(int32_t kind, int32_t slot) {
    const int32_t k = std::abs(kind), s = std::abs(slot);
    if (k < 1 || k > 6 || s < 1 || s > kSlots) return;
    const bool bracket = slot > 0 && panel_block.painting == 0;
    if (bracket) SURFAC(PanelAction::enter);
    char text[16];
    // The field shows three characters although the command line writes four, so 1500 appears as
    // 999 here.
    std::snprintf(text, sizeof text, "%3d", std::clamp(slot_value(s), -99, 999));
    value_fields.text = text;
    value_fields.current = value_fields.fields[k];
    SURFAC(k > 3 ? PanelAction::slider_value_framed : PanelAction::slot_value_framed);
    if (bracket) SURFAC(PanelAction::leave);
}

// Looks the slot's value up among the column's codes and returns the text beside it, or an empty
// string when no code matches. A count of -1 means one fixed text whatever the value. Real values
// are cut to whole numbers first, so 2.7 finds code 2.
std::string choice_text(int32_t s) {
    if (s < 1 || s > kPageColumns) return {};
    const ChoiceColumn& column = parameter_page.columns[s];
    if (column.count == -1) return std::string(column.texts[1].view());
    const PageSlot& slot = parameter_page.slots[s];
    const int32_t value = slot.kind % 10 == 0 ? slot.integer_value : static_cast<int32_t>(slot.real_value);
    for (int32_t r = 1; r <= std::min(column.count, kColumnRows); ++r) {
        if (column.codes[r] == value) return std::string(column.texts[r].view());
    }
    return {};
}

void paint_choice_text(int32_t s) {
    const int32_t n = panel_block.digits[5] == 7 ? 3 : panel_block.digits[5];
    if (s < 1 || s > kPageColumns || parameter_page.columns[s].count == 0) return;
    int32_t row = 0, start = 0;
    if (!slot_position(n, s, row, start) || row != 2) return;
    // The text stands in the row below its slot, when no slot stands there.
    for (int32_t t = 1; t <= n; ++t) {
        int32_t r = 0, q = 0;
        if (slot_position(n, t, r, q) && r == 3 && q == start) return;
    }
    value_fields.current = panel_quarter_field(3, start, start + 9);
    value_fields.text = choice_text(s);
    paint_value_field(23);
}

void open_item_page(char l1, char l2) {
    PanelBlock& p = panel_block;
    PanelState& s = panel_state;
    const int32_t d4 = p.digits[4], d5 = p.digits[5];
    // These flags are cleared before the early return, so a choice made on the previous page
    // cannot count for an item without a page.
    p.choice_made = 0;
    p.saturation_set = 0;
    if (d4 == 0 && d5 == 0) return;
    parameter_page.letters[1] = l1;
    parameter_page.letters[2] = l2;
    parameter_page.digits = p.digits;
    SURFPR(0);
    if (d4 > 0 && d4 < 5) {
        s.mode[kModeChoicePage] = 1;
        paint_choice_rows(d4 == 2 || d4 == 3);
    } else if (d4 >= 5) {
        s.mode[kModeSliderPage] = 1;
        p.slider_hue = slot_value(1);
        p.slider_saturation = 0;
        // Only the hue row is painted at first; the click on it in slider_click paints the rows
        // that depend on the hue.
        paint_slider_row(1);
    }
    if (d5 != 0) {
        s.mode[kModeSlotCount] = d5;
        SURFAC(PanelAction::slot_columns);
    }
    // A choice row or numeric slots with a letter: data entry, where half column 6 of row 2
    // sets or clears the letter behind the command.
    p.letter_flag = 0;
    if ((d4 < 5 || d5 != 0) && p.item_letter != ' ' && p.item_letter != '\0') {
        p.input_mode = 1;
        SURFAC(PanelAction::data_entry_field);
    }
}

// Returns true when the click belongs to this page, even if it changes nothing, and false when no
// choice page is open. Any row other than 3 is treated as the choice row.
bool choice_click(int32_t row, int32_t quarter) {
    PanelBlock& p = panel_block;
    PanelState& s = panel_state;
    const int32_t d4 = page_kind();
    if (s.mode[kModeChoicePage] == 0 || d4 < 1 || d4 > 4) return false;
    ParameterPage& page = parameter_page;
    const int32_t c = quarter - (kFirstKeyQuarter - 1);
    const int32_t colours = main_colours();
    if (row == 3) {
        // A shade belongs to a colour, so clicks here have no effect until a choice was made.
        if ((d4 != 2 && d4 != 3) || p.choice_made == 0 || c < 1 || c >= 20) return true;
        page.slots[2].integer_value = c;
        SURFAC(PanelAction::enter);
        paint_shade_row(true);
        SURFAC(PanelAction::leave);
        s.changed[kChangedChoice] = 1;
        write_values(2);
        return true;
    }
    int32_t first = 0, last = 0;
    accepted_columns(first, last);
    if (c < first || c > last || c == colours + 3) return true;
    // On a page of one value, key-grid text typed before the choice stays behind the value.
    std::string behind;
    if (d4 == 1 && p.key_grid_used != 0) {
        // With a command part of 10 columns, typed text starts at column 11 before the first
        // choice and at 15 afterwards, behind the four columns of the value.
        const int32_t from = p.command_part_length + (p.choice_made != 0 ? kValueWidth : 0) + 1;
        const int32_t to = message_block.message_length;
        if (from <= to) behind = std::string(message_block.message_line.slice(from, to));
        // Only the first choice inserts a value and pushes the typed text four columns on; later
        // choices overwrite it in place.
        if (p.choice_made == 0 && p.key_grid_length >= p.command_part_length) p.key_grid_length += kValueWidth;
    }
    const int32_t v = column_value(c);
    page.slots[1].integer_value = v;
    // On kind 3 both the first key and the one after the colours give 0 in slot 1; slot 2 tells
    // them apart with 1 and 0.
    page.slots[2].integer_value = d4 == 3 && c == 1 ? 1 : 0;
    p.choice_made = 1;
    // A colour's detail needs a device that shows colours (the second device mode word 2);
    // asked before painting, which selects the screen.
    const bool colour_device = selected_entry().kind >= 2;
    SURFAC(PanelAction::enter);
    paint_choice_rows(false);
    if (d4 > 1 && colour_device) {
        // Only real colours have a detail to pick: 0 and -2 fail the first test, and 99 fails the
        // second while there are fewer than 98 colours.
        if (v > 0 && v < colours + 2) {
            if (d4 < 4) {
                paint_shade_row(true);
            } else {
                SURFPR(1);
                p.slider_hue = slot_value(2);
                p.slider_saturation = slot_value(3);
                paint_slider_row(1);
                paint_slider_row(2);
                // slider_click refuses row 1 on kind 4 until this mode is set, so the sliders work
                // only after a colour was picked.
                s.mode[kModeSliderPage] = 1;
            }
        } else if (d4 < 4) {
            paint_shade_row(false);
        }
    }
    SURFAC(PanelAction::leave);
    s.changed[kChangedChoice] = 1;
    // One value for kind 1, two for kinds 2 and 3, three for kind 4, whose hue and saturation
    // follow the colour.
    write_values(d4 > 3 ? 3 : d4 > 1 ? 2 : 1, behind);
    return true;
}

bool slider_click(int32_t row, int32_t half, int32_t x) {
    PanelBlock& p = panel_block;
    PanelState& s = panel_state;
    const int32_t d4 = page_kind();
    if (d4 <= 3) return false;
    const PanelGeometry& g = p.geometry;
    const float cw = static_cast<float>(std::max(g.column_pixels, 1));
    // The fraction is 0 at the strip's left edge and just below 1 at its right edge. Clicks beside
    // the strip fall outside 0 to 1, and the clamps below turn them into the end values.
    const float f = (static_cast<float>(x - g.x0) - 11.0f * cw - 1.0f) / (3.0f * cw);
    ParameterPage& page = parameter_page;
    if (row == 1) {
        if (!(half > 20 && half < 31) || (s.mode[kModeSliderPage] == 0 && d4 <= 4)) return false;
        const int32_t angle = std::clamp(static_cast<int32_t>(f * 360.0f), 0, 360);
        // The hue goes to slot 2 on kind 4, behind the colour, and to slot 1 on kind 5; 7 - d4
        // below places the saturation one slot further.
        const int32_t slot = 6 - d4;
        page.slots[slot].integer_value = angle;
        p.slider_hue = angle;
        SURFAC(PanelAction::enter);
        SURFNR(4, -slot);
        paint_slider_row(2);
        if (s.mode[kModeSliderPage] != 0 && d4 > 4) paint_slider_row(3);
        SURFAC(PanelAction::leave);
        s.mode[kModeSliderPage] = 1;
        s.changed[kChangedSlider] = 1;
        write_values(3);
        return true;
    }
    if (!(half > 21 && half < 30) || s.mode[kModeSliderPage] == 0 || row < 2 || row > 3) return false;
    // Lightness exists on kind 5 only and waits until a saturation was picked; the click still
    // counts as handled.
    if (row == 3 && (d4 != 5 || p.saturation_set == 0)) return true;
    const int32_t value = std::clamp(static_cast<int32_t>(f * 100.0f), 0, 100);
    s.changed[kChangedSlider] = 1;
    SURFAC(PanelAction::enter);
    if (row == 2) {
        const int32_t slot = 7 - d4;
        page.slots[slot].integer_value = value;
        p.slider_saturation = value;
        p.saturation_set = 1;
        SURFNR(5, -slot);
        // The lightness row is painted again because the saturation it goes with has changed.
        if (d4 > 4) paint_slider_row(3);
    } else {
        page.slots[3].integer_value = value;
        SURFNR(6, -3);
    }
    SURFAC(PanelAction::leave);
    write_values(3);
    return true;
}

}  // namespace gittron
