/*
 * Shows text in a corner of the graphics window without losing the picture under it, and works on
 * the window's pixels and palette. TXTWDW decides from the saved flag and the line count whether
 * the area is saved, put back or cleared, and STREST does the region work. PCERS, TXTSV and TEXTWN
 * reach the window through TXTWDW, which also restarts the line count. A picture has to be saved
 * with TXTWDW(0) first, or a put-back turns into a clear to black. RWLINE, RGBTST and SBSOFT work
 * on surface pixels, while REFORM rewrites the screen device's entry and runs SETDEV again.
 */
#include "devices/text_area.hpp"

#include <algorithm>
#include <cstdlib>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_model.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "devices/screen_surface.hpp"
#include "platform/window.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/keyboard.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

GITTRON_BLOCK(RasterRowWords, raster_rows);
GITTRON_BLOCK(PageReformatWords, page_reformat);

namespace {

// Words of the region services and the stubs.
struct ScreenHelperWords {
    // Set by STREST(10) and used by 11 and 12. With the size still zero, STREST(11) creates
    // nothing.
    int32_t screen_x = 0, screen_row = 0;  // corner of the whole-screen rectangle
    int32_t screen_w = 0, screen_h = 0;
    int32_t graphics_mode_word = 0;
    int32_t text_size_word = 0;
    int32_t cursor_line_a = 0, cursor_line_b = 0;
};
GITTRON_BLOCK(ScreenHelperWords, helper_words);

// The packed colours count from 1 and palette indices from 0, so entry 1 is index 0, the
// background.
std::uint32_t background_rgb() { return static_cast<std::uint32_t>(palette.packed[1]); }

}  // namespace

// The order of the tests matters: a clear becomes a put-back when the fill switch is set, and a
// put-back without a saved picture then falls back to a clear. So k = -1 with the switch set and
// nothing saved still ends as -1.
void TXTWDW(int k) {
    if (control_block.rotation_state > 1 || parameters.text_window_lock != 0) return;
    int m = k;
    if (m < 0 && text_lines.text_fill_switch != 0) m = 1;
    if (m > 0 && parameters.text_area_saved == 0) m = -1;
    // With no line counted there is no text to remove, so the copy or fill is spared. A save (m =
    // 0) is not held up by this test.
    if ((m == -1 || m > 0) && text_lines.line_counter == 0) return;
    text_lines.line_counter = 0;
    text_lines.widest_text_column = 0;
    if (m == 0) {
        STREST(1);
        parameters.text_area_saved = 1;
    } else if (m > 0) {
        STREST(2);
    } else {
        STREST(3);
    }
}

