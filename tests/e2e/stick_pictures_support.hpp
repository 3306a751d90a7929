// Support of the ball-and-stick picture tests.
// - StickSession: an in-process headless session. Command lines run through the real
//   command reader, the picture goes to the PostScript device, and every point the renderer
//   hands to the device is recorded with the atom and bond being drawn. After the picture
//   the atom table holds the view-frame model, so the points can be checked against the
//   projected balls and sticks.
// - PictureRunTest: runs the built program, renders its PostScript with Ghostscript and
//   compares the page (cropped to its drawing) with a reviewed PNG in tests/golden/;
//   GITTRON_UPDATE_GOLDEN=1 rewrites the PNGs instead, GITTRON_PICTURE_OUT=<folder> keeps
//   a copy of every rendered picture and its PostScript there.
// GITTRON_SESSION_ECHO=1 shows the in-process session's text on standard output.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/directory_table.hpp"
#include "devices/pen_plot.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_driver.hpp"
#include "render/picture/renderer_state.hpp"
#include "app/commands/command_reader.hpp"
#include "support/external_programs.hpp"
#include "support/gittron_run.hpp"
#include "support/png_image.hpp"
#include "tests/shell/command_reader_fixture.hpp"

namespace gittron::e2e {

// One point handed to the device: pen 0 = move, 1 = line point drawn, 2 = dot drawn.
struct DrawnPoint {
    int32_t atom, bond;
    float x, y, depth;
    int32_t pen;
};

inline std::vector<DrawnPoint>* recorded_points = nullptr;

inline void record_point(int32_t atom, float x, float y, int32_t pen) {
    if (recorded_points != nullptr) recorded_points->push_back({atom, pass_context().ball.drawing_bond, x, y, observed_inputs->depth, pen});
}

// Projected geometry of one bond after the picture (view frame, perspective off).
struct StickAxis {
    int32_t bond = 0, a1 = 0, a2 = 0;
    float x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
    float radius = 0;  // stick radius: the fraction of the bond radius
    int32_t dashes = 1;
    float length() const { return std::hypot(x2 - x1, y2 - y1); }
    // Position of (x, y) along the axis (0 at atom a1, 1 at a2) and its distance from it.
    float along(float x, float y) const {
        const float dx = x2 - x1, dy = y2 - y1;
        return ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy);
    }
    float across(float x, float y) const {
        const float dx = x2 - x1, dy = y2 - y1;
        return std::fabs((x - x1) * dy - (y - y1) * dx) / std::hypot(dx, dy);
    }
    float depth_at(float t) const { return z1 + t * (z2 - z1); }
};

inline StickAxis stick_axis(int32_t bond) {
    StickAxis s;
    s.bond = bond;
    const int32_t code = std::abs(bond_table.bond_code[bond]);
    s.a1 = bond_first_atom(code);
    s.a2 = bond_second_atom(code);
    s.x1 = atom_table.x[s.a1];
    s.y1 = atom_table.y[s.a1];
    s.z1 = atom_table.z[s.a1];
    s.x2 = atom_table.x[s.a2];
    s.y2 = atom_table.y[s.a2];
    s.z2 = atom_table.z[s.a2];
    const float m = std::fabs(bond_table.bond_radius[bond]);
    s.radius = std::fmod(m, 1.0f);
    s.dashes = std::max(1, static_cast<int>(m - s.radius));
    return s;
}

