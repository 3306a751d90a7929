// Keyboard, mouse, clock: KEYCHK, MOUSEP, RDIN, TIMCHK, DATCHK, CHRPOS, SOUNDG, WAITSL.
#pragma once

#include <cstdint>

#include "common/fixed_text.hpp"

namespace gittron {

struct KeyboardBlock {
    // What RDIN met while reading the last line: Esc (or the end of a batch run's
    // input) cancelled it; characters were typed beyond column 80 and not stored.
    int32_t line_cancelled = 0;
    int32_t line_overflow = 0;
    // Mouse bounds and previous state of MOUSEP.
    int32_t mouse_x_min = 0, mouse_x_max = 0, mouse_y_min = 0, mouse_y_max = 0;
    int32_t previous_buttons = 0;
    int32_t previous_x = 0, previous_y = 0;
    int32_t sleeper_mark = 0;
    FixedText<8> date_text;
    FixedText<8> time_text;
};

extern KeyboardBlock keyboard_block;

// Status word from the next key: 1 Esc or resize, 2-13 interaction keys; mode 0 does
// nothing. Mode < 0 and 2 poll for Esc only: they take an Esc out of the key queue and
// leave every other key waiting in its order.
void KEYCHK(int mode);
namespace key_check {
inline constexpr int escape_only = -1;        // Esc polls during work
inline constexpr int nothing = 0;
inline constexpr int read_key = 1;            // window events, then the next key
inline constexpr int events_then_escape = 2;  // window events, then the Esc poll
// The line reader's poll: window events (the sleeper indicator), the resize flag used up,
// then the next key as typed into the key code; status 1 for Esc or a resize.
inline constexpr int typed_line = 3;
}  // namespace key_check
// 0 initialise bounds, 3 poll the pointer (and the sleeper), 5 move the pointer.
void MOUSEP(int mode);
// The sleeper's idle check: while the sleeper is armed and more than the idle limit has
// passed since the last key or button change, the sleep window opens (modal). MOUSEP looks
// only every (divider + 1)-th poll, which keeps it cheap in the renderer's loops; a reader
// that sleeps until the window has an event polls rarely and looks at each wake-up.
void check_sleeper_idle();
// Seconds until the idle check would open the sleep window (kNoSleep while it is not armed):
// the longest a reader may sleep without an event.
inline constexpr double kNoSleep = 1.0e9;
double seconds_until_sleep();
// The character a key types into a line (keypad digits type digits; a tab stays a tab), 0
// for keys that type nothing: the other keys below 32 and the special keys above 255
// (arrows, function keys, Home, Delete ...), which have no meaning in a typed line.
int typed_character(int key);
// One typed line into the message line (through the control panel while it is active).
// Esc cancels the line (blank, line_cancelled set); special keys type nothing. Between keys
// it sleeps until the window has an event; each poll shows the sleeper indicator (in its
// mode) and uses up a resize, which belongs to the typing, not to the work the line starts.
void RDIN();
// Clock of the control block := milliseconds.
void TIMCHK(int k);
// Date text and time text.
void DATCHK();
// Text cell under the mouse: column of the line buffer (1-78) and text row (1 the top row).
void CHRPOS(int32_t& col, int32_t& row);
void SOUNDG();
// Waits s seconds; negative: calibrated busy wait without the clock. Without a display
// nothing waits.
void WAITSL(float s);

}  // namespace gittron
