#include "shell/hooks.hpp"

namespace gittron {

Hooks hooks;

}  // namespace gittron
