// Whole ball-and-stick pictures through a recording device: stick points stay hidden
// behind nearer balls, every bond is drawn once by its far atom, the grid and the plain
// scan agree, and the model is unchanged after every picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../devices/device_fixture.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "common/work_lists.hpp"
#include "devices/pen_plot.hpp"
#include "platform/headless.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_driver.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/stick/stick_drawing.hpp"
#include "stick_model.hpp"

namespace gittron {
namespace {

using test::put_atom;
using test::put_bond;

// One observed point with the atom and bond being drawn. Equality is exact, floats included,
// because the grid and the plain scan are expected to agree to the last bit and not just closely.
struct Sample {
    int32_t atom, bond;
    float x, y, depth;
    int32_t pen;
    bool operator==(const Sample& o) const {
        return atom == o.atom && bond == o.bond && x == o.x && y == o.y && depth == o.depth && pen == o.pen;
    }
};

std::vector<Sample>* samples = nullptr;
// Cleared by the observer at the first stick point, so one Escape is sent per request.
bool escape_on_first_stick = false;

void observe(int32_t atom, float x, float y, int32_t pen) {
    // The atom is handed in by the caller, but the bond has to be read from the pass context
    // during the call; 0 there means a point that belongs to no stick.
    if (samples != nullptr) samples->push_back({atom, pass_context().ball.drawing_bond, x, y, observed_inputs->depth, pen});
    if (escape_on_first_stick && pass_context().ball.drawing_bond != 0) {
        headless::inject_key(27);
        escape_on_first_stick = false;
    }
}

// A six-ring with hydrogens, a dashed bond, two crossing bonds and a ball in front of a
// stick.
void build_ring_model() {
    for (int i = 1; i <= 6; ++i) {
        const float a = 1.0471976f * static_cast<float>(i);
        put_atom(i, 2.0f * std::cos(a), 2.0f * std::sin(a), 0.6f * std::sin(2.0f * a), 0.45f);
        // Each hydrogen lies 0.5 deeper than its ring atom, which makes it the far end of their
        // bond. For i = 1 the ring atom is at (1, 1.73, 0.52) and its hydrogen at depth 0.02.
        put_atom(6 + i, 3.4f * std::cos(a), 3.4f * std::sin(a), 0.6f * std::sin(2.0f * a) - 0.5f, 0.25f);
    }
    // The remainder closes the ring: atom 6 is joined to 6 % 6 + 1 = 1.
    for (int i = 1; i <= 6; ++i) put_bond(i, i % 6 + 1, 0.15f);
    for (int i = 1; i <= 6; ++i) put_bond(i, 6 + i, 0.1f);
    // The integer part asks for three dashes and the rest, 0.12, is the radius. It is written to
    // the table directly, once bond 3 exists.
    bond_table.bond_radius[3] = 3.12f;  // dashed
    // Two crossing bonds, one above the other.
    put_atom(13, -5.0f, -5.0f, 1.0f, 0.3f);
    put_atom(14, 5.0f, 5.0f, 1.0f, 0.3f);
    // This stick falls from depth -1 to -1.5 along y = -x, so it passes under the other, at depth
    // 1, where they cross at the origin.
    put_atom(15, -5.0f, 5.0f, -1.0f, 0.3f);
    put_atom(16, 5.0f, -5.0f, -1.5f, 0.3f);
    put_bond(13, 14, 0.12f);
    put_bond(15, 16, 0.12f);
    // A ball in front of the lower crossing stick.
    put_atom(17, 3.0f, -3.0f, 2.0f, 0.6f);
}

// The same seed gives the same model again with a given standard library, so a failure can be
// repeated. Radius, z, y and x are drawn in that fixed order.
void build_random_model(uint32_t seed, int atoms) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-5.0f, 5.0f), rad(0.2f, 0.6f);
    for (int i = 1; i <= atoms; ++i) {
        const float r = rad(rng), z = pos(rng), y = pos(rng), x = pos(rng);
        put_atom(i, x, y, z, r);
    }
    for (int i = 1; i <= atoms; ++i) {
        for (int j = i + 1; j <= atoms; ++j) {
            const float dx = atom_table.x[i] - atom_table.x[j], dy = atom_table.y[i] - atom_table.y[j],
                        dz = atom_table.z[i] - atom_table.z[j];
            // Compares squares, so atoms closer than 2.0 are bonded.
            if (dx * dx + dy * dy + dz * dz < 4.0f) put_bond(i, j, 0.1f);
        }
    }
}

