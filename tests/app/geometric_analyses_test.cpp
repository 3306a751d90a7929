// Planes, lines and bond axes through the command reader: A P and A Q turn the model to the
// best plane or line of the atoms chosen with D A or D B (checked against numpy's eigh),
// R A-C turn about a line or a bond, A D and A F align lattice directions, T D moves the
// model to a depth.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/geometric_analyses.hpp"
#include "common/parameter_block.hpp"
#include "common/view_block.hpp"
#include "support/run_tool.hpp"
#include "tests/app/data_set_session.hpp"
#include "tests/support/random_model.hpp"

namespace gittron {
namespace {

using testing_support::RandomNumbers;
using testing_support::read_text;
using testing_support::source_tests_folder;

using testing_support::Point;

constexpr double kCell = 40.0;  // A, cubic: the points sit around its centre

class GeometricAnalysesTest : public testing_support::DataSetSession {
protected:
    // A data set of carbons C1, C2, ... at the points (A, around the cell centre).
    static std::string carbons(const std::vector<Point>& points) {
        return testing_support::carbon_data_set(points, kCell);
    }

    static std::vector<Point> positions(int32_t first, int32_t last) {
        std::vector<Point> out;
        for (int32_t i = first; i <= last; ++i) out.push_back({atom_table.x[i], atom_table.y[i], atom_table.z[i]});
        return out;
    }

    // numpy's unit best-plane normal or best line of the points.
    Point numpy_direction(const char* kind, const std::vector<Point>& points) {
        std::ostringstream text;
        char line[96];
        for (const Point& p : points) {
            std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", p[0], p[1], p[2]);
            text << line;
        }
        write("points.txt", text.str());
        const std::string script = (source_tests_folder() / "app/fit_direction.py").string();
        EXPECT_EQ(test::run_tool({"/usr/bin/python3", script, kind, path("points.txt").string(), path("fit.txt").string()}), 0);
        Point d{0, 0, 0};
        std::istringstream(read_text(path("fit.txt"))) >> d[0] >> d[1] >> d[2];
        return d;
    }

    static bool numpy_present() {
        if (std::getenv("CI") != nullptr) return true;
        return test::run_tool({"/usr/bin/python3", "-c", "import numpy"}) == 0;
    }

