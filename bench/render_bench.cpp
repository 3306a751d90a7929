// A shaded picture of a 39,304-atom NaCl supercell (34 x 34 x 34 ions) into the
// PostScript file: occluder candidates from the per-pass grid against the plain scan
// of the whole atom table that it replaces. Its grid-ball picture, and its quick picture
// with the atoms sorted into depth slices once against a scan of the table per slice. The same for ball-and-stick pictures (the
// supercell with its cell edges and as many bonds as the bond table holds, a smaller
// supercell, a quartz crystal built card by card and the protein with its bonds): the atom
// and bond grids against the plain scans of the atom and bond tables.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "app/program_hooks.hpp"
#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/directory_table.hpp"
#include "common/element_table.hpp"
#include "common/file_name_block.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/depth_order/dotted_pass.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_driver.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/stick/stick_bond_grid.hpp"
#include "shell/command_reader.hpp"
#include "shell/text_lines.hpp"
#include "structure/model_builder.hpp"
#include "structure/model_messages.hpp"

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
    install_program_hooks();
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
    // PostScript, plain (the shading tens digit 1).
    DeviceChoice postscript = choice_in_force(DeviceChoice::Typed::codes);
    postscript.number = device_number_of(DeviceKind::postscript);
    postscript.resolution = 1;
    postscript.shading_tens = 1;
    select_device(postscript);
    return control_block.status == 0;
}

// With GITTRON_BENCH_KEEP_PS=<folder>, the PostScript files of the picture are copied there
// as <name>-<n>.ps (to compare the files of two builds byte for byte).
void keep_postscript(const fs::path& folder, const std::string& name) {
    const char* keep = std::getenv("GITTRON_BENCH_KEEP_PS");
    if (keep == nullptr || *keep == '\0') return;
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder / "user")) {
        if (entry.path().extension() != ".ps") continue;
        fs::copy_file(entry.path(), fs::path(keep) / (name + "-" + std::to_string(++n) + ".ps"),
                      fs::copy_options::overwrite_existing);
    }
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

// The 22,194-atom protein file in the shared data folder beside the source tree, or in
// the one named by GITTRON_SHARED_DATA.
std::string protein_path() {
    const char* data = std::getenv("GITTRON_SHARED_DATA");
    const fs::path base = data != nullptr ? fs::path(data) : fs::path(__FILE__).parent_path() / ".." / ".." / "shared" / "data";
    return (base / "pdb" / "4JSV_22194-atoms.pdb").string();
}

void shaded_protein(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("gtrender-bench-p" + std::to_string(::getpid()));
    const std::string path = protein_path();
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
        invalidate_picture_grids();
        state.ResumeTiming();
        GRAFEX(0, 1);
        state.PauseTiming();
        INTEP(PictureControl::end);
        close_all_units();
        keep_postscript(folder, "shaded_protein-" + std::to_string(state.range(0)));
        close_graphics_window();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) != 0 ? "plain scan" : "grid");
    fs::remove_all(folder);
}

