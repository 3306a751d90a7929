// The U group as far as it is built: replaying a command file ("Use Commf"), recording an
// Echo file, and the read commands ("USE INPTF", "Use Xtaldataf") of the data-set reader.
// The other U commands are recognised and answered with message 316 until the file
// command group is built.
#pragma once

#include <cstdint>

namespace gittron {

// Group handler: result in/out (kGroupDone, or kGroupUnrecognised: the reader shows message 303).
void RDCO21(int32_t& result);

}  // namespace gittron
