// Steps that every plot-file writer and reader takes the same way: asking for and opening
// the file, the frame of a read-back, refusing a file that cannot be continued, and placing
// a point of the file on the screen preview.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/pen_words.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_writer.hpp"
#include "devices/plot_file_state.hpp"

namespace gittron {

// What every plot-file format does behind the device layer: a move or draw goes into the
// file and onto the monitor preview; beginning opens the file (a new one also draws the
// monitor frame). The format's routines open, write and colour; its class adds the rest.
class PlotFileWriter : public DeviceWriter {
public:
    void begin() const override;
    void begin_file(int op) const override;
    bool end() const override;                 // the file closed
    bool erase(int32_t& word) const override;  // pictures taken back by the format's erase
    void move() const override;
    void draw() const override;
    void colour() const override;  // the format's colour selection, then the preview's colour

protected:
    virtual void open(int k) const = 0;      // begin a new file (k >= 0) or continue one (k < 0)
    virtual void close() const = 0;          // finish and close the file
    virtual void erase_file(int32_t& word) const = 0;
    virtual void write() const = 0;          // the move (pen word 1) or draw (pen word 0) into the file
    virtual void select_colour() const = 0;  // the colour of the pen word into the file
    // A dot on the preview at the draw point (the file holds the dots in its own form).
    void preview_dot() const;
    // The steps of move, draw and colour around the format's own, for a format that makes
    // them without the virtual write and select_colour (they run for every point).
    static void begin_move() { pen.pen_word = 1; }
    static void preview_move() { screen_move_to(preview_x(pen.move_x), preview_y(pen.move_y)); }
    static void begin_draw() {
        ++device_layer.lines_drawn;
        pen.pen_word = 0;
    }
    static void preview_draw() { screen_line_to(preview_x(pen.draw_x), preview_y(pen.draw_y)); }
    // The same from the device_point of the move or draw point.
    static void preview_move_at(int32_t xd, int32_t yd) { screen_move_to(preview_x_of(xd), preview_y_of(yd)); }
    static void preview_draw_at(int32_t xd, int32_t yd) { screen_line_to(preview_x_of(xd), preview_y_of(yd)); }
    static void preview_colour() { device_layer.colour_index = pen.pen_word; }
};

// Opens the plot file on its unit in the "Printer" category: k >= 0 a new (or overwritten)
// file, k < 0 an existing one. Outside a device selection the name is asked for first; a
// plot file that is open is finished with `finish` before the new one is opened. False,
// with the status word set, when there is no file (message 319 when the opening failed).
bool open_plot_file(int k, void (*finish)());

// Puts text into the output line at the line position (what passes its end is dropped).
void append_to_output_line(std::string_view s);

// The line state of a new file: no mark yet, the first move absolute.
void reset_plot_writer();
// A colour selection by the pen word: before the first mark of a new file it is only kept
// for that mark; true when it differs from the colour last written (it then becomes that).
inline bool plot_colour_changes() {
    PlotFileState& p = plot_file;
    if (p.mark_count == 0) {
        p.deferred_colour = pen.pen_word;
        return false;
    }
    if (pen.pen_word == p.last_pen) return false;
    p.last_pen = pen.pen_word;
    return true;
}

// The palette top of the screen's colours (steps x main colours + 2) into the plot-file
// state; then, with send, each palette entry from `first` to it read back from the screen
// and handed to the device's palette entry (GRAFTM(palette_entry)). A grey palette sends only its first
// ramp and black.
void send_palette(int first, bool send = true);

// The mark that erasing the last pictures cuts at: as many pictures back from the last as
// the erase count says (one at least, the first picture at most). The erase count keeps
// one less than it asked for, the mark count becomes the target.
int32_t erase_target();
// An erase in a file that holds no picture yet: an erase of the last pictures (word 0) finds
// no mark to cut at and says so (message 317); nothing changes. True when there is none.
bool no_picture_to_erase(int32_t word);

// Start of a read-back: the device code becomes `code` (the screen, or the printer), and
// for k > 0 (the picture being erased) the background colour is selected; k = 1 and
// k <= 0 open the graphics bracket. Returns the device code to put back.
int32_t begin_read_back(int k, int32_t code);
// End of it: the bracket closed, for k > 0 the drawing colour selected again, the picture
// under the text area saved (not on the printer), the panel told (k <= 0, not on the printer).
void end_read_back(int k, int32_t saved_code, bool printer);

// A file that cannot be continued: it is closed as it is, with message 319.
void refuse_continuation();

// Screen point of the file point (x, y) on the preview, and the pen moved or drawn there.
void preview_point(int64_t x, int64_t y, float& sx, float& sy);
void pen_to(bool draw, float x, float y);

}  // namespace gittron
