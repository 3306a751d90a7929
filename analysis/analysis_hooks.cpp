#include "analysis/analysis_hooks.hpp"

#include "analysis/parameter_changer.hpp"
#include "analysis/selection.hpp"
#include "shell/hooks.hpp"

namespace gittron {

void install_analysis_hooks() {
    hooks.CHAPAR = CHAPAR;
    hooks.DECAST = DECAST;
}

}  // namespace gittron
