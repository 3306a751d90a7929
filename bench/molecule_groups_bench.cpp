// Groups by connectivity ("D G -1") on a random 39,999-atom model of small molecules: the
// breadth-first fill over the bond lists of each atom against the plain repeated passes over
// all atoms and bonds (same groups, see the molecule-group tests).
//
// Completing the molecules of a packed crystal ("B P", LSQPL 8) on sucrose packed into
// 7 x 7 x 8 cells widened by 1.5 A (39,986 atoms, about 2,000 connected sets): the position
// hash, group lists and name table against the plain scans of every atom against every atom.
// The plain run also completes the crystal the fast way and reports whether the two models
// and group weights are identical (counter "identical" = 1).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "analysis/geometric_analyses.hpp"
#include "app/program_hooks.hpp"
#include "bench/random_molecule_model.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/group_weights.hpp"
#include "common/model_dataset.hpp"
#include "platform/runtime_units.hpp"
#include "shell/command_reader.hpp"
#include "structure/dataset_reader.hpp"
#include "structure/model_messages.hpp"
#include "structure/shelx_converter.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;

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

// The packed crystal as the data-set reader builds it.
struct PackedCrystal {
    bench::Model model;
    DataSetBlock data;
    void restore() const {
        model.restore();
        data_set = data;
        group_weights.weight.fill(1.0f);
        command_reader.integer_arguments.fill(0);
    }
};

std::string text_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PackedCrystal packed_sucrose() {
    headless::reset();
    reset_all_blocks();
    set_start_up_characters();
    install_program_hooks();
    set_text_echo_to_stdout(false);
    set_model_output_capture(true);
    const fs::path source = fs::path(__FILE__).parent_path().parent_path() / "tests/structure/fixtures/foreign/shelx";
    const ForeignConversion converted =
        convert_shelx_records(foreign_text_records(text_of(source / "sucrose_p1.res")), 2, "sucrose_p1.res");
    std::string cards;
    for (const std::string& card : converted.cards) {
        if (card.rfind("STOP", 0) != 0) cards += card + "\n";
    }
    cards += "EXTE 1.5\nBOX 0 7 0 7 0 8\nEND\n";
    const fs::path folder = fs::temp_directory_path() / ("gittron_bench_groups_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "sucrose.dat", std::ios::binary) << cards;
    std::ofstream(folder / "more.dat", std::ios::binary) << "";
    open_unit(control_block.card_scratch_unit, (folder / "gtn99.sct").string(), OpenMode::unknown);
    control_block.current_input_unit = 30;  // cards after the data set come from an empty file
    open_unit(30, (folder / "more.dat").string(), OpenMode::old_file);
    open_unit(control_block.work_data_set_unit, (folder / "sucrose.dat").string(), OpenMode::old_file);
    control_block.card_input_unit = control_block.work_data_set_unit;
    int32_t code = 0;
    READPD(code);
    close_all_units();
    set_model_output_capture(false);
    std::error_code ec;
    fs::remove_all(folder, ec);
    PackedCrystal crystal;
    *crystal.model.atoms = atom_table;
    *crystal.model.bonds = bond_table;
    crystal.data = data_set;
    return crystal;
}

// Everything the completion may change.
struct Outcome {
    std::unique_ptr<AtomTable> atoms = std::make_unique<AtomTable>();
    GroupWeights weights;
    Outcome() = default;
    Outcome(const Outcome&) = delete;
    Outcome& operator=(const Outcome&) = delete;
    void take() {
        *atoms = atom_table;
        weights = group_weights;
    }
    bool same_as_now() const {
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
            if (atoms->element_code[i] != atom_table.element_code[i] || atoms->label_code[i] != atom_table.label_code[i] ||
                atoms->flag_word[i] != atom_table.flag_word[i] || atoms->radius[i] != atom_table.radius[i] ||
                atoms->x[i] != atom_table.x[i] || atoms->y[i] != atom_table.y[i] || atoms->z[i] != atom_table.z[i]) {
                return false;
            }
        }
        for (int32_t g = 1; g <= kGroupLimit; ++g) {
            if (weights.weight[g] != group_weights.weight[g]) return false;
        }
        return atoms->atom_count == atom_table.atom_count;
    }
};

int32_t marked_atoms() {
    int32_t n = 0;
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) n += atom_table.element_code[i] < 0 ? 1 : 0;
    return n;
}

void complete(benchmark::State& state, bool plain) {
    const PackedCrystal crystal = packed_sucrose();
    for (auto _ : state) {
        state.PauseTiming();
        crystal.restore();
        geometry_switches.plain_scan = plain ? 1 : 0;
        state.ResumeTiming();
        LSQPL(8);
        benchmark::DoNotOptimize(atom_table.element_code[atom_table.atom_count]);
    }
    state.counters["atoms"] = atom_table.atom_count;
    state.counters["deleted"] = marked_atoms();
    if (plain) {
        Outcome by_plain;
        by_plain.take();
        crystal.restore();
        geometry_switches.plain_scan = 0;
        LSQPL(8);
        state.counters["identical"] = by_plain.same_as_now() ? 1 : 0;
    }
    geometry_switches.plain_scan = 0;
}

void BM_CompleteMoleculesHashed(benchmark::State& state) { complete(state, false); }
void BM_CompleteMoleculesPlain(benchmark::State& state) { complete(state, true); }

BENCHMARK(BM_CompleteMoleculesHashed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompleteMoleculesPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace gittron
