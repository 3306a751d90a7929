#include "devices/plot_file_command.hpp"

#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "devices/device_layer.hpp"
#include "devices/plot_file_state.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"

namespace gittron {

namespace {
constexpr int kMessageInappropriateDevice = 312;
constexpr int kMessageNotPossibleNow = 316;
}  // namespace

void plot_file_command(int32_t argument) {
    if (argument < 0) return;
    if (device_table.output_class != 1) {
        WRITS(kMessageInappropriateDevice);
        return;
    }
    if (argument <= 1) {
        if (device_table.windows_printer == 8) {
            WRITS(kMessageInappropriateDevice);
            return;
        }
        plot_file.append_mark = argument;
        INTEP(argument == 1 ? -3 : 3);
        int32_t moved = 0;
        SAFIP(0, moved);
        return;
    }
    if (pen.device_code == kCodeMetafile) {
        WRITS(kMessageInappropriateDevice);
        return;
    }
    WRITS(kMessageNotPossibleNow);
}

}  // namespace gittron
