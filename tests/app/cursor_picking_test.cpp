// Picking balls and sticks with the cursor, replayed from command files that hold a window
// line and cursor lines: toggles, the frontmost ball, the stick over the ball, and the
// listing of distance, bond angle and dihedral, checked against numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "shell/log_echo.hpp"
#include "shell/unbuilt_services.hpp"
#include "devices/cursor.hpp"
#include "platform/record_format.hpp"
#include "structure/picture_scale.hpp"
#include "support/run_tool.hpp"
#include "tests/app/selection_fixture.hpp"

namespace gittron {
namespace {

using testing_support::read_text;
using testing_support::source_tests_folder;

// Four carbons 1.5 A apart in a chain with a skew dihedral; no two overlap on the screen.
constexpr const char* kFourAtoms =
    "TITL Four atoms for picking\n"
    "CELL 10 10 10 90 90 90\n"
    "ATOM C1 0.65000 0.50000 0.50000\n"
    "ATOM C2 0.50000 0.50000 0.50000\n"
    "ATOM C3 0.53000 0.56000 0.64000\n"
    "ATOM C4 0.53000 0.71000 0.64000\n"
    "END\n";

constexpr int32_t kLeft = 12;

struct Point {
    double x = 0, y = 0;
};

class CursorPickingTest : public testing_support::SelectionSession {
protected:
    // Reads the data set in a fresh session; the picture scale and origin are then those
    // that picking will find.
    void read_model(const std::string& name, const std::string& text, const std::vector<std::string>& lines) {
        TearDown();
        SetUp();
        // A screen window of 24 x 18 cm at 30 pixels per cm.
        device_table.device_number = 1;
        device_table.entry[1].x_limit = 1275;
        device_table.entry[1].y_limit = 987;
        device_table.picture_scale = 30.0f;
        StandInParameterWords& p = stand_in_parameters;
        p.picture_left = 0.0f;
        p.picture_right = 24.0f;
        p.picture_bottom = 0.0f;
        p.picture_top = 18.0f;
        echo_block.saved_picture_extents[1] = p.picture_right;
        echo_block.saved_picture_extents[2] = p.picture_top;
        parameters.frame_high_x = p.picture_right;
        parameters.frame_high_y = p.picture_top;
        write(name, text);
        session(lines);
        FACBER(1);
        scale_ = colour_tables.plot_scale;
        origin_ = {colour_tables.plot_origin_x, colour_tables.plot_origin_y};
        FACBER(2);
        ASSERT_EQ(control_block.status, 0);
    }

    // Model position (view frame, no perspective) of atom i on the screen.
    static Point at(int32_t i) { return {atom_table.x[i], atom_table.y[i]}; }

    // The cursor line of a click at a model position.
    std::string click(Point p, int32_t key = kLeft) const {
        return cursor_line(static_cast<int32_t>(std::lround(p.x * scale_ + origin_.x)),
                           static_cast<int32_t>(std::lround(p.y * scale_ + origin_.y)), key);
    }

    // The window line of the current window, as a recording writes it.
    static std::string window_line() {
        const DeviceEntry& e = device_table.entry[device_table.device_number];
        const StandInParameterWords& p = stand_in_parameters;
        return RecordWriter()
            .lit("Y Window ")
            .i(12, e.x_limit)
            .i(12, e.y_limit)
            .f(8, 3, p.picture_left)
            .f(8, 3, p.picture_right)
            .f(8, 3, p.picture_bottom)
            .f(8, 3, p.picture_top)
            .str();
    }

    // Runs the command, followed by its cursor lines, in a session of the same model; the
    // lines shown after the command.
    std::vector<std::string> pick(const std::string& command, const std::vector<std::string>& clicks) {
        std::vector<std::string> lines = {window_line(), command};
        lines.insert(lines.end(), clicks.begin(), clicks.end());
        session(lines);
        std::vector<std::string> shown;
        for (const std::string& l : answer_to(command)) {
            if (!l.empty() && l[0] == '#') continue;
            shown.push_back(l);
        }
        return shown;
    }

