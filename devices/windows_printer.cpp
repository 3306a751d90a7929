/*
 * Prints by replaying the plot file onto a printer page, and moves the drawing area between the
 * window and a BMP file or the clipboard. WINPRT is the entry: set-up opens the printer and fits
 * the HP-GL/2 entry to its page, and print selects the printer region and runs HPRED, with
 * PrinterWriter turning pen moves into page lines. The printer_open word is shared by these steps
 * and tells whether a job must be opened or closed. Each path that draws elsewhere selects the
 * window region again at its end.
 */
#include "devices/windows_printer.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/file_name_block.hpp"
#include "devices/device_layer.hpp"
#include "devices/hpgl_reader.hpp"
#include "devices/hpgl_writer.hpp"
#include "devices/plot_file_state.hpp"
#include "devices/text_area.hpp"
#include "platform/bitmap.hpp"
#include "platform/printer.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "shell/hooks.hpp"
#include "shell/command_reader.hpp"
#include "shell/file_manager.hpp"
#include "shell/graphics_window.hpp"
#include "shell/messages.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

GITTRON_BLOCK(PrinterWords, printer_words);

namespace {

// Fits the HP-GL/2 device to the printer page, so plotted units are page pixels. When no printer
// opens, it leaves before the device entry is changed.
void set_up() {
    PrinterWords& w = printer_words;
    DeviceTable& t = device_table;
    control_block.status = 0;
    if (w.printer_open != 0) close_printer_only();
    set_printer_orientation(1);
    w.printer_open = open_printer(true) ? 1 : 0;
    if (w.printer_open == 0) {
        control_block.status = kStatusDeviceNotInstalled;
        return;
    }
    int width = 0, height = 0;
    get_graphical_resolution(width, height);
    // A changed page size flips the sign, 8 to -8. While it is negative WINPRT ignores requests 1
    // to 4.
    if (width != w.page_width || height != w.page_height) t.windows_printer = -t.windows_printer;
    w.page_width = width;
    w.page_height = height;
    // The picture keeps the proportions of the HP-GL/2 paper.
    DeviceEntry& e = t.entry[kHpgl2Device];
    const float a = e.paper_height / e.paper_width;
    // The largest rectangle of the paper's shape is kept. For paper 20 wide and 10 high a = 0.5: a
    // page of 3000 by 2000 keeps its width and gets height 1500, while 3000 by 1000 keeps its
    // height and gets width 2000.
    if (static_cast<float>(height) / static_cast<float>(std::max(width, 1)) >= a) {
        height = static_cast<int>(static_cast<float>(width) * a);
    } else {
        width = static_cast<int>(static_cast<float>(height) / a);
    }
    e.x_limit = pack_limits(0, width);
    e.y_limit = pack_limits(0, height);
    e.units_per_cm = static_cast<float>(width) / e.paper_width;
    const int32_t i2 = command_reader.integer_arguments[2];
    const float d = i2 <= 9 ? 0.03f : i2 <= 19 ? 0.02f : 0.01f;
    // At 150 units per cm a step of 0.03 cm is 4.5, cut to 4 pixels, so the line width becomes 4 /
    // 150 cm. The lower bound of 1 keeps a coarse page from getting a step of zero.
    e.raster_step = std::max(static_cast<int32_t>(e.units_per_cm * d), 1);
    e.line_width = static_cast<float>(e.raster_step) / e.units_per_cm;
    select_region(kWindowRegion);
}

// Uses the job left open by set-up or opens one itself. The region and line width are set before
// the replay and put back after the job is closed, or later screen drawing would use the printer's
// settings.
void print() {
    PrinterWords& w = printer_words;
    if (w.printer_open == 0) {
        w.printer_open = 1;
        if (!open_printer(false)) {
            w.printer_open = 0;
            control_block.status = kStatusDeviceNotInstalled;
            return;
        }
    }
    PEMPTY(0);
    WINFUN(WindowService::busy_cursor);
    TXTWDW(1);
    hooks.SFINTA(PanelStatus::busy);
    select_region(printer_region);
    set_line_width(device_table.raster_step);
    HPRED(10);
    WINFUN(WindowService::normal_cursor);
    const PrintOutcome outcome = close_printer();
    w.printer_open = 0;
    select_region(kWindowRegion);
    set_line_width(1);
    hooks.SFINTA(PanelStatus::idle);
    plot_file.append_mark = 0;
    // A page that did not reach the spooler is said, never passed over in silence.
    switch (outcome) {
        case PrintOutcome::spooled: break;
        case PrintOutcome::kept: WRITS(kMessageNotPrintedWithoutDisplay); break;
        case PrintOutcome::no_spooler: WRITS(kMessageNotPrinted); break;
        case PrintOutcome::not_taken:
        case PrintOutcome::no_job: WRITS(-kMessageNotPrinted); break;
    }
    // A kept page counts as success although a message is shown. On success the status word is
    // left as it was, not cleared.
    if (outcome != PrintOutcome::spooled && outcome != PrintOutcome::kept) control_block.status = 1;
}

// The drawing area on the screen: columns x min to x max, rows from the top.
void drawing_rectangle(int& x0, int& top, int& x1, int& bottom) {
    // With yw = 479 and y limits 50 to 450 the rows run from 29 to 429.
    const DeviceEntry& e = selected_entry();
    const int yw = window_y_max();
    x0 = limit_min(e.x_limit);
    x1 = limit_max(e.x_limit);
    top = yw - limit_max(e.y_limit);
    bottom = yw - limit_min(e.y_limit);
}

std::string current_file_name() {
    return std::string(trim_file_name(file_name_block.requested_file_name.view()));
}

}  // namespace

