/*
 * Draws on the graphics window from the shared pen block, which callers fill first: coordinates
 * pass through device_point, colours come from the pen word or the colour entry. Background
 * changes and clears share one clearing routine, which either wipes the drawing area or, on a soft
 * redraw request, hands it to SBSOFT. While the panel is active, a clear goes to the panel's
 * picture instead.
 */
#include "devices/screen_writer.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_model.hpp"
#include "devices/device_layer.hpp"
#include "devices/text_area.hpp"
#include "platform/window.hpp"
#include "shell/command_reader.hpp"
#include "shell/hooks.hpp"
#include "shell/text_lines.hpp"

namespace gittron {

namespace {

bool soft_redraw_requested() {
    return command_reader.command_variant_flag != 0 && command_reader.command_letters[2] == 2;
}

// Clears the drawing area of the screen entry to the background colour.
void clear_drawing_area() {
    if (parameters.clear_switch == 0) return;
    const DeviceEntry& s = device_table.entry[device_table.screen_device];
    const int x0 = limit_min(s.x_limit), x1 = limit_max(s.x_limit);
    // Device y grows upwards and window rows downwards, so the upper y limit gives the first row:
    // with window_y_max() 1000 and limits 200 to 900, the rows run from 100 to 800.
    const int r0 = window_y_max() - limit_max(s.y_limit), r1 = window_y_max() - limit_min(s.y_limit);
    if (soft_redraw_requested()) {
        TXTWDW(1);
        SBSOFT(x0, x1, r0, r1, device_layer.kept_background);
        TXTWDW(0);
        // The request is used up here, so the next clear wipes the area unless the flag is set
        // again.
        command_reader.command_variant_flag = 0;
        return;
    }
    text_lines.line_counter = 0;
    text_lines.widest_text_column = 0;
    parameters.text_area_saved = 0;
    fill_rect(x0, r0, x1, r1, palette_rgb(0));
    graphics_update();
    TXTWDW(0);
}

// Background from the colour entry.
void set_background() {
    int r = std::clamp(pen.entry_r, 0, 255), g = std::clamp(pen.entry_g, 0, 255), b = std::clamp(pen.entry_b, 0, 255);
    if (std::max({r, g, b}) == 0) {
        r = g = b = 2;
    } else if (std::min({r, g, b}) == 255) {
        r = g = b = 253;
    } else {
        // A background within 2 of a palette entry in all three components is shifted once, at the
        // first match: 100, 100, 100 against an entry 101, 99, 100 becomes 101, 98, 101. Entries
        // below 3 are not compared.
        const int n = std::min(parameters.palette_size, kPaletteEntries);
        for (int i = 3; i <= n; ++i) {
            if (std::abs(palette.red[i] - r) <= 2 && std::abs(palette.green[i] - g) <= 2 &&
                std::abs(palette.blue[i] - b) <= 2) {
                r = std::min(r + 1, 255);
                g = std::max(g - 2, 0);
                b = std::min(b + 1, 255);
                break;
            }
        }
    }
    if (soft_redraw_requested()) {
        // Read before RGBTST and before entry 0 is stored below, so SBSOFT later gets the value
        // from before this change.
        const int32_t kept = palette.packed[1];
        RGBTST();
        device_layer.kept_background = kept;
    }
    store_palette_entry(0, r, g, b);
    // With a negative index, as palette_entry leaves it, or during a rotation, the colour is
    // stored but nothing is cleared, and a soft redraw request stays pending.
    if (pen.entry_index < 0 || control_block.rotation_state != 0) return;
    clear_drawing_area();
}

}  // namespace

void ScreenWriter::begin() const { SETMAP(1); }

void ScreenWriter::move() const { screen_move_to(device_point(pen.move_x), device_point(pen.move_y)); }

void ScreenWriter::draw() const {
    ++device_layer.lines_drawn;
    screen_line_to(device_point(pen.draw_x), device_point(pen.draw_y));
}

void ScreenWriter::dot() const { screen_dot(device_point(pen.draw_x), device_point(pen.draw_y)); }

void ScreenWriter::colour() const { device_layer.colour_index = pen.pen_word; }

void ScreenWriter::clear() const {
    if (panel_state.panel_active != 0) {
        // Only the picture area: the panel stays. The text area is saved from the cleared
        // picture, so clearing the text later does not bring the old picture back.
        hooks.SURFAC(PanelAction::picture_background);
        TXTWDW(0);
    } else {
        clear_drawing_area();
    }
}

void ScreenWriter::palette_entry() const {
    // Entry 0 is the background: set without clearing, and the entry's index left at -1.
    if (pen.entry_index == 0) {
        pen.entry_index = -1;
        set_background();
        return;
    }
    store_palette_entry(pen.entry_index, pen.entry_r, pen.entry_g, pen.entry_b);
}

void ScreenWriter::background() const { set_background(); }

void ScreenWriter::read_back() const { read_palette_entry(); }

void ScreenWriter::fill() const {
    const std::uint32_t rgb = pen.pen_word == 0 ? palette_rgb(0) : palette_rgb(pen.pen_word);
    // The move and draw points are opposite corners of the rectangle; only their y values need
    // turning into window rows.
    fill_rect(device_point(pen.move_x), screen_row(device_point(pen.move_y)), device_point(pen.draw_x),
              screen_row(device_point(pen.draw_y)), rgb);
}

}  // namespace gittron