    // numpy's distance, angle and dihedral of each chain (atom numbers), one line each.
    std::vector<std::vector<double>> numpy_geometry(const std::vector<std::vector<int32_t>>& chains) {
        std::ostringstream atoms, list;
        char buf[128];
        for (int32_t i = 1; i <= atoms_in_use(); ++i) {
            std::snprintf(buf, sizeof buf, "%d %.9g %.9g %.9g\n", i, atom_table.x[i], atom_table.y[i], atom_table.z[i]);
            atoms << buf;
        }
        for (const auto& c : chains) {
            for (int32_t a : c) list << a << ' ';
            list << '\n';
        }
        write("atoms.txt", atoms.str());
        write("chains.txt", list.str());
        const std::string script = (source_tests_folder() / "app/chain_geometry.py").string();
        const int rc = test::run_tool({"/usr/bin/python3", script, path("atoms.txt").string(),
                                       path("chains.txt").string(), path("geometry.txt").string()});
        EXPECT_EQ(rc, 0) << "chain_geometry.py failed";
        std::vector<std::vector<double>> out;
        std::istringstream in(read_text(path("geometry.txt")));
        double d, a, t;
        while (in >> d >> a >> t) out.push_back({d, a, t});
        return out;
    }

    static bool numpy_present() {
        if (std::getenv("CI") != nullptr) return true;
        return test::run_tool({"/usr/bin/python3", "-c", "import numpy"}) == 0;
    }

    // The listed lines (after the header): atom number and the printed reals.
    struct Listed {
        int32_t atom = 0;
        std::vector<double> values;
    };
    static std::vector<Listed> listed(const std::vector<std::string>& shown) {
        std::vector<Listed> out;
        bool after_header = false;
        for (const std::string& l : shown) {
            if (l == "Name......No....Dist...Angle...Dihdr") {
                after_header = true;
                continue;
            }
            if (!after_header || l.size() < 12) continue;
            std::istringstream in(l.substr(6));
            Listed row;
            if (!(in >> row.atom)) continue;
            double v;
            while (in >> v) row.values.push_back(v);
            out.push_back(row);
        }
        return out;
    }

    // Each listed line against numpy: the distance is printed truncated to 0.001 A, the
    // angles rounded to 0.01 degree.
    void expect_listing_matches_numpy(const std::vector<Listed>& rows, const std::vector<std::vector<int32_t>>& chains) {
        ASSERT_EQ(rows.size(), chains.size());
        std::vector<std::vector<int32_t>> measured;
        for (const auto& c : chains) {
            if (c.size() >= 2) measured.push_back(c);
        }
        const auto reference = numpy_geometry(measured);
        ASSERT_EQ(reference.size(), measured.size());
        std::size_t k = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            SCOPED_TRACE("listed line " + std::to_string(r + 1));
            EXPECT_EQ(rows[r].atom, chains[r].back());
            ASSERT_EQ(rows[r].values.size(), chains[r].size() - 1);
            if (chains[r].size() < 2) continue;
            const auto& ref = reference[k++];
            EXPECT_NEAR(rows[r].values[0], std::trunc(ref[0] * 1000.0) / 1000.0, 0.0011);
            if (chains[r].size() >= 3) {
                EXPECT_NEAR(rows[r].values[1], ref[1], 0.0051);
            }
            if (chains[r].size() == 4) {
                EXPECT_NEAR(rows[r].values[2], ref[2], 0.0051);
            }
        }
    }

