#include "analysis/analysis_hooks.hpp"

#include "analysis/parameter_changer.hpp"
#include "shell/hooks.hpp"

namespace gittron {

void install_analysis_hooks() { hooks.CHAPAR = CHAPAR; }

}  // namespace gittron
