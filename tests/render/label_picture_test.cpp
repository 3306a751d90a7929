// Label passes through a recording device: labels never show inside a nearer ball, a
// redraw from the stored words repeats the strokes, the atom grid finds what the plain
// scan finds, the offsets are the same for every eye, and Esc stops a search cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "../devices/device_fixture.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "common/scale_words.hpp"
#include "devices/pen_plot.hpp"
#include "platform/headless.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/label/label_placement.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/label/label_position_word.hpp"
#include "render/picture/picture_driver.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/setup_services.hpp"
#include "stick_model.hpp"

namespace gittron {
namespace {

struct Stroke {
    int32_t atom;
    float x, y;
    int32_t pen;
    bool operator==(const Stroke& o) const { return std::tie(atom, x, y, pen) == std::tie(o.atom, o.x, o.y, o.pen); }
};

std::vector<Stroke>* strokes = nullptr;
int32_t violations = 0;

// A visible label point inside the disc of a ball nearer to the viewer than the labelled
// atom (in 3-D where the point lies in front of that ball's centre).
void check_point(int32_t atom, float x, float y, float depth) {
    const ProjectedModel& m = projected_model;
    for (int32_t j = 1; j <= m.atom_count; ++j) {
        if (j == atom || m.colour_code[j] < 0 || m.element_code[j] < 0 || m.z[j] <= m.z[atom]) continue;
        const float dx = x - m.x[j], dy = y - m.y[j], r = m.radius[j] - 1.0e-3f;
        float q = dx * dx + dy * dy;
        if (depth > m.z[j]) q += (depth - m.z[j]) * (depth - m.z[j]);
        if (q < r * r) ++violations;
    }
}

void observe(int32_t atom, float x, float y, int32_t pen) {
    if (strokes != nullptr) strokes->push_back({atom, x, y, pen});
    if (pen != 0) check_point(atom, x, y, observed_inputs->depth);
}

// A crowded cluster of 60 balls, a third of them bonded in pairs.
void build_cluster() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-3.0f, 3.0f), rad(0.3f, 0.8f);
    for (int i = 1; i <= 60; ++i) {
        // Drawn in a fixed order: the order in which arguments are evaluated differs between
        // compilers, and every build must place the same cluster.
        const float r = rad(rng), z = pos(rng), y = pos(rng), x = pos(rng);
        test::put_atom(i, x, y, z, r, i % 3 == 0 ? 8 : 6);
    }
    atom_table.atom_count = 60;
    int b = 0;
    for (int i = 1; i < 60; i += 3) {
        bond_table.bond_code[++b] = make_bond_code(i, i + 1);
        bond_table.style_code[b] = 1000;
        bond_table.bond_radius[b] = 0.12f;
    }
    bond_table.bond_count = b;
}

class LabelPicture : public test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        build_cluster();
        scale_factor() = 0.6f;
        strokes = &points_;
        point_observer = observe;
        violations = 0;
        invalidate_picture_grids();
    }
    void TearDown() override {
        point_observer = nullptr;
        strokes = nullptr;
        DeviceTest::TearDown();
    }
    // One label picture of `kind`: label request 0 places and draws, -1 redraws.
    void label_picture(int32_t kind, float request, float offset_x = 0.0f, float offset_y = 0.0f) {
        picture_command.label_request = request;
        picture_command.label_offset_x = offset_x;
        picture_command.label_offset_y = offset_y;
        points_.clear();
        invalidate_picture_grids();
        GRAFEX(kind, -1);
    }
    std::vector<int32_t> words() const {
        std::vector<int32_t> w;
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) w.push_back(atom_table.label_position[i]);
        return w;
    }
    std::vector<Stroke> points_;
};

struct LabelCase {
    const char* name;
    int32_t kind, model_code, placement, stereo, perspective;
};

const LabelCase kCases[] = {
    {"symbol and number beside", 1, 0, 15, 0, 0},
    {"with group mark on the ball", 2, 1, 5, 0, 0},
    {"depth numbers mixed", 8, 0, 25, 0, 0},
    {"stereo pair beside", 1, 0, 13, 1, 0},
    {"perspective on the ball", 2, 1, 4, 0, 1},
};

void apply(const LabelCase& c) {
    parameters.model_code = c.model_code;
    parameters.label_placement_word = c.placement;
    parameters.stereo_code = c.stereo;
    parameters.perspective_flag = c.perspective;
    parameters.viewing_distance = 40.0f;
    parameters.double_viewing_distance = 80.0f;
}

TEST_F(LabelPicture, NoLabelPointShowsInsideANearerBall) {
    for (const LabelCase& c : kCases) {
        apply(c);
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) atom_table.label_position[i] = 0;
        violations = 0;
        label_picture(c.kind, 0.0f);
        EXPECT_EQ(picture_report.saved_status, 0) << c.name;
        int32_t drawn = 0;
        for (const Stroke& s : points_) drawn += s.pen != 0 ? 1 : 0;
        EXPECT_GT(drawn, 200) << c.name;
        EXPECT_EQ(violations, 0) << c.name;
        int32_t stored = 0;
        for (const int32_t w : words()) stored += w != 0 ? 1 : 0;
        // Balls inside other balls carry no label.
        EXPECT_GT(stored, atom_table.atom_count / 2) << c.name;
        EXPECT_EQ(parameters.label_placement_word, c.placement) << c.name;
    }
}

