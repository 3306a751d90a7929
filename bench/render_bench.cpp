// A shaded picture of a 39,304-atom NaCl supercell (34 x 34 x 34 ions) into the
// PostScript file: occluder candidates from the per-pass grid against the plain scan
// of the whole atom table that it replaces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/directory_table.hpp"
#include "common/file_name_block.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "render/atom_grid.hpp"
#include "render/picture_driver.hpp"
#include "render/renderer_state.hpp"
#include "shell/command_reader.hpp"
#include "shell/text_lines.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;

void set_folder(int row, const std::string& path) {
    directory_table.rows[row] = path;
    directory_table.lengths[row] = static_cast<int32_t>(path.size());
}

// The screen as at start-up, then the PostScript device with a file in a temporary folder.
bool open_postscript(const fs::path& folder) {
    headless::reset();
    reset_all_blocks();
    fs::remove_all(folder);
    fs::create_directories(folder / "system");
    fs::create_directories(folder / "user");
    const std::string user = (folder / "user").string() + "/";
    set_folder(kSystemFolder, (folder / "system").string() + "/");
    set_folder(kUserFolder, user);
    file_name_block.stored_names[5] = user;
    file_name_block.stored_name_lengths[5] = static_cast<int32_t>(user.size());
    file_name_block.stored_extensions[5] = ".ps";
    file_name_block.stored_extension_lengths[5] = 3;
    set_text_echo_to_stdout(false);
    GraphicsWindowSpec spec;
    spec.width = 1280;
    spec.height = 1024;
    if (!open_graphics_window(spec)) return false;
    select_region(1);
    device_table.window_x_limit = 1279;
    device_table.window_y_limit = 1023;
    device_table.entry[1].x_limit = 1279;
    device_table.entry[1].y_limit = 1023;
    device_table.device_count = 8;
    shell_words.input_enable = 1;
    SETDEV();
    device_table.shading_tens = 1;
    device_table.device_number = 6;
    device_table.resolution_code = 1;
    command_reader.argument_count = 3;
    SETDEV();
    return control_block.status == 0;
}

void nacl_supercell(int n) {
    const float a = 2.82f;
    int32_t k = 0;
    const float c = static_cast<float>(n - 1) * a / 2.0f;
    // A general view direction, so that rows of ions do not line up with the picture.
    const float ca = std::cos(0.4f), sa = std::sin(0.4f), cb = std::cos(0.3f), sb = std::sin(0.3f);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int l = 0; l < n; ++l) {
                ++k;
                const bool na = (i + j + l) % 2 == 0;
                float x = static_cast<float>(i) * a - c, y = static_cast<float>(j) * a - c, z = static_cast<float>(l) * a - c;
                const float x1 = ca * x + sa * z, z1 = -sa * x + ca * z;
                const float y2 = cb * y - sb * z1, z2 = sb * y + cb * z1;
                atom_table.element_code[k] = na ? 1311 : 1203;
                atom_table.label_code[k] = k;
                atom_table.colour_code[k] = na ? 3005 : 4005;
                atom_table.x[k] = x1;
                atom_table.y[k] = y2;
                atom_table.z[k] = z2;
                atom_table.radius[k] = na ? 1.02f : 1.81f;
            }
    atom_table.atom_count = k;
}

// Atoms of a protein file (ATOM and HETATM records, coordinates from the fixed columns),
// drawn as full-size balls: a packed real structure. False when the file is missing.
bool protein(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    int32_t k = 0;
    for (std::string line; std::getline(in, line) && k < kAtomLimit;) {
        if (line.size() < 54 || (line.compare(0, 4, "ATOM") != 0 && line.compare(0, 6, "HETATM") != 0)) continue;
        ++k;
        atom_table.element_code[k] = 6;
        atom_table.label_code[k] = k;
        atom_table.colour_code[k] = 1000 * (1 + k % 4) + 5;
        atom_table.x[k] = std::stof(line.substr(30, 8));
        atom_table.y[k] = std::stof(line.substr(38, 8));
        atom_table.z[k] = std::stof(line.substr(46, 8));
        atom_table.radius[k] = 1.6f;
    }
    atom_table.atom_count = k;
    return k > 0;
}

void shaded_protein(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("gtrender-bench-p" + std::to_string(::getpid()));
    // The shared data folder beside the source tree, or the one named by GITTRON_SHARED_DATA.
    const char* data = std::getenv("GITTRON_SHARED_DATA");
    const fs::path base = data != nullptr ? fs::path(data) : fs::path(__FILE__).parent_path() / ".." / ".." / "shared" / "data";
    const std::string path = (base / "pdb" / "4JSV_22194-atoms.pdb").string();
    for (auto _ : state) {
        state.PauseTiming();
        if (!open_postscript(folder) || !protein(path)) {
            state.SkipWithError("PostScript device or protein file not available");
            break;
        }
        scale_factor() = 0.0f;
        parameters.shading_switch = 1;
        parameters.model_code = 1;
        renderer.use_plain_scan = static_cast<int32_t>(state.range(0));
        invalidate_atom_grids();
        state.ResumeTiming();
        GRAFEX(0, 1);
        state.PauseTiming();
        INTEP(2);
        close_all_units();
        close_graphics_window();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) != 0 ? "plain scan" : "grid");
    fs::remove_all(folder);
}

void shaded_picture(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("gtrender-bench-" + std::to_string(::getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        if (!open_postscript(folder)) {
            state.SkipWithError("PostScript device not available");
            break;
        }
        nacl_supercell(34);
        scale_factor() = 0.0f;
        parameters.shading_switch = 1;
        parameters.model_code = 1;
        renderer.use_plain_scan = static_cast<int32_t>(state.range(0));
        invalidate_atom_grids();
        state.ResumeTiming();
        GRAFEX(0, 1);
        state.PauseTiming();
        INTEP(2);
        close_all_units();
        close_graphics_window();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) != 0 ? "plain scan" : "grid");
    fs::remove_all(folder);
}

BENCHMARK(shaded_picture)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(shaded_protein)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace gittron
