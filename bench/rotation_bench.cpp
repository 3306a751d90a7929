// Steps per second of the on-screen rotation on NaCl supercells of 4,104 and 39,304 atoms
// (16 and 34 ions a side, with the 8 corners and as many bonds as the bond table holds), on
// a 1280 x 1024 screen: the line drawing of display state 0 (each step clears the picture
// area and draws every bond), and the shaded redraw of display state 3 (each step turns the
// model and draws the shaded picture). Without a display the screen is a framebuffer only;
// with one (xvfb-run) it is a real window that every step updates. The limit of 60 steps a
// second is lifted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/program_hooks.hpp"
#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "panel/rotation_loop.hpp"
#include "panel/rotation_words.hpp"
#include "platform/headless.hpp"
#include "platform/window.hpp"
#include "render/picture/picture_driver.hpp"
#include "shell/command_reader.hpp"
#include "shell/text_lines.hpp"

namespace gittron {
namespace {

void add_bond(int32_t a, int32_t b, int32_t style) {
    const int32_t k = ++bond_table.bond_count;
    bond_table.bond_code[k] = make_bond_code(a, b);
    bond_table.style_code[k] = style;
    bond_table.bond_radius[k] = 0.15f;
    bond_table.kind_flag[k] = 1;
}

// n x n x n ions 2.82 A apart, the 8 corners of the block, bonds to the nearest neighbours
// until the bond table is full; turned to a general view.
void nacl_supercell(int n) {
    const float a = 2.82f;
    const float c = static_cast<float>(n - 1) * a / 2.0f;
    int32_t k = 0;
    for (int corner = 0; corner < 8; ++corner) {
        ++k;
        atom_table.element_code[k] = 1;
        atom_table.label_code[k] = k;
        atom_table.colour_code[k] = 8001;
        atom_table.radius[k] = 0.02f;
        atom_table.x[k] = (corner & 1) != 0 ? c : -c;
        atom_table.y[k] = (corner & 2) != 0 ? c : -c;
        atom_table.z[k] = (corner & 4) != 0 ? c : -c;
    }
    bond_table.bond_count = 0;
    const int32_t first = k + 1;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int l = 0; l < n; ++l) {
                ++k;
                const bool na = (i + j + l) % 2 == 0;
                atom_table.element_code[k] = na ? 1311 : 1203;
                atom_table.label_code[k] = k;
                atom_table.colour_code[k] = na ? 3005 : 4005;
                atom_table.x[k] = static_cast<float>(i) * a - c;
                atom_table.y[k] = static_cast<float>(j) * a - c;
                atom_table.z[k] = static_cast<float>(l) * a - c;
                atom_table.radius[k] = na ? 0.45f : 0.7f;
            }
    atom_table.atom_count = k;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int l = 0; l < n; ++l) {
                const int32_t id = first + (i * n + j) * n + l;
                if (l + 1 < n && bond_table.bond_count < kAtomLimit) add_bond(id, id + 1, 1005);
                if (j + 1 < n && bond_table.bond_count < kAtomLimit) add_bond(id, id + n, 1005);
                if (i + 1 < n && bond_table.bond_count < kAtomLimit) add_bond(id, id + n * n, 1005);
            }
    turn_or_shift_model(2, 0.4f, false);
    turn_or_shift_model(1, 0.3f, false);
}

bool on_display() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

const char* screen_kind() { return window_system_is_headless() ? "headless" : "real window"; }

// The screen of 1280 x 1024 pixels as at start-up, and the supercell.
bool set_up(int n) {
    headless::reset();
    if (on_display() && !start_window_system()) return false;
    install_program_hooks();
    reset_all_blocks();
    set_text_echo_to_stdout(false);
    GraphicsWindowSpec spec;
    spec.width = 1280;
    spec.height = 1024;
    if (!open_graphics_window(spec)) return false;
    select_region(1);
    device_table.window_x_limit = device_table.entry[1].x_limit = 1279;
    device_table.window_y_limit = device_table.entry[1].y_limit = 1023;
    device_table.device_count = 8;
    shell_words.input_enable = 1;
    SETDEV();
    GRAFTM(GraphicsService::background);
    nacl_supercell(n);
    return control_block.status == 0;
}

constexpr int kSteps = 50;

// Display state 0: one run of kSteps steps of 1 degree about y; the third argument keeps the
// limit of 60 steps a second (which holds only in a real window).
void wire_steps(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (!set_up(n)) {
        state.SkipWithError("screen not available");
        return;
    }
    rotation_words.pace_switch = static_cast<int32_t>(state.range(2));
    rotation_words.disc_mode = static_cast<int32_t>(state.range(1));
    for (auto _ : state) {
        rotation_words.explicit_step = 1.0f;
        rotation_words.step_count_request = static_cast<float>(kSteps);
        REALT(2);
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
    state.counters["atoms"] = static_cast<double>(atom_table.atom_count);
    state.counters["bonds"] = static_cast<double>(bond_table.bond_count);
    state.SetLabel(std::string(state.range(1) != 0 ? "wire and discs, " : "wire, ") + screen_kind() +
                   (state.range(2) != 0 ? ", at most 60 a second" : ""));
    close_graphics_window();
}

// Display state 3: each step turns the model and draws the shaded picture.
void shaded_steps(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (!set_up(n)) {
        state.SkipWithError("screen not available");
        return;
    }
    parameters.shading_switch = 1;
    parameters.model_code = 1;
    scale_factor() = 0.0f;
    for (auto _ : state) {
        turn_or_shift_model(2, 0.0174533f, false);
        GRAFEX(0, 1);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["atoms"] = static_cast<double>(atom_table.atom_count);
    state.SetLabel(std::string("shaded picture per step, ") + screen_kind());
    close_graphics_window();
}

BENCHMARK(wire_steps)->Args({16, 0, 0})->Args({34, 0, 0})->Args({34, 1, 0})->Args({16, 0, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(shaded_steps)->Arg(16)->Arg(34)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace gittron
