// Two different command jobs run one after the other in this process, with the blocks reset
// between them, must give what each gives alone in a fresh process: the same log and other
// files, the same lines shown in the graphics window and the same screen pixels. A state
// that outlives reset_all_blocks() (a loose variable, a function static, a cache) shows up
// here as a difference in the second job.
//
// The fresh processes are this test program started again for one job
// (GITTRON_ONE_JOB=<job>, GITTRON_JOB_FOLDER=<folder>, GITTRON_JOB_OUT=<folder>). Every run
// uses the same job folder, so paths written into files are the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/commands/command_reader.hpp"
#include "app/main_program.hpp"
#include "common/control_block.hpp"
#include "platform/runtime_units.hpp"
#include "platform/system_services.hpp"
#include "platform/window.hpp"
#include "shell/text_lines.hpp"
#include "support/external_programs.hpp"
#include "support/gittron_run.hpp"
#include "support/headless_session.hpp"

namespace gittron::e2e {
namespace {

struct Job {
    std::vector<std::string> inputs;  // files of data/samples or tests/e2e/fixtures to copy in
    std::vector<std::string> lines;   // the command lines (then Q X)
};

// Two jobs that leave much behind: converters, packing, bonds, turns, parameters, shading
// modes, the PostScript device and the screen.
const std::map<std::string, Job>& jobs() {
    static const std::map<std::string, Job> all = {
        {"quartz",
         {{"SiO2-Quartz-alpha.cif"},
          {"USE XTALDATAF 6 \"SiO2-Quartz-alpha.cif\"", "Y", "ROT Y 25: ROT X 15", "G D 6 \"quartz.ps\"", "G S",
           "B B 2.5", "X", "G G 2", "X"}}},
        {"salt",
         {{"nacl.dat", "cscl_cell.dat"},
          {"U I \"nacl.dat\"", "ROT X 30", "G D 6 \"salt.ps\"", "G O", "X", "W A", "U I \"cscl_cell.dat\"",
           "ROT Y 25: ROT X 15", "G S", "X"}}},
    };
    return all;
}

std::string input_text(const std::string& name) {
    const fs::path sample = source_data_folder() / "samples" / name;
    if (fs::exists(sample)) return read_text_file(sample);
    return read_text_file(fs::path(GITTRON_TEST_DATA) / "e2e" / "fixtures" / name);
}

struct JobOutput {
    std::map<std::string, std::string> files;  // every file the job leaves in its folder
    std::string shown;                          // the lines shown in the graphics window
    std::string screen;                         // the graphics window's pixels
};

std::map<std::string, std::string> files_of(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) files[entry.path().filename().string()] = read_text_file(entry.path());
    }
    return files;
}

// Runs the job in this process as a session does: fresh blocks and window, the job's lines
// as the start-up command file, then the program's shut-down.
JobOutput run_job(const Job& job, const fs::path& folder) {
    set_test_date(2026, 12, 16, 5, 30, 0);
    set_test_clock(0.0);  // timings shown are then the same in every run
    testing_support::start_headless_session();

    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    for (const auto& name : job.inputs) write_text_file(folder / name, input_text(name));
    testing_support::use_one_session_folder(folder.string() + "/");
    const fs::path saved_cwd = fs::current_path();
    fs::current_path(folder);

    open_unit(control_block.log_unit, (folder / "gtn99.pro").string(), OpenMode::unknown);
    std::string startup;
    for (const auto& line : job.lines) startup += line + "\n";
    write_text_file(folder / "gtn99.ini", startup + "Q X\n");
    open_unit(25, (folder / "gtn99.ini").string(), OpenMode::old_file);
    READCO();

    JobOutput out;
    const std::uint32_t* pixels = region_pixels(1);
    const std::size_t count = static_cast<std::size_t>(region_width(1)) * static_cast<std::size_t>(region_height(1));
    if (pixels != nullptr) out.screen.assign(reinterpret_cast<const char*>(pixels), count * sizeof(std::uint32_t));
    shut_down();
    out.shown = take_shown_text();
    set_keep_shown_text(false);
    use_real_clock();
    fs::current_path(saved_cwd);
    out.files = files_of(folder);
    return out;
}

