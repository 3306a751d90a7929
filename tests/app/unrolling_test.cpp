// Unrolling (T U) through the command reader: a carbon nanotube about the y axis unrolls as
// an atan2 reference says, a cone about z gives its half angle, and atoms on the axis, an
// empty measurement and a full atom table leave no NaN and no stray atoms.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "shell/unbuilt_services.hpp"
#include "tests/app/data_set_session.hpp"

namespace gittron {
namespace {

using testing_support::Point;

constexpr double kCellEdge = 60.0;  // A, cubic

// The atoms of an (n, m) carbon nanotube of `cells` translation periods, its axis along y
// through the origin (A).
std::vector<Point> nanotube(int n, int m, int cells) {
    const double a = 2.46;
    const double a1[2] = {a, 0.0}, a2[2] = {a / 2.0, a * std::sqrt(3.0) / 2.0};
    const double c[2] = {n * a1[0] + m * a2[0], n * a1[1] + m * a2[1]};
    const double length = std::hypot(c[0], c[1]), radius = length / (2.0 * M_PI);
    const int d = std::gcd(2 * m + n, 2 * n + m);
    const int t1 = (2 * m + n) / d, t2 = -(2 * n + m) / d;
    const double t[2] = {t1 * a1[0] + t2 * a2[0], t1 * a1[1] + t2 * a2[1]};
    const double period = std::hypot(t[0], t[1]);
    std::vector<Point> out;
    const int range = 4 * (n + m + std::abs(t1) + std::abs(t2)) * cells;
    for (int i = -range; i <= range; ++i) {
        for (int j = -range; j <= range; ++j) {
            for (int b = 0; b < 2; ++b) {
                const double px = i * a1[0] + j * a2[0] + b * (a1[0] + a2[0]) / 3.0;
                const double py = i * a1[1] + j * a2[1] + b * (a1[1] + a2[1]) / 3.0;
                const double u = (px * c[0] + py * c[1]) / (length * length);
                const double v = (px * t[0] + py * t[1]) / period;
                if (u < -1e-9 || u >= 1.0 - 1e-9 || v < -1e-9 || v >= period * cells - 1e-9) continue;
                const double phi = 2.0 * M_PI * u;
                out.push_back({radius * std::sin(phi), v - period * cells / 2.0, radius * std::cos(phi)});
            }
        }
    }
    return out;
}

std::string carbons(const std::vector<Point>& points) { return testing_support::carbon_data_set(points, kCellEdge); }

Point position(int32_t i) { return {atom_table.x[i], atom_table.y[i], atom_table.z[i]}; }

class UnrollingTest : public testing_support::DataSetSession {
protected:
    // Reads the points as carbons and moves the model so that they stand where they were made
    // (their centre at the origin); returns the number of carbons, which come first.
    int32_t read_points(const std::vector<Point>& points) {
        run(carbons(points), {});
        int32_t n = 0;
        while (n < atom_table.atom_count && element_of(n + 1) != 1) ++n;
        EXPECT_EQ(n, static_cast<int32_t>(points.size()));
        Point made{0, 0, 0}, read{0, 0, 0};
        for (int32_t i = 1; i <= n; ++i) {
            for (int k = 0; k < 3; ++k) {
                made[k] += points[static_cast<std::size_t>(i - 1)][k] / n;
                read[k] += position(i)[k] / n;
            }
        }
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
            atom_table.x[i] = static_cast<float>(atom_table.x[i] - read[0] + made[0]);
            atom_table.y[i] = static_cast<float>(atom_table.y[i] - read[1] + made[1]);
            atom_table.z[i] = static_cast<float>(atom_table.z[i] - read[2] + made[2]);
        }
        for (int32_t i = 1; i <= n; ++i) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(position(i)[k], points[static_cast<std::size_t>(i - 1)][k], 1e-3);
        }
        return n;
    }
    // The points as the only atoms of the model (copies of one carbon as read, no bonds).
    void set_points(const std::vector<Point>& points) {
        run(carbons({{0.0, 0.0, 0.0}}), {});
        ASSERT_EQ(element_of(1), 3);
        for (std::size_t k = 0; k < points.size(); ++k) {
            const auto i = static_cast<int32_t>(k + 1);
            if (i != 1) atom_table.copy_atom(i, 1);
            atom_table.x[i] = static_cast<float>(points[k][0]);
            atom_table.y[i] = static_cast<float>(points[k][1]);
            atom_table.z[i] = static_cast<float>(points[k][2]);
        }
        atom_table.atom_count = static_cast<int32_t>(points.size());
        bond_table.bond_count = 0;
    }
    bool shown_text(const std::string& text) const {
        return std::any_of(shown_.begin(), shown_.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // The integer after "Average:" on the line that holds the text.
    int average_on(const std::string& start) const {
        for (const auto& l : shown_) {
            if (l.find(start) == std::string::npos) continue;
            return std::stoi(l.substr(l.find("Average:") + 8, 5));
        }
        return -1;
    }
};

TEST_F(UnrollingTest, NanotubeUnrollsAsAtan2Says) {
    const std::vector<Point> tube = nanotube(8, 4, 2);
    ASSERT_EQ(tube.size(), 224u);
    struct Case {
        const char* line;
        bool given_radius;  // arcs on R = 5 instead of each atom's own distance
        bool flat;          // every atom at height R
    };
    for (const Case& c : {Case{"T U", false, false}, Case{"T U 0 1 5", true, false}, Case{"T U 0 3 5", true, true}}) {
        SCOPED_TRACE(c.line);
        const int32_t n = read_points(tube);
        std::vector<Point> before;
        std::vector<double> radii;
        for (int32_t i = 1; i <= n; ++i) {
            before.push_back(position(i));
            radii.push_back(atom_table.radius[i]);
        }
        const int32_t atoms = atom_table.atom_count;
        more({c.line});
        EXPECT_EQ(atom_table.atom_count, atoms);
        EXPECT_EQ(parameters.model_code % 10, 1);
        for (int32_t i = 1; i <= n; ++i) {
            const Point& p = before[static_cast<std::size_t>(i - 1)];
            const double rho = std::hypot(p[0], p[2]);
            const double arc_radius = c.given_radius ? 5.0 : rho;
            const double x = arc_radius * std::atan2(p[0], p[2]);
            ASSERT_NEAR(atom_table.x[i], x, 2e-4) << i;
            ASSERT_NEAR(atom_table.y[i], p[1], 1e-6) << i;
            ASSERT_NEAR(atom_table.z[i], c.flat ? 5.0 : rho, 2e-4) << i;
            // Reduced radii become full ones.
            ASSERT_NEAR(atom_table.radius[i], 5.0 * radii[static_cast<std::size_t>(i - 1)], 1e-5) << i;
        }
    }
    EXPECT_EQ(panel_state.rolling_kind, 0);
    EXPECT_EQ(panel_state.rolling_mode, 3);
    EXPECT_EQ(panel_state.rolling_radius, 5000);
}

TEST_F(UnrollingTest, ConeHalfAngleAndMarkers) {
    // A cone about z with its apex at the origin: 1440 atoms, 0.25 degrees apart around it.
    const double half_angle = 27.3 * M_PI / 180.0;
    std::vector<Point> cone;
    for (int k = 0; k < 1440; ++k) {
        const double phi = k * 0.25 * M_PI / 180.0, rho = 30.0 + 20.0 * ((k * 7) % 1440) / 1440.0;
        cone.push_back({rho * std::sin(half_angle) * std::cos(phi), rho * std::sin(half_angle) * std::sin(phi),
                        rho * std::cos(half_angle)});
    }
    set_points(cone);
    const auto n = static_cast<int32_t>(cone.size());
    for (int32_t i = 1; i <= n; ++i) atom_table.radius[i] = 0.02f;  // 0.1 as full radii
    double top = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        const double rho = std::hypot(atom_table.x[i], atom_table.y[i], atom_table.z[i]);
        top = std::max(top, rho + std::asin(0.1 / rho) * 10.0);
    }
    const int32_t atoms = atom_table.atom_count;
    more({"T U 3 1 10"});

    // The half angle of the cone, less than 0.5 degrees off.
    const int average = average_on("Half angle >> Average:");
    EXPECT_LE(std::fabs(average - 27.3), 0.5) << average;
    const int cone_average = average_on("Cone angle >> Average:");
    EXPECT_EQ(cone_average, 55);
    EXPECT_TRUE(shown_text("Centroid    :")) << ::testing::PrintToString(shown_);
    ASSERT_EQ(atom_table.atom_count, atoms + 3);
    const int32_t m1 = atoms + 1, m2 = atoms + 2, m3 = atoms + 3;
    const double arc = atom_table.radius[m1];
    EXPECT_NEAR(arc / 10.0 * 180.0 / M_PI, 27.3, 0.5);
    EXPECT_EQ(atom_table.element_code[m1], 24);
    EXPECT_EQ(atom_table.label_code[m1], cone_average);
    EXPECT_EQ(atom_table.colour_code[m1], 1001);
    EXPECT_NEAR(atom_table.z[m1], -arc, 1e-5);
    EXPECT_EQ(atom_table.label_code[m2], 360);
    EXPECT_EQ(atom_table.colour_code[m2], 2001);
    EXPECT_NEAR(atom_table.radius[m2], M_PI * 10.0, 1e-4);
    EXPECT_NEAR(atom_table.z[m2], -M_PI * 10.0 - 2.0 * arc, 1e-4);
    EXPECT_EQ(atom_table.element_code[m3], 25);
    EXPECT_EQ(atom_table.label_code[m3], 2);
    EXPECT_NEAR(atom_table.radius[m3], 10.0 * M_PI / 180.0, 1e-6);
    EXPECT_NEAR(atom_table.z[m3], top + 1.0, 1e-3);
    for (const int32_t m : {m1, m2, m3}) {
        EXPECT_EQ(atom_table.x[m], 0.0f);
        EXPECT_EQ(atom_table.y[m], 0.0f);
        EXPECT_EQ(atom_table.flag_word[m], kFlagOffset);
    }

    // With a full atom table: message 308 and no markers.
    const int32_t from = n;
    while (atom_table.atom_count < kAtomLimit - 2) {
        const int32_t a = atom_table.atom_count + 1;
        atom_table.copy_atom(a, from);
        atom_table.colour_code[a] = -std::abs(atom_table.colour_code[a]);  // hidden: not unrolled
        atom_table.atom_count = a;
    }
    more({"T U 3 1 10"});
    EXPECT_EQ(answer_to("T U 3 1 10").back(), "Too many atoms !!");
    EXPECT_EQ(atom_table.atom_count, kAtomLimit - 2);
}

TEST_F(UnrollingTest, AtomsOnTheAxisAndEmptySumsGiveNoNaN) {
    // A ring in the plane z = 0 about z, an atom on +z, one on -z, one at the origin, and for
    // the cylinder one on the y axis.
    std::vector<Point> points;
    for (int k = 0; k < 12; ++k) points.push_back({4.0 * std::cos(k * M_PI / 6.0), 4.0 * std::sin(k * M_PI / 6.0), 0.0});
    points.push_back({0.0, 0.0, 3.0});
    points.push_back({0.0, 0.0, -3.0});
    points.push_back({0.0, 5.0, 0.0});
    auto all_finite = [] {
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
            for (const float v : {atom_table.x[i], atom_table.y[i], atom_table.z[i], atom_table.radius[i]}) {
                if (!std::isfinite(v)) return false;
            }
        }
        return true;
    };

