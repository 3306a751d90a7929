// Groups by connectivity ("D G -1") on a random 39,999-atom model of small molecules: the
// breadth-first fill over the bond lists of each atom against the plain repeated passes over
// all atoms and bonds (same groups, see the molecule-group tests).
#include <benchmark/benchmark.h>

#include "bench/random_molecule_model.hpp"
#include "analysis/geometric_analyses.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "shell/command_reader.hpp"

namespace gittron {
namespace {

void run(benchmark::State& state, bool plain) {
    const bench::Model model = bench::random_molecule_model(false);
    geometry_switches.plain_scan = plain ? 1 : 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.restore();
        state.ResumeTiming();
        LSQPL(7);
        benchmark::DoNotOptimize(atom_table.label_code[atom_table.atom_count]);
    }
    state.counters["groups"] = std::abs(atom_table.label_code[atom_table.atom_count]) / 1000000;
    geometry_switches.plain_scan = 0;
}

void BM_GroupsByBondLists(benchmark::State& state) { run(state, false); }
void BM_GroupsPlainPasses(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_GroupsByBondLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupsPlainPasses)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace gittron
