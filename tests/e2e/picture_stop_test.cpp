// Stopping a long picture while worker threads draw its balls: SIGTERM and SIGINT end the run
// within seconds by the signal with the picture file finished; Esc in the real window stops
// the picture and the next one draws. A ball outline dashed with a period of billions of
// corners is drawn at once with at most as many corners as a stick's dash line has dots, and
// still with its dashes: a ring of fewer corners, like a stick's line of fewer dots, draws the
// same share of itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/external_programs.hpp"
#include "support/gittron_run.hpp"
#include "support/postscript_drawing.hpp"

namespace gittron::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string quartz() { return read_text_file(source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif"); }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The quartz as grid balls (circles of latitude and longitude) at a magnification at which
// every ball is far larger than the page: each of its circles takes hundreds of thousands of
// points, so a ball takes the workers minutes.
const std::vector<std::string> kGridPicture = {"U X 6 \"q.cif\"", "G D 6 \"g.ps\"", "G G 2", "M M 1000", "X"};

// The lines of a picture file that Ghostscript reads to its end; "" when it does, else what
// it said (or why it could not run).
std::string ghostscript_complaint(const fs::path& file, const fs::path& folder) {
    const std::string gs = find_program("gs");
    if (gs.empty()) return "Ghostscript (gs) is missing";
    const fs::path out = folder / "gs.txt";
    const int status = run_program({gs, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", file.string()}, out);
    return status == 0 ? "" : "gs ended with " + std::to_string(status) + ": " + read_text_file(out);
}

bool ends_complete(const std::string& text) { return text.rfind("%!PS", 0) == 0 && text.ends_with("%%EOF\n"); }

// SIGTERM or SIGINT half a second into the grid picture drawn by four threads: the run ends
// within 3 s by the signal (exit status 143 or 130), the picture stopped and its file finished.
TEST(PictureStop, AStopSignalWhileWorkersDrawGridBallsEndsTheRunAtOnce) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    GITTRON_NEEDS(!find_program("gs").empty(), "Ghostscript (gs) is missing");
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        RunOptions options;
        options.files["q.cif"] = quartz();
        options.env["GITTRON_THREADS"] = "4";
        options.timeout_seconds = 60;
        options.signal = signal;
        std::optional<Clock::time_point> picture_begun, signalled;
        options.signal_when = [&](const std::string& out) {
            if (!picture_begun && contains(out, ">>> X\n")) picture_begun = Clock::now();
            if (!picture_begun || Clock::now() - *picture_begun < 500ms) return false;
            signalled = Clock::now();
            return true;
        };
        std::vector<std::string> lines = kGridPicture;
        lines.push_back("Q");
        const RunResult run = run_gittron(lines, options);
        ASSERT_TRUE(signalled.has_value()) << run.describe();
        const auto took = std::chrono::duration<double>(Clock::now() - *signalled).count();
        EXPECT_FALSE(run.timed_out);
        EXPECT_LT(took, 3.0) << "the run ended " << took << " s after the signal";
        EXPECT_EQ(run.term_signal, signal) << run.stdout_text.substr(0, 2000);
        EXPECT_TRUE(contains(answer_to(run.stdout_text, "X"), "Stopped")) << answer_to(run.stdout_text, "X");
        const std::string picture = run.file("g.ps");
        EXPECT_TRUE(ends_complete(picture)) << picture.substr(picture.size() > 200 ? picture.size() - 200 : 0);
        EXPECT_EQ(ghostscript_complaint(run.user_folder() / "g.ps", run.user_folder()), "");
    }
}

// A dash period of 2147483647 (and as long a dash) on the ball outlines: the picture is drawn
// at once, by one thread as by four, and Ghostscript reads it.
TEST(PictureStop, ABallOutlineDashedWithAHugePeriodIsDrawnAtOnce) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        RunOptions options;
        options.files["q.cif"] = quartz();
        options.env["GITTRON_THREADS"] = threads;
        options.timeout_seconds = 60;  // a second or less; without the cap it takes hours
        const RunResult run = run_gittron(
            {"U X 6 \"q.cif\"", "G D 6 \"g.ps\"", "S D 2147483647 2147483647", "X", "Q"}, options);
        ASSERT_FALSE(run.timed_out) << run.describe();
        EXPECT_EQ(run.exit_code, 0) << run.describe();
        EXPECT_TRUE(contains(answer_to(run.stdout_text, "X"), "Complete")) << answer_to(run.stdout_text, "X");
        EXPECT_TRUE(ends_complete(run.file("g.ps")));
        GITTRON_NEEDS(!find_program("gs").empty(), "Ghostscript (gs) is missing");
        EXPECT_EQ(ghostscript_complaint(run.user_folder() / "g.ps", run.user_folder()), "");
    }
}