// Up to 9 the call concerns the text area, above that the copy of the whole screen, where the last
// digit chooses the step. The screen copy needs the order 10, 11, 12, 13: 11 takes its size from
// 10 and leaves the copy region selected for drawing, and of these four only 13 selects the window
// again.
void STREST(int k) {
    const int kk = std::abs(k);
    const int yw = window_y_max();
    if (kk <= 9) {
        const int left = parameters.text_area_left;
        // Plot y runs upwards and window rows downwards: with yw = 479 a top of 479 is row 0 and a
        // bottom of 300 is row 179.
        const int top_row = yw - parameters.text_area_top;
        const int bottom_row = yw - parameters.text_area_bottom;
        const int w = std::abs(parameters.text_area_right - left);
        const int h = std::abs(bottom_row - top_row);
        if (kk == 2) {
            if (region_exists(kTextAreaRegion)) copy_region(kWindowRegion, left, top_row, kTextAreaRegion, 0, 0, w, h);
            select_region(kWindowRegion);
            graphics_update();
        } else if (kk == 3) {
            if (w > 0 && h > 0) fill_rect(left, top_row, left + w - 1, top_row + h - 1, RGB(0, 0, 0));
            graphics_update();
        } else {
            shell_words.font_scaled = 0;
            // A save of the same size from within the window overwrites every pixel of the
            // kept region: it is used again rather than made afresh.
            const bool whole = w > 0 && h > 0 && left >= 0 && top_row >= 0 &&
                               left + w <= region_width(kWindowRegion) && top_row + h <= region_height(kWindowRegion);
            if (whole && region_width(kTextAreaRegion) == w && region_height(kTextAreaRegion) == h) {
                copy_region(kTextAreaRegion, 0, 0, kWindowRegion, left, top_row, w, h);
            } else {
                // The handle is fixed, so the old region must go before one of another size takes
                // its place. If the area is empty or the creation fails, no region is left and
                // STREST(2) copies nothing.
                if (region_exists(kTextAreaRegion)) delete_region(kTextAreaRegion);
                if (w > 0 && h > 0 && create_region(kTextAreaRegion, w, h))
                    copy_region(kTextAreaRegion, 0, 0, kWindowRegion, left, top_row, w, h);
            }
            select_region(kWindowRegion);
        }
        return;
    }
    ScreenHelperWords& s = helper_words;
    switch (kk % 10) {
        case 0: {
            const DeviceEntry& e = device_table.entry[device_table.screen_device];
            s.screen_x = limit_min(e.x_limit);
            s.screen_row = yw - limit_max(e.y_limit);
            // Both limits belong to the area, hence the 1: limits 0 to 639 give a width of 640.
            s.screen_w = limit_max(e.x_limit) - limit_min(e.x_limit) + 1;
            s.screen_h = limit_max(e.y_limit) - limit_min(e.y_limit) + 1;
            return;
        }
        case 2:
            if (region_exists(kScreenCopyRegion))
                copy_region(kWindowRegion, s.screen_x, s.screen_row, kScreenCopyRegion, 0, 0, s.screen_w, s.screen_h);
            graphics_update();
            return;
        case 3:
            if (region_exists(kScreenCopyRegion)) delete_region(kScreenCopyRegion);
            select_region(kWindowRegion);
            return;
        default:
            if (s.screen_w > 0 && s.screen_h > 0 && create_region(kScreenCopyRegion, s.screen_w, s.screen_h)) {
                select_region(kScreenCopyRegion);
                // A new region is pure black; a black background is stored as its substitute
                // (2, 2, 2), so only a background of pure black needs no fill.
                if (background_rgb() != RGB(0, 0, 0)) fill_rect(0, 0, s.screen_w - 1, s.screen_h - 1, background_rgb());
            }
            return;
    }
}

// The last two digits of |k| lower the number of lines that pass without a pause: with k = 3 up to
// 20 counted lines return at once, and 21 or more pause. The sign and the hundreds only choose the
// kind of pause, so 103 and -3 have the same limit.
void TXTSV(int k) {
    if (shell_words.text_area_switch == 0) return;
    const int32_t unit = control_block.current_input_unit;
    if (unit != control_block.keyboard_unit && unit != control_block.work_data_set_unit) return;
    const int d = std::abs(k) % 100;
    if (23 - d >= text_lines.line_counter) return;
    if (k >= 100) WAITSL(-1.0f);
    else if (k >= 0) WRITS(kMessagePressReturn);
    else if (!batch_run()) WRITS(kMessageAskContinue);  // a batch run's listing goes on unasked
    PCERS(0);
}

// TXTWDW(1) resets the count itself, unless rotation or the text window lock stops it. A negative
// k drops the count and leaves the window alone; a positive k does nothing.
void PCERS(int k) {
    if (k == 0 && control_block.screen_output_level < 2) TXTWDW(1);
    if (k < 0) text_lines.line_counter = 0;
}

void TEXTWN() {
    if (parameters.text_open_lock != 0) return;
    TXTWDW(1);
    if (control_block.current_input_unit == control_block.keyboard_unit) text_lines.text_restart_flag = 1;
}

