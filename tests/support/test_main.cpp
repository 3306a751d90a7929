// Test entry. Every test starts from freshly initialised global blocks (the fixtures call
// reset_all_blocks()). A test program above the shell installs the hooks of the layers it
// links, as the program does at start-up (GITTRON_TEST_HOOKS: 1 devices, 2 devices and
// analysis, 3 the whole program); the shell's own tests run on the hooks' stand-ins.
#include <gtest/gtest.h>

#if GITTRON_TEST_HOOKS == 3
#include "app/program_hooks.hpp"
#elif GITTRON_TEST_HOOKS >= 1
#include "devices/device_hooks.hpp"
#if GITTRON_TEST_HOOKS == 2
#include "analysis/analysis_hooks.hpp"
#endif
#endif

int main(int argc, char** argv) {
#if GITTRON_TEST_HOOKS == 3
    gittron::install_program_hooks();
#elif GITTRON_TEST_HOOKS >= 1
    gittron::install_device_hooks();
#if GITTRON_TEST_HOOKS == 2
    gittron::install_analysis_hooks();
#endif
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
