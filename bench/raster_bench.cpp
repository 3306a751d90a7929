// Speed of the raster files: save and restore of a 1280 x 1024 picture in each format
// (TIFF, PCX, own packed, own plain), and the merge of 8 x 8 tiles of 640 x 480 into one
// TIFF and one PCX file of 5120 x 3840 pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/program_hooks.hpp"
#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "devices/raster/merge.hpp"
#include "devices/raster/transfer.hpp"
#include "devices/text_area.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "shell/text_lines.hpp"

using namespace gittron;

namespace {

namespace fs = std::filesystem;

// Each benchmark paints a test picture into a headless window, then times transfers between that
// window and files in a scratch folder. The process id in the folder name keeps simultaneous runs
// apart. start_picture has to run first, because it resets the program state and creates the
// folder that transfer writes into. The folder is removed when the benchmark ends.
fs::path folder() { return fs::temp_directory_path() / ("gtraster-" + std::to_string(::getpid())); }

// A window of w x h pixels showing shaded balls on a black background.
void start_picture(int w, int h) {
    headless::reset(std::max(w, 1280), std::max(h, 1024));
    install_program_hooks();
    reset_all_blocks();
    set_text_echo_to_stdout(false);
    GraphicsWindowSpec spec;
    spec.width = w;
    spec.height = h;
    open_graphics_window(spec);
    // The limits hold the last pixel index rather than the size: a width of 1280 gives 1279.
    device_table.window_x_limit = w - 1;
    device_table.window_y_limit = h - 1;
    device_table.entry[1].x_limit = w - 1;
    device_table.entry[1].y_limit = h - 1;
    device_table.device_count = 8;
    SETDEV();
    select_region(1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The picture repeats in cells of 160 x 128 pixels with the origin at the cell centre,
            // so cx runs from -80 to 79. A 1280 x 1024 window shows 8 x 8 balls.
            const int cx = x % 160 - 80, cy = y % 128 - 64, r2 = cx * cx + cy * cy;
            int index = 0;
            if (r2 < 60 * 60) {
                const int main = (x / 160 + y / 128) % 13;
                // The radius stays below 60, so the first term is at most 14, and the side where
                // cx + cy > 0 is 3 steps further on. With 13 groups of 19 entries the index runs
                // from 2 to 247, and 0 is left for the background.
                const int step = std::min(18, static_cast<int>(std::sqrt(static_cast<double>(r2))) / 4 + (cx + cy > 0 ? 3 : 0));
                index = main * 19 + step + 2;
            }
            set_pixel(x, y, static_cast<std::uint32_t>(palette.packed[index + 1]));
        }
    }
    TXTWDW(0);
    fs::create_directories(folder());
}

void transfer(const std::string& name, int code, int mode) {
    const int unit = control_block.foreign_file_unit;
    // Mode 2 saves and may meet its own file from the previous iteration; mode 1 restores and
    // needs an existing file.
    open_unit(unit, (folder() / name).string(), mode == 2 ? OpenMode::unknown : OpenMode::old_file, Access::direct);
    SAVRES(code, mode);
}

struct Format {
    int code;
    const char* name;
};
constexpr Format kFormats[] = {{0, "b.tif"}, {1, "b.pcx"}, {2, "bs.gvr"}, {3, "bp.gvr"}};

void BM_Save(benchmark::State& state) {
    const Format f = kFormats[state.range(0)];
    start_picture(1280, 1024);
    for (auto _ : state) transfer(f.name, f.code, 2);
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(folder() / f.name));
    state.SetLabel(f.name);
    fs::remove_all(folder());
}
BENCHMARK(BM_Save)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Restore(benchmark::State& state) {
    const Format f = kFormats[state.range(0)];
    start_picture(1280, 1024);
    transfer(f.name, f.code, 2);
    // Code 0 is passed for all four formats, so only the file differs between these runs.
    for (auto _ : state) transfer(f.name, 0, 1);
    state.SetLabel(f.name);
    fs::remove_all(folder());
}
BENCHMARK(BM_Restore)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// 64 tiles of 640 x 480 (TIFF), merged into TIFF (0) or PCX (1).
void BM_Merge8x8(benchmark::State& state) {
    start_picture(640, 480);
    const std::string prefix = folder().string() + "/";
    transfer("gtn99_00.tif", 0, 2);
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            // Tile (0, 0) is the file just saved, and copy_file throws when its target exists, so
            // only the other 63 are copied.
            if (i + j > 0) fs::copy_file(folder() / "gtn99_00.tif", tile_name(prefix, i, j));
        }
    }
    const std::string target = prefix + (state.range(0) == 0 ? "big.tif" : "big.pcx");
    for (auto _ : state) MERGER(prefix, target, static_cast<int32_t>(state.range(0)), 8);
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(target));
    state.SetLabel(state.range(0) == 0 ? "TIFF" : "PCX");
    fs::remove_all(folder());
}
BENCHMARK(BM_Merge8x8)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
