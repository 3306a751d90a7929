// The read commands of the U group: "USE INPTF" (U I, a '+' behind the second word
// appends) and "Use Xtaldataf" (U X, a foreign structure file). The U group handler runs
// its common steps (line end, command input unit, quoted name, remembered letter) and then
// calls this entry.
#pragma once

#include <cstdint>

namespace gittron {

// second_letter: letter code of I or X; previous_letter: the remembered file letter as it
// was before the common steps (put back when the command fails). Reads the integer
// arguments of the command reader; status word as the file manager and the reader leave it.
// A format number above 6 ("Use Xtaldataf") or a read code above 999 ("USE INPTF") names
// no format: message 343 (-343) and status word 1, before any file is opened.
void read_structure_command(int32_t second_letter, int32_t previous_letter);

}  // namespace gittron
