// Crystal forms and spheres: NaCl cut by face forms and by a sphere about a central atom
// holds the atoms an independent geometric count finds; the enclosing box of faces; the
// units of face pairs closer than one cell.
#include <cmath>
#include <functional>
#include <string>

#include "common/model_card_values.hpp"
#include "structure/faces.hpp"
#include "structure/lattice_planes.hpp"
#include "structure/model_builder.hpp"
#include "tests/structure/packing_support.hpp"

namespace gittron {
namespace {

using namespace packing_test;

constexpr double kNaClCell = 5.64;
const std::string kNaCl = "CELL 5.64\nATOM NA1 0 0 0\nATOM CL1 0.5 0.5 0.5\nSPGR F m -3 m\n";

// Rock-salt positions (multiples of 1/2) within -7..7 cells that pass the test.
int count_rock_salt(const std::function<bool(double, double, double)>& inside) {
    int n = 0;
    for (int i = -14; i <= 14; ++i) {
        for (int j = -14; j <= 14; ++j) {
            for (int k = -14; k <= 14; ++k) n += inside(i / 2.0, j / 2.0, k / 2.0) ? 1 : 0;
        }
    }
    return n;
}

TEST_F(PackingReaderTest, NaClCubeAndOctahedronHoldTheAtomsOfTheirForm) {
    const struct {
        const char* card;
        double distance;
        bool octahedron;
    } cases[] = {
        {"FA C 2", 2.0, false},  {"FA C 3", 3.0, false},       {"FA O 2", 2.0, true},
        {"FA O 3", 3.0, true},   {"FA C 0.5", 0.5, false},     {"FA O 0.5", 0.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        // Cube: each pair of planes d/2 from the cell centre; octahedron: the planes
        // +-x +-y +-z at 3d/2 from it. Points on a face belong to the form.
        const double half = c.distance / 2.0, reach = 1.5 * c.distance;
        const int expected = count_rock_salt([&](double x, double y, double z) {
            const double dx = std::fabs(x - 0.5), dy = std::fabs(y - 0.5), dz = std::fabs(z - 0.5);
            if (c.octahedron) return dx + dy + dz <= reach + 1e-6;
            return dx <= half + 1e-6 && dy <= half + 1e-6 && dz <= half + 1e-6;
        });
        read(kNaCl + c.card + "\nEND\n");
        EXPECT_EQ(atoms_without_corners(), expected);
        // The form is symmetric about the cell centre: every atom has its mirror image.
        int unmatched = 0;
        for (int32_t a = 1; a <= atom_table.atom_count; ++a) {
            if (atom_table.element_code[a] == 1) continue;
            bool found = false;
            for (int32_t b = 1; b <= atom_table.atom_count && !found; ++b) {
                found = atom_table.element_code[b] != 1 && std::fabs(atom_table.x[a] + atom_table.x[b]) < 0.01f &&
                        std::fabs(atom_table.y[a] + atom_table.y[b]) < 0.01f &&
                        std::fabs(atom_table.z[a] + atom_table.z[b]) < 0.01f;
            }
            unmatched += found ? 0 : 1;
        }
        EXPECT_EQ(unmatched, 0);
    }
}

TEST_F(PackingReaderTest, NaClSphereAboutACentralAtom) {
    for (const double r : {3.0, 4.5, 5.0, 6.5}) {
        SCOPED_TRACE(r);
        const int expected = count_rock_salt([&](double x, double y, double z) {
            return std::sqrt(x * x + y * y + z * z) * kNaClCell <= r;
        });
        read(kNaCl + "CA NA1 " + std::to_string(r) + "\nEND\n");
        EXPECT_EQ(atoms_without_corners(), expected);
        EXPECT_EQ(data_set.central_atom_word, -2);
    }
    // A sphere about a point: the same count about the Cl site.
    read(kNaCl + "CA 5 0.5 0.5 0.5\nEND\n");
    const int expected = count_rock_salt([&](double x, double y, double z) {
        return std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5) + (z - 0.5) * (z - 0.5)) * kNaClCell <= 5.0;
    });
    EXPECT_EQ(atoms_without_corners(), expected);
}

TEST_F(PackingReaderTest, FacePairsBelowOneCellStaySymmetric) {
    // Cube of relative distance 0.5: the planes x = 0.75 and x = 0.25.
    read("CELL 5\nATOM C1 0.5 0.5 0.5\nFA C 0.5\nNP\nEND\n");
    ASSERT_EQ(data_set.face_count, 6);
    EXPECT_FLOAT_EQ(face_list.plane_value[1], 0.75f);
    EXPECT_FLOAT_EQ(face_list.plane_value[2], -0.25f);
    EXPECT_EQ(face_list.angstrom[2], 0);
    // A negative distance without '*' stays a distance in Angstrom.
    read("CELL 5\nATOM C1 0.5 0.5 0.5\nFA 1 0 0 -2.5\nNP\nEND\n");
    EXPECT_FLOAT_EQ(face_list.plane_value[1], -2.5f);
    EXPECT_EQ(face_list.angstrom[1], 1);
}

class LatticePlanes : public ::testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }
    static void cell(float a, float b, float c, float alpha = 90, float beta = 90, float gamma = 90) {
        card_values.clear();
        const float v[6] = {a, b, c, alpha, beta, gamma};
        for (int k = 1; k <= 6; ++k) card_values.item[k] = v[k - 1];
        int32_t code = 4;
        PREPA(code);
    }
    static void face(int h, int k, int l, float value, bool angstrom = false) {
        ASSERT_TRUE(append_card_face(h, k, l, value, angstrom));
    }
};

