// The view command groups: R (rotate), T (translate and others), I (mirror) run inline by
// the command reader; RDCO01 (group A: planes, alignment, bonds, hydrogens) and RDCO04
// (group D: shifts and reference atom lists) are group handlers.
#pragma once

#include <cstdint>

namespace gittron {

void run_i_group();
void run_r_group();
void run_t_group();

// Group handlers: result kGroupDone or kGroupUnrecognised (message 303); RDCO01 also
// kGroupReadMore (the reader runs "USE INPTF" with the append marker) and
// kGroupSelectionRefused (message 304).
void RDCO01(int32_t& result);
void RDCO04(int32_t& result);

}  // namespace gittron
