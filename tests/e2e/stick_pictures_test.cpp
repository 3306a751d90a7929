// Ball-and-stick pictures through the command language. In a headless in-process session
// the points of every stick are checked against the balls and the other sticks: nothing
// shows through a nearer ball, each bond is drawn once by its far atom, a dashed bond has
// equal dashes and gaps, and a far stick is broken where a nearer one crosses it. The same
// lines run through the built program give PostScript that Ghostscript must render and
// that must match the reviewed pictures tests/golden/stick_*.png; real structures read
// through the converters are compared with tests/golden/real_*.png. To rewrite all of them
// for review:
//   GITTRON_UPDATE_GOLDEN=1 <build>/tests/test_e2e --gtest_filter='StickPictures.*:RealStructurePictures.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/parameter_block.hpp"
#include "render/picture/picture_settings.hpp"
#include "stick_pictures_support.hpp"

namespace gittron::e2e {
namespace {

std::string fixture_text(const std::string& name) {
    return read_text_file(fs::path(GITTRON_TEST_DATA) / "e2e" / "fixtures" / name);
}

// The two small data sets and the lines that draw them.
struct StickScene {
    const char* name;     // golden name part
    const char* data_set; // fixture file
    std::vector<std::string> view;  // lines between reading and drawing
};

const std::vector<StickScene>& stick_scenes() {
    static const std::vector<StickScene> scenes = {
        // Benzene with hydrogens in a big P1 cell; the cell corners are hidden.
        {"benzene", "benzene.dat", {"G U 1", "ROT Y 25: ROT X 15"}},
        // One caesium chloride cell with its edges, a dashed bond and two crossing contacts.
        {"cscl", "cscl_cell.dat", {"ROT Y 25: ROT X 15"}},
    };
    return scenes;
}

struct Style {
    const char* name;
    const char* command;
};
constexpr Style kStyles[] = {{"outline", "G O"}, {"shaded", "G S"}, {"hatched", "G G"}};

std::vector<std::string> picture_lines(const StickScene& scene, const Style& style, const std::string& plot_file) {
    std::vector<std::string> lines = {"USE INPTF \"" + std::string(scene.data_set) + "\""};
    lines.insert(lines.end(), scene.view.begin(), scene.view.end());
    lines.push_back("G D 6 \"" + plot_file + "\"");
    lines.push_back(style.command);
    lines.push_back("X");
    return lines;
}

// ---- in-process checks ---------------------------------------------------------------------

class StickPictureSession : public StickSession {
protected:
    void draw(const StickScene& scene, const Style& style) {
        TearDown();
        SetUp();
        write(scene.data_set, fixture_text(scene.data_set));
        session(picture_lines(scene, style, "pic.ps"));
    }
    std::string what(const StickScene& scene, const Style& style) const {
        return std::string(scene.name) + " " + style.name;
    }
};

TEST_F(StickPictureSession, NoStickShowsThroughANearerBallAndEachBondIsDrawnOnce) {
    for (const StickScene& scene : stick_scenes()) {
        for (const Style& style : kStyles) {
            draw(scene, style);
            const std::string at = what(scene, style);
            ASSERT_GT(bond_table.bond_count, 0) << at;
            ASSERT_FALSE(points_.empty()) << at;
            const auto faults = points_under_nearer_balls(2.0e-3f);
            EXPECT_TRUE(faults.empty()) << at << ": " << (faults.empty() ? "" : faults.front()) << " ("
                                        << faults.size() << " shown)";
            std::map<int32_t, std::set<int32_t>> by;
            std::map<int32_t, int> drawn;
            drawers(by, drawn);
            for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
                const StickAxis s = stick_axis(b);
                if (atom_table.colour_code[s.a1] < 0 || atom_table.colour_code[s.a2] < 0) {
                    EXPECT_EQ(by.count(b), 0u) << at << " bond " << b << " of a hidden atom";
                    continue;
                }
                const int32_t far = s.z2 < s.z1 ? s.a2 : s.a1;
                if (by[b].size() > 1) {
                    std::map<int32_t, int> per;
                    for (const DrawnPoint& p : points_) per[p.atom] += (p.bond == b && p.pen != 0) ? 1 : 0;
                    std::string list;
                    for (int32_t a : by[b]) list += " atom " + std::to_string(a) + " (" + std::to_string(per[a]) + " points, z " + std::to_string(atom_table.z[a]) + ")";
                    ADD_FAILURE() << at << " bond " << b << " (" << s.a1 << "-" << s.a2 << ") drawn by" << list;
                    continue;
                }
                if (!by[b].empty()) {
                    EXPECT_EQ(*by[b].begin(), far) << at << " bond " << b;
                }
                // Outline style draws each stick's lines once: a stick drawn twice repeats
                // every one of its points.
                if (std::string(style.command) == "G O" && drawn[b] > 0) {
                    std::set<std::pair<float, float>> unique;
                    for (const DrawnPoint& p : points_)
                        if (p.bond == b && p.pen != 0) unique.insert({p.x, p.y});
                    EXPECT_GT(unique.size() * 4, static_cast<size_t>(drawn[b]) * 3) << at << " bond " << b << " drawn twice";
                }
                // In grid style a stick narrower than the line width (a cell edge) is not drawn.
                const bool too_thin = parameters.shading_switch < 0 && s.radius < picture_words().picture_line_width;
                if (!middle_is_covered(s) && !too_thin) {
                    EXPECT_GT(drawn[b], 0) << at << " bond " << b << " not drawn";
                }
            }
        }
    }
}

TEST_F(StickPictureSession, DashedBondHasEqualDashesAndGaps) {
    const StickScene& scene = stick_scenes()[1];
    for (const Style& style : kStyles) {
        draw(scene, style);
        const std::string at = what(scene, style);
        int32_t dashed = 0;
        for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
            if (stick_axis(b).dashes > 1) dashed = b;
        }
        ASSERT_NE(dashed, 0) << at;
        const StickAxis s = stick_axis(dashed);
        ASSERT_EQ(s.dashes, 3) << at;
        // Points along the two sides (and the rims' widest points): their positions along the
        // axis mark where each dash begins and ends.
        std::vector<float> t;
        for (const DrawnPoint& p : points_) {
            if (p.bond == dashed && p.pen != 0 && s.across(p.x, p.y) > 0.6f * s.radius) t.push_back(s.along(p.x, p.y));
        }
        ASSERT_GT(t.size(), 10u) << at;
        std::sort(t.begin(), t.end());
        // Gaps: runs without points longer than a fifth of a dash.
        const float l = s.length();
        std::vector<std::pair<float, float>> gaps;
        for (size_t i = 1; i < t.size(); ++i) {
            if ((t[i] - t[i - 1]) * l > 0.2f * l / 5.0f) gaps.push_back({t[i - 1], t[i]});
        }
        ASSERT_EQ(gaps.size(), 2u) << at << ": " << t.front() << " .. " << t.back();
        const float gap1 = (gaps[0].second - gaps[0].first) * l;
        const float gap2 = (gaps[1].second - gaps[1].first) * l;
        const float middle = (gaps[1].first - gaps[0].second) * l;
        // The rims at the dash ends reach beyond the dash by up to a stick radius along the
        // axis in projection, lengthening each dash and shortening each gap by as much.
        const float tolerance = 0.05f * l;
        EXPECT_NEAR(gap1, gap2, tolerance) << at;
        EXPECT_NEAR(middle, gap1, tolerance + 2.0f * s.radius) << at << " dash against gap";
        // The outer dashes are no longer than the middle one (their ends may be hidden).
        EXPECT_LE((gaps[0].first - t.front()) * l, middle + tolerance) << at;
        EXPECT_LE((t.back() - gaps[1].second) * l, middle + tolerance) << at;
    }
}