class StickSession : public testing_support::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        use_session_folders();
        points_.clear();
        recorded_points = &points_;
        point_observer = record_point;
    }
    void TearDown() override {
        point_observer = nullptr;
        recorded_points = nullptr;
        ShellFixture::TearDown();
    }
    // Runs the lines as the session's start-up command file, ending with Q X. (Lines typed
    // on the keyboard would be taken for interrupting keys by the polls of a long picture.)
    void session(const std::vector<std::string>& lines) {
        if (std::getenv("GITTRON_SESSION_ECHO") != nullptr) set_text_echo_to_stdout(true);
        std::string text;
        for (const auto& line : lines) text += line + "\n";
        write("gtn99.ini", text + "Q X\n");
        open_unit(25, path("gtn99.ini").string(), OpenMode::old_file);
        READCO();
    }

    // Drawn stick points that a ball hides: inside the ball's disc and behind its front
    // surface (the stick's own two balls excepted).
    std::vector<std::string> points_under_nearer_balls(float tolerance) const {
        std::vector<std::string> faults;
        for (const DrawnPoint& p : points_) {
            if (p.bond == 0 || p.pen == 0) continue;
            const StickAxis s = stick_axis(p.bond);
            for (int32_t j = 1; j <= atom_table.atom_count; ++j) {
                if (j == s.a1 || j == s.a2 || atom_table.colour_code[j] < 0) continue;
                const float r = atom_table.radius[j] - tolerance;
                const float dx = p.x - atom_table.x[j], dy = p.y - atom_table.y[j];
                const float d2 = dx * dx + dy * dy;
                if (r <= 0.0f || d2 >= r * r) continue;
                const float front = atom_table.z[j] + std::sqrt(r * r - d2);
                if (p.depth < front - tolerance && faults.size() < 10) {
                    faults.push_back("bond " + std::to_string(p.bond) + " point (" + std::to_string(p.x) + ", " +
                                     std::to_string(p.y) + ", " + std::to_string(p.depth) + ") behind ball " +
                                     std::to_string(j));
                }
            }
        }
        return faults;
    }

    // The atoms that drew points of each bond, and the number of drawn points per bond.
    void drawers(std::map<int32_t, std::set<int32_t>>& by, std::map<int32_t, int>& drawn) const {
        for (const DrawnPoint& p : points_) {
            if (p.bond == 0) continue;
            by[p.bond].insert(p.atom);
            if (p.pen != 0) ++drawn[p.bond];
        }
    }

    // True when the middle of the stick's projection lies in the disc of a nearer ball, so
    // the stick may be hidden altogether.
    static bool middle_is_covered(const StickAxis& s) {
        const float mx = (s.x1 + s.x2) / 2, my = (s.y1 + s.y2) / 2, mz = (s.z1 + s.z2) / 2;
        for (int32_t j = 1; j <= atom_table.atom_count; ++j) {
            if (atom_table.colour_code[j] < 0 || atom_table.z[j] <= mz) continue;
            const float dx = mx - atom_table.x[j], dy = my - atom_table.y[j];
            if (dx * dx + dy * dy < atom_table.radius[j] * atom_table.radius[j]) return true;
        }
        return false;
    }

    std::vector<DrawnPoint> points_;
};

// ---- whole-program pictures against reviewed PNGs ----------------------------------------------

inline bool is_ink(uint32_t rgb) { return ((rgb >> 16) & 255) < 240 || ((rgb >> 8) & 255) < 240 || (rgb & 255) < 240; }

// The page cut to the box of its ink, widened to multiples of 16 pixels so that a small
// change of the drawing does not change the size of the picture.
inline test::RgbImage crop_to_ink(const test::RgbImage& page) {
    int x0 = page.width, y0 = page.height, x1 = -1, y1 = -1;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (!is_ink(page.pixels[static_cast<size_t>(y) * static_cast<size_t>(page.width) + static_cast<size_t>(x)]))
                continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    test::RgbImage out;
    if (x1 < 0) return out;
    x0 = x0 / 16 * 16;
    y0 = y0 / 16 * 16;
    x1 = std::min(page.width, (x1 / 16 + 1) * 16);
    y1 = std::min(page.height, (y1 / 16 + 1) * 16);
    out.width = x1 - x0;
    out.height = y1 - y0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            out.pixels.push_back(page.pixels[static_cast<size_t>(y) * static_cast<size_t>(page.width) + static_cast<size_t>(x)]);
    }
    return out;
}

