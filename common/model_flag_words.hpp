// Atom-flag call words (for FLAGG and the ionic choice of IDATM) and the atom label text
// that LISTHR makes (its atom and group words are in the parameter block).
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

struct AtomFlagCallWords {
    int32_t flag_number = 0;
    int32_t answer = 0;
    int32_t action = 0;
    int32_t atom_number = 0;
};

struct AtomLabelWords {
    FixedText<6> label_text{};
};

extern AtomFlagCallWords flag_call;
extern AtomLabelWords label_words;

}  // namespace gittron
