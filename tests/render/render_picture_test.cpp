// Whole pictures through a recording device: hidden parts stay hidden, the atom order
// does not matter, and the model is exactly as before every picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "../devices/device_fixture.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "stick_model.hpp"
#include "common/scale_words.hpp"
#include "common/work_lists.hpp"
#include "devices/colour_state.hpp"
#include "devices/depth_cue_words.hpp"
#include "devices/pen_plot.hpp"
#include "platform/headless.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/picture/picture_driver.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/renderer_state.hpp"

namespace gittron {
namespace {

// One observed point. Pen 0 moves without drawing and pen 1 draws a line from the point before; a
// point with pen 2 is not taken as the start of a visible segment.
struct Recorded {
    int32_t atom;
    float x, y, depth;
    int32_t pen;
};

// Null switches recording off, which keeps the test with a hundred pictures from piling up points.
std::vector<Recorded>* recording = nullptr;
// 0 means no key is sent. The observer sets it back to 0 once it fires, so it has to be set again
// before each picture that is to be stopped.
int32_t escape_at_atom = 0;
bool lift_limit_in_second_eye = false;
int32_t hidden_violations = 0;
float violation_tolerance = 0.0f;

// Checks each drawn point against every ball in front of its own ball, in the
// coordinates of the pass being drawn.
void check_point(int32_t atom, float x, float y, float depth) {
    // Reads the projected copy, not the atom table, because the drawn points are in the
    // coordinates of the current pass, which perspective and stereo change.
    const ProjectedModel& m = projected_model;
    const float zi = m.z[atom];
    for (int32_t j = 1; j <= m.atom_count; ++j) {
        if (j == atom || m.colour_code[j] < 0 || m.element_code[j] < 0) continue;
        if (m.z[j] <= zi) continue;
        // Shrinking the covering ball by the tolerance lets points on its rim pass. A ball no
        // larger than the tolerance can hide nothing here and is skipped.
        const float r = m.radius[j] - violation_tolerance;
        if (r <= 0.0f) continue;
        const float dx = x - m.x[j], dy = y - m.y[j];
        float q = dx * dx + dy * dy;
        // Behind the covering ball's centre its whole disc hides; in front of the centre only the
        // sphere itself does. For a ball at depth 2 with radius 1 and a point 0.6 aside, depth 0
        // gives 0.36, which is hidden, but depth 2.9 gives 0.36 + 0.81 = 1.17, which is visible.
        if (depth > m.z[j]) q += (depth - m.z[j]) * (depth - m.z[j]);
        if (q < r * r) ++hidden_violations;
    }
}

void observe(int32_t atom, float x, float y, int32_t pen) {
    // The stereo code is negative while the second eye is drawn. Setting the limit to 0 removes
    // it, so only the first eye can overflow.
    if (lift_limit_in_second_eye && parameters.stereo_code < 0) work_lists.limit[1] = 0;
    if (recording != nullptr) recording->push_back({atom, x, y, observed_inputs->depth, pen});
    // Moves leave no ink, so they may pass behind a ball. Model codes from 10 up are wire models,
    // which have no balls to hide anything.
    if (pen != 0 && parameters.model_code < 10) check_point(atom, x, y, observed_inputs->depth);
    // Tests for at least this atom number, because the exact atom may be hidden and never give a
    // point. Key 27 is Escape.
    if (escape_at_atom != 0 && atom >= escape_at_atom) {
        headless::inject_key(27);
        escape_at_atom = 0;
    }
}

void put_atom(int i, float x, float y, float z, float r, int32_t colour) { test::put_model_atom(i, 6, colour, x, y, z, r); }

// Five balls (one in front of another, one intersecting pair) and a 60-atom cluster.
void build_model() {
    // Ball 2 is 1.0 aside from ball 1, inside its radius of 1.5, so it covers part of it. The
    // centres of balls 3 and 4 are about 1.66 apart, less than their radii together (2.6), so they
    // cut into each other.
    put_atom(1, -6.0f, 0.0f, 0.0f, 1.5f, 1000);
    put_atom(2, -5.2f, 0.6f, 2.0f, 1.0f, 2000);   // in front of 1
    put_atom(3, -1.0f, 3.0f, 0.0f, 1.4f, 3000);
    put_atom(4, 0.6f, 3.2f, -0.4f, 1.2f, 4000);   // intersects 3
    put_atom(5, 4.0f, -4.0f, 1.0f, 0.9f, 5000);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-3.0f, 3.0f), rad(0.4f, 0.9f);
    for (int i = 6; i <= 65; ++i) {
        // Separate declarations fix the order of the random draws. Drawn inside the argument list,
        // their order would be up to the compiler and the model could differ between builds.
        const float r = rad(rng), z = pos(rng), y = pos(rng), x = pos(rng) + 3.0f;
        put_atom(i, x, y, z, r, 1000 * (1 + i % 5) + 5);
    }
    atom_table.atom_count = 65;
    int b = 0;
    // Joins 6-7, 8-9 and so on to 64-65, which makes 30 bonds whatever the distance between the
    // atoms.
    for (int i = 6; i < 65; i += 2) bond_table.bond_code[++b] = make_bond_code(i, i + 1);
    bond_table.bond_count = b;
    for (int k = 1; k <= b; ++k) {
        bond_table.style_code[k] = 1000;
        bond_table.bond_radius[k] = 0.15f;
    }
}

class RenderPicture : public test::DeviceTest {
protected:
    // The base set-up runs first, so the model and the settings made here are laid on top of it.
    void SetUp() override {
        DeviceTest::SetUp();
        build_model();
        scale_factor() = 0.0f;  // fitted for every picture
        recording = &points_;
        point_observer = observe;
        hidden_violations = 0;
        violation_tolerance = 1.0e-3f;
        escape_at_atom = 0;
        invalidate_picture_grids();
    }
    void TearDown() override {
        // Both pointers must go before the fixture does: the observer writes through the recording
        // pointer into a member of this object.
        point_observer = nullptr;
        recording = nullptr;
        DeviceTest::TearDown();
    }
    std::vector<Recorded> points_;
};

struct PictureCase {
    const char* name;
    int32_t model_code, shading_switch, perspective, stereo, cue;
};

// The tests pick cases by position: 0 and 2 for the shuffled atoms, 1 and 6 for Escape, 4 for the
// stereo overflow, 3 to 6 for the long run. Add new cases at the end or adjust those numbers.
const PictureCase kCases[] = {
    {"outline", 0, 0, 0, 0, 0},   {"shaded", 0, 1, 0, 0, 0},    {"cups", 1, 0, 0, 0, 0},
    {"perspective", 0, 0, 1, 0, 0}, {"stereo", 0, 0, 0, 1, 0},  {"depth cue", 0, 0, 0, 0, 2},
    {"shaded perspective stereo", 0, 1, 1, 1, 2},
};

// Sets every field a case varies, so nothing carries over from the case before. One cue value
// drives both the line-width and the colour cue.
void apply(const PictureCase& c) {
    parameters.model_code = c.model_code;
    parameters.shading_switch = c.shading_switch;
    parameters.perspective_flag = c.perspective;
    parameters.viewing_distance = 40.0f;
    parameters.double_viewing_distance = 80.0f;
    parameters.stereo_code = c.stereo;
    parameters.line_width_cue_mode = c.cue;
    parameters.colour_cue_mode = c.cue;
    parameters.line_width_cue_a = 3.0f;
    parameters.line_width_cue_b = 1.0f;
}

TEST_F(RenderPicture, NothingDrawnInsideABallInFront) {
    bond_table.bond_count = 0;  // balls only: sticks have their own check
    for (const PictureCase& c : kCases) {
        apply(c);
        points_.clear();
        hidden_violations = 0;
        // Shaded rows are sampled: allow one sample step and the row test's margin.
        violation_tolerance = c.shading_switch != 0 ? 0.2f : 1.0e-3f;
        GRAFEX(0, 1);
        EXPECT_EQ(picture_report.saved_status, 0) << c.name;
        // Guards the check below: a picture with hardly any points would have no violations
        // either.
        EXPECT_GT(points_.size(), 100u) << c.name;
        EXPECT_EQ(hidden_violations, 0) << c.name;
    }
}

using Segment = std::tuple<float, float, float, float>;

// Sorting makes the result independent of the order in which the balls were drawn, and the set
// differences need sorted input. A segment keeps its direction, so the same line drawn from the
// other end counts as different.
std::vector<Segment> visible_segments(const std::vector<Recorded>& pts) {
    std::vector<Segment> out;
    for (size_t k = 1; k < pts.size(); ++k) {
        // A line counts only if it is drawn with pen 1 and both ends belong to the same ball; the
        // step from one ball to the next is no segment.
        if (pts[k].pen == 1 && pts[k - 1].atom == pts[k].atom && pts[k - 1].pen != 2)
            out.emplace_back(pts[k - 1].x, pts[k - 1].y, pts[k].x, pts[k].y);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(RenderPicture, ShufflingTheAtomsKeepsTheVisibleSegments) {
    for (const PictureCase& c : {kCases[0], kCases[2]}) {
        bond_table.bond_count = 0;  // balls only: the bond codes are not renumbered below
        apply(c);
        scale_factor() = 0.5f;  // one fixed scale for both orders
        points_.clear();
        GRAFEX(0, 1);
        const std::vector<Segment> before = visible_segments(points_);
        ASSERT_FALSE(before.empty());
        // Reverse the atom list.
        const int n = atom_table.atom_count;
        for (int i = 1; i <= n / 2; ++i) {
            // With 65 atoms, 1 changes places with 65 and so on to 32 with 34, while 33 stays. The
            // cached grids refer to atoms by their old places, hence the invalidation after the
            // loop.
            const int j = n + 1 - i;
            std::swap(atom_table.element_code[i], atom_table.element_code[j]);
            std::swap(atom_table.colour_code[i], atom_table.colour_code[j]);
            std::swap(atom_table.x[i], atom_table.x[j]);
            std::swap(atom_table.y[i], atom_table.y[j]);
            std::swap(atom_table.z[i], atom_table.z[j]);
            std::swap(atom_table.radius[i], atom_table.radius[j]);
        }
        invalidate_picture_grids();
        points_.clear();
        GRAFEX(0, 1);
        const std::vector<Segment> after = visible_segments(points_);
        std::vector<Segment> only_before, only_after;
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(only_before));
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(only_after));
        EXPECT_TRUE(only_before.empty() && only_after.empty())
            << c.name << ": " << only_before.size() << " segments only before, " << only_after.size() << " only after";
        // Puts back the atom order and the bonds, so the next case starts from the same model.
        build_model();
    }
}

TEST_F(RenderPicture, ModelIsBitIdenticalAfterManyPictures) {
    auto atoms_before = std::make_unique<AtomTable>(atom_table);
    auto bonds_before = std::make_unique<BondTable>(bond_table);
    recording = nullptr;
    // Per-ball words (hatch spacing and the like) keep the last ball's values, so both
    // snapshots are taken after the same sequence of picture kinds.
    for (int i = 0; i < 4; ++i) {
        apply(kCases[3 + i]);
        GRAFEX(0, 1);
    }
    auto params_after_first = std::make_unique<ParameterBlock>(parameters);
    for (int i = 0; i < 100; ++i) {
        // Runs through the same four kinds as the warm-up. The last step has i = 99, and 99 % 4 =
        // 3, so it ends on case 6 just as the warm-up did, which the parameter comparison depends
        // on.
        apply(kCases[3 + i % 4]);
        GRAFEX(0, 1);
        ASSERT_EQ(picture_report.saved_status, 0);
    }
    EXPECT_EQ(std::memcmp(atoms_before.get(), &atom_table, sizeof(AtomTable)), 0);
    EXPECT_EQ(std::memcmp(bonds_before.get(), &bond_table, sizeof(BondTable)), 0);
    const auto* a = reinterpret_cast<const unsigned char*>(params_after_first.get());
    const auto* b = reinterpret_cast<const unsigned char*>(&parameters);
    // Compares byte by byte, so a failure gives the offset of the changed field.
    for (size_t k = 0; k < sizeof(ParameterBlock); ++k)
        if (a[k] != b[k]) ADD_FAILURE() << "parameter block differs at byte " << k;
}

TEST_F(RenderPicture, EscapeStopsThePictureAndRestoresTheModel) {
    auto atoms_before = std::make_unique<AtomTable>(atom_table);
    for (const PictureCase& c : {kCases[1], kCases[6]}) {
        apply(c);
        // Discards text left from before, so the search for the two words below sees this
        // picture's messages only.
        take_shown_text();
        escape_at_atom = 10;
        GRAFEX(0, 1);
        EXPECT_NE(picture_report.saved_status, 0) << c.name;
        // The working status is cleared again after the stop, so it cannot stop the next picture;
        // the report keeps the copy that tells of it.
        EXPECT_EQ(status_word(), 0);
        EXPECT_LT(picture_report.balls_visited, atom_table.atom_count) << c.name;
        EXPECT_EQ(std::memcmp(atoms_before.get(), &atom_table, sizeof(AtomTable)), 0) << c.name;
        const std::string shown = take_shown_text();
        EXPECT_EQ(shown.find("Complete"), std::string::npos) << c.name;
        EXPECT_NE(shown.find("Stopped"), std::string::npos) << c.name;
    }
}

// The colour depth cue of each ball at its first drawn point, in the colour words of the
// pass's drawing context.
std::map<int32_t, float>* cue_of_ball = nullptr;
const ColourState* pass_colours = nullptr;
// Keeps the first value for each ball and ignores its later points.
void observe_cue(int32_t atom, float, float, int32_t) {
    if (cue_of_ball != nullptr && pass_colours != nullptr && cue_of_ball->count(atom) == 0)
        (*cue_of_ball)[atom] = pass_colours->colour_cue;
}

TEST_F(RenderPicture, ColourDepthCueFollowsTheDepthUnderPerspective) {
    // Perspective enlarges and moves the balls but keeps their depth order: every ball gets
    // the colour cue of its depth, as without perspective.
    bond_table.bond_count = 0;
    point_observer = observe_cue;
    // The context is known only once a ball starts, so the hook hands its colour words to the
    // observer.
    ball_start_hook = [](DrawingContext& cx) { pass_colours = &cx.colour; };
    std::map<int32_t, float> flat, perspective;
    for (auto* cues : {&flat, &perspective}) {
        apply(kCases[0]);
        parameters.colour_cue_mode = 1;
        parameters.colour_cue_a = 2.0f;
        parameters.colour_cue_b = 8.0f;
        parameters.perspective_flag = cues == &perspective ? 1 : 0;
        cue_of_ball = cues;
        GRAFEX(0, 1);
        cue_of_ball = nullptr;
    }
    // The hook and the pointer are cleared before the first assertion that can leave the test,
    // because the fixture's tear-down does not clear them.
    ball_start_hook = nullptr;
    pass_colours = nullptr;
    ASSERT_GT(flat.size(), 20u);
    std::set<float> distinct;
    for (const auto& [atom, cue] : flat) {
        distinct.insert(cue);
        // A ball may be visible in one view and covered in the other, so only balls drawn in both
        // are compared.
        if (perspective.count(atom) != 0) {
            EXPECT_FLOAT_EQ(perspective[atom], cue) << "ball " << atom;
        }
    }
    // Without this, a cue that is the same for all balls would pass the comparison above.
    EXPECT_GT(distinct.size(), 10u) << "the balls lie at many depths";
}

TEST_F(RenderPicture, OverflowInTheFirstStereoEyeIsReported) {
    apply(kCases[4]);
    work_lists.limit[1] = 1;
    lift_limit_in_second_eye = true;  // only the first eye overflows
    take_shown_text();
    GRAFEX(0, 1);
    // The set-up does not reset this flag, so leaving it on would lift the limit in later stereo
    // pictures.
    lift_limit_in_second_eye = false;
    const std::string shown = take_shown_text();
    EXPECT_NE(shown.find("*** Warning: Program tried to exceed array limits ***"), std::string::npos);
    // The request of the first eye must outlast the second eye, which ran without a limit.
    EXPECT_GT(work_lists.needed[1], 1);
    // The next picture without overflow says nothing.
    work_lists.limit[1] = 0;
    GRAFEX(0, 1);
    EXPECT_EQ(take_shown_text().find("exceed array limits"), std::string::npos);
}

TEST_F(RenderPicture, WireModelsDrawEveryBondOnce) {
    for (int32_t code : {10, 20, 30, 40, 50}) {
        parameters.model_code = code;
        points_.clear();
        GRAFEX(0, 1);
        int moves = 0;
        // Each stroke starts with a move, so 30 bonds need at least 30 moves; a bond drawn with
        // several strokes adds more.
        for (const Recorded& r : points_) moves += r.pen == 0 ? 1 : 0;
        EXPECT_GE(moves, bond_table.bond_count) << code;
    }
}

}  // namespace
}  // namespace gittron