TEST_F(StickPictureSession, FarStickIsBrokenUnderTheNearOne) {
    const StickScene& scene = stick_scenes()[1];
    for (const Style& style : kStyles) {
        draw(scene, style);
        const std::string at = what(scene, style);
        int crossings = 0, ordinary_crossings = 0;
        for (int32_t b1 = 1; b1 <= bond_table.bond_count; ++b1) {
            for (int32_t b2 = 1; b2 <= bond_table.bond_count; ++b2) {
                if (b1 == b2) continue;
                const StickAxis near = stick_axis(b1), far = stick_axis(b2);
                if (near.a1 == far.a1 || near.a1 == far.a2 || near.a2 == far.a1 || near.a2 == far.a2) continue;
                // Crossing of the projected axes.
                const float dx1 = near.x2 - near.x1, dy1 = near.y2 - near.y1;
                const float dx2 = far.x2 - far.x1, dy2 = far.y2 - far.y1;
                const float det = dx1 * dy2 - dy1 * dx2;
                if (std::fabs(det) < 1.0e-3f) continue;
                const float u = ((far.x1 - near.x1) * dy2 - (far.y1 - near.y1) * dx2) / det;
                const float v = ((far.x1 - near.x1) * dy1 - (far.y1 - near.y1) * dx1) / det;
                if (u < 0.15f || u > 0.85f || v < 0.15f || v > 0.85f) continue;
                if (near.depth_at(u) <= far.depth_at(v) + near.radius + far.radius) continue;
                const float cx = near.x1 + u * dx1, cy = near.y1 + u * dy1;
                // Not where a ball covers the crossing.
                bool covered = false;
                for (int32_t j = 1; j <= atom_table.atom_count; ++j) {
                    const float r = atom_table.radius[j] + near.radius + far.radius;
                    if (atom_table.colour_code[j] >= 0 &&
                        std::hypot(cx - atom_table.x[j], cy - atom_table.y[j]) < r)
                        covered = true;
                }
                if (covered) continue;
                ++crossings;
                const bool ordinary = bond_table.style_code[b1] > 0 && bond_table.style_code[b2] > 0;
                ordinary_crossings += ordinary ? 1 : 0;
                // No drawn point of the far stick inside the near stick's band near the crossing
                // (its sides lie up to a line width inside the radius), but drawn points
                // on both sides of it.
                int inside = 0, before = 0, after = 0;
                std::string shown;
                for (const DrawnPoint& p : points_) {
                    if (p.bond != b2 || p.pen == 0) continue;
                    const float w = far.along(p.x, p.y);
                    if (near.across(p.x, p.y) < 0.7f * near.radius && std::fabs(w - v) * far.length() < 4 * near.radius)
                    {
                        if (++inside <= 3)
                            shown += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") " +
                                     std::to_string(near.across(p.x, p.y)) + " from the axis;";
                    }
                    if (near.across(p.x, p.y) > near.radius + 0.05f) (w < v ? before : after) += 1;
                }
                EXPECT_EQ(inside, 0) << at << ": bond " << b2 << " shows through bond " << b1 << ":" << shown;
                if (ordinary) {
                    EXPECT_GT(before, 0) << at << ": bond " << b2 << " under bond " << b1;
                    EXPECT_GT(after, 0) << at << ": bond " << b2 << " under bond " << b1;
                }
            }
        }
        EXPECT_GE(ordinary_crossings, 1) << at << ": the scene should hold two crossing sticks";
        EXPECT_GE(crossings, 2) << at;
    }
}