    // A line shown that begins with the text.
    bool shown(const std::string& text) const {
        return std::any_of(shown_.begin(), shown_.end(), [&](const std::string& l) { return l.rfind(text, 0) == 0; });
    }
};

Point along(const Point& a, double s, const Point& b, double t, const Point& c = {0, 0, 0}, double u = 0) {
    return {a[0] * s + b[0] * t + c[0] * u, a[1] * s + b[1] * t + c[1] * u, a[2] * s + b[2] * t + c[2] * u};
}

TEST_F(GeometricAnalysesTest, PlanesAndLinesTurnToTheViewerAsNumpyFindsThem) {
    if (!numpy_present()) GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
    RandomNumbers random(2024);
    auto r = [&](double half) { return (random.next() * 2.0 - 1.0) * half; };
    const Point e1{0.48, 0.6, 0.64}, e2{0.8, -0.6, 0.0}, e3{0.384, 0.512, -0.768};  // orthonormal
    struct Case {
        const char* name;
        const char* kind;
        std::vector<Point> points;
    };
    std::vector<Case> cases;
    Case noisy_plane{"noisy plane", "plane", {}}, noisy_line{"noisy line", "line", {}};
    for (int k = 0; k < 15; ++k) noisy_plane.points.push_back(along(e1, r(4), e2, r(4), e3, r(0.05)));
    for (int k = 0; k < 10; ++k) noisy_line.points.push_back(along(e1, r(5), e2, r(0.05), e3, r(0.05)));
    cases.push_back(noisy_plane);
    cases.push_back(noisy_line);
    Case plane_xy{"plane x = y", "plane", {}}, plane_z{"plane z = 0", "plane", {}}, plane_y{"plane y = 0", "plane", {}};
    Case line_x{"line along x", "line", {}}, line_z{"line along z", "line", {}};
    for (int k = 0; k < 8; ++k) {
        const double t = r(4), s = r(4);
        plane_xy.points.push_back({t, t, s});
        plane_z.points.push_back({t, s, 0.0});
        plane_y.points.push_back({t, 0.0, s});
        line_x.points.push_back({t, 0.0, 0.0});
        line_z.points.push_back({0.0, 0.0, t});
    }
    for (const Case& c : {plane_xy, plane_z, plane_y, line_x, line_z}) cases.push_back(c);
    cases.push_back({"three plane atoms", "plane", {{1.2, 0.3, -0.4}, {-0.5, 1.1, 0.9}, {0.2, -1.3, 0.6}}});
    cases.push_back({"two line atoms", "line", {{1.2, 0.3, -0.4}, {-0.5, 1.1, 0.9}}});

    // A P looks along the plane normal; A Q turns the line into the x-z plane, A Q 3 along x.
    const double within = std::cos(0.01 * M_PI / 180.0);
    for (const Case& c : cases) {
        const bool plane = std::string(c.kind) == "plane";
        for (const char* command : plane ? std::vector<const char*>{"A P"} : std::vector<const char*>{"A Q", "A Q 3"}) {
            SCOPED_TRACE(std::string(c.name) + ": " + command);
            run(carbons(c.points), {plane ? "D A C" : "D B C", command});
            int32_t n = 0;  // the carbons come first, the cell corners after them
            while (n < atom_table.atom_count && element_of(n + 1) != 1) ++n;
            EXPECT_FALSE(shown("LSQPL failed"));
            const Point d = numpy_direction(c.kind, positions(1, n));
            if (plane) {
                EXPECT_GT(std::fabs(d[2]), within);
                // The first two reference atoms run along +x, the third lies above them.
                EXPECT_NEAR(atom_table.y[1], atom_table.y[2], 1e-4);
                EXPECT_LT(atom_table.x[1], atom_table.x[2]);
                EXPECT_GT(atom_table.y[3], atom_table.y[1]);
            } else if (std::string(command) == "A Q") {
                EXPECT_LT(std::fabs(d[1]), std::sqrt(1.0 - within * within));
            } else {
                EXPECT_GT(std::fabs(d[0]), within);
            }
        }
    }
}

TEST_F(GeometricAnalysesTest, DegenerateAtomsFailAndLeaveTheModelAlone) {
    struct Case {
        const char* name;
        const char* select;
        const char* command;
        std::vector<Point> points;
        bool coincide;  // the second atom is put onto the first after reading
    };
    const std::vector<Case> cases = {
        {"three collinear plane atoms", "D A C", "A P", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, false},
        {"four collinear plane atoms", "D A C", "A P", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3.5, 3.5, 3.5}}, false},
        {"two coincident line atoms", "D B C", "A Q", {{0, 0, 0}, {1, 2, 3}}, true},
        {"two plane atoms", "D A C", "A P", {{0, 0, 0}, {1, 2, 3}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(carbons(c.points), {c.select});
        if (c.coincide) {
            atom_table.x[2] = atom_table.x[1];
            atom_table.y[2] = atom_table.y[1];
            atom_table.z[2] = atom_table.z[1];
        }
        const auto before = positions(1, atom_table.atom_count);
        more({c.command});
        EXPECT_TRUE(shown("LSQPL failed"));
        EXPECT_EQ(positions(1, atom_table.atom_count), before);
    }
}

// Butane's carbons in a zigzag, with a hydrogen on each end.
constexpr const char* kButane =
    "TITL butane\nCELL 20 20 20 90 90 90\n"
    "ATOM C1 0.43700 0.50000 0.50000\n"
    "ATOM C2 0.47550 0.56286 0.50000\n"
    "ATOM C3 0.52450 0.56286 0.50000\n"
    "ATOM C4 0.56300 0.50000 0.50000\n"
    "ATOM H1 0.43700 0.44650 0.50000\n"
    "ATOM H4 0.56300 0.44650 0.50000\n"
    "END\n";

double dihedral(int32_t a, int32_t b, int32_t c, int32_t d) {
    auto v = [](int32_t i, int32_t j) {
        return std::array<double, 3>{atom_table.x[j] - atom_table.x[i], atom_table.y[j] - atom_table.y[i],
                                     atom_table.z[j] - atom_table.z[i]};
    };
    auto cross = [](const std::array<double, 3>& p, const std::array<double, 3>& q) {
        return std::array<double, 3>{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
    };
    auto dot = [](const std::array<double, 3>& p, const std::array<double, 3>& q) {
        return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
    };
    const auto b1 = v(a, b), b2 = v(b, c), b3 = v(c, d);
    const auto n1 = cross(b1, b2), n2 = cross(b2, b3);
    return std::atan2(std::sqrt(dot(b2, b2)) * dot(b1, n2), dot(n1, n2)) * 180.0 / M_PI;
}

std::vector<double> bond_lengths() {
    std::vector<double> out;
    for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
        const int32_t code = bond_table.bond_code[b];
        const int32_t i = bond_first_atom(code), j = bond_second_atom(code);
        out.push_back(std::hypot(atom_table.x[i] - atom_table.x[j], atom_table.y[i] - atom_table.y[j],
                                 atom_table.z[i] - atom_table.z[j]));
    }
    return out;
}

TEST_F(GeometricAnalysesTest, BondAxisTurnsTheAtomsBeyondTheBond) {
    run(kButane, {});
    ASSERT_EQ(atom_table.atom_count, 14);
    const auto lengths = bond_lengths();
    const auto before = positions(1, 14);
    EXPECT_NEAR(std::fabs(dihedral(1, 2, 3, 4)), 0.0, 0.01);
    more({"R C 60 C2 = C3"});
    // C1, C2, H1 and C3 (on the axis) stay; C4 and H4 turn; the lengths stay.
    const auto after = positions(1, 14);
    for (int32_t i : {1, 2, 5}) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(after[i - 1][k], before[i - 1][k]) << i;
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[2][k], before[2][k], 1e-5);
    EXPECT_NEAR(std::fabs(dihedral(1, 2, 3, 4)), 60.0, 0.01);
    const auto turned = bond_lengths();
    ASSERT_EQ(turned.size(), lengths.size());
    for (std::size_t b = 0; b < lengths.size(); ++b) EXPECT_NEAR(turned[b], lengths[b], 1e-4);
    // Without a selection the same bond turns again; the corners never move.
    more({"R C 60"});
    EXPECT_NEAR(std::fabs(dihedral(1, 2, 3, 4)), 120.0, 0.01);
    EXPECT_EQ(positions(7, 14), std::vector<Point>(before.begin() + 6, before.end()));
    // After another data set the kept bond is gone.
    run(kButane, {"R C 60"});
    EXPECT_TRUE(shown("Atom codes not unique"));
    EXPECT_EQ(positions(1, 14), before);
}

TEST_F(GeometricAnalysesTest, TurnsByNothingChangeNothing) {
    run(kButane, {"D B C2 C3"});
    const auto before = positions(1, 14);
    // About the C2-C3 line by 0 degrees.
    more({"R A 0"});
    const auto after = positions(1, 14);
    for (std::size_t i = 0; i < before.size(); ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[i][k], before[i][k], 2e-5) << i + 1;
    }
    // Along +z with the first reference atom in front: nothing turns at all.
    view_block.direction_vector = Vector3{{0.0f, 0.0f, 1.0f}};
    view_block.reference_atoms[1] = FixedArray<int32_t, 3>{{1, 2, 3}};
    atom_table.z[1] = 0.5f;
    const auto level = positions(1, 14);
    ROTAT(0);
    EXPECT_EQ(positions(1, 14), level);
    // With it behind, the model turns by 180 degrees about x.
    atom_table.z[1] = -0.5f;
    const auto behind = positions(1, 14);
    ROTAT(0);
    EXPECT_NEAR(atom_table.z[1], 0.5f, 1e-5);
    EXPECT_NEAR(atom_table.y[4], -behind[3][1], 1e-5);
}

