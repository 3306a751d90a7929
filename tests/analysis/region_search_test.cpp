// The region search ("ZONE"): the atoms and bonds whose picture positions lie inside the
// outlined region, against an independent winding-number test on random points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/selection.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/selection_lists.hpp"
#include "structure/picture_scale.hpp"
#include "tests/analysis/parameter_fixture.hpp"
#include "tests/support/random_model.hpp"

namespace gittron {
namespace {

using testing_support::ParameterFixture;
using testing_support::RandomNumbers;

class RegionSearchTest : public ParameterFixture {
protected:
    void SetUp() override {
        ParameterFixture::SetUp();
        // A fixed scale and origin on a screen of 30 pixels per cm: device units are positive.
        control_block.model_scale_factor = 0.5f;
        control_block.picture_origin[0] = 12.0f;
        control_block.picture_origin[1] = 9.0f;
        device_table.picture_scale = 30.0f;
        FACBER(1);
        FACBER(2);
    }
    void set_polygon(const std::vector<std::pair<float, float>>& points) {
        region_polygon.count = static_cast<int32_t>(points.size());
        for (std::size_t k = 0; k < points.size(); ++k) {
            region_polygon.x[static_cast<int>(k) + 1] = points[k].first;
            region_polygon.y[static_cast<int>(k) + 1] = points[k].second;
        }
    }
    // Device position of a model point, as the picture maps it.
    static double device_x(double x) { return x * colour_tables.plot_scale + colour_tables.plot_origin_x; }
    static double device_y(double y) { return y * colour_tables.plot_scale + colour_tables.plot_origin_y; }
};

// Winding number of the closed polygon around (x, y); 0 outside.
int winding(const std::vector<std::pair<double, double>>& p, double x, double y) {
    int w = 0;
    for (std::size_t k = 0; k < p.size(); ++k) {
        const auto [x1, y1] = p[k];
        const auto [x2, y2] = p[(k + 1) % p.size()];
        const double side = (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1);
        if (y1 <= y && y2 > y && side > 0) ++w;
        if (y1 > y && y2 <= y && side < 0) --w;
    }
    return w;
}

// Distance of (x, y) from the polygon's edges.
double edge_distance(const std::vector<std::pair<double, double>>& p, double x, double y) {
    double best = 1e300;
    for (std::size_t k = 0; k < p.size(); ++k) {
        const auto [x1, y1] = p[k];
        const auto [x2, y2] = p[(k + 1) % p.size()];
        const double dx = x2 - x1, dy = y2 - y1;
        const double t = std::clamp(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(x - x1 - t * dx, y - y1 - t * dy));
    }
    return best;
}

TEST_F(RegionSearchTest, TenThousandPointsAgainstAnIndependentTest) {
    RandomNumbers random(5);
    for (int i = 0; i < 10000; ++i) {
        atom("C", static_cast<float>(40.0 * random.next() - 20.0), static_cast<float>(30.0 * random.next() - 15.0),
             static_cast<float>(random.next()));
    }
    // A star of 9 points (not convex), left open: the search closes it.
    const double cx = device_x(0.0), cy = device_y(0.0), r = 12.0 * colour_tables.plot_scale;
    std::vector<std::pair<float, float>> star;
    std::vector<std::pair<double, double>> exact;
    for (int k = 0; k < 18; ++k) {
        const double a = k * 3.14159265358979 / 9.0, rk = (k % 2 == 0 ? r : 0.45 * r);
        star.emplace_back(static_cast<float>(cx + rk * std::cos(a)), static_cast<float>(cy + rk * std::sin(a)));
        exact.emplace_back(star.back().first, star.back().second);
    }
    set_polygon(star);
    decode("C C 5 ZONE");
    EXPECT_EQ(region_polygon.count, 19);  // closed once
    EXPECT_EQ(command_reader.hide_mark, 1);
    int inside = 0, compared = 0;
    for (int32_t i = 1; i <= 10000; ++i) {
        const double x = device_x(atom_table.x[i]), y = device_y(atom_table.y[i]);
        if (edge_distance(exact, x, y) < 1e-3) continue;
        ++compared;
        const bool expected = winding(exact, x, y) != 0;
        inside += expected ? 1 : 0;
        EXPECT_EQ(atom_table.element_code[i] < 0, expected) << "atom " << i << " at " << x << ", " << y;
    }
    EXPECT_GT(compared, 9990);
    EXPECT_GT(inside, 1000);
    EXPECT_LT(inside, 9000);
    // A polygon already closed is used as it is.
    decode("C C 5 ZONE");
    EXPECT_EQ(region_polygon.count, 19);
}

TEST_F(RegionSearchTest, HiddenAtomsBondsAndAtomsBehindTheEye) {
    const int32_t a = atom("C", 0, 0, 0), b = atom("C", 1, 0, 0), far = atom("C", 30, 0, 0);
    const int32_t hidden = atom("C", 0.5f, 0.5f, 0), at_eye = atom("C", 0.2f, 0.2f, 50.0f);
    const int32_t behind = atom("C", -0.2f, -0.2f, 60.0f);  // mirrored to (1, 1) by the divisor
    atom_table.colour_code[hidden] = -1026;
    const int32_t inside_bond = bond(a, b), half_bond = bond(b, far);
    const double x0 = device_x(-5), x1 = device_x(5), y0 = device_y(-5), y1 = device_y(5);
    set_polygon({{float(x0), float(y0)}, {float(x1), float(y0)}, {float(x1), float(y1)}, {float(x0), float(y1)}});
    parameters.perspective_flag = 1;
    parameters.viewing_distance = 50.0f;  // one atom stands at the eye, one behind it
    decode("C C 5 ZONE = ZONE ZONE");
    EXPECT_EQ(command_reader.hide_mark, 3);
    EXPECT_LT(atom_table.element_code[a], 0);
    EXPECT_LT(atom_table.element_code[b], 0);
    EXPECT_GT(atom_table.element_code[far], 0);
    EXPECT_GT(atom_table.element_code[hidden], 0);
    EXPECT_GT(atom_table.element_code[at_eye], 0);
    EXPECT_GT(atom_table.element_code[behind], 0);
    EXPECT_LT(bond_table.bond_code[inside_bond], 0);
    EXPECT_GT(bond_table.bond_code[half_bond], 0);
    // Two region words joined by '=' select the bonds only.
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) atom_table.element_code[i] = std::abs(atom_table.element_code[i]);
    bond_table.bond_code[inside_bond] = std::abs(bond_table.bond_code[inside_bond]);
    decode("C C 5 ZONE = ZONE");
    EXPECT_EQ(command_reader.hide_mark, 2);
    EXPECT_GT(atom_table.element_code[a], 0);
    EXPECT_LT(bond_table.bond_code[inside_bond], 0);
}

}  // namespace
}  // namespace gittron
