// Solid pictures through the command language: shaded with a negative shading code flag
// ("G S -1"), every ball is filled in a step of its own main colour and every stick in a step
// of its bond's, on the page Ghostscript renders from the PostScript file and on the screen,
// with one drawing thread and with four.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "devices/device_layer.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "stick_pictures_support.hpp"
#include "tests/app/screen_device_setup.hpp"

namespace gittron::e2e {
namespace {

// A point of the picture in model units, with what must be drawn there: the ball of an atom
// (bond 0) or the stick of a bond.
struct Probe {
    float x, y;
    int32_t atom, bond;
    int32_t main_colour;
    std::string what() const {
        return bond == 0 ? "ball of atom " + std::to_string(atom) : "stick of bond " + std::to_string(bond);
    }
};

bool is_corner(int32_t atom) { return std::abs(atom_table.element_code[atom]) == 1; }

// A bond the picture draws: shown, between two shown atoms.
bool drawn_bond(int32_t b) {
    const int32_t code = bond_table.bond_code[b];
    return code > 0 && atom_table.colour_code[bond_first_atom(code)] >= 0 &&
           atom_table.colour_code[bond_second_atom(code)] >= 0;
}

int32_t main_colour_of(int32_t code) {
    const int32_t m = std::abs(code) / 1000;
    return m == 100 ? 1 : m;
}

// True when (x, y) lies in the disc, widened by `margin`, of a ball other than `skip` that is
// nearer than depth z.
bool under_a_ball(float x, float y, float z, int32_t skip, float margin) {
    for (int32_t j = 1; j <= atom_table.count(); ++j) {
        if (j == skip || atom_table.colour_code[j] < 0 || atom_table.z[j] <= z) continue;
        const float r = atom_table.radius[j] + margin;
        if (std::hypot(x - atom_table.x[j], y - atom_table.y[j]) < r) return true;
    }
    return false;
}

// Distance of (x, y) from the projected axis of bond b.
float from_axis(float x, float y, int32_t b) {
    const int32_t code = bond_table.bond_code[b];
    const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
    const float x1 = atom_table.x[a1], y1 = atom_table.y[a1], dx = atom_table.x[a2] - x1, dy = atom_table.y[a2] - y1;
    const float l2 = std::max(dx * dx + dy * dy, 1.0e-12f);
    const float t = std::clamp(((x - x1) * dx + (y - y1) * dy) / l2, 0.0f, 1.0f);
    return std::hypot(x - x1 - t * dx, y - y1 - t * dy);
}

// True when a drawn bond other than `skip` passes within its stick radius plus `reach` of
// (x, y), or one of atom `ball`'s own.
bool under_a_stick(float x, float y, int32_t skip, int32_t ball, float reach) {
    bool crossed = false;
    for_each_bond([&](int32_t b) {
        const int32_t code = bond_table.bond_code[b];
        if (b == skip || !drawn_bond(b) || bond_first_atom(code) == ball || bond_second_atom(code) == ball) return;
        crossed = crossed || from_axis(x, y, b) < std::fmod(std::fabs(bond_table.bond_radius[b]), 1.0f) + reach;
    });
    return crossed;
}

// The centres of the balls and the middles of the sticks that nothing else covers: no other
// ball's disc and no other stick lies over them.
std::vector<Probe> uncovered_probes() {
    std::vector<Probe> probes;
    const float margin = 0.05f;
    for (int32_t i = 1; i <= atom_table.count(); ++i) {
        if (is_corner(i) || atom_table.colour_code[i] < 0) continue;
        const float x = atom_table.x[i], y = atom_table.y[i];
        if (under_a_ball(x, y, atom_table.z[i], i, margin) || under_a_stick(x, y, 0, i, margin)) continue;
        probes.push_back({x, y, i, 0, main_colour_of(atom_table.colour_code[i])});
    }
    for_each_bond([&](int32_t b) {
        const int32_t code = bond_table.bond_code[b];
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        if (!drawn_bond(b) || is_corner(a1) || is_corner(a2)) return;
        const float x = (atom_table.x[a1] + atom_table.x[a2]) / 2, y = (atom_table.y[a1] + atom_table.y[a2]) / 2;
        const float r = std::fmod(std::fabs(bond_table.bond_radius[b]), 1.0f);
        // The middle of a stick lies at least the stick's radius from the discs of the balls.
        if (under_a_ball(x, y, -1.0e30f, 0, r + margin) || under_a_stick(x, y, b, 0, r + margin)) return;
        probes.push_back({x, y, 0, b, main_colour_of(bond_table.style_code[b])});
    });
    return probes;
}

// The colours of the steps 1 .. steps of main colour m, from a palette given by index.
std::set<uint32_t> steps_of(int32_t m, const std::vector<uint32_t>& palette_rgb) {
    std::set<uint32_t> colours;
    const int32_t steps = parameters.colour_steps;
    const int32_t base = (main_colour_row(m) - 1) * steps + 1;
    for (int32_t s = 1; s <= steps; ++s) {
        if (base + s < static_cast<int32_t>(palette_rgb.size())) colours.insert(palette_rgb[static_cast<size_t>(base + s)]);
    }
    return colours;
}

// The plot scale and origin the picture draws its first ball with (model units to device
// units); the device words are reset when the session ends.
struct PlotWords {
    bool taken = false;
    float scale = 0, origin_x = 0, origin_y = 0;
};
PlotWords first_ball_plot;

void take_plot_words(int32_t, float, float, int32_t pen) {
    if (first_ball_plot.taken || pen != 2) return;
    first_ball_plot = {true, colour_tables.plot_scale, colour_tables.plot_origin_x, colour_tables.plot_origin_y};
}

std::string hex(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06x", rgb);
    return text;
}

class SolidPictureSession : public StickSession {
protected:
    void SetUp() override {
        StickSession::SetUp();
        kept_threads_ = std::getenv("GITTRON_THREADS") != nullptr ? std::getenv("GITTRON_THREADS") : "";
    }
    void TearDown() override {
        if (kept_threads_.empty()) ::unsetenv("GITTRON_THREADS");
        else ::setenv("GITTRON_THREADS", kept_threads_.c_str(), 1);
        StickSession::TearDown();
    }
    // Draws quartz solid with the given threads, in a window with the screen selected as at
    // start-up (which also makes the palette), after the lines that choose the device.
    void draw_quartz(const char* threads, const std::vector<std::string>& device) {
        testing_support::open_screen_window(640, 480);
        ::setenv("GITTRON_THREADS", threads, 1);
        write("q.cif", read_text_file(source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif"));
        std::vector<std::string> lines = {"USE XTALDATAF 6 \"q.cif\""};
        lines.insert(lines.end(), device.begin(), device.end());
        // The cell is hidden: its edges run over the silicon balls.
        lines.insert(lines.end(), {"G U 1", "G S -1", "X"});
        first_ball_plot = PlotWords{};
        point_observer = take_plot_words;
        session(lines);
        EXPECT_TRUE(first_ball_plot.taken);
    }
    // Each probe's colour against the steps of its main colour; at least 10 balls and 4
    // sticks are checked.
    void check(const std::vector<Probe>& probes, const std::vector<uint32_t>& palette_rgb,
              const std::function<uint32_t(float, float)>& colour_at, const std::string& where) {
        int balls = 0, sticks = 0;
        for (const Probe& p : probes) {
            const uint32_t seen = colour_at(p.x, p.y);
            const std::set<uint32_t> own = steps_of(p.main_colour, palette_rgb);
            EXPECT_TRUE(own.count(seen) != 0) << where << ": the " << p.what() << " (main colour " << p.main_colour
                                              << ") is " << hex(seen) << " at (" << p.x << ", " << p.y << ")";
            ++(p.bond == 0 ? balls : sticks);
        }
        EXPECT_GE(balls, 10) << where;
        EXPECT_GE(sticks, 4) << where;
    }
    std::string kept_threads_;
};

TEST_F(SolidPictureSession, EveryBallAndStickIsFilledInItsOwnColourOnThePageAndOnTheScreen) {
    const std::string gs = find_program("gs");
    GITTRON_NEEDS(!gs.empty(), "Ghostscript (gs) is missing");
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(std::string(threads) + " threads");
        // The page: an upright EPS page, rendered at 72 dots an inch (one dot a point).
        TearDown();
        SetUp();
        draw_quartz(threads, {"G D 6 1 20 \"s.ps\""});
        if (parameters.open_plot_file_device != 0) INTEP(PictureControl::end);
        const PlotWords plot = first_ball_plot;
        const std::vector<Probe> probes = uncovered_probes();
        close_all_units();
        const std::string ps = read_text_file(path("s.ps"));
        std::vector<uint32_t> ps_palette;
        const std::regex entry(R"(^/[A-Z][A-Z] \{ *(\d+) +(\d+) +(\d+) C \} def$)");
        std::istringstream lines(ps);
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (std::regex_match(line, m, entry))
                ps_palette.push_back(RGB(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])));
        }
        ASSERT_EQ(ps_palette.size(), static_cast<size_t>(parameters.palette_size + 1));
        const fs::path ppm = path("s.ppm");
        ASSERT_EQ(run_program({gs, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=ppmraw", "-r72",
                               "-sOutputFile=" + ppm.string(), path("s.ps").string()},
                              path("gs.log")),
                  0)
            << read_text_file(path("gs.log"));
        test::RgbImage page;
        ASSERT_TRUE(test::read_ppm(ppm.string(), page));
        const auto page_colour = [&](float x, float y) {
            const float points_per_unit = 72.0f / 2.54f / 200.0f;  // file units are 1/200 cm
            const int col = static_cast<int>((x * plot.scale + plot.origin_x) * points_per_unit);
            const int row = page.height - 1 - static_cast<int>((y * plot.scale + plot.origin_y) * points_per_unit);
            if (col < 0 || col >= page.width || row < 0 || row >= page.height) return 0xffffffffu;
            return page.pixels[static_cast<size_t>(row) * static_cast<size_t>(page.width) + static_cast<size_t>(col)];
        };
        check(probes, ps_palette, page_colour, "page");

        // The screen.
        TearDown();
        SetUp();
        draw_quartz(threads, {});
        const PlotWords screen = first_ball_plot;
        std::vector<uint32_t> screen_palette;
        for (int k = 1; k <= kPaletteEntries; ++k) screen_palette.push_back(static_cast<uint32_t>(palette.packed[k]));
        const auto screen_colour = [&](float x, float y) {
            const int px = static_cast<int>(x * screen.scale + screen.origin_x);
            const int py = static_cast<int>(y * screen.scale + screen.origin_y);
            return static_cast<uint32_t>(get_pixel(px, window_y_max() - py));
        };
        check(uncovered_probes(), screen_palette, screen_colour, "screen");
    }
}

}  // namespace
}  // namespace gittron::e2e
