// The plot-file command ("USE Plotf"): begin a new plot file or continue an existing one
// on the selected file device.
#pragma once

#include <cstdint>

namespace gittron {

// argument 0 begins a new plot file, 1 reopens an existing one and continues it. Message
// 312 on a device without plot files; arguments of 2 and more (sending the file to a
// printer port) answer message 316 until the printer-port copy is built. Reporting the
// stored name (negative arguments) stays with the file command group.
void plot_file_command(int32_t argument);

}  // namespace gittron