void save_output(const JobOutput& out, const fs::path& folder) {
    fs::create_directories(folder / "files");
    for (const auto& [name, text] : out.files) write_text_file(folder / "files" / name, text);
    write_text_file(folder / "shown.txt", out.shown);
    write_text_file(folder / "screen.bin", out.screen);
}

JobOutput load_output(const fs::path& folder) {
    JobOutput out;
    if (fs::exists(folder / "files")) out.files = files_of(folder / "files");
    out.shown = read_text_file(folder / "shown.txt");
    out.screen = read_text_file(folder / "screen.bin");
    return out;
}

// The job alone in a fresh process: this program again, running only this test.
JobOutput fresh_process_job(const std::string& name, const fs::path& job_folder, const fs::path& out) {
    const std::string test = std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                             "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ::setenv("GITTRON_ONE_JOB", name.c_str(), 1);
    ::setenv("GITTRON_JOB_FOLDER", job_folder.c_str(), 1);
    ::setenv("GITTRON_JOB_OUT", out.c_str(), 1);
    const int status = run_program({fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + test}, out.string() + ".txt");
    ::unsetenv("GITTRON_ONE_JOB");
    ::unsetenv("GITTRON_JOB_FOLDER");
    ::unsetenv("GITTRON_JOB_OUT");
    EXPECT_EQ(status, 0) << read_text_file(out.string() + ".txt");
    return load_output(out);
}

void expect_same(const JobOutput& in_process, const JobOutput& fresh, const std::string& job) {
    SCOPED_TRACE("job " + job);
    EXPECT_FALSE(fresh.files.empty());
    std::vector<std::string> names, fresh_names;
    for (const auto& [name, text] : in_process.files) names.push_back(name);
    for (const auto& [name, text] : fresh.files) fresh_names.push_back(name);
    EXPECT_EQ(names, fresh_names);
    for (const auto& [name, text] : fresh.files) {
        const auto it = in_process.files.find(name);
        if (it == in_process.files.end()) continue;
        EXPECT_TRUE(it->second == text) << name << " differs (" << it->second.size() << " and " << text.size()
                                        << " bytes)";
    }
    EXPECT_EQ(in_process.shown, fresh.shown);
    EXPECT_FALSE(fresh.screen.empty());
    EXPECT_TRUE(in_process.screen == fresh.screen) << "the screens differ";
}

TEST(TwoJobsInOneProcess, GiveWhatFreshProcessesGive) {
    if (const char* one = std::getenv("GITTRON_ONE_JOB"); one != nullptr) {
        // Started again by the test below: run one job and keep what it left.
        save_output(run_job(jobs().at(one), std::getenv("GITTRON_JOB_FOLDER")), std::getenv("GITTRON_JOB_OUT"));
        return;
    }
    TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const fs::path job_folder = temp.path() / "job";
    const JobOutput fresh_quartz = fresh_process_job("quartz", job_folder, temp.path() / "fresh-quartz");
    const JobOutput fresh_salt = fresh_process_job("salt", job_folder, temp.path() / "fresh-salt");
    ASSERT_TRUE(fresh_quartz.files.count("quartz.ps") == 1 && fresh_salt.files.count("salt.ps") == 1)
        << "the jobs drew nothing";

    // Both orders, so that each job runs once after the other.
    const JobOutput quartz_first = run_job(jobs().at("quartz"), job_folder);
    const JobOutput salt_second = run_job(jobs().at("salt"), job_folder);
    const JobOutput quartz_second = run_job(jobs().at("quartz"), job_folder);
    expect_same(quartz_first, fresh_quartz, "quartz first");
    expect_same(salt_second, fresh_salt, "salt after quartz");
    expect_same(quartz_second, fresh_quartz, "quartz after salt");
}

}  // namespace
}  // namespace gittron::e2e
