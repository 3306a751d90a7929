// Grid balls and section circles through the command language. In a headless in-process
// session every drawn grid point must lie on the front half of its own ball and outside
// the disc of any nearer ball; section circles lie in the section plane and only the balls
// that the plane cuts get one. The same pictures through the built program must match the
// reviewed pictures tests/golden/grid_*.png (rewrite them for review with
//   GITTRON_UPDATE_GOLDEN=1 <build>/tests/test_e2e --gtest_filter='GridBallPictures.*').
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "common/view_block.hpp"
#include "stick_pictures_support.hpp"
#include "support/postscript_page.hpp"

namespace gittron::e2e {
namespace {

std::string cluster_text() {
    return read_text_file(fs::path(GITTRON_TEST_DATA) / "e2e" / "fixtures" / "ball_cluster.dat");
}

// The grid settings: the command and the shading switch it gives.
struct GridSetting {
    const char* name;
    const char* command;
    int32_t shading_switch;
};
constexpr GridSetting kGridSettings[] = {
    {"both", "G G 0", -1},          // both line sets, shadow grid, every second lit part left out
    {"latitudes", "G G 12", -22},   // latitudes only, plain grid
    {"longitudes", "G G 22", -23},  // longitudes only, plain grid
};

const std::vector<std::string> kView = {"USE INPTF \"ball_cluster.dat\"", "ROT Y 25: ROT X 15", "G D 6 \"pic.ps\""};

class GridBallSession : public StickSession {
protected:
    void draw(const std::vector<std::string>& extra) {
        TearDown();
        SetUp();
        write("ball_cluster.dat", cluster_text());
        std::vector<std::string> lines = kView;
        lines.insert(lines.end(), extra.begin(), extra.end());
        session(lines);
    }
    // Faults of drawn ball points: off their sphere, on its back half, or under a nearer ball.
    std::vector<std::string> misplaced_points(float tolerance) const {
        const ProjectedModel& m = projected_model;
        std::vector<std::string> faults;
        for (const DrawnPoint& p : points_) {
            if (p.bond != 0 || p.pen == 0 || p.atom < 1 || faults.size() >= 10) continue;
            const int32_t i = p.atom;
            const float dx = p.x - m.x[i], dy = p.y - m.y[i], dz = p.depth - m.z[i];
            const std::string at = "atom " + std::to_string(i) + " point (" + std::to_string(p.x) + ", " +
                                   std::to_string(p.y) + ", " + std::to_string(p.depth) + ")";
            if (std::fabs(std::sqrt(dx * dx + dy * dy + dz * dz) - m.radius[i]) > tolerance) {
                faults.push_back(at + " is off its sphere");
                continue;
            }
            if (dz < -tolerance) faults.push_back(at + " is on the back half");
            for (int32_t j = 1; j <= m.atom_count; ++j) {
                if (j == i || m.colour_code[j] < 0) continue;
                const float r = m.radius[j] - tolerance;
                const float ex = p.x - m.x[j], ey = p.y - m.y[j];
                const float d2 = ex * ex + ey * ey;
                if (r <= 0.0f || d2 >= r * r) continue;
                if (p.depth < m.z[j] + std::sqrt(r * r - d2) - tolerance)
                    faults.push_back(at + " is under ball " + std::to_string(j));
            }
        }
        return faults;
    }
    std::set<int32_t> drawn_atoms() const {
        std::set<int32_t> atoms;
        for (const DrawnPoint& p : points_)
            if (p.bond == 0 && p.pen != 0) atoms.insert(p.atom);
        return atoms;
    }
};

TEST_F(GridBallSession, GridPointsLieOnTheFrontOfTheirBallAndOutsideNearerBalls) {
    std::size_t counts[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const GridSetting& g = kGridSettings[k];
        draw({g.command, "X"});
        EXPECT_EQ(parameters.shading_switch, g.shading_switch) << g.name;
        const auto faults = misplaced_points(1.0e-2f);
        EXPECT_TRUE(faults.empty()) << g.name << ": " << faults.size() << " faults, first " << (faults.empty() ? "" : faults.front());
        EXPECT_EQ(drawn_atoms().size(), 5u) << g.name;
        for (const DrawnPoint& p : points_) counts[k] += p.bond == 0 && p.pen != 0 ? 1 : 0;
    }
    // The plain latitude and longitude grids each draw less than both sets together would.
    EXPECT_GT(counts[1], 0u);
    EXPECT_GT(counts[2], 0u);
    EXPECT_NE(counts[1], counts[2]);
}

TEST_F(GridBallSession, SectionModeDrawsOneCircleInThePlaneForEachBallItCuts) {
    // First a picture to learn where the balls lie, then a plane just below the top of the
    // highest ball along the plane normal: it cuts some balls and misses others.
    draw({"G H 0", "X"});
    const ProjectedModel& m = projected_model;
    float n[3];
    for (int i = 0; i < 3; ++i) n[i] = parameters.second_light_direction[i + 1];
    auto height = [&](int32_t i) { return n[0] * m.x[i] + n[1] * m.y[i] + n[2] * m.z[i]; };
    // The five balls of the cluster (the hidden cell corners are tiny).
    auto ball = [&](int32_t i) { return m.radius[i] > 0.05f; };
    float top = -1.0e9f;
    for (int32_t i = 1; i <= m.atom_count; ++i)
        if (ball(i)) top = std::fmax(top, height(i) + m.radius[i]);
    const float offset = top - 0.3f * m.radius[1];
    char line[64];
    std::snprintf(line, sizeof line, "G H %.4f", static_cast<double>(offset));
    draw({line, "X"});
    EXPECT_LT(parameters.shading_switch, -90);
    std::set<int32_t> cut;
    for (int32_t i = 1; i <= m.atom_count; ++i)
        if (ball(i) && std::fabs(height(i) - offset) <= m.radius[i]) cut.insert(i);
    ASSERT_FALSE(cut.empty());
    ASSERT_LT(cut.size(), 5u);
    EXPECT_EQ(drawn_atoms(), cut);
    for (const DrawnPoint& p : points_) {
        if (p.bond != 0 || p.pen == 0) continue;
        const float h = n[0] * p.x + n[1] * p.y + n[2] * p.depth;
        ASSERT_NEAR(h, offset, 1.0e-2f) << "atom " << p.atom;
    }
}

TEST_F(GridBallSession, GridPicturesLeaveTheTablesAndTheViewAlone) {
    // With the perspective and with a stereo pair the grid axis is turned for each ball;
    // the atom, bond and view tables stay as they were before the picture.
    for (const char* view : {"SET View 1 60", "GEN View 1"}) {
        draw({"G G 0", view});
        const auto atoms = std::make_unique<AtomTable>(atom_table);
        const auto bonds = std::make_unique<BondTable>(bond_table);
        const auto views = std::make_unique<ViewBlock>(view_block);
        draw({"G G 0", view, "X"});
        EXPECT_FALSE(drawn_atoms().empty()) << view;
        EXPECT_EQ(std::memcmp(atoms.get(), &atom_table, sizeof(AtomTable)), 0) << view;
        EXPECT_EQ(std::memcmp(bonds.get(), &bond_table, sizeof(BondTable)), 0) << view;
        EXPECT_EQ(std::memcmp(views.get(), &view_block, sizeof(ViewBlock)), 0) << view;
    }
}

// ---- the built program and the reviewed pictures ----------------------------------------------

class GridBallPictures : public PictureRunTest {};

TEST_F(GridBallPictures, GridAndSectionPicturesMatchTheReviewedPictures) {
    struct Picture {
        std::string name;
        std::vector<std::string> lines;
    };
    std::vector<Picture> pictures;
    for (const GridSetting& g : kGridSettings) pictures.push_back({std::string("grid_") + g.name, {g.command, "X"}});
    pictures.push_back({"grid_section", {"G H 0.2", "X"}});
    for (const Picture& picture : pictures) {
        RunOptions options;
        options.files["ball_cluster.dat"] = cluster_text();
        std::vector<std::string> lines = kView;
        lines.insert(lines.end(), picture.lines.begin(), picture.lines.end());
        lines.push_back("Q");
        const RunResult first = run_gittron(lines, options);
        check_picture(first, "pic.ps", picture.name, 40);
        // A second run writes the same file.
        const RunResult second = run_gittron(lines, options);
        ASSERT_TRUE(first.has_file("pic.ps") && second.has_file("pic.ps")) << picture.name;
        EXPECT_TRUE(without_date(first.file("pic.ps")) == without_date(second.file("pic.ps"))) << picture.name;
    }
}

// Benzene lies flat in the picture plane, and the section plane lies parallel to it: at the
// molecule's depth it cuts every ball, which draws its circle and its sticks; five units in
// front it misses every ball, and nothing is drawn at all, no stick either.
class SectionPlanePictures : public PostScriptPageTest {};

TEST_F(SectionPlanePictures, ABallThePlaneMissesDrawsNeitherItsCircleNorItsSticks) {
    const std::map<std::string, std::string> files = fixture_file("benzene.dat");
    struct Case {
        const char* section;
        bool drawn;
    };
    for (const Case& c : {Case{"G G 100 0", true}, Case{"G G 100 5", false}}) {
        const PostScriptPage page = draw({"U I \"benzene.dat\"", "G D 6 \"p.ps\"", c.section, "X"}, files, "p.ps");
        ASSERT_FALSE(page.image.pixels.empty()) << c.section;
        if (c.drawn) EXPECT_GT(inked_pixels(page.image), 1000u) << c.section;
        else EXPECT_EQ(inked_pixels(page.image), 0u) << c.section;
    }
}

}  // namespace
}  // namespace gittron::e2e
