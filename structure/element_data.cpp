/*
 * Looks up an element by its symbol code and writes radius, tolerance factor and, in mode 0,
 * colour into the atom table. IDATM scans for the entry once; flag_call.answer then chooses which
 * radius is taken from its packed value, while entry 0 gets fixed fallback values.
 */
#include "structure/element_data.hpp"

#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/element_table.hpp"
#include "common/model_dataset.hpp"
#include "common/model_flag_words.hpp"
#include "platform/record_format.hpp"
#include "structure/model_messages.hpp"

namespace gittron {

int32_t element_entry(int32_t element_code) {
    const int32_t code = std::abs(element_code);
    for (int32_t n = 1; n <= kElementCount; ++n) {
        if (element_table.symbol_code[n] == code) return n;
    }
    return 0;
}

float tolerance_factor_of_entry(int32_t n) {
    if (n == 0) return 0.64f;
    if (n == 1) return 0.2975f;
    // Rises by 0.00375 per entry from 0.4225 at entry 6; entry 26 gives 20 * 0.00375 + 0.4225 =
    // 0.4975.
    return static_cast<float>(n - 6) * 0.00375f + 0.4225f;
}

void IDATM(int32_t& mode, int32_t& element_code, int32_t& atom) {
    if (atom < 1 || atom > kAtomLimit) return;
    const bool ionic = flag_call.answer != 0;
    const int32_t n = element_entry(element_code);
    if (n != 0) {
        const int32_t packed = element_table.packed_radii[n];
        atom_table.element_radius[atom] = ionic ? ionic_radius_of(packed) : vdw_radius_of(packed);
        atom_table.tolerance_factor[atom] = tolerance_factor_of_entry(n);
        if (mode == 0) atom_table.colour_code[atom] = element_table.colour_code[n];
        return;
    }
    if (mode == 0) {
        model_make_room(1);
        RecordWriter line;
        line.x(2).lit("*** unknown chem. symbol for atom no. ").i(3, data_set.running_atom_count).lit(" ***");
        model_show_line(line.str());
    }
    atom_table.element_radius[atom] = 2.2f;
    // Only this ionic fallback writes radius; a known element leaves it as it was.
    if (ionic) atom_table.radius[atom] = 0.8f;
    atom_table.tolerance_factor[atom] = 0.64f;
    if (mode == 0) atom_table.colour_code[atom] = 1;
}

}  // namespace gittron
