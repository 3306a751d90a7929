/*
 * Fills an atom's radius and colour code by looking its element code up in the element table; the
 * two table helpers change nothing, and DEFPAR writes both fields together at its end.
 */
#include "analysis/element_defaults.hpp"

#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/element_table.hpp"
#include "common/model_flag_words.hpp"
#include "common/parameter_block.hpp"
#include "structure/atom_flags.hpp"

namespace gittron {

int32_t element_entry_exact(int32_t element_code) {
    for (int32_t n = 1; n <= kElementCount; ++n) {
        if (element_table.symbol_code[n] == element_code) return n;
    }
    return 0;
}

float element_radius(int32_t entry, bool ionic) {
    if (entry < 1 || entry > kElementCount) return 0.0f;
    const int32_t packed = std::abs(element_table.packed_radii[entry]);
    // The upper digits hold the van der Waals radius and the lower four the ionic one, in
    // thousandths: 17000680 would give 1.7 or 0.68.
    return static_cast<float>(ionic ? packed % 10000 : packed / 10000) / 1000.0f;
}

void DEFPAR(int32_t& atom, int32_t& keep) {
    if (atom < 1 || atom > kAtomLimit) return;
    // The request goes through the shared flag_call block, so both numbers must be set before
    // FLAGG runs.
    flag_call.flag_number = kFlagExpand;
    flag_call.atom_number = atom;
    int32_t test = 0;
    FLAGG(test);
    const bool ionic = flag_call.answer != 0;
    const int32_t entry = element_entry_exact(atom_table.element_code[atom]);
    float radius = 0.0001f;
    int32_t colour = 1;
    if (entry != 0) {
        radius = element_radius(entry, ionic);
        colour = element_table.colour_code[entry];
    } else if (keep != 0) {
        return;
    }
    // The fallback radius is divided too, so 0.0001 becomes 0.00002.
    if (parameters.model_code % 10 == 0) radius /= 5.0f;
    atom_table.radius[atom] = radius;
    atom_table.colour_code[atom] = colour;
}

}  // namespace gittron
