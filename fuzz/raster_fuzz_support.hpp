// Shared part of the raster-file fuzz targets: the input, with the mark of one file type
// put in front, is restored into a headless window (SAVRES) and merged as all four tiles of
// a 2 x 2 Resolution Enhancement (MERGER). Nothing may crash; a file that is restored must
// leave the status word 0 or 1.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>
#include <string_view>

#include "app/program_hooks.hpp"
#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "devices/raster/merge.hpp"
#include "devices/raster/transfer.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron::fuzzing {

inline std::string folder() { return "/tmp/gittron-raster-fuzz-" + std::to_string(::getpid()) + "/"; }

inline void write_file(const std::string& path, std::string_view bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

inline void set_up_screen() {
    install_program_hooks();
    reset_all_blocks();
    headless::reset();
    set_text_echo_to_stdout(false);
    GraphicsWindowSpec spec;
    spec.width = 160;
    spec.height = 120;
    open_graphics_window(spec);
    select_region(1);
    device_table.window_x_limit = 159;
    device_table.window_y_limit = 119;
    device_table.entry[1].x_limit = 159;
    device_table.entry[1].y_limit = 119;
    device_table.device_count = 8;
    shell_words.input_enable = 1;
    SETDEV();
    std::error_code ec;
    std::filesystem::create_directories(folder(), ec);
}

// Restores and merges data with `mark` written over its first bytes.
inline void run(const std::uint8_t* data, std::size_t size, std::string_view mark) {
    static const bool ready = (set_up_screen(), true);
    (void)ready;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() < mark.size()) bytes.resize(mark.size());
    bytes.replace(0, mark.size(), mark);
    const std::string dir = folder();
    write_file(dir + "in.x", bytes);
    const int unit = control_block.foreign_file_unit;
    if (open_unit(unit, dir + "in.x", OpenMode::old_file, Access::direct) == Io::ok) {
        SAVRES(0, 1);
        if (control_block.status != 0 && control_block.status != 1) __builtin_trap();
    }
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) write_file(tile_name(dir, i, j), bytes);
    }
    MERGER(dir, dir + "big.tif", size % 2 == 0 ? 0 : 1, 2);
}

}  // namespace gittron::fuzzing
