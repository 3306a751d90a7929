// The cursor: the user points at a place of the picture with the mouse or the keys (with a
// read-out of where it stands on request), and the position and the key that ended it go
// into the log and the Echo file as a cursor line, from which a replay takes them back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gittron {

struct CursorWords {
    int32_t key = 0;     // status code that ended the cursor
    int32_t result = 0;  // 0 while the cursor runs; 10 when a replayed cursor line gave the position
    // Set by the control panel: 0 normal (replay, refusal and recording apply only here);
    // negative: the cursor ends after one mouse poll (-1 also keeps the screen position);
    // positive: the key codes 8, 13 and all above 31 end the cursor.
    int32_t mode = 0;
    // Picture area of the control panel in pixels.
    int32_t panel_x_min = 0, panel_x_max = 0, panel_y_min = 0, panel_y_max = 0;
};

extern CursorWords cursor_words;

// k = |k|: k < 2 switches graphics on and off around the cursor, k = 0 also scales the
// read-out for the picture, k = 2 first moves the mouse pointer to the cursor. The result is
// in the cursor device position (device table) and the cursor key; the status word holds
// the key too.
void CURSOR(int k);
// Sets the pen word to a cursor colour that stands out against the background.
void CRSCOL();

// The cursor line ('#',2I6,I3), and its reading: true only when the three fields hold numbers.
std::string cursor_line(int32_t x, int32_t y, int32_t key);
bool read_cursor_line(std::string_view line, int32_t& x, int32_t& y, int32_t& key);

}  // namespace gittron
