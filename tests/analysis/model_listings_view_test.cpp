// The view direction and the crystallographic cell need the four cell corners of a cell with
// volume: without them the listings give message 306 and leave the crystal values out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/model_listings.hpp"
#include "tests/analysis/parameter_fixture.hpp"

namespace gittron {
namespace {

class ModelListingViewTest : public testing_support::ParameterFixture {
protected:
    // Cell corners 1-3 at the origin plus a, b, c, corner 4 at the origin.
    void cell(const float a[3], const float b[3], const float c[3], bool with_third = true) {
        corner(1, a[0], a[1], a[2]);
        corner(2, b[0], b[1], b[2]);
        if (with_third) corner(3, c[0], c[1], c[2]);
        corner(4, 0, 0, 0);
    }
    std::vector<std::string> listing(int32_t code) {
        take_shown_text();
        LIST(code);
        return shown_lines();
    }
    static bool has(const std::vector<std::string>& lines, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

TEST_F(ModelListingViewTest, CrystalValuesNeedAUsableCell) {
    const float a[3] = {4, 0, 0}, b[3] = {0, 5, 0}, c[3] = {0, 0, 6}, flat[3] = {2, 2.5f, 0};
    struct Case {
        const char* name;
        const float* c;
        bool third;
        bool usable;
    };
    const Case cases[] = {{"whole cell", c, true, true}, {"corner 3 deleted", c, false, false}, {"flat cell", flat, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        atom_table.atom_count = 0;
        // A usable cell first, so that a stale set-up would still be at hand.
        cell(a, b, c);
        atom("O", 1, 1, 1);
        ASSERT_TRUE(cell_corners_usable());
        atom_table.atom_count = 0;
        cell(a, b, k.c, k.third);
        atom("O", 1, 1, 1);
        const auto view = listing(8);
        EXPECT_EQ(has(view, "No information available"), !k.usable);
        EXPECT_EQ(has(view, "[ 0.000  0.000  1.000 ]"), k.usable);
        const auto data = listing(6);
        EXPECT_EQ(has(data, "Crystlg. Cell Parameters:    4.000  5.000  6.000    90.00  90.00  90.00"), k.usable);
        EXPECT_TRUE(has(data, std::string("Atoms:    1 (+    0 Pseudos +   ") + (k.third ? "4" : "3") + " Corners)"));
        const auto atoms = listing(2);
        EXPECT_EQ(has(atoms, "0.250 0.200 0.167"), k.usable);
    }
}

TEST_F(ModelListingViewTest, ViewDirectionIsApproximatedBySignificantComponents) {
    // The viewing axis in lattice components is the third row of the inverse cell matrix;
    // with a = x, b = y and c = (-p, -q, 1) it is (p, q, 1).
    struct Case {
        float p, q;
        const char* exact;
        const char* approximated;
    };
    const Case cases[] = {
        {0.015f, 0.000005f, "[ 0.015  0.000  1.000 ]", "[   0.0    0.0    1.0 ]"},  // 0.3 : 0.0001 : 20
        {0.5f, 0.0f, "[ 0.447  0.000  0.894 ]", "[   0.5    0.0    1.0 ]"},
        {-1.0f, 2.0f, "[-0.408  0.816  0.408 ]", "[  -0.5    1.0    0.5 ]"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.approximated);
        atom_table.atom_count = 0;
        const float a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {-k.p, -k.q, 1};
        cell(a, b, c);
        atom("O", 0.5f, 0.5f, 0.5f);
        const auto lines = listing(8);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_TRUE(has(lines, std::string(k.exact) + "   (exact, normalized)"));
        EXPECT_TRUE(has(lines, std::string(k.approximated) + "   (approximated)"));
    }
}

}  // namespace
}  // namespace gittron
