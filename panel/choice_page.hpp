// The choice and slider pages of an item: a row of keys, one per main colour (with a row of
// shades below it for the pages that take a shade), and the hue, saturation and lightness
// sliders over their colour strips. A click on a key or a slider writes the page's values
// behind the item's command; the value fields next to them show what was chosen.
#pragma once

#include <cstdint>
#include <string>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"
#include "panel/panel_geometry.hpp"

namespace gittron {

// Where the page's value fields stand (fields 2-3 the choice rows, 4-6 the sliders) and the
// text and box the value-field paint actions use.
struct ValueFieldBlock {
    FixedArray<PixelBox, 6> fields{};
    PixelBox current;
    FixedText<15> text;
};
extern ValueFieldBlock value_fields;

// Opens the page of the item just chosen (letters of its command, digits already in the
// panel block): choice row, slider page or numeric slots by the item code's digits 4 and 5.
// Called between the enter and leave paint actions.
void open_item_page(char l1, char l2);

// Paint actions: 10 the choice row (-10 with the shade row below it), 11 the shade row in
// the chosen colour (-11 without it), 12-14 the slider rows, 20-23 a value field.
void paint_choice_rows(bool shades);
void paint_shade_row(bool shown);
void paint_slider_row(int32_t row);
void paint_value_field(int32_t action);

// The text of the choice that slot s holds (its column's label when the column has one row
// of count -1; "" when no row has the slot's value), and its field below the slot.
std::string choice_text(int32_t s);
void paint_choice_text(int32_t s);

// Writes integer slot |slot| into value field |kind|; a positive slot opens and closes the
// panel painting itself.
void SURFNR(int32_t kind, int32_t slot);

// A click on the choice rows (half columns 7-20 of rows 2-3 while a choice page is open) or
// on a slider (rows 1-3 at pixel x); false when the click is not theirs.
bool choice_click(int32_t row, int32_t quarter);
bool slider_click(int32_t row, int32_t half, int32_t x);

}  // namespace gittron