// Pixels whose colour differs by more than a small step in any channel.
inline size_t differing_pixels(const test::RgbImage& a, const test::RgbImage& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        int worst = 0;
        for (int shift : {0, 8, 16}) {
            const int d = static_cast<int>((a.pixels[i] >> shift) & 255) - static_cast<int>((b.pixels[i] >> shift) & 255);
            worst = std::max(worst, std::abs(d));
        }
        n += worst > 48 ? 1 : 0;
    }
    return n;
}

// The PostScript text without its creation date (two runs of one picture compare equal).
inline std::string without_date(std::string ps) {
    const std::size_t at = ps.find("%%CreationDate:");
    if (at != std::string::npos) ps.erase(at, ps.find('\n', at) - at);
    return ps;
}

class PictureRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
        gs_ = find_program("gs");
        GITTRON_NEEDS(!gs_.empty(), "Ghostscript (gs) is missing");
    }

    // Checks the run and its plot file: Ghostscript renders it without a complaint, and the
    // page matches tests/golden/<golden>.png (at most 0.3 % of the pixels differ). Returns
    // the rendered picture (empty when anything failed).
    test::RgbImage check_picture(const RunResult& run, const std::string& plot_file, const std::string& golden,
                                 int dpi) {
        test::RgbImage none;
        EXPECT_EQ(run.exit_code, 0) << golden << "\n" << run.describe();
        EXPECT_EQ(run.stderr_text.find("runtime error"), std::string::npos) << golden << run.stderr_text;
        EXPECT_EQ(run.stderr_text.find("Sanitizer"), std::string::npos) << golden << run.stderr_text;
        if (!run.has_file(plot_file)) {
            ADD_FAILURE() << golden << ": no plot file\n" << run.describe();
            return none;
        }
        const std::string ps = run.file(plot_file);
        EXPECT_EQ(ps.rfind("%!", 0), 0u) << golden;
        const fs::path ppm = run.user_folder() / (golden + ".ppm");
        const fs::path log = run.user_folder() / "gs.log";
        const int status = run_program({gs_, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw",
                                            "-r" + std::to_string(dpi), "-sOutputFile=" + ppm.string(),
                                            (run.user_folder() / plot_file).string()},
                                           log);
        const std::string gs_text = read_text_file(log);
        EXPECT_EQ(status, 0) << golden << ": " << gs_text;
        EXPECT_EQ(gs_text.find("Error"), std::string::npos) << golden << ": " << gs_text;
        test::RgbImage page;
        if (!test::read_ppm(ppm.string(), page)) {
            ADD_FAILURE() << golden << ": no page from Ghostscript: " << gs_text;
            return none;
        }
        const test::RgbImage now = crop_to_ink(page);
        if (now.pixels.empty()) {
            ADD_FAILURE() << golden << ": the page is empty";
            return none;
        }
        if (const char* keep = std::getenv("GITTRON_PICTURE_OUT"); keep != nullptr && *keep != '\0') {
            test::write_png((fs::path(keep) / (golden + ".png")).string(), now);
            std::ofstream(fs::path(keep) / (golden + ".ps"), std::ios::binary) << ps;
        }
        const fs::path golden_path = fs::path(GITTRON_TEST_DATA) / "golden" / (golden + ".png");
        if (std::getenv("GITTRON_UPDATE_GOLDEN") != nullptr || !fs::exists(golden_path)) {
            EXPECT_TRUE(test::write_png(golden_path.string(), now));
            ADD_FAILURE() << "wrote " << golden_path.string() << ": review it and run again";
            return now;
        }
        test::RgbImage expected;
        if (!test::read_png(golden_path.string(), expected)) {
            ADD_FAILURE() << "cannot read " << golden_path.string();
            return now;
        }
        EXPECT_EQ(expected.width, now.width) << golden;
        EXPECT_EQ(expected.height, now.height) << golden;
        if (expected.width == now.width && expected.height == now.height) {
            EXPECT_LE(differing_pixels(expected, now), now.pixels.size() * 3 / 1000)
                << golden << ": set GITTRON_PICTURE_OUT=<folder> to see the picture";
        }
        return now;
    }
    std::string gs_;
};

}  // namespace gittron::e2e