// Requests below 5 need the printer as the device; 5 and 6 work with any selected device, whose
// limits give the rectangle.
void WINPRT(int k) {
    const int kp = std::abs(k);
    if (kp < 5 && device_table.windows_printer != 8) return;
    PrinterWords& w = printer_words;
    switch (kp) {
        case 1: set_up(); return;
        case 2: print(); return;
        case 4:
            if (w.printer_open != 0) close_printer_only();
            w.printer_open = 0;
            return;
        case 5: {
            // The picture is put back first, or the text would be copied along with it.
            TXTWDW(1);
            int x0 = 0, top = 0, x1 = 0, bottom = 0;
            drawing_rectangle(x0, top, x1, bottom);
            select_region(kWindowRegion);
            if (k > 0) {
                // The unit is closed before the file is opened by name; the import does the same.
                CLOSEF(control_block.foreign_file_unit);
                export_bmp(current_file_name(), x0, top, x1, bottom);
            } else {
                graphics_to_clipboard(x0, top, x1, bottom);
                w.clipboard_filled = 1;
            }
            return;
        }
        case 6: {
            int x0 = 0, top = 0, x1 = 0, bottom = 0;
            drawing_rectangle(x0, top, x1, bottom);
            select_region(kWindowRegion);
            if (k > 0) {
                CLOSEF(control_block.foreign_file_unit);
                import_bmp(current_file_name(), x0, top);
            } else if (w.clipboard_filled != 0) {
                clipboard_to_screen_block(x0, top);
                // One copy to the clipboard allows one paste. Without a copy made through request
                // 5 nothing is pasted.
                w.clipboard_filled = 0;
            }
            // Saves the new picture under the text area. Without this a later put-back would bring
            // the old picture into that corner.
            TXTWDW(0);
            return;
        }
        default: return;
    }
}

// ---- The printer page behind the device layer -------------------------------------------

bool PrinterWriter::end() const {
    HPEND();
    WINPRT(4);
    return true;
}

// Keeps the start point for the next draw in page pixels, and moves the preview pen in its own
// coordinates.
void PrinterWriter::move() const {
    device_layer.printer_x = device_point(pen.move_x);
    device_layer.printer_y = device_point(pen.move_y);
    screen_move_to(preview_x(pen.move_x), preview_y(pen.move_y));
}

void PrinterWriter::draw() const {
    ++device_layer.lines_drawn;
    // The printer page: its own y limit, the colour of the palette entry.
    const int32_t x2 = device_point(pen.draw_x), y2 = device_point(pen.draw_y);
    const int32_t yd = selected_entry().y_limit;
    const int previous = selected_region();
    // The region is selected for each line and the previous one put back, so drawing in between is
    // not diverted. If the page cannot be selected the line is dropped, but the end point below
    // still becomes the next start.
    if (select_region(3)) {
        draw_line(device_layer.printer_x, yd - device_layer.printer_y, x2, yd - y2,
                  palette_rgb(device_layer.colour_index));
        select_region(previous);
    }
    device_layer.printer_x = x2;
    device_layer.printer_y = y2;
}

// Takes effect with the next draw, which looks the colour up in the palette.
void PrinterWriter::colour() const { device_layer.colour_index = pen.pen_word; }

void PrinterWriter::palette_entry() const {
    // Entry 0 is not stored, so a plot file cannot change the background; its index is set to -1
    // instead.
    if (pen.entry_index == 0) {
        pen.entry_index = -1;
        return;
    }
    store_palette_entry(pen.entry_index, pen.entry_r, pen.entry_g, pen.entry_b);
}

}  // namespace gittron
