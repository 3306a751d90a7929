// U O (and K O): writes the output data set, the program's own data set or a crystal data
// set, on the OutData file.
#pragma once

namespace gittron {

// Integer argument 1: below 0 reports the OutData name; 0 and 9 the own data set, above 9
// the own data set in layout 92; 1 to 8 the crystal data set of variant min(n, 3).
void output_data_set_command();

}  // namespace gittron