    // Cylinder: the atom on the y axis stays where it is.
    set_points(points);
    const auto n = static_cast<int32_t>(points.size());
    more({"T U"});
    EXPECT_TRUE(all_finite());
    EXPECT_EQ(position(15), (Point{0.0, 5.0, 0.0}));

    // Spread about z: the atom on +z stays, the one on -z is hidden.
    set_points(points);
    const Point up = position(13);
    more({"T U 1"});
    EXPECT_TRUE(all_finite());
    EXPECT_NEAR(atom_table.x[13], up[0], 1e-6);
    EXPECT_NEAR(atom_table.y[13], up[1], 1e-6);
    EXPECT_NEAR(atom_table.z[13], 3.0, 1e-4);
    EXPECT_LT(atom_table.colour_code[14], 0);
    EXPECT_GE(atom_table.colour_code[13], 0);

    // The cone measurement of the ring alone: its centroid lies at z = 0, and is listed
    // without NaN; the radius omitted is 3.0.
    const std::vector<Point> ring(points.begin(), points.begin() + 12);
    set_points(ring);
    more({"T U 3 1"});
    EXPECT_TRUE(all_finite());
    EXPECT_FALSE(shown_text("NaN")) << ::testing::PrintToString(shown_);
    EXPECT_TRUE(shown_text("Centroid    :"));
    EXPECT_EQ(panel_state.rolling_radius, 3000);
    EXPECT_EQ(atom_table.atom_count, 12 + 3);

    // Nothing to measure (every atom hidden): no centroid, no NaN.
    set_points(points);
    for (int32_t i = 1; i <= n; ++i) atom_table.colour_code[i] = -std::abs(atom_table.colour_code[i]);
    more({"T U 3 1 4"});
    EXPECT_TRUE(all_finite());
    EXPECT_TRUE(shown_text("Half angle >> Average:    0"));
    EXPECT_FALSE(shown_text("Centroid"));
    EXPECT_FALSE(shown_text("NaN"));

    // Fewer than 4 atoms: nothing happens.
    set_points({{1.0, 0.0, 1.0}, {2.0, 0.0, 1.0}, {3.0, 0.0, 1.0}});
    const int32_t model_code = parameters.model_code;
    session({"T U 1"});
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(position(i), (Point{static_cast<double>(i), 0.0, 1.0}));
    EXPECT_EQ(parameters.model_code, model_code);
}

}  // namespace
}  // namespace gittron
