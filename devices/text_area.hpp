// Screen helpers: the text area in the upper left of the graphics window with the picture
// saved under it, paging, text colours, pixel rows of the screen and the palette read-back.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"

namespace gittron {

// Graphics region handles.
inline constexpr int kWindowRegion = 1;
inline constexpr int kTextAreaRegion = 2;
inline constexpr int kScreenCopyRegion = 4;
inline constexpr int kRasterRowLength = 8192;

// 0 save the picture under the text area; positive put it back; negative clear it to black.
void TXTWDW(int k);
// Region services: 1 save the text area, 2 put it back, 3 clear it; 10-13 the off-screen
// copy of the whole screen (10 rectangle, 11 draw off screen, 12 copy to the window, 13 end).
void STREST(int k);
// Paging check before writing lines: waits or asks (messages 106/107) when the area is full.
void TXTSV(int k);
// 0 clear the text (restore the picture); negative only reset the line count.
void PCERS(int k);
// Opens the text area for keyboard input.
void TEXTWN();
// Chooses the text colour for the background.
void TCOLRS(int k);
// 1 read one screen row into row buffer A, 2 draw one row from row buffer B.
void RWLINE(int k);
// Measures how the screen shows the 256 palette colours.
void RGBTST();
// Repaints pixels of colour c in the rectangle with the background colour.
void SBSOFT(int x0, int x1, int y0, int y1, int32_t c);
// Applies the page-reformat words (0 area, otherwise colours).
void REFORM(int k);

// Kept for callers; they do nothing that anything reads.
void GRMODE(int k);
void TXSIZE(int k);
void TXON();
void TXOFF();
void TXSTCL(int& k);
void TGRBSC(int& k);
void CRSLIN(int a, int b);

// Raster transfer words used by RWLINE.
struct RasterRowWords {
    int32_t current_row = 0;     // screen row (0 at the top)
    int32_t first_row = 0, last_row = 0;
    int32_t first_column = 1, last_column = 0;
    int32_t first_index_b = 1, last_index_b = 0;
    int32_t drawing_row = 0;
    FixedArray<int32_t, kRasterRowLength> row_a{};  // palette indices read, by column
    FixedArray<int32_t, kRasterRowLength> row_b{};  // palette indices to draw
};
extern RasterRowWords raster_rows;

// Page-reformat words (set by the page command).
struct PageReformatWords {
    int32_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    int32_t colour_steps = 0, main_colours = 0;
};
extern PageReformatWords page_reformat;

}  // namespace gittron
