// The distance search of the bond command ("A B O = H p") on a random 39,999-atom model of
// small molecules with 29,997 bonds: the grid of cells and the bond-pair hash against the
// plain scan of every pair and of the bond table that they replace (same results, see the
// distance-search tests).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/random_molecule_model.hpp"
#include "analysis/selection.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "shell/command_reader.hpp"
#include "tests/support/statement.hpp"

namespace gittron {
namespace {

// The bond command's selection, as the command reader hands it to DECAST.
void bond_command(const std::string& line) {
    testing_support::tokenize_statement(line);
    command_reader.command_letters[1] = 1;
    command_reader.command_letters[2] = 2;
    DECAST(0);
}

void run(benchmark::State& state, const std::string& line, bool plain) {
    const bench::Model model = bench::random_molecule_model(true);
    distance_search_switch.plain_scan = plain ? 1 : 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.restore();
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
