// The plot-file command ("USE Plotf"): begin a new plot file or continue an existing one
// on the selected file device, or send it to the printer port.
#pragma once

#include <cstdint>

namespace gittron {

// argument 0 begins a new plot file, 1 reopens an existing one and continues it; 2 and
// more close the plot file, copy it to the printer port of the device (the Windows
// printer prints it instead) and reopen it for further pictures. Message 312 on a device
// without plot files, and for 2 and more on the metafile device. Reporting the stored
// name (negative arguments) stays with the file command group.
void plot_file_command(int32_t argument);

}  // namespace gittron