// The supercell in one ball style: shading switch 1 shaded, -1 grid balls; mode -1 the
// quick picture (depth slices, sorted once per pass or scanned for every slice).
void nacl_picture(benchmark::State& state, int32_t shading_switch, const std::string& name, int mode = 0) {
    const fs::path folder = fs::temp_directory_path() / ("gtrender-bench-" + std::to_string(::getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        if (!open_postscript(folder)) {
            state.SkipWithError("PostScript device not available");
            break;
        }
        nacl_supercell(34);
        scale_factor() = 0.0f;
        parameters.shading_switch = shading_switch;
        parameters.model_code = 1;
        renderer.use_plain_scan = mode == 0 ? static_cast<int32_t>(state.range(0)) : 0;
        dotted_pass.use_plain_loop = mode == 0 ? 0 : static_cast<int32_t>(state.range(0));
        dotted_pass.dot_level = 0;
        invalidate_picture_grids();
        state.ResumeTiming();
        GRAFEX(mode, 1);
        state.PauseTiming();
        INTEP(PictureControl::end);
        close_all_units();
        keep_postscript(folder, name + "-" + std::to_string(state.range(0)));
        close_graphics_window();
        state.ResumeTiming();
    }
    if (mode == 0) state.SetLabel(state.range(0) != 0 ? "plain scan" : "grid");
    else state.SetLabel(state.range(0) != 0 ? "plain loop per slice" : "sorted slices");
    fs::remove_all(folder);
}

void shaded_picture(benchmark::State& state) { nacl_picture(state, 1, "shaded_picture"); }

// The quick picture (X Q) of the same supercell: solid rows in depth slices.
void quick_picture(benchmark::State& state) { nacl_picture(state, 0, "quick_picture", -1); }

// Grid balls (both line sets, shadow grid) of the same supercell.
void grid_ball_picture(benchmark::State& state) { nacl_picture(state, -1, "grid_ball_picture"); }

// ---- ball-and-stick pictures ---------------------------------------------------------------

// Turns the model about y by 0.4 and about x by 0.3 (as the NaCl supercell above), so that
// rows of atoms and sticks do not line up with the picture.
void general_view() {
    const float ca = std::cos(0.4f), sa = std::sin(0.4f), cb = std::cos(0.3f), sb = std::sin(0.3f);
    for (int32_t k = 1; k <= atom_table.atom_count; ++k) {
        const float x = atom_table.x[k], y = atom_table.y[k], z = atom_table.z[k];
        const float x1 = ca * x + sa * z, z1 = -sa * x + ca * z;
        atom_table.x[k] = x1;
        atom_table.y[k] = cb * y - sb * z1;
        atom_table.z[k] = sb * y + cb * z1;
    }
}

void add_bond(int32_t a, int32_t b, int32_t style, float radius) {
    const int32_t k = ++bond_table.bond_count;
    bond_table.bond_code[k] = make_bond_code(a, b);
    bond_table.style_code[k] = style;
    bond_table.bond_radius[k] = radius;
    bond_table.kind_flag[k] = 1;
}

// An n x n x n NaCl supercell for a ball-and-stick picture: the 8 corners of the block
// (shown, as when the cell is displayed) and its 12 edges first, then the ions with the
// bonds to their nearest neighbours in (first, second) order until the bond table is full.
void nacl_stick_supercell(int n) {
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
    for (int32_t i = 1; i <= 8; ++i)
        for (int32_t bit = 1; bit <= 4; bit <<= 1)
            if (((i - 1) & bit) == 0) add_bond(i, i + bit, -4011, 0.005f);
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
    // Neighbours of ion (i, j, l) with larger numbers: l + 1, j + 1, i + 1.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int l = 0; l < n; ++l) {
                const int32_t id = first + (i * n + j) * n + l;
                if (l + 1 < n && bond_table.bond_count < kAtomLimit) add_bond(id, id + 1, 1005, 0.15f);
                if (j + 1 < n && bond_table.bond_count < kAtomLimit) add_bond(id, id + n, 1005, 0.15f);
                if (i + 1 < n && bond_table.bond_count < kAtomLimit) add_bond(id, id + n * n, 1005, 0.15f);
            }
    general_view();
}

struct CellAtom {
    const char* symbol;
    float x, y, z;
};

constexpr CellAtom kQuartzCell[] = {
    {"Si", 0.4701f, 0.0f, 0.6667f},    {"Si", 0.0f, 0.4701f, 0.3334f},    {"Si", 0.5299f, 0.5299f, 0.0f},
    {"O", 0.4139f, 0.2674f, 0.7856f},  {"O", 0.7326f, 0.1465f, 0.4523f},  {"O", 0.8535f, 0.5861f, 0.1189f},
    {"O", 0.2674f, 0.4139f, 0.2144f},  {"O", 0.1465f, 0.7326f, 0.5477f},  {"O", 0.5861f, 0.8535f, 0.8811f},
};

