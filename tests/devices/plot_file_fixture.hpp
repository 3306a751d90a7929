// Fixture of the plot-file tests: the device fixture on a 1280 x 1024 screen, plot files in
// the test's user folder, pictures drawn through the device layer, and outside readers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_name_block.hpp"
#include "device_fixture.hpp"
#include "devices/plot_file_state.hpp"
#include "e2e/support/external_programs.hpp"
#include "platform/runtime_units.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron::test {

namespace fs = std::filesystem;

inline std::string read_bytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Lines of a file split at its line ends (raw bytes kept).
inline std::vector<std::string> byte_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// An outside reader: its path, or a skip outside CI (a failure in CI).
#define REQUIRE_PROGRAM(name, path)                                                           \
    const std::string path = e2e::find_program(name);                                         \
    do {                                                                                      \
        if (path.empty()) {                                                                   \
            if (std::getenv("CI") != nullptr) FAIL() << name << " is missing in CI";          \
            GTEST_SKIP() << name << " not installed";                                         \
        }                                                                                     \
    } while (0)

class PlotFileTest : public PlotDeviceTest {
protected:
    // Selects device n (resolution code r, shading tens s) and remembers its plot file.
    void select(int n, int r = 1, int s = 0) {
        use_folders();  // a name given with its folder before is not reused
        stand_in_parameters.quoted_text_flag = 0;
        device_table.shading_tens = s;
        select_device(n, r, 3);
        ASSERT_EQ(control_block.status, 0) << take_shown_text();
        path_ = unit_path(control_block.plot_file_unit);
        ASSERT_FALSE(path_.empty());
    }
    // Begins a new plot file of that name in the user folder (the plot-file command).
    void begin_new_file(const std::string& name) {
        stand_in_parameters.quoted_text_flag = 1;
        file_name_block.requested_file_name = " " + (folder_ / "user" / name).string();
        INTEP(PictureControl::begin_file);
        ASSERT_EQ(control_block.status, 0);
        path_ = unit_path(control_block.plot_file_unit);
    }
    // Finishes the plot file and starts afresh as a later run of the program would, with a
    // copy of the finished file under `name` in the user folder; the first run's bytes.
    std::string next_run(const std::string& name, fs::path& file) {
        INTEP(PictureControl::end);
        const std::string first_run = read_bytes(path_);
        close_all_units();
        DeviceTest::TearDown();
        DeviceTest::SetUp();
        file = folder_ / "user" / name;
        write_bytes(file, first_run);
        return first_run;
    }
    // Reopens a file of the user folder and continues it.
    void continue_file(const fs::path& file) {
        stand_in_parameters.quoted_text_flag = 1;
        file_name_block.requested_file_name = " " + file.string();
        INTEP(PictureControl::continue_file);
    }
    static void move(float x, float y) {
        pen.move_x = x, pen.move_y = y;
        MOVEP();
    }
    static void draw(float x, float y) {
        pen.draw_x = x, pen.draw_y = y;
        DRAWP();
    }
    static void colour(int index) {
        pen.pen_word = index;
        NEWCOL();
    }
    // Picture n: a box and a cross of side `side` at a place of its own, in two colours.
    static void picture(int n, int first_colour, int second_colour, float side) {
        INTEP(PictureControl::mark);
        const float x0 = side * (0.3f + 1.2f * static_cast<float>(n - 1)), y0 = side * 0.8f;
        colour(first_colour);
        move(x0, y0);
        draw(x0 + side, y0);
        draw(x0 + side, y0 + side);
        draw(x0, y0 + side);
        draw(x0, y0);
        colour(second_colour);
        draw(x0 + side, y0 + side);
        move(x0 + side, y0);
        draw(x0, y0 + side);
    }
    // What the writer has written so far: the open plot file's unit (its content takes the
    // file's name only when the file is finished), else the file of that name.
    std::string file_bytes() {
        const int unit = control_block.plot_file_unit;
        if (!unit_is_open(unit)) return read_bytes(path_);
        std::string bytes;
        std::vector<char> block(std::size_t{1} << 16);
        for (std::int64_t n = 0; (n = read_unit_bytes(unit, static_cast<std::int64_t>(bytes.size()), block)) > 0;) {
            bytes.append(block.data(), static_cast<std::size_t>(n));
        }
        return bytes;
    }
    // The pixels of the graphics window.
    static std::vector<std::uint32_t> screen() {
        const std::uint32_t* p = region_pixels(1);
        return std::vector<std::uint32_t>(p, p + static_cast<std::size_t>(region_width(1)) * region_height(1));
    }
    // Runs an outside program; its output and errors in `output`.
    int run_reader(const std::vector<std::string>& words, std::string& output) {
        const fs::path log = folder_ / "program-output.txt";
        const int rc = e2e::run_program(words, log);
        output = read_bytes(log);
        return rc;
    }

    std::string path_;
};

}  // namespace gittron::test
