// Coordination polyhedra on every centre of a 39,999-atom model: 3,300 slightly distorted
// octahedra (centre and six corners, 19,800 bonds; the 19,800 edges that take the place of
// the bonds or are appended still fit the bond table) and 16,899 free atoms. The pair hash
// and per-atom bond lists against the plain scan of the bond table they replace.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "analysis/coordination_polyhedra.hpp"
#include "app/program_hooks.hpp"
#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/element_table.hpp"

namespace gittron {
namespace {

constexpr int kOctahedra = 3300;

void build_octahedra_model() {
    reset_all_blocks();
    std::mt19937 random(3);
    std::uniform_real_distribution<float> wobble(-0.15f, 0.15f);
    const int32_t titanium = element_code_of_symbol("TI"), oxygen = element_code_of_symbol("O");
    const int32_t water = element_code_of_symbol("H");
    auto add_atom = [&](int32_t element, float x, float y, float z) {
        const int32_t n = ++atom_table.atom_count;
        atom_table.element_code[n] = element;
        atom_table.colour_code[n] = 1001;
        atom_table.radius[n] = 0.3f;
        atom_table.x[n] = x;
        atom_table.y[n] = y;
        atom_table.z[n] = z;
        return n;
    };
    const float corners[6][3] = {{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}};
    for (int k = 0; k < kOctahedra; ++k) {
        const float x0 = 6.0f * static_cast<float>(k % 15), y0 = 6.0f * static_cast<float>((k / 15) % 15);
        const float z0 = 6.0f * static_cast<float>(k / 225);
        const int32_t c = add_atom(-titanium, x0, y0, z0);  // selected
        for (const auto& d : corners) {
            const float dz = wobble(random), dy = wobble(random), dx = wobble(random);
            const int32_t o = add_atom(oxygen, x0 + d[0] + dx, y0 + d[1] + dy, z0 + d[2] + dz);
            const int32_t b = ++bond_table.bond_count;
            bond_table.bond_code[b] = make_bond_code(c, o);
            bond_table.style_code[b] = 1004;
            bond_table.bond_radius[b] = 0.2f;
        }
    }
    while (atom_table.atom_count < kAtomLimit) {
        const float dy = wobble(random), dx = wobble(random);
        add_atom(water, 100.0f + dx, 100.0f + dy, static_cast<float>(atom_table.atom_count) * 0.01f);
    }
}

void run(benchmark::State& state, int32_t plain) {
    install_program_hooks();
    int32_t bonds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        build_octahedra_model();
        polyhedra_switch.use_plain_scan = plain;
        state.ResumeTiming();
        POLY(0);
        bonds = bond_table.bond_count;
        benchmark::DoNotOptimize(bonds);
    }
    state.counters["atoms"] = atom_table.atom_count;
    state.counters["bonds_after"] = bonds;
}

void BM_PolyhedraPairHash(benchmark::State& state) { run(state, 0); }
BENCHMARK(BM_PolyhedraPairHash)->Unit(benchmark::kMillisecond);

void BM_PolyhedraPlainScan(benchmark::State& state) { run(state, 1); }
BENCHMARK(BM_PolyhedraPlainScan)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace gittron