class StickPicture : public test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        scale_factor() = 0.0f;
        samples = &points_;
        point_observer = observe;
        invalidate_picture_grids();
    }
    // The observer and the sample pointer refer to this fixture's data and must not outlive it.
    // The plain-scan switch is global as well and would otherwise carry over into later tests.
    void TearDown() override {
        point_observer = nullptr;
        samples = nullptr;
        escape_on_first_stick = false;
        renderer.use_plain_scan = 0;
        DeviceTest::TearDown();
    }
    std::vector<Sample> points_;
};

// Drawn stick points lying inside the disc of a ball whose centre is nearer than the point.
int count_hidden_violations(const std::vector<Sample>& pts, float tolerance) {
    // Tests against the model's own coordinates, so it is valid only for pictures drawn without
    // perspective.
    int violations = 0;
    for (const Sample& s : pts) {
        if (s.bond == 0 || s.pen == 0) continue;
        const int32_t code = bond_table.bond_code[s.bond];
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        for (int32_t j = 1; j <= atom_table.atom_count; ++j) {
            // The stick's own end atoms are left out, since it runs into their discs, and so are
            // atoms with a negative colour code.
            if (j == a1 || j == a2 || atom_table.colour_code[j] < 0) continue;
            // A ball whose centre is level with the point or deeper is not counted as hiding it.
            if (atom_table.z[j] <= s.depth) continue;
            const float r = atom_table.radius[j] - tolerance;
            const float dx = s.x - atom_table.x[j], dy = s.y - atom_table.y[j];
            if (r > 0.0f && dx * dx + dy * dy < r * r) ++violations;
        }
    }
    return violations;
}

TEST_F(StickPicture, SticksAreHiddenByNearerBallsAndDrawnOnceByTheFarAtom) {
    build_ring_model();
    struct Style {
        int32_t hiding, shading;
    };
    for (const Style st : {Style{0, 0}, Style{1, 0}, Style{0, 1}}) {
        // Label for failure messages: hiding mode in the tens, shading in the units, so the three
        // styles read 0, 10 and 1.
        const int32_t hiding = st.hiding * 10 + st.shading;
        parameters.stick_hiding_mode = st.hiding;
        parameters.shading_switch = st.shading;
        points_.clear();
        invalidate_picture_grids();
        GRAFEX(0, 1);
        ASSERT_EQ(picture_report.saved_status, 0);
        EXPECT_EQ(count_hidden_violations(points_, 1.0e-3f), 0) << hiding;
        std::map<int32_t, std::set<int32_t>> drawers;
        std::map<int32_t, int> drawn;
        for (const Sample& s : points_) {
            if (s.bond == 0) continue;
            // Moves count here too, so an atom that merely starts on a stick is noticed, while
            // `drawn` counts only points that leave a mark.
            drawers[s.bond].insert(s.atom);
            if (s.pen != 0) ++drawn[s.bond];
        }
        int stick_dots = 0;
        for (const Sample& s : points_) stick_dots += (s.bond != 0 && s.pen == 2) ? 1 : 0;
        if (st.shading != 0) {
            EXPECT_GT(stick_dots, 100);  // hatched as dots
        } else {
            EXPECT_EQ(stick_dots, 0);
        }
        for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
            const int32_t code = bond_table.bond_code[b];
            const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
            // With equal depths, as at both ends of the upper crossing stick, the first atom is
            // taken as the far one.
            const int32_t far = atom_table.z[a2] < atom_table.z[a1] ? a2 : a1;
            // Stops the test if no atom or several drew the bond; the next check dereferences the
            // first element and needs one to be there.
            ASSERT_EQ(drawers[b].size(), 1u) << "bond " << b;
            EXPECT_EQ(*drawers[b].begin(), far) << "bond " << b;
            EXPECT_GT(drawn[b], 0) << "bond " << b;
        }
    }
}

TEST_F(StickPicture, FarCrossingStickIsBrokenUnderTheNearOne) {
    build_ring_model();
    GRAFEX(0, 1);
    // No drawn point of the lower crossing stick (bond 14) lies inside the upper one's band.
    const float half = 0.12f;
    // `total` guards against a pass with nothing drawn. A point of the lower stick at x = 0.05, y
    // = -0.05 is 0.071 from the upper axis and would count as inside, as the band tested is 0.11
    // to either side.
    int inside = 0, total = 0;
    for (const Sample& s : points_) {
        if (s.bond != 14 || s.pen != 1) continue;
        ++total;
        // Distance from the upper stick's axis y = x.
        if (std::fabs(s.y - s.x) / std::sqrt(2.0f) < half - 0.01f && std::fabs(s.x) < 3.0f) ++inside;
    }
    EXPECT_GT(total, 0);
    EXPECT_EQ(inside, 0);
}