TEST_F(GeometricAnalysesTest, LatticeDirectionsAndDepth) {
    const std::string cif = read_text(source_tests_folder() / "structure/fixtures/foreign/cif/SiO2-Quartz-alpha.cif");
    TearDown();
    SetUp();
    write("quartz.cif", cif);
    // [0 0 1] towards the viewer: the c edge (corner 3 from corner 4) lies along z.
    session({"USE XTALDATAF 6 \"quartz.cif\"", "Y", "A D 0 0 1"});
    const int32_t c3 = atom_table.atom_count - 8 + 3, c4 = atom_table.atom_count - 8 + 4;
    ASSERT_EQ(element_of(c3), 1);
    EXPECT_NEAR(atom_table.x[c3] - atom_table.x[c4], 0.0, 1e-4);
    EXPECT_NEAR(atom_table.y[c3] - atom_table.y[c4], 0.0, 1e-4);
    EXPECT_GT(std::fabs(atom_table.z[c3] - atom_table.z[c4]), 5.0);
    // The normal of (1 0 0) is perpendicular to b and c: both lie in the screen.
    session({"A F 1 0 0"});
    const int32_t c2 = c3 - 1;
    EXPECT_NEAR(atom_table.z[c2] - atom_table.z[c4], 0.0, 1e-4);
    EXPECT_NEAR(atom_table.z[c3] - atom_table.z[c4], 0.0, 1e-4);

    // T D: the front atom moves to the depth given.
    session({"T D 5"});
    float front = -1e9f;
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
        if (element_of(i) != 1) front = std::max(front, atom_table.z[i]);
    }
    EXPECT_NEAR(front, 5.0f, 1e-4);
    // With no visible atom there is no depth: nothing moves.
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
        if (element_of(i) != 1) atom_table.colour_code[i] = -std::abs(atom_table.colour_code[i]);
    }
    const auto before = positions(1, atom_table.atom_count);
    session({"T D 5"});
    EXPECT_EQ(answer_to("T D 5"), std::vector<std::string>{"Nothing found !!"});
    EXPECT_EQ(positions(1, atom_table.atom_count), before);
    // The depth itself is the start value then (a model without atoms has none).
    const std::pair<int, float> starts[] = {{0, -10000.0f}, {1, -10000.0f}, {2, -20000.0f}, {-2, -20000.0f}};
    for (const auto& [mode, start] : starts) {
        float z = 1.0f;
        EXPECT_EQ(DETZSZ(mode, z), 0) << mode;
        EXPECT_FLOAT_EQ(z, start) << mode;
    }
    atom_table.atom_count = 0;
    float untouched = 1.0f;
    EXPECT_EQ(DETZSZ(2, untouched), -1);
    EXPECT_FLOAT_EQ(untouched, 1.0f);
}

}  // namespace
}  // namespace gittron