// The thousands of the colour code are the steps s. With s = 19 and k = 0 a dark background gives
// h = 9 - 1 = 8 and colour 19 * 4 + 8 = 84; a bright one gives h = 9 + 2 = 11 and 19 * 3 + 11 =
// 68.
void TCOLRS(int k) {
    const int s = std::abs(device_table.screen_colour_code) / 1000;
    const int b = parameters.background_brightness;
    int colour = 0;
    if (k == 0) {
        int h = s / 2;
        int f = 3;
        if (b < 144) {
            f = 4;
            h -= 1;
            // Few steps need a larger offset: s = 5 gives h = 2 - 1 + 2 = 3 and colour 23.
            if (s < 7) h += 2;
            if (s == 1) h += 1;
        } else {
            h += 2;
        }
        colour = s * f + h;
    } else {
        const int q = s / 9;
        colour = b > 144 ? s - q + 1 : q + 1;
    }
    TXSTCL(colour);
    text_lines.text_colour = colour;
}

// Buffer column i stands for window x = i + x_min - 1, so column 1 lies on the screen device's
// left limit. The row and column words must be set before the call.
void RWLINE(int k) {
    if (device_table.output_class == 1 || k < 0) return;
    RasterRowWords& r = raster_rows;
    const DeviceEntry& e = device_table.entry[device_table.screen_device];
    const int x_min = limit_min(e.x_limit);
    int width = 0;
    if (k == 1) {
        const int first = std::max(r.first_column, 1);
        const int last = std::min(r.last_column, kRasterRowLength);
        const int row = r.current_row;
        const std::uint32_t* pixels = surface_row(row, width);
        for (int i = first; i <= last; ++i) {
            const int x = i + x_min - 1;
            std::int32_t c = pixels != nullptr && x >= 0 && x < width ? static_cast<std::int32_t>(pixels[x] & 0xFFFFFFu) : -1;
            // A pixel off the surface borrows the colour of a diagonal neighbour, chosen by
            // whether this is the first column or the last row. The error word is set even when
            // the neighbour can be read.
            if (c < 0) {
                control_block.pixel_error_word = -1;
                if (row != r.last_row) c = surface_pixel(x - 1, i == first ? row + 1 : row - 1);
                else c = surface_pixel(i == first ? x + 1 : x - 1, row - 1);
            }
            const int j = c < 0 ? -1 : palette_index_of(static_cast<std::uint32_t>(c));
            // A pixel without a palette index is stored as 0, the background.
            r.row_a[i] = j < 0 ? 0 : j;
        }
    } else if (k == 2) {
        const int x_max = limit_max(e.x_limit);
        // The device width caps the count: indices 1 to 800 with limits 0 to 639 give min(799,
        // 639) + 1 = 640.
        const int n = std::min(r.last_index_b - r.first_index_b, x_max - x_min) + 1;
        const int first = std::max(r.first_index_b, 1);
        const int last = std::min(n, kRasterRowLength);
        std::uint32_t* pixels = surface_row(r.drawing_row, width);
        if (pixels == nullptr) return;
        for (int i = first; i <= last; ++i) {
            const int x = i + x_min - 1;
            if (x < 0 || x >= width) continue;
            // The clamp keeps the table access in range whatever the buffer holds.
            const int index = std::clamp(r.row_b[i], 0, kPaletteEntries - 1);
            pixels[x] = static_cast<std::uint32_t>(palette.packed[index + 1]);
        }
    }
}

// First the pixels under the test row are kept in palette.readback, then all colours are drawn,
// and only then read back. An entry shown differently takes the shown value, so that palette
// colours match pixels read later.
void RGBTST() {
    const DeviceEntry& e = device_table.entry[device_table.screen_device];
    const int x0 = limit_min(e.x_limit) + 10;
    const int row = window_y_max() - 10;
    for (int i = 1; i <= kPaletteEntries; ++i) palette.readback[i] = surface_pixel(x0 + i, row);
    for (int i = 1; i <= kPaletteEntries; ++i) surface_dot(x0 + i, row, static_cast<std::uint32_t>(palette.packed[i]));
    for (int i = 1; i <= kPaletteEntries; ++i) {
        const std::int32_t shown = surface_pixel(x0 + i, row);
        // A pixel outside the window tells nothing; the colour stays as it is.
        if (shown >= 0 && shown != palette.packed[i]) {
            palette.packed[i] = shown;
            ++palette.version;
        }
    }
    for (int i = 1; i <= kPaletteEntries; ++i)
        if (palette.readback[i] >= 0) surface_dot(x0 + i, row, static_cast<std::uint32_t>(palette.readback[i]));
}

