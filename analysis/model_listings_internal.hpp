// The listings of LIST that live in their own files.
#pragma once

#include <cstdint>

namespace gittron {

void list_files_and_device();     // file names per category, the device
void list_data_set();             // title, cell, counts and element parameters
void list_picture_geometry();     // pixel sizes, model extent, scale and drawing areas
void list_view_direction();       // view direction and its Miller index
void list_colours(int32_t n);     // 0 the hue table, n > 0 the ramp of main colour n

// Main colour and shade of a colour code; main colour 100 is shown as 99, the number that sets it.
int32_t shown_main_colour(int32_t colour_code);
int32_t shade_of(int32_t colour_code);

// A value in cm of the picture frame, measured from the device's low corner.
float from_low_corner_x(float v);
float from_low_corner_y(float v);

}  // namespace gittron
