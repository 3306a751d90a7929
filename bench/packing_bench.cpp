// Packing a NaCl supercell of 17 x 17 x 17 cells (39,304 atoms) from the eight atoms of
// one cell: the duplicate test through the hash grid against the plain scan it replaces.
#include <benchmark/benchmark.h>

#include "app/program_hooks.hpp"
#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "structure/atom_flags.hpp"
#include "structure/model_builder.hpp"
#include "structure/model_messages.hpp"
#include "structure/packing.hpp"

namespace gittron {
namespace {

// Coordinates are fractions of the cell edge, not lengths.
struct CellAtom {
    int32_t element;
    float x, y, z;
};

// The codes work out to 114 and 1203.
constexpr int32_t kNa = 14 + 100 * 1, kCl = 3 + 100 * 12;
constexpr CellAtom kNaClCell[] = {
    {kNa, 0.0f, 0.0f, 0.0f}, {kNa, 0.0f, 0.5f, 0.5f}, {kNa, 0.5f, 0.0f, 0.5f}, {kNa, 0.5f, 0.5f, 0.0f},
    {kCl, 0.5f, 0.5f, 0.5f}, {kCl, 0.5f, 0.0f, 0.0f}, {kCl, 0.0f, 0.5f, 0.0f}, {kCl, 0.0f, 0.0f, 0.5f},
};

// Rebuilds the unpacked cell from nothing. The card values serve twice: first as the cell
// constants for PREPA, then, after a clear, as the packing ranges for CELLS, so the order matters.
void set_up_cell() {
    install_program_hooks();
    reset_all_blocks();
    set_model_output_capture(true);
    card_values.clear();
    // Items 1 to 3 are the equal cell edges, items 4 to 6 the right angles of the cubic cell.
    for (int k = 1; k <= 3; ++k) card_values.item[k] = 5.64f;
    for (int k = 4; k <= 6; ++k) card_values.item[k] = 90.0f;
    int32_t code = 4;
    PREPA(code);
    int32_t n = 0;
    // The atom arrays are filled from index 1, so n ends as both the last index and the atom
    // count, 8.
    for (const CellAtom& a : kNaClCell) {
        ++n;
        atom_table.element_code[n] = a.element;
        atom_table.label_code[n] = 1000000 + n;
        atom_table.colour_code[n] = 1001000 + n;
        atom_table.flag_word[n] = kDefaultAtomFlags;
        atom_table.radius[n] = 1.0f;
        atom_table.x[n] = a.x;
        atom_table.y[n] = a.y;
        atom_table.z[n] = a.z;
    }
    data_set.first_atom = 1;
    data_set.running_atom_count = data_set.attempted_atom_count = atom_table.atom_count = n;
    card_values.clear();
    // Lower and upper limit for each axis, in items 1 and 2, 3 and 4, 5 and 6. Coordinates 0 to 16
    // and 0.5 to 16.5 fit, but 17 does not, so each atom appears 17 times per axis: 8 x 17^3 =
    // 39,304. The slightly negative lower limit keeps atoms at exactly 0 inside.
    for (int i = 0; i < 3; ++i) {
        card_values.item[2 * i + 1] = -0.0001f;
        card_values.item[2 * i + 2] = 16.9f;
    }
}

void pack(benchmark::State& state, bool grid) {
    for (auto _ : state) {
        state.PauseTiming();
        // Repeated untimed for every iteration, since CELLS leaves a packed model behind. The grid
        // switch is set after it because the set-up resets the blocks.
        set_up_cell();
        packing_work.use_duplicate_grid = grid ? 1 : 0;
        state.ResumeTiming();
        int32_t argument = 0;
        CELLS(argument);
        benchmark::DoNotOptimize(atom_table.atom_count);
    }
    state.counters["atoms"] = atom_table.atom_count;
    set_model_output_capture(false);
}

void BM_PackNaCl17HashGrid(benchmark::State& state) { pack(state, true); }
void BM_PackNaCl17PlainScan(benchmark::State& state) { pack(state, false); }

BENCHMARK(BM_PackNaCl17HashGrid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PackNaCl17PlainScan)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace gittron
