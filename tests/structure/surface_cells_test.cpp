// Surface cells of a lattice plane: the two surface vectors, their angle, the plane normal
// and spacing, and the four side faces, as reported line by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/blocks.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "structure/faces.hpp"
#include "structure/model_builder.hpp"
#include "structure/model_messages.hpp"
#include "structure/surface_cells.hpp"
#include "tests/structure/packing_support.hpp"

namespace gittron {
namespace {

class SurfaceCells : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        set_model_output_capture(true);
    }
    void TearDown() override { set_model_output_capture(false); }

    // A cubic cell, the plane as face 1 and its opposite as face 2, slab limits 1-4 in
    // the slots of the side faces; returns the report lines.
    std::vector<std::string> surface(float a, int h, int k, int l, int32_t lattice = 1) {
        card_values.clear();
        for (int i = 1; i <= 3; ++i) card_values.item[i] = a;
        for (int i = 4; i <= 6; ++i) card_values.item[i] = 90.0f;
        int32_t code = 4;
        PREPA(code);
        data_set.lattice_code = lattice;
        EXPECT_TRUE(append_card_face(h, k, l, 1.0f, false));
        EXPECT_TRUE(append_card_face(-h, -k, -l, 1.0f, false));
        for (int f = 3; f <= 6; ++f) face_list.plane_value[f] = static_cast<float>(f - 2);
        int32_t setting = 0;
        SRFPER(setting);
        std::vector<std::string> lines = take_model_lines();
        for (std::string& s : lines) s = packing_test::trimmed(s);
        return lines;
    }
};

TEST_F(SurfaceCells, PlaneWithZeroIndices) {
    const std::vector<std::string> expected = {
        "",
        "    Vector 1:   1.00   0.00   0.00     5.00 A",
        "    Vector 2:   0.00   1.00   0.00     5.00 A",
        "    Angle between Vectors 1 and 2:    90.00 o",
        "    Vector 3: 0.0000 0.0000 0.0400     5.00 A",
        "    Vector 3:   0.00   0.00   1.00     0.00 A",
        "",
        "         FACE    -1     0     0    1.000",
        "         FACE     1     0     0    2.000",
        "         FACE     0    -1     0    3.000",
        "         FACE     0     1     0    4.000",
    };
    EXPECT_EQ(surface(5, 0, 0, 1), expected);
    EXPECT_EQ(data_set.face_count, 6);
    // Face 1 given as (0 0 2) gives the same cell.
    reset_all_blocks();
    set_model_output_capture(true);
    EXPECT_EQ(surface(5, 0, 0, 2), expected);
}

TEST_F(SurfaceCells, PlaneOneOneZero) {
    const std::vector<std::string> lines = surface(5, 1, 1, 0);
    ASSERT_GE(lines.size(), 4u);
    // u = (0 0 1), v = (1 -1 0), already right-handed with the normal.
    EXPECT_EQ(lines[1], "    Vector 1:   0.00   0.00   1.00     5.00 A");
    EXPECT_EQ(lines[2], "    Vector 2:   1.00  -1.00   0.00     7.07 A");
    EXPECT_EQ(lines[3], "    Angle between Vectors 1 and 2:    90.00 o");
}

TEST_F(SurfaceCells, PlaneOneOneOneOfACubicCellAt120Degrees) {
    const std::vector<std::string> expected = {
        "",
        "    Vector 1:   1.00   0.00  -1.00     7.07 A",
        "    Vector 2:  -1.00   1.00   0.00     7.07 A",
        "    Angle between Vectors 1 and 2:   120.00 o",
        "    Vector 3: 0.0400 0.0400 0.0400     2.89 A",
        "    Vector 3:   1.00   1.00   1.00     0.00 A",
        "",
        "         FACE    -1    -1     2    3.000",
        "         FACE     1     1    -2    6.000",
        "         FACE     1    -2     1    9.000",
        "         FACE    -1     2    -1   12.000",
    };
    EXPECT_EQ(surface(5, 1, 1, 1), expected);
    EXPECT_EQ(surface_cell.factor, 1);
}

TEST_F(SurfaceCells, BodyCentredCellAddsCentringCandidates) {
    const std::vector<std::string> expected = {
        "",
        "    Vector 1:  -0.50   0.50   0.50     3.46 A",
        "    Vector 2:   0.50  -0.50   0.50     3.46 A",
        "    Angle between Vectors 1 and 2:   109.47 o",
        "    Vector 3: 0.0625 0.0625 0.0000     2.83 A",
        "    Vector 3:   1.00   1.00   0.00     0.00 A",
        "",
        "         FACE     1    -1    -2    2.000",
        "         FACE    -1     1     2    4.000",
        "         FACE    -1     1    -2    6.000",
        "         FACE     1    -1     2    8.000",
    };
    EXPECT_EQ(surface(4, 1, 1, 0, 2), expected);
    EXPECT_EQ(data_set.surface_candidate_count, 4);
    EXPECT_EQ(surface_cell.factor, 6);
    // A primitive cell adds nothing.
    reset_all_blocks();
    set_model_output_capture(true);
    surface(4, 1, 1, 0, 1);
    EXPECT_EQ(data_set.surface_candidate_count, 2);
    EXPECT_EQ(surface_cell.factor, 1);
}

TEST_F(SurfaceCells, CommonDivisor) {
    surface_cell.work[1] = 4;
    surface_cell.work[2] = -6;
    surface_cell.work[3] = 8;
    int32_t n = 3;
    SRFPHR(n);
    EXPECT_EQ(surface_cell.work[1], 2);
    EXPECT_EQ(surface_cell.work[2], -3);
    EXPECT_EQ(surface_cell.work[3], 4);
    surface_cell.work[3] = 5;  // with n = 2 only the first two decide
    n = 2;
    surface_cell.work[1] = 0;
    surface_cell.work[2] = 6;
    SRFPHR(n);
    EXPECT_EQ(surface_cell.work[2], 1);
}

using SurfaceSlab = packing_test::PackingReaderTest;

TEST_F(SurfaceSlab, SlabOfSurfaceCellsThroughTheReader) {
    // Plane (0 0 1), two surface cells along each vector, one cell thick: the atoms at
    // whole-cell positions 0..2 x 0..2 x 0..1, the cell corners and the four corners of
    // the surface cell.
    read("CELL 5\nATOM C1 0 0 0\nFA 0 0 1\nBOX 0 2 0 2 0 1\nEND\n");
    EXPECT_EQ(atoms_without_corners(), 18);
    EXPECT_EQ(corners(), 12);
    EXPECT_TRUE(shown("         FACE     1     0     0    2.000"));
}

}  // namespace
}  // namespace gittron