TEST_F(StickPicture, GridAndPlainScanDrawTheSamePoints) {
    struct Setting {
        uint32_t seed;
        int32_t perspective, cue, shading;
    };
    for (const Setting st : {Setting{3u, 0, 0, 0}, Setting{11u, 0, 0, 0}, Setting{5u, 1, 2, 0}, Setting{7u, 0, 0, 1}}) {
        const uint32_t seed = st.seed;
        // The random model numbers its atoms from 1 again, so the tables are emptied between
        // settings.
        atom_table.atom_count = 0;
        bond_table.bond_count = 0;
        build_random_model(seed, 150);
        scale_factor() = 0.5f;
        parameters.perspective_flag = st.perspective;
        parameters.viewing_distance = 40.0f;
        parameters.double_viewing_distance = 80.0f;
        parameters.line_width_cue_mode = st.cue;
        parameters.line_width_cue_a = 3.0f;
        parameters.line_width_cue_b = 1.0f;
        parameters.shading_switch = st.shading;
        std::vector<Sample> runs[2];
        for (int plain = 0; plain <= 1; ++plain) {
            renderer.use_plain_scan = plain;
            // Both runs must start without grids from the picture before, or the second would not
            // be an independent comparison.
            invalidate_picture_grids();
            points_.clear();
            auto bonds_before = std::make_unique<BondTable>(bond_table);
            GRAFEX(0, 1);
            runs[plain] = points_;
            // Bonds hidden by the limit test are shown again after the picture.
            EXPECT_EQ(std::memcmp(bonds_before.get(), &bond_table, sizeof(BondTable)), 0) << "seed " << seed;
        }
        // Two empty runs would also compare equal, so the first must contain something.
        EXPECT_FALSE(runs[0].empty());
        EXPECT_TRUE(runs[0] == runs[1]) << "seed " << seed;
        if (!(runs[0] == runs[1])) {
            // Index of the first point that differs, which leads to the atom and bond where the
            // runs part. If one run is merely the start of the other, only the failed comparison
            // above is reported.
            size_t k = 0;
            while (k < runs[0].size() && k < runs[1].size() && runs[0][k] == runs[1][k]) ++k;
            if (k < runs[0].size() && k < runs[1].size())
                ADD_FAILURE() << "first difference at " << k << " of " << runs[0].size() << "/" << runs[1].size()
                              << ": atom " << runs[0][k].atom << "/" << runs[1][k].atom << " bond " << runs[0][k].bond
                              << "/" << runs[1][k].bond;
        }
    }
}

TEST_F(StickPicture, ModelAndWordsUnchangedAfterPicturesAndEscape) {
    build_ring_model();
    parameters.hatch_style = 3;
    // The copies are taken once, before any picture, so a change left by any of the three pictures
    // shows in the later comparisons.
    auto atoms_before = std::make_unique<AtomTable>(atom_table);
    auto bonds_before = std::make_unique<BondTable>(bond_table);
    for (int32_t perspective : {0, 1}) {
        parameters.perspective_flag = perspective;
        parameters.viewing_distance = 40.0f;
        parameters.double_viewing_distance = 80.0f;
        GRAFEX(0, 1);
        EXPECT_EQ(std::memcmp(atoms_before.get(), &atom_table, sizeof(AtomTable)), 0);
        EXPECT_EQ(std::memcmp(bonds_before.get(), &bond_table, sizeof(BondTable)), 0);
    }
    // Requested after the two complete pictures, so the third is stopped at its first stick point
    // and the restoring is tested on an early exit.
    escape_on_first_stick = true;
    GRAFEX(0, 1);
    EXPECT_NE(picture_report.saved_status, 0);
    EXPECT_EQ(parameters.hatch_style, 3);
    // A bond number left behind would make later points of balls look like stick points.
    EXPECT_EQ(pass_context().ball.drawing_bond, 0);
    EXPECT_EQ(std::memcmp(atoms_before.get(), &atom_table, sizeof(AtomTable)), 0);
    EXPECT_EQ(std::memcmp(bonds_before.get(), &bond_table, sizeof(BondTable)), 0);
}

