// The contact table (L N) and the partner listing (L S 2) on a random 39,999-atom model of
// small molecules: the cell grid and the per-atom bond lists against the plain scans of
// every pair and of the bond table. Each run also lists with the other form and reports
// whether the two listings are identical (counter "identical" = 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "analysis/neighbour_listing.hpp"
#include "app/program_hooks.hpp"
#include "common/parameter_block.hpp"
#include "shell/command_reader.hpp"
#include "shell/text_lines.hpp"
#include "tests/support/headless_session.hpp"
#include "tests/support/random_model.hpp"

namespace gittron {
namespace {

void random_model() {
    testing_support::start_headless_session();
    install_program_hooks();
    testing_support::build_random_molecules(kAtomLimit, 25.0, 7);
    parameters.page_length = 10000000;
    command_reader.integer_arguments[1] = 1;  // partner listing without angles and pauses
}

std::string listing(int32_t mode, bool plain) {
    neighbour_words.plain_scan = plain ? 1 : 0;
    take_shown_text();
    NEIGHB(mode);
    return take_shown_text();
}

void run(benchmark::State& state, int32_t mode, bool plain) {
    random_model();
    std::string text;
    for (auto _ : state) {
        text = listing(mode, plain);
        benchmark::DoNotOptimize(text.size());
    }
    state.counters["lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
    state.counters["identical"] = !text.empty() && listing(mode, !plain) == text ? 1 : 0;
    neighbour_words.plain_scan = 0;
}

void BM_ContactTableGrid(benchmark::State& state) { run(state, 0, false); }
void BM_ContactTablePlainScan(benchmark::State& state) { run(state, 0, true); }
void BM_PartnerListingBondLists(benchmark::State& state) { run(state, 3, false); }
void BM_PartnerListingPlainScan(benchmark::State& state) { run(state, 3, true); }

BENCHMARK(BM_ContactTableGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContactTablePlainScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PartnerListingBondLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartnerListingPlainScan)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace gittron
