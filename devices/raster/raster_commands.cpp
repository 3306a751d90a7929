/*
 * Carries out the commands that save or restore a picture and merge the tiles of an enhanced one,
 * leaving the pixel work to SAVRES and MERGER. Both transfers run through transfer_command, which
 * settles most special arguments before it has MACH open a file. Outcomes travel through
 * control_block: status tells whether the file was opened, and a negative pixel_error_word asks
 * for the pixel warning afterwards.
 */
#include "common/panel_state.hpp"
#include "devices/raster/raster_commands.hpp"

#include <cstdlib>

#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/file_name_block.hpp"
#include "devices/windows_printer.hpp"
#include "devices/raster/merge.hpp"
#include "devices/raster/transfer.hpp"
#include "platform/runtime_units.hpp"
#include "shell/command_reader.hpp"
#include "shell/file_manager.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/messages.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {

bool replaying() { return control_block.current_input_unit != control_block.keyboard_unit; }

// Opens the category's file on the raster unit; false when no file was opened.
bool open_raster_file(int category) {
    MACH(10 + category);
    return control_block.status == kStatusOk && command_reader.replay_error_state == 0;
}

// During a replay the status is kept as the replay's error state; while that is not 0, transfers
// and merges give up. At the keyboard nothing is kept.
void after_transfer() {
    if (replaying()) command_reader.replay_error_state = control_block.status;
}

}  // namespace

namespace {

// The save (mode 2) and restore (mode 1) commands: the clipboard form 5 goes to the
// Windows printer services, 9 only keeps the option word.
void transfer_command(int32_t argument, int mode) {
    const bool saving = mode == 2;
    const int category = saving ? kSaveImg : kRestImg;
    if (device_table.output_class == 1) {
        WRITS(kMessageInappropriateDevice);
        return;
    }
    if (argument < 0) {
        MACH(20 + category);
        return;
    }
    if (argument == 4 || (!saving && argument == 14)) return;
    if (argument == 5) {
        WINPRT(saving ? -5 : -6);  // the picture to or from the clipboard
        return;
    }
    if (!open_raster_file(category)) return;
    if (argument == 9) {
        // Nothing is written: a file of the name is left as it was.
        if (saving) discard_unit(control_block.foreign_file_unit);
        close_unit(control_block.foreign_file_unit);
        SLPCX(saving ? 0 : 1);
        return;
    }
    // Cleared first so that the test after SAVRES sees only this transfer.
    control_block.pixel_error_word = 0;
    hooks.SFINTA(PanelStatus::busy);
    SAVRES(argument, mode);
    hooks.SFINTA(PanelStatus::idle);
    // argument is not negative here, so saves with 10 or more give no warning.
    if (saving && control_block.pixel_error_word < 0 && std::abs(argument) < 10) WINFUN(WindowService::pixel_warning);
    after_transfer();
}

}  // namespace

void save_picture_command(int32_t argument) { transfer_command(argument, 2); }

void restore_picture_command(int32_t argument) { transfer_command(argument, 1); }

void merge_tiles_command() {
    CommandReaderBlock& r = command_reader;
    if (panel_state.enhancement_factor == 0 || r.replay_error_state != 0) return;
    control_block.command_input_unit = r.integer_arguments[2] == 1 ? control_block.keyboard_unit
                                                                    : control_block.current_input_unit;
    FileNameBlock& names = file_name_block;
    if (stand_in_parameters.quoted_text_flag > 0) names.requested_file_name = names.quoted_text;
    // The mark holds for this one MACH call and is cleared before the status test, so that an
    // early return cannot leave it set.
    names.name_only_mark = 1;
    MACH(10 + kSaveImg);
    names.name_only_mark = 0;
    if (control_block.status != kStatusOk) return;
    // MERGER receives the target by name, so the raster unit is closed before it starts.
    close_unit(control_block.foreign_file_unit);
    control_block.pixel_error_word = 0;
    MERGER(names.stored_names[kSaveImg].view(), names.requested_file_name.view(), panel_state.pcx_default_flag,
           panel_state.enhancement_factor);
    if (control_block.pixel_error_word < 0) WINFUN(WindowService::pixel_warning);
}

}  // namespace gittron