TEST_F(StickPicture, HighlyCoordinatedAtomKeepsAllItsSticks) {
    // An atom with 14 partners, all nearer to the viewer: every stick is drawn.
    put_atom(1, 0.0f, 0.0f, -3.0f, 0.4f);
    for (int i = 0; i < 14; ++i) {
        // The step is 2 pi / 14, which spaces the partners evenly around the circle.
        const float a = 0.4487989f * static_cast<float>(i);
        put_atom(2 + i, 3.0f * std::cos(a), 3.0f * std::sin(a), 0.0f, 0.3f);
        put_bond(1, 2 + i, 0.08f);
    }
    GRAFEX(0, 1);
    std::set<int32_t> bonds;
    for (const Sample& s : points_)
        if (s.bond != 0 && s.pen == 1) bonds.insert(s.bond);
    EXPECT_EQ(bonds.size(), 14u);
    EXPECT_GE(slot_limit(3), 15);
    EXPECT_GE(slot_limit(4), 15);
    // Stays 0 while the list is large enough; after an overflow it holds the number of entries
    // that were wanted.
    EXPECT_EQ(work_lists.needed[3], 0);
    // Two more partners than the list holds: the overflow is counted and reported.
    for (int i = 14; i < 17; ++i) {
        const float a = 0.37f * static_cast<float>(i);
        // The radius of 3.5 and depth of 0.5 keep these three partners apart from the 14 already
        // placed on the circle of radius 3.
        put_atom(2 + i, 3.5f * std::cos(a), 3.5f * std::sin(a), 0.5f, 0.3f);
        put_bond(1, 2 + i, 0.08f);
    }
    // Discards text shown so far, so the search after the next picture sees only that picture's
    // message.
    take_shown_text();
    GRAFEX(0, 1);
    EXPECT_EQ(work_lists.needed[3], 17);
    EXPECT_NE(take_shown_text().find("exceed array limits"), std::string::npos);
}

// `f0` and `f1` are the fractions of the stick left out before and after dash i. With n dashes and
// n - 1 gaps each part is 1 / (2n - 1): for n = 3 the second dash leaves out 0.4 on either side
// and is 0.2 long.
TEST(StickRules, DashesAndGapsAreEqual) {
    for (int n : {2, 3, 5}) {
        // Negative values mean not measured yet; the first dash and the first gap then set the
        // lengths that the others must match.
        float prev_end = 0.0f, dash = -1.0f, gap = -1.0f;
        for (int i = 1; i <= n; ++i) {
            float f0, f1;
            dash_span(i, n, f0, f1);
            const float len = (1.0f - f1) - f0;
            if (dash < 0.0f) dash = len;
            EXPECT_NEAR(len, dash, 1e-6) << n;
            if (i > 1) {
                if (gap < 0.0f) gap = f0 - prev_end;
                EXPECT_NEAR(f0 - prev_end, gap, 1e-6) << n;
            }
            prev_end = 1.0f - f1;
        }
        EXPECT_NEAR(dash, gap, 1e-6) << n;
        // The last dash must end exactly at the far end of the stick, with no gap after it.
        EXPECT_NEAR(prev_end, 1.0f, 1e-6) << n;
    }
    float f0, f1;
    // A single dash is a solid stick, so nothing is left out at either end.
    dash_span(1, 1, f0, f1);
    EXPECT_EQ(f0, 0.0f);
    EXPECT_EQ(f1, 0.0f);
}

TEST(StickRules, GridStartAngleIsFiniteEndOn) {
    struct Case {
        // Stick direction, viewing direction, the point on the stick's surface and the stick
        // radius, in the order in which they are passed.
        float d[3], v[3], q[3], r;
        // Apart from the end-on case, which gives 0, the expected angle is 2 pi minus the arc
        // cosine: opposite the reference direction that is 2 pi - pi = pi.
        float expect;
    };
    const Case cases[] = {
        // Seen end-on: the reference direction vanishes.
        {{0, 0, -1}, {0, 0, 1}, {0.2f, 0, 0}, 0.2f, 0.0f},
        // Stick along x, q straight up the reference direction: acos(1) = 0.
        {{1, 0, 0}, {0, 0, 1}, {0, 0, 0.2f}, 0.2f, 6.2831853f},
        {{1, 0, 0}, {0, 0, 1}, {0, 0, -0.2f}, 0.2f, 3.1415927f},
        // Rounding past 1 is clamped.
        {{1, 0, 0}, {0, 0, 1}, {0, 0, 0.2000001f}, 0.2f, 6.2831853f},
        {{1, 0, 0}, {0, 0, 1}, {0, 0.2f, 0}, 0.2f, 6.2831853f - 1.5707963f},
    };
    for (const Case& c : cases) {
        const float a = stick_grid_start_angle(c.d, c.v, c.q, c.r);
        // In the rounding case 0.2000001 / 0.2 is slightly above 1, where acos would return NaN
        // unless its argument is clamped.
        EXPECT_TRUE(std::isfinite(a));
        EXPECT_NEAR(a, c.expect, 1e-4);
    }
}

}  // namespace
}  // namespace gittron
