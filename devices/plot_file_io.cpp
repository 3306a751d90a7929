/*
 * Common ground of the plot-file writers: opening the file, resetting the writer's state, filling
 * the output line, sending the palette, choosing the picture to erase and showing a file on the
 * screen. PlotFileWriter's default calls chain the steps of a particular writer, such as begin,
 * write and preview for a move. Success travels in control_block.status, where 0 lets the caller
 * go on. The read-back pair switches pen.device_code for a while and has to be called in matching
 * order.
 */
#include "devices/plot_file_io.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_steps.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "devices/pen_plot.hpp"
#include "devices/plot_file_state.hpp"
#include "devices/text_area.hpp"
#include "platform/runtime_units.hpp"
#include "shell/hooks.hpp"
#include "shell/file_manager.hpp"
#include "shell/messages.hpp"
#include "shell/unbuilt_services.hpp"
#include "shell/write_failures.hpp"

namespace gittron {

namespace {
}

// Calls MACH twice when no file question is pending: first with status -1, then, after the present
// file is finished, with status 1. A pending question skips the first call and enters the second
// with status 0.
bool open_plot_file(int k, void (*finish)()) {
    const int action = k >= 0 ? 15 : -15;
    control_block.status = 0;
    if (control_block.file_question_state == 0) {
        control_block.status = -1;
        MACH(action);
        if (control_block.status != 0) return false;
    }
    // The present file is finished only once the first call has left status 0, so a refusal there
    // does not touch it.
    if (parameters.open_plot_file_device != 0) finish();
    control_block.status = control_block.file_question_state == 0 ? 1 : 0;
    MACH(action);
    if (control_block.status != 0 || !unit_is_open(control_block.plot_file_unit)) {
        WRITS(kMessageInappropriateFile);
        // MACH may leave status 0 although the unit is not open; callers test the status, so it
        // has to show the failure.
        if (control_block.status == 0) control_block.status = 1;
        return false;
    }
    // The writers do not look at each record's result: failures are reported after the command.
    set_unit_write_behind(control_block.plot_file_unit, true);
    return true;
}

void append_to_output_line(std::string_view s) {
    PlotFileState& p = plot_file;
    // Positions count from 1, and width + 1 means full. With 3 columns left, a text of 5 is cut to
    // 3, and later texts are ignored until the position is reset.
    if (p.line_position < 1 || p.line_position > kPlotLineWidth) return;
    const std::size_t room = static_cast<std::size_t>(kPlotLineWidth - p.line_position + 1);
    const std::size_t n = std::min(s.size(), room);
    if (n == 0) return;
    std::memcpy(p.output_line.data() + (p.line_position - 1), s.data(), n);
    p.line_position += static_cast<int32_t>(n);
}

void reset_plot_writer() {
    PlotFileState& p = plot_file;
    p.last_x = p.last_y = 0;
    p.true_x = p.true_y = 0;
    p.clip_x = p.clip_y = 0;
    // With a move pending, the first draw on the page is preceded by a move, whatever the zeros
    // above say.
    p.move_pending = 1;
    p.absolute_limit = kAbsoluteMoveLimit;
    // Starts one above absolute_limit, as if the limit had already been passed.
    p.relative_moves = kAbsoluteMoveLimit + 1;
    p.line_position = 1;
    p.mark_count = 0;
    p.lines_since_mark = 0;
    p.last_pen = -9;
}

void send_palette(int first, bool send) {
    const int32_t dcc = std::abs(device_table.entry[device_table.screen_device].colour_code);
    // The code holds steps in its thousands and colours in the rest: 40006 gives 40 * 6 + 2 = 242
    // as the top entry. The top is updated even when nothing is sent.
    const int steps = dcc / 1000;
    plot_file.palette_top = std::min(steps * (dcc % 1000) + 2, kPaletteEntries - 1);
    if (!send) return;
    const bool grey = device_table.shading_units != 0;
    for (int i = first; i <= plot_file.palette_top; ++i) {
        // In grey, only the entries up to steps + 1 and the top one are sent.
        if (grey && i > steps + 1 && i != plot_file.palette_top) continue;
        pen.entry_index = i;
        const int32_t code = pen.device_code;
        pen.device_code = device_table.screen_device == 1 ? 0 : device_table.screen_device;
        GRAFTM(GraphicsService::read_back);
        // The entry is read under the screen's code but sent under the plot device's, so the code
        // must be back before the next call.
        pen.device_code = code;
        GRAFTM(GraphicsService::palette_entry);
    }
}

int32_t erase_target() {
    PlotFileState& p = plot_file;
    // An erase count of 3 with 5 marks leaves 2 and returns mark 3. Both words are written back,
    // so a further call would return mark 2.
    const int32_t e = std::max(std::abs(p.erase_count) - 1, 0);
    p.erase_count = e;
    p.mark_count = std::max(p.mark_count - e, 1);
    return p.mark_count;
}

bool no_picture_to_erase(int32_t word) {
    if (plot_file.mark_count > 0) return false;
    if (word == 0) WRITS(kMessagePrinterFileReadError);
    return true;
}

int32_t begin_read_back(int k, int32_t code) {
    pen.entry_index = 0;
    // The caller must hand this code to end_read_back, which restores it.
    const int32_t saved = pen.device_code;
    pen.device_code = code;
    if (k <= 0) {
        GRAFTM(GraphicsService::on);
    } else {
        if (k == 1) GRAFTM(GraphicsService::on);
        pen.pen_word = 0;
        NEWCOL();
        TXTWDW(1);
    }
    return saved;
}

void end_read_back(int k, int32_t saved_code, bool printer) {
    if (k <= 0) {
        GRAFTM(GraphicsService::off);
        if (!printer) hooks.SFINTA(PanelStatus::idle);
    } else {
        // The pen colour is set again while the screen's code is still in force; the saved code
        // returns last.
        int32_t n = dot_raster.pen_colour;
        GRAJ(n);
        pen.pen_word = n;
        NEWCOL();
        if (k == 1) GRAFTM(GraphicsService::off);
    }
    if (!printer) TXTWDW(0);
    pen.device_code = saved_code;
}

void refuse_continuation() {
    // The file is left as it is, and the pictures meant for it go nowhere.
    report_file_refused(unit_path(control_block.plot_file_unit), "not a plot file of this device to continue");
    CLOSEF(control_block.plot_file_unit);
    // With no device recorded as open, the next open_plot_file does not call finish for this file.
    parameters.open_plot_file_device = 0;
    plot_file.mark_count = 0;
    WRITS(kMessageInappropriateFile);
    control_block.status = 1;
}

void PlotFileWriter::begin() const {
    open(0);
    if (control_block.status == 0) MONIT(0);
}

void PlotFileWriter::begin_file(int op) const {
    open(op);
    if (control_block.status == 0 && op > 0) MONIT(0);
}

bool PlotFileWriter::end() const {
    close();
    return true;
}

bool PlotFileWriter::erase(int32_t& word) const {
    erase_file(word);
    return true;
}

void PlotFileWriter::move() const {
    begin_move();
    write();
    preview_move();
}

void PlotFileWriter::draw() const {
    begin_draw();
    write();
    preview_draw();
}

void PlotFileWriter::colour() const {
    select_colour();
    preview_colour();
}

void PlotFileWriter::preview_dot() const { screen_dot(preview_x(pen.draw_x), preview_y(pen.draw_y)); }

void preview_point(int64_t x, int64_t y, float& sx, float& sy) {
    // The quotient is cut toward zero before the shift: 1003 with factor 4 and minimum 10 gives
    // 250 + 10 = 260. The factor must not be 0.
    const MonitorPreview& p = device_table.preview;
    sx = static_cast<float>(static_cast<int64_t>(static_cast<float>(x) / p.factor) + p.x_min);
    sy = static_cast<float>(static_cast<int64_t>(static_cast<float>(y) / p.factor) + p.y_min);
}

void pen_to(bool draw, float x, float y) {
    if (draw) {
        pen.draw_x = x, pen.draw_y = y;
        DRAWP();
    } else {
        pen.move_x = x, pen.move_y = y;
        MOVEP();
    }
}

}  // namespace gittron
