// Bond search at the full 39,999 atoms: the uniform-grid search against the plain
// all-pairs scan it replaces, on a quartz crystal (17 x 17 x 16 cells, cut at 39,999 atoms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "app/program_hooks.hpp"
#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/element_table.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "common/model_flag_words.hpp"
#include "structure/atom_flags.hpp"
#include "structure/bond_search.hpp"
#include "structure/element_data.hpp"
#include "structure/model_builder.hpp"
#include "structure/model_messages.hpp"

namespace gittron {
namespace {

struct CellAtom {
    const char* symbol;
    float x, y, z;
};

// Positions are fractions of the cell edges: three silicon and six oxygen atoms, so nine atoms a
// cell.
constexpr CellAtom kQuartzCell[] = {
    {"Si", 0.4701f, 0.0f, 0.6667f},    {"Si", 0.0f, 0.4701f, 0.3334f},    {"Si", 0.5299f, 0.5299f, 0.0f},
    {"O", 0.4139f, 0.2674f, 0.7856f},  {"O", 0.7326f, 0.1465f, 0.4523f},  {"O", 0.8535f, 0.5861f, 0.1189f},
    {"O", 0.2674f, 0.4139f, 0.2144f},  {"O", 0.1465f, 0.7326f, 0.5477f},  {"O", 0.5861f, 0.8535f, 0.8811f},
};

// Fills the atom table directly, without the card reader, so that both searches get the same
// input. The 17 x 17 x 16 cells would give 41,616 atoms; the table takes 39,999, which is 4,444
// whole cells and the three silicon atoms of the next one.
void build_quartz_model() {
    install_program_hooks();
    reset_all_blocks();
    set_model_output_capture(true);
    const float a = 4.91239f, c = 5.40385f;
    // The second edge is as long as the first and stands at 120 degrees (2.0943951 radians) to it,
    // so bx is negative: about -2.456, with by about 4.254.
    const float bx = a * std::cos(2.0943951f), by = a * std::sin(2.0943951f);
    int32_t n = 0;
    for (int i = 0; i < 17 && n < kAtomLimit; ++i) {
        for (int j = 0; j < 17 && n < kAtomLimit; ++j) {
            for (int k = 0; k < 16 && n < kAtomLimit; ++k) {
                for (const CellAtom& atom : kQuartzCell) {
                    // This leaves the cell's atom list only; the n < kAtomLimit tests in the three
                    // outer loops then end the whole fill.
                    if (n == kAtomLimit) break;
                    // Counted up before use because the table is 1-based: the first atom goes to
                    // slot 1.
                    ++n;
                    const float fx = atom.x + static_cast<float>(i), fy = atom.y + static_cast<float>(j);
                    const float fz = atom.z + static_cast<float>(k);
                    atom_table.x[n] = a * fx + bx * fy;
                    atom_table.y[n] = by * fy;
                    atom_table.z[n] = c * fz;
                    atom_table.element_code[n] = element_code_of_symbol(atom.symbol);
                    atom_table.flag_word[n] = kDefaultAtomFlags;
                    atom_table.radius[n] = 0.3f;
                    int32_t mode = 1, element = atom_table.element_code[n], number = n;
                    // Cleared for each atom, so that no call of IDATM starts with the answer left
                    // from the atom before.
                    flag_call.answer = 0;
                    IDATM(mode, element, number);
                }
            }
        }
    }
    atom_table.atom_count = n;
}

// Must run before each search: the counts are running ones, and without this an iteration would
// start from the totals of the one before.
void reset_counts() {
    data_set.first_atom = 1;
    data_set.running_bond_count = 0;
    data_set.attempted_bond_count = 0;
    data_set.edge_count = 0;
}

// The model is built once, outside the timed loop; an iteration times the search and the few
// stores of reset_counts().
void BM_GridBondSearch(benchmark::State& state) {
    build_quartz_model();
    for (auto _ : state) {
        reset_counts();
        int32_t argument = 0;
        BONDS(argument);
        benchmark::DoNotOptimize(data_set.attempted_bond_count);
    }
    // As the counts are reset in each iteration, attempted_bonds is the figure of the last search,
    // not a sum over iterations.
    state.counters["atoms"] = atom_table.atom_count;
    state.counters["attempted_bonds"] = data_set.attempted_bond_count;
    take_model_lines();
}
BENCHMARK(BM_GridBondSearch)->Unit(benchmark::kMillisecond);

// Same model and same starting counts as the grid benchmark, so the times and attempted_bonds of
// the two can be compared directly.
void BM_PlainBondSearch(benchmark::State& state) {
    build_quartz_model();
    for (auto _ : state) {
        reset_counts();
        bonds_plain_scan(0);
        benchmark::DoNotOptimize(data_set.attempted_bond_count);
    }
    state.counters["atoms"] = atom_table.atom_count;
    state.counters["attempted_bonds"] = data_set.attempted_bond_count;
    take_model_lines();
}
// The run is fixed at two iterations because 39,999 atoms make about 800 million pairs; otherwise
// the library would choose the count itself.
BENCHMARK(BM_PlainBondSearch)->Unit(benchmark::kMillisecond)->Iterations(2);

// The whole model build of a data set read as one large P1 cell: 39,991 atoms stored card
// by card, then the end of the data set (8 corners, conversion, centring, bond search).
void BM_BuildModel(benchmark::State& state) {
    reset_all_blocks();
    set_model_output_capture(true);
    double search_seconds = 0;
    for (auto _ : state) {
        // The reset is inside the timed loop, as are filling the cards and the second search
        // below, so the reported time covers more than the build.
        reset_all_blocks();
        data_set.first_atom = 1;
        model_begin_data_set();
        card_values.clear();
        // One large cell of 17 x 17 x 16 small ones: edges of about 83.51, 83.51 and 86.46, then
        // the three angles in degrees.
        card_values.item[1] = 17 * 4.91239f;
        card_values.item[2] = 17 * 4.91239f;
        card_values.item[3] = 16 * 5.40385f;
        card_values.item[4] = 90;
        card_values.item[5] = 90;
        card_values.item[6] = 120;
        // PREPA gets code 4 for the cell, 1 for each atom and 5 at the end of the data set, in
        // that order.
        int32_t code = 4;
        PREPA(code);
        int32_t stored = 0;
        for (int i = 0; i < 17; ++i) {
            for (int j = 0; j < 17; ++j) {
                for (int k = 0; k < 16; ++k) {
                    for (const CellAtom& atom : kQuartzCell) {
                        // Leaves eight free slots for the corners that the end of the data set
                        // adds. The outer loops run on, but each later cell stops here at its
                        // first atom.
                        if (stored == kAtomLimit - 8) break;
                        card_values.clear();
                        // Card values are floats; the extra 0.1 keeps the value just above the
                        // whole number, so that truncation gives the code back: 15 goes in as
                        // 15.1.
                        card_values.item[1] = static_cast<float>(element_code_of_symbol(atom.symbol)) + 0.1f;
                        // The serial stays below 10,000, the room it has in a label code: atom
                        // 9,999 gets 9999, atom 10,000 gets 0 and the next one 1.
                        card_values.item[2] = static_cast<float>(++stored % 10000);
                        // Small-cell fractions become fractions of the large cell: 0.4701 in the
                        // last cell along the edge (i = 16) gives 16.4701 / 17, about 0.9688.
                        card_values.item[3] = (atom.x + static_cast<float>(i)) / 17.0f;
                        card_values.item[4] = (atom.y + static_cast<float>(j)) / 17.0f;
                        card_values.item[5] = (atom.z + static_cast<float>(k)) / 16.0f;
                        // Both counts go up before the call, so they already include this atom
                        // when PREPA stores it.
                        ++data_set.running_atom_count;
                        ++data_set.attempted_atom_count;
                        code = 1;
                        PREPA(code);
                    }
                }
            }
        }
        code = 5;
        PREPA(code);
        take_model_lines();
        benchmark::DoNotOptimize(bond_table.bond_count);
        // The search alone, again over the finished model.
        const auto start = std::chrono::steady_clock::now();
        // The same four words as in reset_counts(), since the build's own search has already
        // changed the counts.
        data_set.first_atom = 1;
        data_set.running_bond_count = data_set.attempted_bond_count = data_set.edge_count = 0;
        int32_t argument = 0;
        BONDS(argument);
        search_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["atoms"] = atom_table.atom_count;
    state.counters["bonds"] = bond_table.bond_count;
    // Mean time of the repeated search per iteration, in milliseconds: 0.5 s summed over 10
    // iterations gives 50.
    state.counters["search_ms"] = 1000.0 * search_seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BuildModel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gittron
