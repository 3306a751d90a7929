// The panel's input method: SURFSE waits for keys and clicks while the panel is active and
// builds the input line from them in the message line, as typed text of the command
// language or as the answer to the prompt that waits. Nothing runs here: the command reader
// takes the line like a typed one, so everything the panel does is logged and replays
// without it.
#pragma once

#include <cstdint>

namespace gittron {

void SURFSE();

// The message line built from a click at window pixel (x, y) with button 12 (left) or 13
// (right); true when the line is complete. For tests of single clicks.
bool panel_click(int32_t x, int32_t y, int32_t button);

// A slot auto-repeat waits this long before the first repeat, then repeats at this pace
// (clock milliseconds).
inline constexpr int32_t kRepeatDelay = 500;
inline constexpr float kRepeatPace = 0.1f;

}  // namespace gittron
