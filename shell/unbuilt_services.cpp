/*
 * Gives the parameter words declared in the header their storage.
 */
#include "shell/unbuilt_services.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(StandInParameterWords, stand_in_parameters);

}  // namespace gittron