TEST_F(StickPictureSession, RealStructuresShowNoStickThroughABall) {
    GITTRON_NEEDS(fs::exists(GITTRON_SHARED_DATA), "no shared structure data: " << GITTRON_SHARED_DATA);
    struct Case {
        const char* file;
        int format;
    };
    for (const Case c : {Case{"cif/SiO2-Quartz-alpha.cif", 6}, Case{"cif/CaSO4-2H2O-Gypsum.cif", 6},
                         Case{"pdb/1yjp_P21.pdb", 5}}) {
        const fs::path source = fs::path(GITTRON_SHARED_DATA) / c.file;
        for (const Style& style : {kStyles[0], kStyles[1]}) {
            TearDown();
            SetUp();
            write(source.filename().string(), read_text_file(source));
            session({"USE XTALDATAF " + std::to_string(c.format) + " \"" + source.filename().string() + "\"", "Y",
                     "ROT Y 25: ROT X 15", "G D 6 \"pic.ps\"", style.command, "X"});
            ASSERT_GT(bond_table.bond_count, 0) << c.file;
            const auto faults = points_under_nearer_balls(1.0e-2f);
            EXPECT_TRUE(faults.empty()) << c.file << " " << style.name << ": " << (faults.empty() ? "" : faults.front());
        }
    }
}

// The atom and bond tables as they are when the picture draws its first point.
std::unique_ptr<AtomTable> first_atoms;
std::unique_ptr<BondTable> first_bonds;
int32_t table_checks = 0, tables_changed = 0;

void compare_tables(int32_t atom, float x, float y, int32_t pen) {
    record_point(atom, x, y, pen);
    if (first_atoms == nullptr) {
        first_atoms = std::make_unique<AtomTable>(atom_table);
        first_bonds = std::make_unique<BondTable>(bond_table);
        return;
    }
    if (++table_checks % 16 != 0) return;
    if (std::memcmp(first_atoms.get(), &atom_table, sizeof(AtomTable)) != 0 ||
        std::memcmp(first_bonds.get(), &bond_table, sizeof(BondTable)) != 0)
        ++tables_changed;
}

