// Element data of atoms: IDATM looks an element code up in the element table and sets the
// atom's element radius, bond tolerance factor and (mode 0) colour code.
#pragma once

#include <cstdint>

namespace gittron {

// Entry (atomic number 1..96) whose symbol code equals |element code|; 0 when none.
int32_t element_entry(int32_t element_code);
// Bond tolerance factor of entry n (0.64 for an unknown element, n = 0).
float tolerance_factor_of_entry(int32_t n);

// mode 0: builder (reports an unknown symbol, sets the colour code); mode 1: no message,
// no colour. The ionic choice is flag_call.answer (non-zero = ionic).
void IDATM(int32_t& mode, int32_t& element_code, int32_t& atom);

}  // namespace gittron
