// The view command groups: R (rotate), T (translate and others), I (mirror) run inline by
// the command reader; RDCO01 (group A: planes, alignment, bonds, hydrogens) and RDCO04
// (group D: shifts and reference atom lists) are group handlers.
#pragma once

#include <cstdint>

namespace gittron {

void run_i_group();
void run_r_group();
void run_t_group();

// Group handlers: result 0 done, 1 unrecognised (message 303); RDCO01 also 2 (read more:
// the reader runs "USE INPTF" with the append marker) and -1 (refused selection, 304).
void RDCO01(int32_t& result);
void RDCO04(int32_t& result);

}  // namespace gittron
