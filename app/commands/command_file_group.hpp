// The Y group: command-file control (wait, device and parameter conditions, marker,
// return, window line, merge, system call, parameter copy and parameter save).
#pragma once

#include <cstdint>

namespace gittron {

// Group handler: result in/out (kGroupDone, kGroupUnrecognised, or kGroupEndCommandFile: end the
// current command file).
void RDCO25(int32_t& result);

}  // namespace gittron