    double scale_ = 0.0;
    Point origin_;
};

TEST_F(CursorPickingTest, PicksToggleAndAnEmptyClickIsIgnored) {
    read_model("four.dat", kFourAtoms, {"USE INPTF \"four.dat\""});
    ASSERT_EQ(atom_table.atom_count, 12);
    const Point empty{at(1).x, at(4).y};  // right of C4, above C1: no ball, no stick
    const auto shown = pick("C C 5 ?", {click(at(1)), click(at(2)), click(empty), click(at(1))});
    EXPECT_EQ(shown, (std::vector<std::string>{"C1        -1", "C2        -2", "C1         1", "        1A"}));
    ASSERT_EQ(marks_.size(), 1u);
    EXPECT_EQ(names(marks_[0].atoms), "C2");
    EXPECT_TRUE(marks_[0].bonds.empty());
    EXPECT_EQ(marks_[0].state, 1);
}

TEST_F(CursorPickingTest, SticksToggleWithTheBondFormsAndWinOverTheBallNearTheirAxis) {
    read_model("four.dat", kFourAtoms, {"USE INPTF \"four.dat\""});
    // The bond C2-C3 runs towards the viewer: near C2 its stick is drawn over C2's ball.
    int32_t bond = 0;
    for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
        if (bond_table.bond_code[b] == make_bond_code(2, 3)) bond = b;
    }
    ASSERT_GT(bond, 0);
    const Point c2 = at(2), c3 = at(3);
    const double dx = c3.x - c2.x, dy = c3.y - c2.y, len = std::hypot(dx, dy);
    ASSERT_GT(atom_table.z[3], atom_table.z[2]);
    const float rho = std::fabs(bond_table.bond_radius[bond]) - std::trunc(std::fabs(bond_table.bond_radius[bond]));
    // On the axis a quarter of C2's radius out: the squared ball distance is larger than the
    // axis distance, the stick wins. Near C2's centre, just off the axis: the ball wins.
    const double r2 = atom_table.radius[2];
    const Point on_axis{c2.x + dx / len * 0.8 * r2, c2.y + dy / len * 0.8 * r2};
    const double side = 0.5 * rho;
    const Point near_centre{c2.x + dx / len * 0.3 * r2 - dy / len * side, c2.y + dy / len * 0.3 * r2 + dx / len * side};
    ASSERT_LT(0.8 * r2, r2);

    const std::string b = std::to_string(bond);
    auto bond_line = [](int32_t n) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "bond  %6d", n);
        return std::string(buf);
    };
    const auto both = pick("C C 5 ??", {click(on_axis), click(near_centre)});
    EXPECT_EQ(both, (std::vector<std::string>{bond_line(-bond), "C2        -2", "        1A     1B"}));
    ASSERT_EQ(marks_.size(), 1u);
    EXPECT_EQ(bond_names(marks_[0].bonds), "C2-C3");
    EXPECT_EQ(names(marks_[0].atoms), "C2");

    // Atoms only: the same click on the stick takes the ball. Bonds only: the ball's centre
    // is no stick, a second click on the stick takes its selection back.
    const auto atoms_only = pick("C C 5 ?", {click(on_axis)});
    EXPECT_EQ(atoms_only, (std::vector<std::string>{"C2        -2", "        1A"}));
    const auto bonds_only = pick("C C 5 ?=?", {click(c2), click(on_axis), click(on_axis)});
    EXPECT_EQ(bonds_only, (std::vector<std::string>{bond_line(-bond), bond_line(bond), "        0A     0B"}));

    // With every bond deleted one slot of code 0 is left: it is no stick of atom 0.
    bond_table.bond_count = 1;
    bond_table.bond_code[1] = 0;
    const auto no_bonds = pick("C C 5 ??", {click(on_axis)});
    EXPECT_EQ(no_bonds, (std::vector<std::string>{"C2        -2", "        1A"}));
}