// Alpha-quartz packed to na x na x nc unit cells, stored card by card as one P1 cell by the
// model builder (corners, conversion, centring, Si-O bonds and cell edges by the bond
// search); the corners are shown, the balls drawn at a third of their size.
void quartz_crystal(int na, int nc) {
    set_model_output_capture(true);
    data_set.first_atom = 1;
    model_begin_data_set();
    card_values.clear();
    card_values.item[1] = static_cast<float>(na) * 4.91239f;
    card_values.item[2] = static_cast<float>(na) * 4.91239f;
    card_values.item[3] = static_cast<float>(nc) * 5.40385f;
    card_values.item[4] = 90;
    card_values.item[5] = 90;
    card_values.item[6] = 120;
    int32_t code = 4;
    PREPA(code);
    int32_t stored = 0;
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < na; ++j)
            for (int k = 0; k < nc; ++k)
                for (const CellAtom& atom : kQuartzCell) {
                    card_values.clear();
                    card_values.item[1] = static_cast<float>(element_code_of_symbol(atom.symbol)) + 0.1f;
                    card_values.item[2] = static_cast<float>(++stored % 10000);
                    card_values.item[3] = (atom.x + static_cast<float>(i)) / static_cast<float>(na);
                    card_values.item[4] = (atom.y + static_cast<float>(j)) / static_cast<float>(na);
                    card_values.item[5] = (atom.z + static_cast<float>(k)) / static_cast<float>(nc);
                    ++data_set.running_atom_count;
                    ++data_set.attempted_atom_count;
                    code = 1;
                    PREPA(code);
                }
    code = 5;
    PREPA(code);
    take_model_lines();
    for (int32_t k = 1; k <= atom_table.atom_count; ++k) {
        if (std::abs(atom_table.element_code[k]) == 1) {
            atom_table.colour_code[k] = std::abs(atom_table.colour_code[k]);
        } else {
            atom_table.radius[k] /= 3.0f;
        }
    }
    general_view();
}

// The protein of shaded_protein as balls and sticks: balls of radius 0.4, and a stick of
// radius 0.12 between every two atoms closer than 1.9 (found through a 2-unit cell hash,
// stored in (first, second) order as a bond search would). False when the file is missing.
bool protein_sticks(const std::string& path) {
    if (!protein(path)) return false;
    const int32_t n = atom_table.atom_count;
    const float cell = 2.0f, limit2 = 1.9f * 1.9f;
    auto key = [&](int32_t i, int dx, int dy, int dz) {
        const auto c = [&](float v, int d) { return static_cast<int64_t>(std::floor(v / cell)) + d; };
        return (c(atom_table.x[i], dx) * 73856093) ^ (c(atom_table.y[i], dy) * 19349663) ^ (c(atom_table.z[i], dz) * 83492791);
    };
    std::unordered_map<int64_t, std::vector<int32_t>> cells;
    for (int32_t i = 1; i <= n; ++i) {
        atom_table.radius[i] = 0.4f;
        cells[key(i, 0, 0, 0)].push_back(i);
    }
    bond_table.bond_count = 0;
    std::vector<int32_t> partners;
    for (int32_t i = 1; i <= n && bond_table.bond_count < kAtomLimit; ++i) {
        partners.clear();
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto it = cells.find(key(i, dx, dy, dz));
                    if (it == cells.end()) continue;
                    for (int32_t j : it->second) {
                        const float ex = atom_table.x[j] - atom_table.x[i], ey = atom_table.y[j] - atom_table.y[i],
                                    ez = atom_table.z[j] - atom_table.z[i];
                        if (j > i && ex * ex + ey * ey + ez * ez < limit2) partners.push_back(j);
                    }
                }
        std::sort(partners.begin(), partners.end());
        partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
        for (int32_t j : partners)
            if (bond_table.bond_count < kAtomLimit) add_bond(i, j, 1005, 0.12f);
    }
    return true;
}

// Sticks drawn in the picture: the bonds that emitted at least one point.
std::vector<char> stick_seen;
void see_stick(int32_t, float, float, int32_t) {
    const int32_t b = pass_context().ball.drawing_bond;
    if (b > 0 && b < static_cast<int32_t>(stick_seen.size())) stick_seen[static_cast<size_t>(b)] = 1;
}