TEST_F(StickPictureSession, PicturesLeaveTheTablesAsTheyAreWhileDrawing) {
    // Perspective and a stereo pair turn and enlarge what is drawn; the tables stay as they
    // are from the first drawn point to the last and after the picture.
    for (const char* style : {"G O", "G S"}) {
        TearDown();
        SetUp();
        write("cscl_cell.dat", fixture_text("cscl_cell.dat"));
        first_atoms.reset();
        first_bonds.reset();
        table_checks = tables_changed = 0;
        point_observer = compare_tables;
        session({"USE INPTF \"cscl_cell.dat\"", "ROT Y 25: ROT X 15", "G D 6 \"pic.ps\"", style, "MGN Modl 1.5",
                 "SET View 1 60", "GEN View 1", "X"});
        ASSERT_NE(first_atoms, nullptr) << style;
        EXPECT_GT(table_checks, 100) << style;
        EXPECT_EQ(tables_changed, 0) << style;
        EXPECT_EQ(std::memcmp(first_atoms.get(), &atom_table, sizeof(AtomTable)), 0) << style;
        EXPECT_EQ(std::memcmp(first_bonds.get(), &bond_table, sizeof(BondTable)), 0) << style;
    }
    first_atoms.reset();
    first_bonds.reset();
}

// ---- the built program and the reviewed pictures ----------------------------------------------

class StickPictures : public PictureRunTest {};

TEST_F(StickPictures, StylesMatchTheReviewedPictures) {
    for (const StickScene& scene : stick_scenes()) {
        for (const Style& style : kStyles) {
            RunOptions options;
            options.files[scene.data_set] = fixture_text(scene.data_set);
            const std::string golden = std::string("stick_") + scene.name + "_" + style.name;
            auto lines = picture_lines(scene, style, "pic.ps");
            lines.push_back("Q");
            check_picture(run_gittron(lines, options), "pic.ps", golden, 40);
        }
    }
}

// ---- real structures read through the converters --------------------------------------------

struct RealStructure {
    const char* name;     // golden name part
    const char* file;     // under the shared data folder
    int format;           // argument of USE XTALDATAF: 6 CIF, 5 PDB
    std::vector<std::string> view;
};

class RealStructurePictures : public PictureRunTest {
protected:
    void SetUp() override {
        PictureRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        GITTRON_NEEDS(fs::exists(GITTRON_SHARED_DATA), "no shared structure data: " << GITTRON_SHARED_DATA);
    }
};

TEST_F(RealStructurePictures, BallAndStickPicturesMatchTheReviewedPictures) {
    const RealStructure structures[] = {
        // One cell of alpha-quartz: SiO4 tetrahedra joined at their corners.
        {"quartz", "cif/SiO2-Quartz-alpha.cif", 6, {"ROT Y 25: ROT X 15"}},
        // Gypsum, turned to look along the layers: sulphate groups, water, calcium.
        {"gypsum", "cif/CaSO4-2H2O-Gypsum.cif", 6, {"ROT X 90: ROT Y 20: ROT X 15"}},
        // One cell of faujasite (576 framework atoms).
        {"zeolite_fau", "cif/zeolite-FAU.cif", 6, {"ROT Y 25: ROT X 15"}},
        // A seven-residue peptide with its water.
        {"peptide_1yjp", "pdb/1yjp_P21.pdb", 5, {"ROT Y 25: ROT X 15"}},
    };
    for (const RealStructure& st : structures) {
        const fs::path source = fs::path(GITTRON_SHARED_DATA) / st.file;
        ASSERT_TRUE(fs::exists(source)) << source;
        RunOptions options;
        const std::string name = source.filename().string();
        options.files[name] = read_text_file(source);
        std::vector<std::string> lines = {"USE XTALDATAF " + std::to_string(st.format) + " \"" + name + "\"", "Y"};
        lines.insert(lines.end(), st.view.begin(), st.view.end());
        for (const char* line : {"G D 6 \"pic.ps\"", "G S", "X", "Q"}) lines.push_back(line);
        const RunResult run = run_gittron(lines, options);
        EXPECT_NE(run.stdout_text.find("End of  Data Processing"), std::string::npos) << st.name << run.describe();
        check_picture(run, "pic.ps", std::string("real_") + st.name, 40);
    }
}

}  // namespace
}  // namespace gittron::e2e
