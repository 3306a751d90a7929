// A H on 20,000 atoms of random small molecules with 20,000 bonds (chains and extra random
// bonds): the per-atom bond lists against the plain scan of the bond table for every atom.
// Both add the same hydrogens (about 10,800).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "analysis/hydrogen_addition.hpp"
#include "app/program_hooks.hpp"
#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "shell/command_reader.hpp"
#include "tests/support/random_model.hpp"

namespace gittron {
namespace {

void run(benchmark::State& state, int32_t plain) {
    install_program_hooks();
    int32_t atoms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset_all_blocks();
        testing_support::build_random_molecules(20000, 12.0, 11);
        testing_support::fill_bond_table(20000, 12);
        hydrogen_switch.plain_scan = plain;
        state.ResumeTiming();
        HADD();
        atoms = atom_table.atom_count;
        benchmark::DoNotOptimize(atoms);
    }
    state.counters["atoms_after"] = atoms;
    state.counters["bonds_after"] = bond_table.bond_count;
}

void BM_HydrogensBondLists(benchmark::State& state) { run(state, 0); }
BENCHMARK(BM_HydrogensBondLists)->Unit(benchmark::kMillisecond);

void BM_HydrogensPlainScan(benchmark::State& state) { run(state, 1); }
BENCHMARK(BM_HydrogensPlainScan)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace gittron
