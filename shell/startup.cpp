#include "shell/startup.hpp"

#include <cmath>

#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "platform/system_services.hpp"
#include "shell/character_table.hpp"
#include "shell/keyboard.hpp"
#include "shell/text_lines.hpp"

namespace gittron {

void SETPRM() {
    control_block.system_code = 5;
    control_block.raster_system_word = 1;
    control_block.panel_system_word = 1;

    // Machine speed: sine evaluations per second. A short loop timed on the fine clock
    // gives the same rate as a long one on the millisecond clock, without a pause at start
    // (10,000 evaluations take a few tenths of a millisecond).
    constexpr int32_t kSpeedLoops = 10000;
    TIMCHK(0);
    control_block.clock_mark = control_block.clock;
    const double started = CLOCK();
    volatile double sink = 0.0;
    for (int32_t i = 1; i <= kSpeedLoops; ++i) sink = std::sin(static_cast<double>(i));
    (void)sink;
    const double seconds = CLOCK() - started;
    TIMCHK(0);
    control_block.machine_speed = 0;
    if (seconds > 1.0e-6) {
        control_block.machine_speed = static_cast<int32_t>(std::fmin(kSpeedLoops / seconds, 2.0e9));
    }

    control_block.rotation_step = 1.0f;
    control_block.mouse_pause_switch = 1;
    control_block.mouse_pause = 0.015f;
    set_start_up_characters();
    device_table.device_count = 8;
}

void FSTPGE() {
    show_line(kBannerLine1);
    show_line(kBannerLine2);
    show_line(" December, 2004");
    WROUT(-1);
    show_line("$$");
}

}  // namespace gittron
