/*
 * Assigns five functions of the analysis code to the shared hooks; a second call stores the same
 * values and changes nothing.
 */
#include "analysis/analysis_hooks.hpp"

#include "analysis/parameter_bounds.hpp"
#include "analysis/parameter_changer.hpp"
#include "analysis/selection.hpp"
#include "shell/hooks.hpp"

namespace gittron {

void install_analysis_hooks() {
    hooks.CHAPAR = CHAPAR;
    hooks.DECAST = DECAST;
    hooks.zpar_value_taken = zpar_value_taken;
    hooks.bounded_style_code = bounded_style_code;
    hooks.bounded_bond_radius = bounded_bond_radius;
}

}  // namespace gittron