// One shaded ball-and-stick picture of the model that build() makes, by the grids
// (range 0) or the plain scans (range 1).
template <class Build>
void stick_picture(benchmark::State& state, const char* tag, Build build) {
    const fs::path folder = fs::temp_directory_path() / ("gtrender-bench-" + std::string(tag) + std::to_string(::getpid()));
    int32_t atoms = 0, bonds = 0, drawn = 0, balls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!open_postscript(folder) || !build()) {
            state.SkipWithError("PostScript device or structure file not available");
            break;
        }
        scale_factor() = 0.0f;
        parameters.shading_switch = 1;
        parameters.model_code = 0;
        renderer.use_plain_scan = static_cast<int32_t>(state.range(0));
        invalidate_picture_grids();
        invalidate_bond_grid();
        stick_seen.assign(static_cast<size_t>(kAtomLimit) + 1, 0);
        point_observer = see_stick;
        state.ResumeTiming();
        GRAFEX(0, 1);
        state.PauseTiming();
        point_observer = nullptr;
        atoms = atom_table.atom_count;
        bonds = bond_table.bond_count;
        balls = picture_report.balls_visited;
        drawn = 0;
        for (char c : stick_seen) drawn += c;
        INTEP(PictureControl::end);
        close_all_units();
        keep_postscript(folder, std::string("stick_") + tag + "-" + std::to_string(state.range(0)));
        close_graphics_window();
        state.ResumeTiming();
    }
    state.counters["atoms"] = atoms;
    state.counters["bonds"] = bonds;
    state.counters["balls"] = balls;
    state.counters["sticks_drawn"] = drawn;
    state.SetLabel(state.range(0) != 0 ? "plain scan" : "grid");
    fs::remove_all(folder);
}

void stick_nacl(benchmark::State& state) {
    stick_picture(state, "sn", [] { return nacl_stick_supercell(34), true; });
}
void stick_nacl_small(benchmark::State& state) {
    stick_picture(state, "ss", [] { return nacl_stick_supercell(16), true; });
}
void stick_quartz(benchmark::State& state) {
    stick_picture(state, "sq", [] { return quartz_crystal(7, 6), true; });
}
void stick_protein(benchmark::State& state) {
    stick_picture(state, "sp", [] { return protein_sticks(protein_path()); });
}

// ---- label pictures -------------------------------------------------------------------------

// "W A" (symbols and numbers, placed by the search) over a supercell: the label passes find
// the balls and stored labels around each label through the atom grid, against the plain
// scan. n = 16: the 4,104-atom ball-and-stick supercell; n = 34: the 39,304 ions as balls.
void label_picture(benchmark::State& state, int n) {
    const fs::path folder = fs::temp_directory_path() / ("gtrender-bench-l" + std::to_string(::getpid()));
    int32_t stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!open_postscript(folder)) {
            state.SkipWithError("PostScript device not available");
            break;
        }
        if (n == 16) {
            nacl_stick_supercell(16);
            general_view();
            parameters.model_code = 0;
        } else {
            nacl_supercell(n);
            parameters.model_code = 1;
        }
        scale_factor() = 0.0f;
        renderer.use_plain_scan = static_cast<int32_t>(state.range(0));
        invalidate_picture_grids();
        state.ResumeTiming();
        GRAFEX(1, -1);
        state.PauseTiming();
        stored = 0;
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) stored += atom_table.label_position[i] != 0 ? 1 : 0;
        INTEP(PictureControl::end);
        close_all_units();
        keep_postscript(folder, "label_picture" + std::to_string(n) + "-" + std::to_string(state.range(0)));
        close_graphics_window();
        state.ResumeTiming();
    }
    state.counters["atoms"] = atom_table.atom_count;
    state.counters["labels_stored"] = stored;
    state.SetLabel(state.range(0) != 0 ? "plain scan" : "grid");
    fs::remove_all(folder);
}

void label_nacl_small(benchmark::State& state) { label_picture(state, 16); }
void label_nacl(benchmark::State& state) { label_picture(state, 34); }

BENCHMARK(label_nacl_small)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(label_nacl)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(shaded_picture)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(grid_ball_picture)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(quick_picture)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(shaded_protein)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(stick_nacl)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(stick_nacl_small)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(stick_quartz)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(stick_protein)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace gittron
