#include "devices/plot_file_command.hpp"

#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/file_name_block.hpp"
#include "common/parameter_block.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "devices/plot_file_state.hpp"
#include "devices/windows_printer.hpp"
#include "shell/file_viewer.hpp"
#include "shell/hooks.hpp"
#include "shell/unbuilt_services.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"

namespace gittron {

namespace {
}  // namespace

void plot_file_command(int32_t argument) {
    if (argument < 0) return;
    if (device_table.output_class != 1) {
        WRITS(kMessageInappropriateDevice);
        return;
    }
    // A new plot file gets the program's mark again; one continued or printed has it.
    control_block.mark_counter = argument > 0 ? 1 : 0;
    if (argument <= 1) {
        if (device_table.windows_printer == 8) {
            WRITS(kMessageInappropriateDevice);
            return;
        }
        plot_file.append_mark = argument;
        INTEP(argument == 1 ? PictureControl::continue_file : PictureControl::begin_file);
        int32_t moved = 0;
        SAFIP(0, moved);
        return;
    }
    if (pen.device_code == kCodeMetafile) {
        WRITS(kMessageInappropriateDevice);
        return;
    }
    if (device_table.windows_printer == 8) {
        WINPRT(2);
        return;
    }
    // Close the plot file, send it to the printer port, and reopen it for more pictures.
    INTEP(PictureControl::end);
    const FixedText<kFileNameWidth> kept = file_name_block.requested_file_name;
    file_name_block.requested_file_name = file_name_block.command_line_word;
    SEDIT(1);
    file_name_block.requested_file_name = kept;
    if (parameters.text_mode_switch == 0) TWSIZE(2);
    stand_in_parameters.quoted_text_flag = 10;
    INTEP(PictureControl::continue_file);
    // The copy to the port may have written over the window: the panel's first groups again.
    hooks.SFREPA();
}

}  // namespace gittron
