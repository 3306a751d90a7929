// Record I/O of the run-time layer: formatted writes, reads, field parsing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/record_format.hpp"
#include "platform/runtime_units.hpp"

namespace {

using namespace gittron;

// All benchmarks here use this one path, so each removes the file when it has finished.
std::string bench_file() {
    return (std::filesystem::temp_directory_path() / ("gittron_bench_" + std::to_string(::getpid()) + ".txt")).string();
}

constexpr int lines = 100000;

// Each record is 5 characters of text, a 6 wide integer and two 10 wide numbers with 4 decimals.
// For k = 100 the values are 100, 37.0000 and -11.0000.
void write_file(const std::string& path) {
    open_unit(11, path, OpenMode::unknown);
    for (int k = 0; k < lines; ++k) {
        write_record(11, RecordWriter().lit("ATOM ").i(6, k).f(10, 4, k * 0.37).f(10, 4, -k * 0.11).str());
    }
    // Marks the end of the file behind the last record before the unit is closed.
    endfile_unit(11);
    close_unit(11);
}

// Opening and closing the file are timed too, as write_file does both in every iteration.
void BM_WriteFormatted100k(benchmark::State& state) {
    const std::string path = bench_file();
    for (auto _ : state) write_file(path);
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteFormatted100k)->Unit(benchmark::kMillisecond);

void BM_ReadRecords100k(benchmark::State& state) {
    const std::string path = bench_file();
    // Written once before the loop, so only reading is timed.
    write_file(path);
    open_unit(11, path, OpenMode::read_only);
    std::string record;
    for (auto _ : state) {
        // The previous iteration left the unit at its end; without the rewind, later iterations
        // would find no records.
        rewind_unit(11);
        int n = 0;
        while (read_record(11, record) == Io::ok) ++n;
        benchmark::DoNotOptimize(n);
    }
    close_unit(11);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadRecords100k)->Unit(benchmark::kMillisecond);

// Runs the same read loop as BM_ReadRecords100k with field parsing added, so the difference
// between the two times is roughly the cost of parsing.
void BM_ReadAndParse100k(benchmark::State& state) {
    const std::string path = bench_file();
    write_file(path);
    open_unit(11, path, OpenMode::read_only);
    std::string record;
    for (auto _ : state) {
        rewind_unit(11);
        double sum = 0;
        while (read_record(11, record) == Io::ok) {
            RecordReader r(record);
            std::int32_t i = 0;
            float a = 0, b = 0;
            // Skips the text "ATOM "; the reads after it must keep the order and widths used in
            // write_file, or the fields shift.
            r.x(5);
            r.i(6, i);
            r.f(10, 4, a);
            r.f(10, 4, b);
            // All three values enter the sum, which is handed to DoNotOptimize, so the compiler
            // cannot drop the parsing as unused.
            sum += a + b + i;
        }
        benchmark::DoNotOptimize(sum);
    }
    close_unit(11);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadAndParse100k)->Unit(benchmark::kMillisecond);

// A log-type unit: every record goes to the file at once.
void BM_FlushedLogRecord(benchmark::State& state) {
    const std::string path = bench_file();
    open_unit(18, path, OpenMode::unknown);
    // Set before the loop so that it applies to every timed record; the file grows by one record
    // per iteration.
    set_unit_flush(18, true);
    for (auto _ : state) write_record(18, "U R example.dat");
    close_unit(18);
    std::filesystem::remove(path);
}
BENCHMARK(BM_FlushedLogRecord);

}  // namespace