TEST_F(LabelPicture, RedrawFromStoredWordsRepeatsTheStrokes) {
    for (const LabelCase& c : {kCases[0], kCases[1], kCases[2]}) {
        apply(c);
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) atom_table.label_position[i] = 0;
        label_picture(c.kind, 0.0f);
        const std::vector<Stroke> placed = points_;
        const std::vector<int32_t> stored = words();
        label_picture(c.kind, -1.0f);
        EXPECT_EQ(words(), stored) << c.name;
        ASSERT_EQ(points_.size(), placed.size()) << c.name;
        EXPECT_TRUE(points_ == placed) << c.name;
    }
}

TEST_F(LabelPicture, CandidateGridPlacesLikeThePlainScan) {
    for (const LabelCase& c : kCases) {
        apply(c);
        std::vector<std::vector<int32_t>> stored;
        std::vector<std::vector<Stroke>> drawn;
        for (int plain = 0; plain <= 1; ++plain) {
            renderer.use_plain_scan = plain;
            for (int32_t i = 1; i <= atom_table.atom_count; ++i) atom_table.label_position[i] = 0;
            label_picture(c.kind, 0.0f);
            stored.push_back(words());
            drawn.push_back(points_);
        }
        renderer.use_plain_scan = 0;
        EXPECT_EQ(stored[0], stored[1]) << c.name;
        EXPECT_TRUE(drawn[0] == drawn[1]) << c.name;
    }
}

// Offsets typed in cm become model units once per picture: the second eye of a stereo
// pair and every pen group place the label at the same offset as the first.
TEST_F(LabelPicture, OffsetsAreConvertedOncePerPicture) {
    for (const int32_t stereo : {0, 1}) {
        parameters.stereo_code = stereo;
        parameters.label_placement_word = 15;
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) atom_table.label_position[i] = 0;
        label_picture(3, 0.0f, 1.2f, -0.6f);
        EXPECT_FLOAT_EQ(picture_command.label_offset_x, 1.2f);
        const LabelPosition p = unpack_label_position(atom_table.label_position[5]);
        EXPECT_NEAR(p.offset_x, 1.2f / 0.6f, 0.006f) << stereo;
        EXPECT_NEAR(p.offset_y, -0.6f / 0.6f, 0.006f) << stereo;
    }
}

TEST_F(LabelPicture, EscapeStopsTheSearchAndRestoresTheWords) {
    parameters.label_placement_word = 0;  // completed for the picture only
    headless::inject_key(27);
    label_picture(1, 0.0f);
    EXPECT_NE(picture_report.saved_status, 0);
    EXPECT_EQ(parameters.label_placement_word, 0);
    EXPECT_EQ(control_block.status, 0);
    // The stopped picture leaves the other atoms unlabelled.
    int32_t stored = 0;
    for (const int32_t w : words()) stored += w != 0 ? 1 : 0;
    EXPECT_LT(stored, atom_table.atom_count);
}

// A ball smaller than the label margin has no face to search: nothing is found there.
TEST_F(LabelPicture, FaceSearchWithoutFitRadiusFindsNothing) {
    for (const float r_fit : {0.0f, -0.3f}) {
        label_state.r_fit = r_fit;
        label_state.box_w = 0.2f;
        label_state.box_h = 0.1f;
        label_state.found = 7;
        const auto hiding = std::make_unique<OccluderList>();
        const auto owned = std::make_unique<DrawingContext>();
        ZNTBER(*owned, *hiding, 1);
        EXPECT_EQ(label_state.found, 0) << r_fit;
    }
    // End to end: small cups-model balls with a wide label margin are labelled beside.
    parameters.model_code = 1;
    parameters.label_placement_word = 5;
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) atom_table.radius[i] = 0.02f;
    label_picture(1, 0.0f);
    EXPECT_EQ(picture_report.saved_status, 0);
}

// The half diagonal stored with a word is kept exactly beside it; a word from elsewhere
// gives the two-digit field.
TEST_F(LabelPicture, ExactHalfDiagonalBesideTheClampedWord) {
    const int32_t word = pack_label_position(-1, 0, 1.37f, 0.5f, 0.0f);
    EXPECT_EQ((word % 100000000) / 1000000, 99);
    atom_table.label_position[3] = word;
    label_state.stored_word[3] = word;
    label_state.exact_half_diagonal[3] = 1.37f;
    EXPECT_FLOAT_EQ(stored_half_diagonal(3), 1.37f);
    atom_table.label_position[3] = pack_label_position(-1, 0, 0.42f, 0.5f, 0.0f);
    EXPECT_NEAR(stored_half_diagonal(3), 0.42f, 0.011f);
}

}  // namespace
}  // namespace gittron