TEST_F(CursorPickingTest, PerspectiveOfEitherSignPicksTheBallWhereThePictureShowsIt) {
    // C2 stands right of the middle and behind it: in perspective it is drawn nearer the middle.
    constexpr const char* kTwoAtoms =
        "TITL Two atoms, one behind\n"
        "CELL 10 10 10 90 90 90\n"
        "ATOM C1 0.20000 0.50000 0.80000\n"
        "ATOM C2 0.80000 0.50000 0.20000\n"
        "END\n";
    for (const char* distance : {"S V 8", "S V -8"}) {
        SCOPED_TRACE(distance);
        read_model("two.dat", kTwoAtoms, {"USE INPTF \"two.dat\"", distance});
        const float f = 1.0f - atom_table.z[2] / 8.0f;
        const Point drawn{atom_table.x[2] / f, atom_table.y[2] / f};
        // Where the unprojected ball would be, the click misses it.
        ASSERT_GT(std::hypot(drawn.x - at(2).x, drawn.y - at(2).y), 2.0 * atom_table.radius[2]);
        EXPECT_EQ(pick("C C 5 ?", {click(drawn)}), (std::vector<std::string>{"C2        -2", "        1A"}));
    }
}

TEST_F(CursorPickingTest, ListingOfFourAtomsMatchesNumpy) {
    if (!numpy_present()) GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
    read_model("four.dat", kFourAtoms, {"USE INPTF \"four.dat\""});
    const Point empty{at(1).x, at(4).y};
    // C1 C2 C3 C4, C4 again (toggled, not listed), an empty click, then C1: the fifth listed
    // atom drops the first, so the dihedral is that of C2 C3 C4 C1. The right button starts
    // a new chain at C3.
    const auto shown = pick("L G ?", {click(at(1)), click(at(2)), click(at(3)), click(at(4)), click(at(4)),
                                      click(empty), click(at(1)), click(at(3), 13), click(at(4))});
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "Name......No....Dist...Angle...Dihdr");
    const auto rows = listed(shown);
    for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(shown[r + 1].substr(0, 6), "C" + std::to_string(rows[r].atom) + "    ");
    expect_listing_matches_numpy(rows, {{1}, {1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {2, 3, 4, 1}, {3}, {3, 4}});
    // The chain turns right-handed about C2-C3: a positive dihedral.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_GT(rows[3].values[2], 0.0);
}

TEST_F(CursorPickingTest, ListingOnQuartzMatchesNumpy) {
    if (!numpy_present()) GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
    read_model("quartz.cif", read_text(source_tests_folder() / "structure/fixtures/foreign/cif/SiO2-Quartz-alpha.cif"),
               {"USE XTALDATAF 6 \"quartz.cif\"", "Y"});
    // The view frame is right-handed: the cell edges a, b, c (corners 1-3 from corner 4)
    // have a positive triple product, so the usual dihedral sign holds.
    auto edge = [](int32_t k) {
        return std::vector<double>{atom_table.x[k] - atom_table.x[4], atom_table.y[k] - atom_table.y[4],
                                   atom_table.z[k] - atom_table.z[4]};
    };
    const auto a = edge(1), b = edge(2), c = edge(3);
    const double triple = (a[1] * b[2] - a[2] * b[1]) * c[0] + (a[2] * b[0] - a[0] * b[2]) * c[1] +
                          (a[0] * b[1] - a[1] * b[0]) * c[2];
    EXPECT_GT(triple, 0.0);

    // O-Si-O-Si-O along the bonds; every ball centre is the frontmost there (atom 5 hides
    // atom 12 behind it).
    const std::vector<int32_t> picks = {4, 1, 2, 5, 9};
    for (std::size_t k = 1; k < picks.size(); ++k) {
        bool bonded = false;
        for_each_bond([&](int32_t bnd) {
            const int32_t code = bond_table.bond_code[bnd];
            const int32_t i = bond_first_atom(code), j = bond_second_atom(code);
            bonded = bonded || (i == picks[k - 1] && j == picks[k]) || (j == picks[k - 1] && i == picks[k]);
        });
        ASSERT_TRUE(bonded) << picks[k - 1] << "-" << picks[k];
    }
    std::vector<std::string> clicks;
    for (int32_t i : picks) clicks.push_back(click(at(i)));
    const auto rows = listed(pick("L G ?", clicks));
    expect_listing_matches_numpy(rows, {{4}, {4, 1}, {4, 1, 2}, {4, 1, 2, 5}, {1, 2, 5, 9}});
}

}  // namespace
}  // namespace gittron
