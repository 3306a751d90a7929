// TRANSF: cell set-up from the corner pseudo-atoms, fractional coordinates, lattice
// directions and plane normals, and the alignment of a direction, against a
// double-precision computation on a loaded cell.
#include <algorithm>
#include <cmath>

#include "common/model_card_values.hpp"
#include "common/view_block.hpp"
#include "structure/view_commands.hpp"
#include "structure/view_geometry.hpp"
#include "structure/view_transform.hpp"
#include "tests/structure/view_support.hpp"

namespace gittron {
namespace {

using namespace view_testing;

constexpr double kPi = 3.14159265358979323846;

// A monoclinic cell with three different edge lengths.
Cell oblique_cell() { return Cell{{{6.0, 0.0, 0.0}, {0.0, 4.0, 0.0}, {-1.2, 0.0, 5.0}}}; }

Vec sub(const Vec& a, const Vec& b) { return Vec{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

class ViewTransformTest : public ViewFixture {
protected:
    // The cell in some general orientation, so that no edge lies along a screen axis.
    void load_turned_cell(const Cell& cell) {
        load_cell(cell);
        turn_model(1, 23.0f);
        turn_model(2, -41.0f);
        turn_model(3, 67.0f);
    }
    // Cell edges as they lie now, from the corners (oracle side).
    static Cell edges_now() {
        const Vec o = position(4);
        return Cell{sub(position(1), o), sub(position(2), o), sub(position(3), o)};
    }
};

TEST_F(ViewTransformTest, CellSetUpGivesEdgesAndReciprocalVectors) {
    load_turned_cell(oblique_cell());
    const Cell e = edges_now();
    TRANSF(1);
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(operator_matrices.setting[4 * r + k + 1], e[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)], 1e-5);
        }
        EXPECT_EQ(operator_matrices.setting[4 * r + 4], 0.0f);
    }
    // Rows of the card matrix are a*, b*, c*: a_i . b*_j = delta_ij.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const Vec star{card_values.card(4 * j + 1), card_values.card(4 * j + 2), card_values.card(4 * j + 3)};
            EXPECT_NEAR(dot(e[static_cast<std::size_t>(i)], star), i == j ? 1.0 : 0.0, 1e-5);
        }
    }
    // A negative mode leaves the card matrix alone; 0 and 9 act as 1.
    card_values.clear();
    TRANSF(-1);
    EXPECT_EQ(card_values.card(1), 0.0f);
    for (int mode : {0, 9}) {
        card_values.clear();
        TRANSF(mode);
        const Vec star{card_values.card(1), card_values.card(2), card_values.card(3)};
        EXPECT_NEAR(dot(e[0], star), 1.0, 1e-5);
    }
}

TEST_F(ViewTransformTest, FractionalCoordinatesDirectionsAndNormals) {
    load_turned_cell(oblique_cell());
    const Cell e = edges_now();
    TRANSF(1);
    // The oxygen atom was placed at (0.5, 0.1, 0.8).
    view_block.reference.atom = 10;
    TRANSF(2);
    expect_near(Vec{view_block.reference.vector[1], view_block.reference.vector[2], view_block.reference.vector[3]},
                Vec{0.5, 0.1, 0.8}, 1e-5);
    // A point given as the reference vector (negative mode): the top corner (1, 1, 1).
    for (int k = 1; k <= 3; ++k) view_block.reference.vector[k] = static_cast<float>(position(8)[static_cast<std::size_t>(k - 1)]);
    TRANSF(-2);
    expect_near(Vec{view_block.reference.vector[1], view_block.reference.vector[2], view_block.reference.vector[3]},
                Vec{1, 1, 1}, 1e-5);

    // [1 -2 3] = a - 2b + 3c.
    view_block.reference.indices[1] = 1;
    view_block.reference.indices[2] = -2;
    view_block.reference.indices[3] = 3;
    TRANSF(3);
    Vec want{};
    for (int k = 0; k < 3; ++k) want[k] = e[0][k] - 2 * e[1][k] + 3 * e[2][k];
    expect_near(Vec{view_block.reference.vector[1], view_block.reference.vector[2], view_block.reference.vector[3]}, want, 1e-5);

    // The normal of (0 0 1) is perpendicular to a and b.
    view_block.reference.indices[1] = 0;
    view_block.reference.indices[2] = 0;
    view_block.reference.indices[3] = 1;
    TRANSF(4);
    const Vec normal{view_block.reference.vector[1], view_block.reference.vector[2], view_block.reference.vector[3]};
    EXPECT_NEAR(dot(normal, e[0]), 0.0, 1e-5);
    EXPECT_NEAR(dot(normal, e[1]), 0.0, 1e-5);
    EXPECT_NEAR(dot(normal, e[2]), 1.0, 1e-5);

    // Mode 6: z components of a, b, c; mode 5: z components of a*, b*, c*.
    TRANSF(6);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(view_block.reference.vector[k + 1], e[static_cast<std::size_t>(k)][2], 1e-5);
    TRANSF(5);
    // The viewing axis written in lattice components gives back (0, 0, 1).
    Vec z{};
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) z[k] += view_block.reference.vector[j + 1] * e[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
    }
    expect_near(z, Vec{0, 0, 1}, 1e-5);
}