TEST_F(LatticePlanes, SixFacesAtOneEncloseMinusOneToOne) {
    cell(10, 10, 10);
    face(1, 0, 0, 1);
    face(-1, 0, 0, 1);
    face(0, 1, 0, 1);
    face(0, -1, 0, 1);
    face(0, 0, 1, 1);
    face(0, 0, -1, 1);
    HKLPL();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(card_values.item[2 * i + 1], -1.0f);
        EXPECT_FLOAT_EQ(card_values.item[2 * i + 2], 1.0f);
    }
}

TEST_F(LatticePlanes, AngstromDistancesAndWidening) {
    cell(10, 10, 10);
    face(1, 0, 0, -5, true);
    convert_face_planes();
    EXPECT_NEAR(face_list.plane_value[1], 0.5f, 1e-6f);
    EXPECT_NEAR(face_list.reciprocal_length[1], 0.1f, 1e-7f);
    // Under the expand switch the plane moves out by the margin; the unwidened value stays.
    reset_all_blocks();
    cell(10, 10, 10);
    face(1, 0, 0, 0.5f);
    data_set.expand_switch = 1;
    packing_words.expand_margin = 2.0f;
    convert_face_planes();
    EXPECT_NEAR(face_list.unwidened_value[1], 0.5f, 1e-6f);
    EXPECT_NEAR(face_list.plane_value[1], 0.7f, 1e-6f);
}

TEST_F(LatticePlanes, VertexStatus) {
    cell(10, 10, 10);
    face(1, 0, 0, 1);
    face(0, 1, 0, 1);
    face(1, 1, 0, 1);   // normals of faces 1-3 lie in one plane
    face(0, 0, 1, 1);
    face(-1, 0, 0, 0);
    int32_t a = 1, b = 2, c = 3;
    INTPLA(a, b, c);
    EXPECT_EQ(face_list.vertex_status, 1);
    c = 4;
    INTPLA(a, b, c);
    EXPECT_EQ(face_list.vertex_status, -1);  // (1, 1, 1) lies outside x + y <= 1
    a = 3, b = 4, c = 5;
    INTPLA(a, b, c);
    EXPECT_EQ(face_list.vertex_status, 0);  // x + y = 1, z = 1, x = 0
    EXPECT_NEAR(data_set.generated_position[1], 0.0f, 1e-6f);
    EXPECT_NEAR(data_set.generated_position[2], 1.0f, 1e-6f);
    EXPECT_NEAR(data_set.generated_position[3], 1.0f, 1e-6f);
    float det = 0;
    DETERM(det);  // the second matrix holds the last Cramer step
    EXPECT_NE(det, 0.0f);
}

}  // namespace
}  // namespace gittron
