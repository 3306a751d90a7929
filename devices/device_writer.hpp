// The writer interface: one class per output format behind the device layer. INTEP, MOVEP,
// DRAWP, SDOTP, NEWCOL and GRAFTM (devices/device_layer.hpp) take the writer of the device
// code in the pen words and call it; each writer does what its format does with the call
// and nothing where the format has nothing to do (the defaults).
//
// A writer reads its inputs from the pen words (move point, draw point, pen word, colour
// entry) as the routines of its format do, and keeps no state of its own: what a format
// carries from one call to the next lives in its block (plot_file, hpgl, metafile,
// device_layer), which reset_all_blocks() resets. The calls must come in drawing order,
// since relative coordinates, pending lines and the last colour depend on the one before.
//
// A new output format: a kind (common/device_kind.hpp) with its device-table entry
// (common/device_table.cpp), one class deriving from DeviceWriter (or PlotFileWriter for a
// plot file, devices/plot_file_io.hpp), and one row in the writer table
// (devices/device_writers.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/device_kind.hpp"

namespace gittron {

class DeviceWriter {
public:
    virtual ~DeviceWriter() = default;

    // ---- Picture control (INTEP) ----
    // Begins the device: a plot file opens a new file and draws the monitor frame, the
    // screen sends its palette.
    virtual void begin() const {}
    // A new plot file (op > 0) or the existing one reopened and continued (op < 0).
    virtual void begin_file(int /*op*/) const {}
    // Closes the device's plot file; false when the device keeps none.
    virtual bool end() const { return false; }
    // Takes back pictures of the plot file: word 0 the last ones (the erase count), 1 and
    // 2 the one being drawn (2 while the graphics are on). A word left at 0 asks the caller
    // to draw the monitor frame and replay the file. False when the device keeps no file.
    virtual bool erase(int32_t& /*word*/) const { return false; }
    // Draws the plot file on the monitor preview.
    virtual void replay() const {}
    // Marks the start of a picture in the plot file.
    virtual void mark() const {}
    // PCL 5 raster rows follow (op > 0) or end (op < 0).
    virtual void raster(int /*op*/) const {}
    // Writes the pending output line; for_read_back before the file is read back.
    virtual void flush(bool /*for_read_back*/) const {}

    // ---- Pen (MOVEP, DRAWP, SDOTP, NEWCOL) ----
    virtual void move() const {}    // pen up to the move point
    virtual void draw() const {}    // a line from the pen position to the draw point
    virtual void dot() const {}     // one dot at the draw point
    virtual void colour() const {}  // the colour in the pen word

    // ---- Graphics services (GRAFTM) ----
    virtual void clear() const {}          // the drawing area cleared (text lines are reset by the caller)
    virtual void palette_entry() const {}  // the colour entry into the palette
    virtual void background() const {}     // the colour entry as the background
    virtual void read_back() const {}      // R, G, B of the colour entry's index from the palette
    virtual void fill() const {}           // the rectangle between the move point and the draw point
};

// The writer of each kind, in the order of DeviceKind (devices/device_writers.cpp); the
// device layer looks a writer up for every point, so the lookup is inline.
extern const DeviceWriter* const kWriterOfKind[kDeviceKinds];

// The writer of a kind (a kind outside the table: the last row's).
inline const DeviceWriter& device_writer(DeviceKind kind) {
    constexpr auto kRows = static_cast<std::size_t>(kDeviceKinds);
    const auto row = static_cast<std::size_t>(kind);
    return *kWriterOfKind[row < kRows ? row : kRows - 1];
}
// The writer of each device code 0 to 9: device_writer(kind_of_device_code(code)) at once.
extern const DeviceWriter* const kWriterOfCode[kNoDevice + 1];
// The writer of the output being drawn to (the pen words' device code).
inline const DeviceWriter& current_writer() {
    const auto code = static_cast<std::uint32_t>(pen.device_code);
    return code <= static_cast<std::uint32_t>(kNoDevice) ? *kWriterOfCode[code] : device_writer(DeviceKind::unknown);
}

}  // namespace gittron
