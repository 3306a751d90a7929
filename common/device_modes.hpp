// The operations of the device layer's picture control (INTEP) and graphics services
// (GRAFTM), by name. They live here rather than beside the routines in devices/ because the
// shell reaches both routines through its hooks.
#pragma once

namespace gittron {

// INTEP(op): what happens to the picture and the plot file of the current device. Where a
// negative value is named, its sign is handed on to the plot-file writer.
enum class PictureControl : int {
    begin = 1,                   // begin the device: a new plot file (and the monitor frame), or the screen palette
    end = 2,                     // a plot-file device closes its file and stays in graphics; the screen goes to text mode
    end_in_text_mode = -2,       // close the file and switch to text mode (program end, exit dialog, file manager)
    begin_file = 3,              // begin a new plot file on the selected file device
    continue_file = -3,          // reopen the existing plot file and add to it
    erase_last = 4,              // take back the last picture or pictures (the erase count says how many)
    erase_current = 5,           // take back the picture being drawn
    erase_current_drawing = 6,   // the same while the graphics are on (no graphics on and off around it)
    mark = 7,                    // mark the start of a picture in the plot file
    raster_on = 8,               // PCL 5: raster rows follow
    raster_off = -8,             // PCL 5: back to HP-GL/2 lines
    flush = 9,                   // write the pending output line
    flush_for_read_back = -9,    // the same before the file is read back (the metafile ends its record too)
};

// GRAFTM(k): graphics services of the screen, and the palette of the plot files.
enum class GraphicsService : int {
    on = 1,              // graphics on (a notice when they were not switched off)
    off = 2,             // graphics off
    clear = 3,           // reset the text lines and clear the drawing area (or redraw the panel's picture)
    palette_entry = 4,   // the colour entry into the palette (index 0: the background)
    background = 5,      // the colour entry as the background, and the drawing area cleared
    load_palette = 6,    // make the whole palette effective
    read_back = 7,       // the colour entry's R, G, B from the palette
    fill = 8,            // fill the rectangle between the move point and the draw point
};

}  // namespace gittron