// Drawn length of rock salt in outline with the cell setting and the dashes given: the
// lengths of the lines of the PostScript file, which Ghostscript reads to its end.
double dashed_outline_length(const std::string& cell, const std::string& dashes) {
    RunOptions options;
    options.files["nacl.dat"] = read_text_file(source_data_folder() / "samples" / "nacl.dat");
    const RunResult run = run_gittron({"U I \"nacl.dat\"", cell, "G O", "S D " + dashes, "G D 6 \"d.ps\"", "X", "Q"}, options);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_TRUE(ends_complete(run.file("d.ps"))) << dashes;
    EXPECT_EQ(ghostscript_complaint(run.user_folder() / "d.ps", run.user_folder()), "") << dashes;
    double length = 0.0;
    for (const DrawnLine& l : postscript_lines(run.file("d.ps")))
        length += std::hypot(static_cast<double>(l.x2 - l.x1), static_cast<double>(l.y2 - l.y1));
    return length;
}

// Rock salt in outline without its cell, its rings dashed: a dash of half the period draws
// half of every ring, whether the ring has the corners of a whole period (150,000) or the
// period is longer than the most corners a ring takes (300,000 and more). The drawn share is
// the drawn length of the PostScript file against the rings drawn solid.
TEST(PictureStop, ADashedBallOutlineDrawsTheSameShareWhenItsCornersAreCapped) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    GITTRON_NEEDS(!find_program("gs").empty(), "Ghostscript (gs) is missing");
    const double solid = dashed_outline_length("G U 1", "0 0");
    ASSERT_GT(solid, 1000.0);
    for (const char* dashes : {"150000 75000", "300000 150000", "2000000000 1000000000"}) {
        const double share = dashed_outline_length("G U 1", dashes) / solid;
        EXPECT_NEAR(share, 0.5, 0.01) << "S D " << dashes;
    }
}

// The same with the cell's edges, sticks whose dash lines take at most as many dots as a
// ring takes corners: their dashes, too, draw half of them with a period of any length.
TEST(PictureStop, ADashedStickDrawsTheSameShareWhenItsDotsAreCapped) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    GITTRON_NEEDS(!find_program("gs").empty(), "Ghostscript (gs) is missing");
    const double solid = dashed_outline_length("G U 0", "0 0");
    ASSERT_GT(solid, 1.5 * dashed_outline_length("G U 1", "0 0"));  // the edges are a good part of it
    for (const char* dashes : {"150000 75000", "300000 150000", "2000000000 1000000000"}) {
        const double share = dashed_outline_length("G U 0", dashes) / solid;
        EXPECT_NEAR(share, 0.5, 0.01) << "S D " << dashes;
    }
}

// ---- The real window ------------------------------------------------------------------

// Runs xdotool on the display with the words given; its output.
std::string xdotool(const std::string& display, const std::vector<std::string>& words, const fs::path& folder) {
    std::vector<std::string> argv = {find_program("env"), "DISPLAY=" + display, find_program("xdotool")};
    argv.insert(argv.end(), words.begin(), words.end());
    const fs::path out = folder / "xdotool.txt";
    run_program(argv, out, false);
    return read_text_file(out);
}

// The visible windows called "GITTRON 99": (window id, width) of each.
std::vector<std::pair<std::string, int>> gittron_windows(const std::string& display, const fs::path& folder) {
    std::vector<std::pair<std::string, int>> found;
    std::istringstream ids(xdotool(display, {"search", "--onlyvisible", "--name", "^GITTRON 99$"}, folder));
    for (std::string id; ids >> id;) {
        const std::string geometry = xdotool(display, {"getwindowgeometry", id}, folder);
        const std::size_t at = geometry.find("Geometry: ");
        if (at != std::string::npos) found.emplace_back(id, std::atoi(geometry.c_str() + at + 10));
    }
    return found;
}

