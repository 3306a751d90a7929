#include "app/program_hooks.hpp"

#include "analysis/analysis_hooks.hpp"
#include "devices/device_hooks.hpp"
#include "shell/write_failures.hpp"

namespace gittron {

void install_program_hooks() {
    install_device_hooks();
    install_analysis_hooks();
    install_write_failure_reporting();
}

}  // namespace gittron
