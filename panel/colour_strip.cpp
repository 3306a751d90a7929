/*
 * Paints the slider strips by redefining palette entries for as long as a strip is shown. For each
 * row, strip_entry picks seven entries, their old colours go into colour_strips, strip_colour
 * supplies the new ones, and the box is filled with dithered pixel runs. The flag
 * panel_state.strip_shown ties the calls together: it says that kept colours exist and must be
 * given back by a call with the negative row. Hiding works from the kept entry numbers, so it does
 * not depend on the current palette parameters.
 */
#include "panel/colour_strip.hpp"

#include <algorithm>
#include <cstdlib>

#include "common/blocks.hpp"
#include "common/panel_state.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/pen_words.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_steps.hpp"
#include "devices/device_layer.hpp"
#include "panel/panel_block.hpp"

namespace gittron {

GITTRON_BLOCK(ColourStripBlock, colour_strips);

int32_t strip_entry(int32_t main_colours, int32_t steps, int32_t row, int32_t j) {
    // The strip borrows the ramp of main colour C - row + 1: its first three and last four
    // steps, which are seven different entries only when the ramp has at least seven steps.
    const int32_t main = main_colours - row + 1;
    if (main < 1 || steps < kStripColours || j < 1 || j > kStripColours) return 0;
    // With 6 main colours of 10 steps, row 1 uses ramp 6: j = 3 gives entry 53, j = 4 jumps to
    // step 7 and entry 57, and j = 7 gives entry 60.
    const int32_t k = j <= 3 ? j : j + steps - kStripColours;
    const int64_t index = static_cast<int64_t>(main - 1) * steps + k;
    return index < kPaletteEntries ? static_cast<int32_t>(index) : 0;
}

namespace {

void set_pixels(int32_t entry, int32_t x0, int32_t x1, int32_t y) {
    pen.pen_word = entry;
    pen.move_x = static_cast<float>(x0);
    pen.move_y = static_cast<float>(y);
    pen.draw_x = static_cast<float>(x1);
    pen.draw_y = static_cast<float>(y);
    GRAFTM(GraphicsService::fill);
}

// The hue, lightness and saturation of colour j of strip row `row`.
void strip_colour(int32_t row, int32_t j, int32_t& h, int32_t& l, int32_t& s) {
    const PanelBlock& p = panel_block;
    // Row 1 runs from hue 0 to 360, so its two ends match; steps of 16 take the saturation and
    // lightness rows from 0 to 96.
    h = row == 1 ? (j - 1) * 60 : p.slider_hue;
    l = row == 3 ? (j - 1) * 16 : 50;
    s = row == 1 ? 80 : row == 2 ? (j - 1) * 16 : p.slider_saturation;
}

}  // namespace

void colour_strip(int32_t row, const PixelBox& box) {
    const int32_t r = std::abs(row);
    if (r < 1 || r > 3) return;
    const int32_t steps = parameters.colour_steps;
    const int32_t colours = parameters.main_colour_count;
    int32_t& shown = panel_state.strip_shown[r];
    ColourStripBlock& saved = colour_strips;
    if (row < 0) {
        if (shown == 0) return;
        for (int32_t j = 1; j <= kStripColours; ++j) {
            pen.entry_index = saved.index[r][j];
            pen.entry_r = saved.rgb[r][j][1];
            pen.entry_g = saved.rgb[r][j][2];
            pen.entry_b = saved.rgb[r][j][3];
            GRAFTM(GraphicsService::palette_entry);
        }
        shown = 0;
        return;
    }
    // Seven colours bound six cells. The division drops the remainder, so a box 100 wide gets
    // cells of 16 and its last columns stay unpainted.
    const int32_t w = (box.right - box.left) / 6;
    if (w <= 0 || strip_entry(colours, steps, r, 1) == 0) return;
    FixedArray<int32_t, kStripColours> entry{};
    for (int32_t j = 1; j <= kStripColours; ++j) {
        entry[j] = strip_entry(colours, steps, r, j);
        pen.entry_index = entry[j];
        // Only the first drawing keeps the old colours; a redraw would otherwise keep the strip's
        // own colours and lose the originals.
        if (shown == 0) {
            GRAFTM(GraphicsService::read_back);
            saved.index[r][j] = entry[j];
            saved.rgb[r][j] = {{pen.entry_r, pen.entry_g, pen.entry_b}};
        }
        int32_t h = 0, l = 0, s = 0;
        strip_colour(r, j, h, l, s);
        pen.entry_index = entry[j];
        pen.entry_r = h;
        pen.entry_g = l;
        pen.entry_b = s;
        HLSRGB();
        GRAFTM(GraphicsService::palette_entry);
    }
    GRAFTM(GraphicsService::load_palette);
    shown = 1;
    // Each cell blends from its colour to the next with the ordered-dither matrix.
    for (int32_t y = box.bottom; y <= box.top; ++y) {
        for (int32_t j = 1; j <= 6; ++j) {
            const int32_t start = box.left + (j - 1) * w;
            int32_t run_start = start, run_entry = -1;
            for (int32_t x = start; x < start + w; ++x) {
                // The share of the next colour grows along the cell: with w = 32, the pixel 16
                // from the start compares its threshold with 8. The absolute values keep the
                // matrix index valid for negative coordinates.
                const int32_t threshold = dither.values[1 + 4 * (std::abs(y) % 4) + std::abs(x) % 4];
                const int32_t e = threshold <= 16 * (x - start) / w ? entry[j + 1] : entry[j];
                if (e != run_entry) {
                    if (run_entry >= 0) set_pixels(run_entry, run_start, x - 1, y);
                    run_entry = e;
                    run_start = x;
                }
            }
            if (run_entry >= 0) set_pixels(run_entry, run_start, start + w - 1, y);
        }
    }
}

}  // namespace gittron
