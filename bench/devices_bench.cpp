// Speed of the drawing path: 10^6 short segments and 10^6 dots through the pen-plot
// primitives and the device layer onto the screen (headless framebuffer) and into a
// plot file of each plot-file device (with its screen preview), and the files read back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/program_hooks.hpp"
#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/directory_table.hpp"
#include "common/file_name_block.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_state.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "devices/device_writer.hpp"
#include "devices/hpgl_reader.hpp"
#include "devices/metafile.hpp"
#include "devices/pen_plot.hpp"
#include "devices/postscript.hpp"
#include "platform/runtime_units.hpp"
#include "shell/command_reader.hpp"
#include "platform/headless.hpp"
#include "platform/window.hpp"
#include "shell/text_lines.hpp"

using namespace gittron;

namespace {

// Window size in pixels; the device limits below are one less, as the last pixel index of a 1280
// wide window is 1279.
constexpr int kWidth = 1280, kHeight = 1024;
// Calls made per run; the rates are this constant over the elapsed time, not a count of what was
// drawn.
constexpr int kCount = 1000000;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Brings up a fresh headless screen for each benchmark. The blocks are reset first, and the
// window, the limits and the plot scale are set afterwards so that they hold on top of the reset
// values.
void start_screen() {
    headless::reset(kWidth, kHeight);
    install_program_hooks();
    reset_all_blocks();
    set_text_echo_to_stdout(false);
    GraphicsWindowSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    open_graphics_window(spec);
    device_table.window_x_limit = kWidth - 1;
    device_table.window_y_limit = kHeight - 1;
    // The same limits go into entry 1 of the table as into the window limits above; the two pairs
    // must agree.
    device_table.entry[1].x_limit = kWidth - 1;
    device_table.entry[1].y_limit = kHeight - 1;
    device_table.device_count = 8;
    SETDEV();
    colour_tables.plot_scale = 1.0f;
}

// 10^6 segments of 3 to 10 units in changing directions and colours.
double segments() {
    // The clock starts before the mark call and is read after the flush, so output still held back
    // by the device layer counts in the rate.
    const auto t0 = std::chrono::steady_clock::now();
    INTEP(PictureControl::mark);
    float x = 100, y = 100;
    for (int i = 0; i < kCount; ++i) {
        // A new colour every 64 calls: main colours run through 1 to 13 and steps through 1 to 19.
        // At i = 64 the main colour is 64 / 64 % 13 + 1 = 2 and the step is 64 / 7 % 19 + 1 = 10.
        if (i % 64 == 0) {
            colour_state.current_main_colour = i / 64 % 13 + 1;
            colour_state.current_step = i / 7 % 19 + 1;
            PLOTTD(colour_state);
        }
        plot_layer.x = x;
        plot_layer.y = y;
        // Every sixteenth call, starting with the first, passes pen flag 0, which makes 62,500 of
        // the 10^6 calls.
        plot_layer.pen_flag = i % 16 == 0 ? 0 : 1;
        PLOTTA();
        // The x direction flips every 50 calls and the y direction every 170, so the path wanders
        // instead of running straight off. At i = 50, x changes by -(3 + 2) = -5 and y by +(2 + 0)
        // = 2.
        x += static_cast<float>(3 + i % 8) * ((i / 50) % 2 ? -1.0f : 1.0f);
        y += static_cast<float>(2 + i % 5) * ((i / 170) % 2 ? -1.0f : 1.0f);
        // A coordinate that leaves its range jumps back near the middle, so every point handed to
        // PLOTTA lies within 20 to 1000 in x and 20 to 800 in y.
        if (x < 20 || x > 1000) x = 500;
        if (y < 20 || y > 800) y = 400;
    }
    INTEP(PictureControl::flush);
    return kCount / seconds_since(t0);
}

// 10^6 dots over a 1000 x 1000 square, one colour step per dot.
double dots() {
    const auto t0 = std::chrono::steady_clock::now();
    INTEP(PictureControl::mark);
    for (int i = 0; i < kCount; ++i) {
        // Fills the square row by row: i = 12345 gives x = 10 + 345 = 355 and y = 10 + 12 = 22.
        pen.draw_x = static_cast<float>(10 + i % 1000);
        pen.draw_y = static_cast<float>(10 + i / 1000);
        // Neighbouring dots in a row never share a step, so each PLOTTD call hands over a changed
        // colour and its cost is part of the rate.
        colour_state.current_step = i % 19 + 1;
        PLOTTD(colour_state);
        SDOTP();
    }
    INTEP(PictureControl::flush);
    return kCount / seconds_since(t0);
}

}  // namespace

