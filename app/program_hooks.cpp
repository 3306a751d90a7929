#include "app/program_hooks.hpp"

#include "analysis/analysis_hooks.hpp"
#include "devices/device_hooks.hpp"
#include "render/render_hooks.hpp"
#include "shell/write_failures.hpp"
#include "structure/structure_hooks.hpp"

namespace gittron {

void install_program_hooks() {
    install_structure_hooks();
    install_device_hooks();
    install_render_hooks();
    install_analysis_hooks();
    install_write_failure_reporting();
}

}  // namespace gittron