// Oracle of TRANSF 1, 3, 7: the half turn when the direction points away, then the
// longest projected edge (with the tie breaks) turned onto +x.
std::vector<Vec> aligned_oracle(const std::vector<Vec>& model, const Vec& uvw) {
    std::vector<Vec> p = model;
    auto edges = [&p] { return Cell{sub(p[0], p[3]), sub(p[1], p[3]), sub(p[2], p[3])}; };
    Cell e = edges();
    Vec v{};
    for (int k = 0; k < 3; ++k) v[k] = uvw[0] * e[0][k] + uvw[1] * e[1][k] + uvw[2] * e[2][k];
    if (!(v[2] > 0.1)) {
        for (Vec& q : p) q = mat_apply(axis_turn(1, kPi), q);
        e = edges();
    }
    double l[3];
    for (int i = 0; i < 3; ++i) l[i] = e[i][0] * e[i][0] + e[i][1] * e[i][1];
    if (std::fabs(l[0] - l[2]) < 0.01) l[0] += 0.1;
    if (std::fabs(l[2] - l[1]) < 0.01) l[2] += 0.1;
    if (std::fabs(l[1] - l[0]) < 0.01) l[1] += 0.1;
    int best = 0;
    if (l[1] > l[best]) best = 1;
    if (l[2] > l[best]) best = 2;
    const double phi = std::atan2(e[best][1], e[best][0]);
    for (Vec& q : p) q = mat_apply(axis_turn(3, -phi), q);
    return p;
}

TEST_F(ViewTransformTest, AlignmentMatchesOracle) {
    struct Case {
        Vec uvw;
        double turn_x;  // extra turn before aligning, so that some directions point away
    };
    const Case cases[] = {{{0, 0, 1}, 0}, {{1, 0, 0}, 0}, {{1, 1, 1}, 0}, {{0, 0, 1}, 180}, {{1, -1, 0}, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uvw[0] << c.uvw[1] << c.uvw[2] << " after " << c.turn_x);
        reset_blocks();
        load_turned_cell(oblique_cell());
        turn_model(1, static_cast<float>(c.turn_x));
        const std::vector<Vec> want = aligned_oracle(positions(), c.uvw);
        align_lattice_direction(static_cast<int32_t>(c.uvw[0]), static_cast<int32_t>(c.uvw[1]),
                                static_cast<int32_t>(c.uvw[2]));
        expect_model(want, 5e-5);
        EXPECT_EQ(transform_words.alignment_flag, 0);
        EXPECT_EQ(status_word(), 0);
    }
}

// A cubic cell seen down c: a and b project equally long; the tie break lengthens b,
// so b ends along +x.
TEST_F(ViewTransformTest, AlignmentTieBreak) {
    load_cell(cubic_cell(5.0));
    turn_model(3, 30.0f);
    align_lattice_direction(0, 0, 1);
    expect_near(position(2), Vec{5, 0, 0}, 1e-5);  // corner 2 = b
    expect_near(position(3), Vec{0, 0, 5}, 1e-5);  // c still towards the viewer
    expect_near(position(1), Vec{0, -5, 0}, 1e-5);
}

// A direction that points away (z <= 0.1) is first turned by 180 degrees about x.
TEST_F(ViewTransformTest, AlignmentTurnsDirectionTowardsViewer) {
    load_cell(cubic_cell(5.0));
    turn_model(2, 180.0f);  // c now points away from the viewer
    align_lattice_direction(0, 0, 1);
    EXPECT_GT(position(3)[2], 4.99);
}

TEST_F(ViewTransformTest, ZeroLatticeDirectionIsRefused) {
    load_turned_cell(oblique_cell());
    const std::vector<Vec> before = positions();
    align_lattice_direction(0, 0, 0);
    expect_model(before, 0.0);
    EXPECT_EQ(status_word(), 1);
    EXPECT_NE(shown().find("Zero direction"), std::string::npos);

    status_word() = 0;
    view_block.direction_vector[3] = 1.0f;
    EXPECT_FALSE(set_direction_from_lattice(transf::plane_normal, 0, 0, 0));
    EXPECT_EQ(view_block.direction_vector[3], 1.0f);
    EXPECT_EQ(status_word(), 1);

    status_word() = 0;
    ASSERT_TRUE(set_direction_from_lattice(transf::lattice_direction, 1, 1, 0));
    const Cell e = edges_now();
    for (int k = 1; k <= 3; ++k) {
        const double want = e[0][static_cast<std::size_t>(k - 1)] + e[1][static_cast<std::size_t>(k - 1)];
        EXPECT_NEAR(view_block.direction_vector[k], want, 1e-5);
        EXPECT_NEAR(view_block.view_axes[0][k], want, 1e-5);
    }
}

// Missing corners keep the points of the last set-up.
TEST_F(ViewTransformTest, MissingCornersKeepEarlierPoints) {
    load_cell(cubic_cell(4.0));
    TRANSF(1);
    atom_table.atom_count = 0;
    TRANSF(1);
    EXPECT_FLOAT_EQ(operator_matrices.setting[1], 4.0f);
    EXPECT_FLOAT_EQ(operator_matrices.setting[6], 4.0f);
    EXPECT_FLOAT_EQ(operator_matrices.setting[11], 4.0f);
}

}  // namespace
}  // namespace gittron