// Joins neighbouring pixels of colour c in a row into runs, so that one line replaces many single
// dots.
void SBSOFT(int x0, int x1, int y0, int y1, int32_t c) {
    GRAFTM(GraphicsService::off);
    hooks.SFINTA(PanelStatus::busy);
    const std::uint32_t background = background_rgb();
    int rows = 0;
    for (int y = y0; y <= y1; ++y) {
        if (++rows % 50 == 0) {
            // Escape is polled on every 50th row only. Leaving the loop still runs the closing
            // calls below, which undo the off and busy states.
            WINFUN(WindowService::poll_escape);
            if (control_block.status != 0) break;
        }
        int run_start = -1;
        // One column past x1 is visited so that a run reaching the edge is closed before the next
        // row.
        for (int x = x0; x <= x1 + 1; ++x) {
            const bool same = surface_pixel(x, y) == c;
            if (same && x <= x1) {
                if (run_start < 0) run_start = x;
            } else if (run_start >= 0) {
                if (!(same && x == x1 + 1)) surface_line(run_start, y, x - 1, y, background);
                run_start = -1;
            }
        }
    }
    graphics_update();
    hooks.SFINTA(PanelStatus::idle);
    GRAFTM(GraphicsService::on);
}

void REFORM(int k) {
    DeviceTable& t = device_table;
    DeviceEntry& s = t.entry[t.screen_device];
    PageReformatWords& p = page_reformat;
    if (k == 0) {
        s.x_limit = pack_limits(p.x_min, p.x_max);
        s.y_limit = pack_limits(p.y_min, p.y_max);
        // Limits are in device units and the entry's sizes in centimetres: 800 units at 40 per cm
        // give 20 cm. The units per cm must not be zero.
        s.x_margin = static_cast<float>(p.x_min) / s.units_per_cm;
        s.paper_width = static_cast<float>(p.x_max) / s.units_per_cm;
        s.y_margin = static_cast<float>(p.y_min) / s.units_per_cm;
        s.paper_height = static_cast<float>(p.y_max) / s.units_per_cm;
    } else {
        int steps = p.colour_steps == 0 ? 19 : p.colour_steps;
        // Layouts the palette cannot hold are refused before anything changes.
        if (steps < 1 || steps > kMaxPaletteSteps) {
            WRITS(kMessageInappropriateDevice);
            return;
        }
        int mains = p.main_colours == 0 ? kMaxPaletteSteps / steps : p.main_colours;
        // Keeps steps * mains within kMaxPaletteSteps, since the division rounds down.
        mains = std::clamp(mains, 1, kMaxPaletteSteps / steps);
        // 19 steps with 13 main colours are stored as 19013.
        s.colour_code = steps * 1000 + mains;
        int hundred = 100;
        GRAE(hundred, steps, mains);
    }
    // Kept before SETDEV runs for the screen device, so that a different selected device can be
    // set up again afterwards.
    const int32_t selected = t.selected_device;
    t.device_number = t.screen_device;
    SETDEV();
    if (selected != t.screen_device) {
        t.device_number = selected;
        SETDEV();
    }
}

void GRMODE(int k) { helper_words.graphics_mode_word = k; }
void TXSIZE(int k) { helper_words.text_size_word = k; }
void TXON() {}
void TXOFF() {}
void TXSTCL(int&) {}
void TGRBSC(int&) {}
void CRSLIN(int a, int b) {
    helper_words.cursor_line_a = a;
    helper_words.cursor_line_b = b;
}

}  // namespace gittron