template <class Pred>
bool wait_until(Pred pred, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (pred()) return true;
        std::this_thread::sleep_for(200ms);
    }
    return pred();
}

// Whether the log so far holds the line.
bool logged(const RunningGittron& program, const std::string& line) {
    const auto lines = split_lines(read_text_file(program.user_folder() / "gtn99.pro"));
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Esc in the real window half a second into the grid picture drawn by four threads stops it:
// the next line is read within seconds, the next picture draws, and the file holds both.
TEST(PictureStopRealWindow, EscInTheWindowStopsTheGridPictureOfTheWorkers) {
    const char* display_setting = std::getenv("GITTRON_TEST_DISPLAY");
    const bool ci = std::getenv("CI") != nullptr;
    if (display_setting == nullptr || *display_setting == '\0') {
        if (ci) FAIL() << "GITTRON_TEST_DISPLAY is not set";
        GTEST_SKIP() << "no test display (GITTRON_TEST_DISPLAY)";
    }
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    GITTRON_NEEDS(!find_program("xdotool").empty() && !find_program("env").empty(), "xdotool is missing");
    const std::string display = display_setting;
    TempFolder scratch;
    const fs::path tools = scratch.path();
    RunOptions options;
    options.display = display;
    options.files["q.cif"] = quartz();
    options.env["GITTRON_THREADS"] = "4";
    RunningGittron program;
    ASSERT_TRUE(program.start(options));

    // The start dialog: its default button, Continue, takes Return (the key goes to the
    // window under the pointer).
    std::string dialog;
    ASSERT_TRUE(wait_until([&] {
        const auto windows = gittron_windows(display, tools);
        if (!windows.empty()) dialog = windows.front().first;
        return !dialog.empty() || !program.running();
    }, 120s) && !dialog.empty()) << "no start dialog";
    std::this_thread::sleep_for(1s);
    xdotool(display, {"mousemove", "--window", dialog, "10", "10", "key", "Return"}, tools);
    // The graphics window, clicked into so that it takes the typed keys.
    std::string window;
    ASSERT_TRUE(wait_until([&] {
        for (const auto& [id, width] : gittron_windows(display, tools))
            if (width > 600) window = id;
        return !window.empty();
    }, 120s)) << "no graphics window";
    ASSERT_TRUE(wait_until([&] { return fs::exists(program.user_folder() / "gtn99.pro"); }, 60s)) << "no prompt";
    std::this_thread::sleep_for(1s);
    xdotool(display, {"mousemove", "--window", window, "100", "100", "click", "1"}, tools);
    auto type_line = [&](const std::string& line) {
        xdotool(display, {"type", line}, tools);
        xdotool(display, {"key", "Return"}, tools);
    };
    type_line("L O 0 1");  // the window's text lines go to the log too
    for (const std::string& line : kGridPicture) type_line(line);
    ASSERT_TRUE(wait_until([&] { return logged(program, "X"); }, 60s)) << "X was not read";
    std::this_thread::sleep_for(500ms);
    xdotool(display, {"key", "Escape"}, tools);
    // The next picture fits the page again.
    type_line("M M 0");
    EXPECT_TRUE(wait_until([&] { return logged(program, "M M 0"); }, 10s)) << "Esc did not stop the picture";
    type_line("X");
    type_line("Q");
    const RunResult run = program.wait(120);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    // Each X answered: the first stopped, the second complete.
    const std::string log = run.log_text;
    const std::size_t first = log.find("\nX\n"), second = log.find("\nM M 0\n");
    ASSERT_TRUE(first != std::string::npos && second != std::string::npos && first < second) << log;
    EXPECT_TRUE(contains(log.substr(first, second - first), "Stopped")) << log;
    EXPECT_TRUE(contains(log.substr(second), "Complete")) << log;
    EXPECT_TRUE(log.ends_with("\nQ\n")) << log;
    const std::string picture = run.file("g.ps");
    EXPECT_TRUE(ends_complete(picture)) << picture.substr(picture.size() > 200 ? picture.size() - 200 : 0);
    if (!find_program("gs").empty()) {
        EXPECT_EQ(ghostscript_complaint(run.user_folder() / "g.ps", tools), "");
    }
}

}  // namespace
}  // namespace gittron::e2e
