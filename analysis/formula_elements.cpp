#include "analysis/formula_elements.hpp"

#include <algorithm>

#include "common/atom_table.hpp"
#include "common/element_table.hpp"
#include "common/model_dataset.hpp"

namespace gittron {

GITTRON_BLOCK(FormulaList, formula_list);

namespace {

// Symbols sort by their first letter, then by the second (N before Na): the code keeps the
// first letter in its low two digits.
int32_t hill_key(int32_t code) { return code / 100 + 100 * (code % 100); }
bool before_in_hill_order(int32_t a, int32_t b) { return hill_key(a) < hill_key(b); }

int32_t atomic_number_of(int32_t code) {
    for (int32_t z = 1; z <= kElementCount; ++z)
        if (element_table.symbol_code[z] == code) return z;
    return 0;
}

}  // namespace

void FORMEL(int32_t& count, int32_t mode) {
    const int32_t carbon = element_table.symbol_code[6];
    const int32_t hydrogen = element_table.symbol_code[1];
    int32_t first = 1;
    int32_t last = atoms_in_use();
    if (mode < 0) {
        first = std::max(data_set.first_atom, 1);
        last = std::min(data_set.running_atom_count, last);
    }
    bool has_carbon = false;
    bool has_hydrogen = false;
    int32_t others = 0;
    int32_t* const work = formula_list.work_code.begin();
    for (int32_t i = first; i <= last; ++i) {
        const int32_t code = element_of(i);
        if (code == 1) continue;
        if (code == carbon) { has_carbon = true; continue; }
        if (code == hydrogen) { has_hydrogen = true; continue; }
        if (std::find(work, work + others, code) != work + others) continue;
        if (others < kFormulaLimit) {
            formula_list.work_code[++others] = code;
            continue;
        }
        // Full: keep the codes that come first in Hill order.
        int32_t* last_in_order = std::max_element(work, work + others, before_in_hill_order);
        if (before_in_hill_order(code, *last_in_order)) *last_in_order = code;
    }
    // Carbon and hydrogen keep their places even when more than 20 elements occur; the
    // list then ends after the first 20 in Hill order.
    count = 0;
    if (has_carbon) formula_list.atomic_number[++count] = 6;
    if (has_hydrogen) formula_list.atomic_number[++count] = 1;
    std::sort(work, work + others, before_in_hill_order);
    for (int32_t k = 1; k <= others && count < kFormulaLimit; ++k)
        formula_list.atomic_number[++count] = atomic_number_of(formula_list.work_code[k]);
}

}  // namespace gittron
