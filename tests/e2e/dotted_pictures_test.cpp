// The quick and dotted pictures ("X Q", "X Q n", "X B a b") through the command language.
// In a headless in-process session the depth-sliced pass paints every ball after any
// overlapping ball at least one slice farther, slices are half an Angstrom deep, the
// sorted slices give the same primitives as the plain loop over the tables, and no table
// changes. The same pictures through the built program must match the reviewed pictures
// tests/golden/dotted_*.png (rewrite them for review with
//   GITTRON_UPDATE_GOLDEN=1 <build>/tests/test_e2e --gtest_filter='DottedPictures.*').
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "common/view_block.hpp"
#include "render/depth_order/dotted_pass.hpp"
#include "render/picture/renderer_state.hpp"
#include "stick_pictures_support.hpp"

namespace gittron::e2e {
namespace {

std::string fixture(const char* name) { return read_text_file(fs::path(GITTRON_TEST_DATA) / "e2e" / "fixtures" / name); }
std::string quartz_text() { return read_text_file(source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif"); }

const std::vector<std::string> kCluster = {"USE INPTF \"ball_cluster.dat\"", "ROT Y 25: ROT X 15", "G D 6 \"pic.ps\""};

// Two balls 10 Angstrom apart along the line of sight (the cell, with its corners, as deep).
constexpr const char* kDeepPair =
    "TITL Two balls ten Angstrom apart in depth\n"
    "CELL 20 20 10 90 90 90\n"
    "ATOM Na1 0.500 0.500 0.000 ## 1.00 4001 90064 0 0\n"
    "ATOM Cl1 0.520 0.500 1.000 ## 1.00 3025 90064 0 0\n"
    "END\n";

class DottedSession : public StickSession {
protected:
    void draw(const std::vector<std::string>& lines) {
        TearDown();
        SetUp();
        write("ball_cluster.dat", fixture("ball_cluster.dat"));
        write("deep.dat", kDeepPair);
        write("q.cif", quartz_text());
        session(lines);
    }
    // The slice (1 = farthest) in which the sliced pass first fills atom i, recomputed from
    // the depths of the picture.
    std::vector<int32_t> first_slices() const {
        const ProjectedModel& m = projected_model;
        float hi = m.depth[1], lo = hi;
        for (int32_t i = 2; i <= m.atom_count; ++i) {
            hi = std::fmax(hi, m.depth[i]);
            lo = std::fmin(lo, m.depth[i]);
        }
        hi += 0.01f;
        lo -= 0.01f;
        const int32_t n = std::max(static_cast<int32_t>((hi - lo) * 2.0f), 1);
        const float t = (hi - lo) / static_cast<float>(n);
        std::vector<int32_t> slice(static_cast<std::size_t>(m.atom_count) + 1, 0);
        for (int32_t i = 1; i <= m.atom_count; ++i) {
            for (int32_t s = 1; s <= n && slice[static_cast<std::size_t>(i)] == 0; ++s) {
                const float level = lo + static_cast<float>(s) * t;
                if (level - t <= m.depth[i] && m.depth[i] <= level) slice[static_cast<std::size_t>(i)] = s;
            }
        }
        return slice;
    }
    std::vector<std::size_t> point_range(int32_t atom, std::size_t& first, std::size_t& last) const {
        std::vector<std::size_t> at;
        for (std::size_t k = 0; k < points_.size(); ++k)
            if (points_[k].atom == atom && points_[k].bond == 0) at.push_back(k);
        first = at.empty() ? 0 : at.front();
        last = at.empty() ? 0 : at.back();
        return at;
    }
};

TEST_F(DottedSession, SlicedPassPaintsFartherOverlappingBallsFirst) {
    for (const char* command : {"X Q", "X Q 3"}) {
        std::vector<std::string> lines = kCluster;
        lines.push_back(command);
        draw(lines);
        const ProjectedModel& m = projected_model;
        const std::vector<int32_t> slice = first_slices();
        int pairs = 0;
        for (int32_t i = 1; i <= m.atom_count; ++i) {
            std::size_t first_i = 0, last_i = 0;
            if (m.radius[i] < 0.05f || point_range(i, first_i, last_i).empty()) continue;
            for (int32_t j = 1; j <= m.atom_count; ++j) {
                std::size_t first_j = 0, last_j = 0;
                if (j == i || point_range(j, first_j, last_j).empty()) continue;
                const float d = std::hypot(m.x[i] - m.x[j], m.y[i] - m.y[j]);
                if (d >= m.radius[i] + m.radius[j] || slice[static_cast<std::size_t>(j)] >= slice[static_cast<std::size_t>(i)])
                    continue;
                ++pairs;
                EXPECT_LT(last_j, first_i) << command << ": ball " << i << " before the farther ball " << j;
            }
        }
        EXPECT_GE(pairs, 2) << command;
    }
}

TEST_F(DottedSession, TenAngstromDeepModelGivesTwentySlicesAndBothOrdersAgree) {
    draw({"USE INPTF \"deep.dat\"", "G D 6 \"pic.ps\"", "X Q"});
    EXPECT_EQ(dotted_pass.slice_count, 20);
    // The balls 10 Angstrom apart: the far one is painted wholly before the near one.
    const ProjectedModel& m = projected_model;
    ASSERT_GE(m.atom_count, 2);
    const int32_t near = m.depth[1] > m.depth[2] ? 1 : 2, far = 3 - near;
    std::size_t fn = 0, ln = 0, ff = 0, lf = 0;
    ASSERT_FALSE(point_range(near, fn, ln).empty());
    ASSERT_FALSE(point_range(far, ff, lf).empty());
    EXPECT_LT(lf, fn);

    // Quartz with its sticks, radial shading: the slices sorted once give the primitives
    // of the plain loop over the tables, point for point.
    const std::vector<std::string> quartz = {"USE XTALDATAF 6 \"q.cif\"", "Y", "ROT Y 25: ROT X 15", "G D 6 \"pic.ps\"", "X Q 2"};
    draw(quartz);
    const std::vector<DrawnPoint> sorted = points_;
    ASSERT_GT(sorted.size(), 1000u);
    dotted_pass.use_plain_loop = 1;
    draw(quartz);
    dotted_pass.use_plain_loop = 0;
    ASSERT_EQ(points_.size(), sorted.size());
    bool bonds = false;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        bonds = bonds || sorted[k].bond != 0;
        ASSERT_TRUE(points_[k].atom == sorted[k].atom && points_[k].bond == sorted[k].bond &&
                    points_[k].x == sorted[k].x && points_[k].y == sorted[k].y && points_[k].pen == sorted[k].pen)
            << "point " << k;
    }
    EXPECT_TRUE(bonds);
}

TEST_F(DottedSession, DottedPicturesLeaveTheTablesAndWordsAlone) {
    for (const char* command : {"X Q", "X Q 3", "X B 5 2"}) {
        std::vector<std::string> lines = kCluster;
        draw(lines);
        const auto atoms = std::make_unique<AtomTable>(atom_table);
        const auto bonds = std::make_unique<BondTable>(bond_table);
        const auto views = std::make_unique<ViewBlock>(view_block);
        const int32_t shading = parameters.shading_switch, margin = parameters.hiding_margin_flag;
        lines.push_back(command);
        draw(lines);
        EXPECT_FALSE(points_.empty()) << command;
        EXPECT_EQ(std::memcmp(atoms.get(), &atom_table, sizeof(AtomTable)), 0) << command;
        EXPECT_EQ(std::memcmp(bonds.get(), &bond_table, sizeof(BondTable)), 0) << command;
        EXPECT_EQ(std::memcmp(views.get(), &view_block, sizeof(ViewBlock)), 0) << command;
        EXPECT_EQ(parameters.shading_switch, shading) << command;
        EXPECT_EQ(parameters.hiding_margin_flag, margin) << command;
        EXPECT_EQ(dotted_pass.sliced, 0) << command;
    }
}

TEST_F(DottedSession, ListOrderPassHatchesAndDotsByTheShadingDensity) {
    // Points of "X B 5 2" on the cluster after a density command: moves (row starts) and dots.
    auto count = [&](const char* density, int32_t pen) {
        std::vector<std::string> lines = kCluster;
        lines.push_back(density);
        lines.push_back("X B 5 2");
        draw(lines);
        std::size_t n = 0;
        for (const DrawnPoint& p : points_) n += p.pen == pen ? 1 : 0;
        return static_cast<double>(n);
    };
    // Density -2 (M E -1) draws a solid line on every second dot row, -4 (M E -3) on every
    // fourth, whatever the dot width.
    const double second = count("M E -1", 0), fourth = count("M E -3", 0);
    EXPECT_GT(fourth, 50.0);
    EXPECT_NEAR(fourth / second, 0.5, 0.05);
    // Ordered dots where the 4 x 4 matrix holds at least the density: 8 of 16 places for
    // density 9 (M E 8), 4 of 16 for density 13 (M E 12).
    const double nine = count("M E 8", 2), thirteen = count("M E 12", 2);
    EXPECT_GT(nine, 1000.0);
    EXPECT_NEAR(thirteen / nine, 0.5, 0.05);
}

// Records the point and presses Esc at the 50th one.
int points_before_escape = 0;
void record_then_escape(int32_t atom, float x, float y, int32_t pen) {
    record_point(atom, x, y, pen);
    if (--points_before_escape == 0) headless::inject_key(27);
}

TEST_F(DottedSession, EscapeStopsThePassAndPutsTheWordsBack) {
    for (const char* command : {"X Q", "X Q 3", "X B 5 2"}) {
        std::vector<std::string> lines = kCluster;
        lines.push_back(command);
        draw(lines);
        const std::size_t whole = points_.size();
        const int32_t shading = parameters.shading_switch, margin = parameters.hiding_margin_flag;
        const int32_t dot_pass = parameters.dot_pass_switch;
        TearDown();
        SetUp();
        write("ball_cluster.dat", fixture("ball_cluster.dat"));
        points_before_escape = 50;
        point_observer = record_then_escape;
        session(lines);
        EXPECT_LT(points_.size(), whole / 2) << command;
        std::string shown;
        for (const std::string& line : shown_lines()) shown += line + "\n";
        EXPECT_NE(shown.find("Stopped"), std::string::npos) << command << shown;
        EXPECT_EQ(parameters.shading_switch, shading) << command;
        EXPECT_EQ(parameters.hiding_margin_flag, margin) << command;
        EXPECT_EQ(parameters.dot_pass_switch, dot_pass) << command;
        EXPECT_EQ(dotted_pass.sliced, 0) << command;
        EXPECT_EQ(status_word(), 0) << command;
    }
}

TEST_F(DottedSession, PenPlotterRefusesTheQuickPicture) {
    draw({"USE INPTF \"ball_cluster.dat\"", "G D 3 \"pic.hgl\"", "X Q"});
    std::string shown;
    for (const std::string& line : shown_lines()) shown += line + "\n";
    EXPECT_NE(shown.find("Inappropriate device"), std::string::npos) << shown;
    EXPECT_TRUE(points_.empty());
}

// ---- the built program and the reviewed pictures ----------------------------------------------

class DottedPictures : public PictureRunTest {};

TEST_F(DottedPictures, QuickAndDottedPicturesMatchTheReviewedPictures) {
    struct Model {
        const char* name;
        std::vector<std::string> lines;
    };
    const Model models[] = {
        {"cluster", kCluster},
        {"quartz", {"USE XTALDATAF 6 \"q.cif\"", "Y", "ROT Y 25: ROT X 15", "G D 6 \"pic.ps\""}},
    };
    const std::pair<const char*, const char*> commands[] = {{"quick", "X Q"}, {"radial", "X Q 3"}, {"list", "X B 5 2"}};
    for (const Model& model : models) {
        for (const auto& [suffix, command] : commands) {
            const std::string name = std::string("dotted_") + model.name + "_" + suffix;
            RunOptions options;
            options.files["ball_cluster.dat"] = fixture("ball_cluster.dat");
            options.files["q.cif"] = quartz_text();
            std::vector<std::string> lines = model.lines;
            lines.push_back(command);
            lines.push_back("Q");
            const RunResult first = run_gittron(lines, options);
            check_picture(first, "pic.ps", name, 40);
            const RunResult second = run_gittron(lines, options);
            ASSERT_TRUE(first.has_file("pic.ps") && second.has_file("pic.ps")) << name;
            EXPECT_TRUE(without_date(first.file("pic.ps")) == without_date(second.file("pic.ps"))) << name;
        }
    }
}

}  // namespace
}  // namespace gittron::e2e
