// The distance search of the bond command ("A B O = H p") on a random 39,999-atom model of
// small molecules with 29,997 bonds: the grid of cells and the bond-pair hash against the
// plain scan of every pair and of the bond table that they replace (same results, see the
// distance-search tests).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "analysis/selection.hpp"
#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "platform/headless.hpp"
#include "platform/window.hpp"
#include "shell/character_table.hpp"
#include "shell/command_reader.hpp"
#include "shell/text_lines.hpp"
#include "tests/support/random_model.hpp"
#include "tests/support/statement.hpp"

namespace gittron {
namespace {

struct Model {
    std::unique_ptr<AtomTable> atoms = std::make_unique<AtomTable>();
    std::unique_ptr<BondTable> bonds = std::make_unique<BondTable>();
};

Model random_model() {
    headless::reset();
    reset_all_blocks();
    set_start_up_characters();
    GraphicsWindowSpec spec;
    spec.width = 640;
    spec.height = 480;
    open_graphics_window(spec);
    set_text_echo_to_stdout(false);
    testing_support::build_random_molecules(kAtomLimit, 25.0, 7);
    Model m;
    *m.atoms = atom_table;
    *m.bonds = bond_table;
    return m;
}

// The bond command's selection, as the command reader hands it to DECAST.
void bond_command(const std::string& line) {
    testing_support::tokenize_statement(line);
    command_reader.command_letters[1] = 1;
    command_reader.command_letters[2] = 2;
    DECAST(0);
}

void run(benchmark::State& state, const std::string& line, bool plain) {
    const Model model = random_model();
    distance_search_switch.plain_scan = plain ? 1 : 0;
    for (auto _ : state) {
        state.PauseTiming();
        atom_table = *model.atoms;
        bond_table = *model.bonds;
        state.ResumeTiming();
        bond_command(line);
        benchmark::DoNotOptimize(bond_table.bond_count);
    }
    state.counters["new_bonds"] = bond_table.bond_count - model.bonds->bond_count;
    distance_search_switch.plain_scan = 0;
}

void BM_ContactsGrid(benchmark::State& state) { run(state, "A B O = H 0", false); }
void BM_ContactsPlainScan(benchmark::State& state) { run(state, "A B O = H 0", true); }
void BM_SameGroupGrid(benchmark::State& state) { run(state, "A B O = # -1", false); }
void BM_SameGroupPlainScan(benchmark::State& state) { run(state, "A B O = # -1", true); }

BENCHMARK(BM_ContactsGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContactsPlainScan)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SameGroupGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameGroupPlainScan)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace gittron