// Set-up runs once, outside the timed loop. Each iteration overwrites the counter, so the reported
// rate is that of the last one.
void BM_ScreenSegments(benchmark::State& state) {
    start_screen();
    for (auto _ : state) state.counters["segments_per_s"] = segments();
}
BENCHMARK(BM_ScreenSegments)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScreenDots(benchmark::State& state) {
    start_screen();
    for (auto _ : state) state.counters["dots_per_s"] = dots();
}
BENCHMARK(BM_ScreenDots)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

// A plot-file device with its plot file in a temporary folder.
std::filesystem::path start_plot_device(int32_t device) {
    start_screen();
    // The process id in the name keeps benchmark processes running at the same time out of each
    // other's folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gtbench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The trailing slash lets a file name be appended directly. Text and length are stored
    // separately throughout, so both must be set together.
    const std::string path = folder.string() + "/";
    for (int row : {kSystemFolder, kUserFolder}) {
        directory_table.rows[row] = path;
        directory_table.lengths[row] = static_cast<int32_t>(path.size());
    }
    file_name_block.stored_names[5] = path;  // the Printer category
    file_name_block.stored_name_lengths[5] = static_cast<int32_t>(path.size());
    // Starts from the choice in force, so only the device number and the resolution differ from
    // the current state.
    DeviceChoice choice = choice_in_force(DeviceChoice::Typed::codes);
    choice.number = device;
    choice.resolution = kind_of_device_number(device) == DeviceKind::pcl5 ? 11 : 1;
    // Must come after start_screen, which resets the tables and puts the plot scale back to 1. The
    // new scale follows the selected device's x limit: a limit of 2200 gives 2, and the pattern,
    // at most 1000 wide in x, then reaches 2000.
    select_device(choice);
    // The screen pattern spread over the paper.
    colour_tables.plot_scale = static_cast<float>(limit_max(device_table.entry[device].x_limit)) / 1100.0f;
    return folder;
}

// Ends the picture and closes the units before adding up the file sizes, so that the last output
// is in the files when they are measured. The folder goes last, with everything in it.
void finish_plot_device(const std::filesystem::path& folder, benchmark::State& state) {
    INTEP(PictureControl::end);
    close_all_units();
    std::uintmax_t bytes = 0;
    for (const auto& f : std::filesystem::directory_iterator(folder)) bytes += f.file_size();
    state.counters["file_bytes"] = static_cast<double>(bytes);
    std::filesystem::remove_all(folder);
}

// The whole file read back onto the screen preview, as after re-selecting the device.
double read_back(int32_t device) {
    // Flushed before the clock starts, unlike in segments(), so the rate covers the replay alone.
    INTEP(PictureControl::flush_for_read_back);
    const auto t0 = std::chrono::steady_clock::now();
    // The rate divides kCount by the replay time, so it fits a file holding the output of one
    // segments() run, as a single iteration gives.
    device_writer(kind_of_device_number(device)).replay();
    return kCount / seconds_since(t0);
}

}  // namespace

void BM_PostScriptSegments(benchmark::State& state) {
    const auto folder = start_plot_device(kPostScriptDevice);
    for (auto _ : state) state.counters["segments_per_s"] = segments();
    finish_plot_device(folder, state);
}
BENCHMARK(BM_PostScriptSegments)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PostScriptDots(benchmark::State& state) {
    const auto folder = start_plot_device(kPostScriptDevice);
    for (auto _ : state) state.counters["dots_per_s"] = dots();
    finish_plot_device(folder, state);
}
BENCHMARK(BM_PostScriptDots)->Unit(benchmark::kMillisecond)->Iterations(1);

// 10^6 segments into the plot file of each device, then the file read back.
void BM_PlotFileSegments(benchmark::State& state) {
    // The device number comes from the Arg list of the registration below, one benchmark run per
    // device.
    const auto device = static_cast<int32_t>(state.range(0));
    const auto folder = start_plot_device(device);
    for (auto _ : state) {
        // Drawing comes first because the read-back replays what this call has just put into the
        // plot file.
        state.counters["segments_per_s"] = segments();
        state.counters["read_back_segments_per_s"] = read_back(device);
    }
    finish_plot_device(folder, state);
}
BENCHMARK(BM_PlotFileSegments)
    ->Arg(kHpglDevice)
    ->Arg(kPcl5Device)
    ->Arg(kHpgl2Device)
    ->Arg(kPostScriptDevice)
    ->Arg(kMetafileDevice)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
