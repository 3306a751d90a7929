// HP-GL, PCL 5, HP-GL/2 and metafile plot files written by the whole program from typed
// command lines: quartz drawn in several pictures, one erased, the file finished, read by
// hp2xx and wmf2svg, continued in a later run, begun from an own begin file; and the
// preview redrawn from the file after re-selecting the device, pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/directory_table.hpp"
#include "common/parameter_block.hpp"
#include "devices/device_selection.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "app/commands/command_reader.hpp"
#include "app/main_program.hpp"
#include "shell/command_reader.hpp"
#include "support/external_programs.hpp"
#include "support/gittron_run.hpp"
#include "stick_pictures_support.hpp"
#include "support/pixel_difference.hpp"

namespace gittron::e2e {
namespace {

// Alpha-quartz (a copy of the structure file of the shared data, kept with the samples).
fs::path quartz_file() { return source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif"; }

struct Device {
    int number;
    const char* file;
};
const Device kDevices[] = {{3, "quartz.hgl"}, {4, "quartz.pcl"}, {5, "quartz.hp2"}, {7, "quartz.wmf"}};

// Quartz read and turned, then on device `d`: an outline picture, two shaded ones in other
// colours, the last of them erased, and one more outline picture.
std::vector<std::string> quartz_pictures(const Device& d) {
    return {"USE XTALDATAF 6 \"q.cif\"", "Y", "ROT Y 25: ROT X 15",
            "G D " + std::to_string(d.number) + " \"" + d.file + "\"", "G O", "X", "S C 3", "G S", "X", "S C -1", "X",
            "K X", "G O", "X"};
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Marks of a file: "PU;" lines of the HP-GL family, mark records of the metafile.
int marks_of(const std::string& bytes, int device) {
    const std::size_t n = device == 7 ? count_of(bytes, "GTN MARK") : count_of("\n" + bytes, "\nPU;\n");
    return static_cast<int>(n);
}

class PlotFilesE2E : public ::testing::Test {
protected:
    void SetUp() override {
        GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    }
    // The reader of the device's files: its path, or "" (a test failure in CI).
    std::string reader(int device) {
        const std::string name = device == 7 ? "wmf2svg" : "hp2xx";
        const std::string path = find_program(name);
        if (path.empty() && std::getenv("CI") != nullptr) ADD_FAILURE() << name << " is missing in CI";
        return path;
    }
    // Runs the reader on a file of the run's folder; its messages (lower case).
    std::string read_with(int device, const RunResult& run, const std::string& file) {
        const std::string program = reader(device);
        if (program.empty()) return {};
        const fs::path in = run.user_folder() / file;
        const fs::path log = run.user_folder() / "reader.log";
        const std::vector<std::string> words =
            device == 7 ? std::vector<std::string>{program, "-o", (run.user_folder() / "out.svg").string(), in.string()}
                        : std::vector<std::string>{program, "-m", "png", "-f", (run.user_folder() / "out.png").string(),
                                                   in.string()};
        EXPECT_EQ(run_program(words, log), 0) << read_text_file(log);
        return lower(read_text_file(log));
    }
    RunResult run(const std::vector<std::string>& lines, RunOptions options = {}, int exit_code = 0) {
        options.files["q.cif"] = read_text_file(quartz_file());
        std::vector<std::string> all = lines;
        all.push_back("Q");
        RunResult r = run_gittron(all, options);
        EXPECT_EQ(r.exit_code, exit_code) << r.describe();
        EXPECT_EQ(r.stderr_text.find("runtime error"), std::string::npos) << r.stderr_text;
        EXPECT_EQ(r.stderr_text.find("AddressSanitizer"), std::string::npos) << r.stderr_text;
        return r;
    }
};

TEST_F(PlotFilesE2E, EveryPlotDeviceWritesFilesItsReaderTakes) {
    for (const Device& d : kDevices) {
        const RunResult r = run(quartz_pictures(d));
        ASSERT_TRUE(r.has_file(d.file)) << d.number << "\n" << r.describe();
        const std::string bytes = r.file(d.file);
        EXPECT_EQ(marks_of(bytes, d.number), 3) << d.number;
        EXPECT_GT(bytes.size(), 20000u) << d.number;
        EXPECT_EQ(bytes.find('*') == std::string::npos || d.number == 4 || d.number == 7, true) << d.number;
        const std::string log = read_with(d.number, r, d.file);
        EXPECT_EQ(log.find("error"), std::string::npos) << d.number << "\n" << log;
    }
}

// A file finished in one run and continued in the next holds the old and the new pictures,
// with one palette.
TEST_F(PlotFilesE2E, FilesContinuedInALaterRun) {
    for (const Device& d : {Device{3, "quartz.hgl"}, Device{5, "quartz.hp2"}, Device{7, "quartz.wmf"}}) {
        const RunResult first = run(quartz_pictures(d));
        const std::string before = first.file(d.file);
        RunOptions options;
        options.folder = first.folder;
        const RunResult second = run({"USE XTALDATAF 6 \"q.cif\"", "Y", "G D " + std::to_string(d.number) + " \"other.x\"",
                                      "U P 1 \"" + std::string(d.file) + "\"", "G O", "X"},
                                     options);
        const std::string after = second.file(d.file);
        EXPECT_EQ(marks_of(after, d.number), 4) << d.number << "\n" << second.describe();
        if (d.number == 5) {
            EXPECT_EQ(count_of(after, "PC  1,"), 1u);
        }
        const std::string log = read_with(d.number, second, d.file);
        EXPECT_EQ(log.find("error"), std::string::npos) << d.number << "\n" << log;
        // Garbage offered for continuing is left as it is, and the run ends with status 2
        // (the pictures meant for it are written nowhere).
        RunOptions bad;
        bad.folder = first.folder;
        bad.files["garbage.x"] = std::string("\x1b%-1B\nPE") + std::string(300, '\x7f') + "\n";
        const RunResult third =
            run({"G D " + std::to_string(d.number) + " \"other.x\"", "U P 1 \"garbage.x\""}, bad, kExitFilesNotWritten);
        EXPECT_EQ(third.file("garbage.x"), bad.files["garbage.x"]) << d.number;
        EXPECT_NE(third.stdout_text.find("Inappropriate file"), std::string::npos) << third.describe();
    }
}

// An own begin file: "<ESC>" stands for the escape character.
TEST_F(PlotFilesE2E, OwnBeginFilesWriteEscapes) {
    TempFolder system;
    for (const auto& entry : fs::directory_iterator(source_data_folder())) {
        if (entry.is_regular_file()) fs::copy_file(entry.path(), system.path() / entry.path().filename());
    }
    write_text_file(system.path() / "gtn99.hp2",
                    "# own blocks\n<ESC>E<ESC>%-1B\nBP;IN;PS11340,7721;NP256;SP1;\n\nPU;SP0;<ESC>E\n");
    RunOptions options;
    options.args.push_back("-s" + system.path().string() + "/");
    const RunResult r = run(quartz_pictures({5, "quartz.hp2"}), options);
    const std::string bytes = r.file("quartz.hp2");
    ASSERT_GE(bytes.size(), 2u) << r.describe();
    EXPECT_EQ(bytes.substr(0, 2), "\x1b" "E");
    EXPECT_EQ(bytes.substr(bytes.size() - 10), "PU;SP0;\x1b" "E\n");
    const std::string log = read_with(5, r, "quartz.hp2");
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

// Without a display and without a replayed cursor line a cursor ends at once, as by Esc,
// and its line goes into the log.
TEST_F(PlotFilesE2E, CursorOfABatchRunEndsAtOnce) {
    RunOptions options;
    options.timeout_seconds = 60;
    const RunResult r = run({"S O", "S X"}, options);
    EXPECT_FALSE(r.timed_out);
    int cursor_lines = 0;
    for (const std::string& line : r.log_lines()) {
        if (line.size() == 16 && line[0] == '#' && line.substr(13) == "  1") ++cursor_lines;
    }
    EXPECT_EQ(cursor_lines, 2) << r.log_text;
}

// In one process: the preview drawn while the pictures were written, and the preview drawn
// again from the file when the device is selected again.
class PlotPreviewSession : public StickSession {
protected:
    void SetUp() override {
        StickSession::SetUp();
        fs::copy_file(quartz_file(), folder_ / "q.cif");
        // The screen is the session's window, as the start of the program makes it.
        device_table.window_x_limit = device_table.entry[1].x_limit = region_width(1) - 1;
        device_table.window_y_limit = device_table.entry[1].y_limit = region_height(1) - 1;
    }
    // No text lines over the pictures, and no picture kept under them.
    static void no_text_area() {
        shell_words.text_area_switch = 0;
        parameters.text_window_lock = 1;
    }
    static std::vector<std::uint32_t> screen() {
        const std::uint32_t* p = region_pixels(1);
        return std::vector<std::uint32_t>(p, p + static_cast<std::size_t>(region_width(1)) * region_height(1));
    }
};

TEST_F(PlotPreviewSession, PreviewRedrawnFromTheFileMatchesTheOneDrawnWhileWriting) {
    for (const Device& d : kDevices) {
        TearDown();
        SetUp();
        no_text_area();
        const std::string device = std::to_string(d.number);
        session({"USE XTALDATAF 6 \"q.cif\"", "Y", "ROT Y 25: ROT X 15", "G D 1", "G D " + device + " \"" + d.file + "\"", "G O",
                 "X", "S C 3", "W A", "S C -1", "ROT Y 40", "X"});
        const std::vector<std::uint32_t> drawn = screen();
        // The device selected again (as "G D" does it): unchanged, so its file is replayed.
        DeviceChoice again = choice_in_force(DeviceChoice::Typed::number);
        again.number = d.number;
        select_device(again);
        const std::vector<std::uint32_t> redrawn = screen();
        const test::PixelDifference difference = test::pixel_difference(drawn, redrawn);
        EXPECT_EQ(difference.count, 0) << d.number << ": " << difference.describe(region_width(1));
        // Lines of the pictures: what is not white on the paper (below the grey beside it).
        const std::size_t w = static_cast<std::size_t>(region_width(1));
        std::size_t paper = 0;
        while (paper < redrawn.size() && redrawn[paper] != RGB(253, 253, 253)) paper += w;
        int inked = 0;
        for (std::size_t i = paper; i < redrawn.size(); ++i) inked += redrawn[i] != RGB(253, 253, 253) ? 1 : 0;
        EXPECT_GT(inked, 2000) << d.number;
    }
}

// "U S 5" copies the drawing area to the clipboard, "U R 5" puts it back: after another
// picture the first one is on the screen again, as it stood when it was copied.
TEST_F(PlotPreviewSession, DrawingAreaToTheClipboardAndBack) {
    no_text_area();
    session({"USE XTALDATAF 6 \"q.cif\"", "Y", "ROT Y 25: ROT X 15", "G D 1", "G S", "X", "U S 5"});
    const std::vector<std::uint32_t> copied = screen();
    const std::uint32_t background = copied.back();
    EXPECT_GT(std::count_if(copied.begin(), copied.end(), [&](std::uint32_t c) { return c != background; }), 5000);
    TearDown();
    SetUp();
    no_text_area();
    session({"USE XTALDATAF 6 \"q.cif\"", "Y", "ROT Y 25: ROT X 15", "G D 1", "G S", "X", "U S 5", "ROT Y 90", "G O",
             "X", "U R 5", "U R 5"});
    const std::vector<std::uint32_t> restored = screen();
    const test::PixelDifference difference = test::pixel_difference(copied, restored);
    EXPECT_EQ(difference.count, 0) << difference.describe(region_width(1));
}

}  // namespace
}  // namespace gittron::e2e
