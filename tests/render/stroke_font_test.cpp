// The stroke font: the packed table against its source and the rules every glyph keeps,
// CHARAC's copies, turns, sampling, clipping and fit tests, VERCHA, and the glyph sheet
// drawn into PostScript and rendered by Ghostscript.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "devices/colour_state.hpp"
#include "postscript_fixture.hpp"
#include "common/blocks.hpp"
#include "common/palette.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "devices/pen_plot.hpp"
#include "devices/segment_clip.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/addition/stroke_font.hpp"
#include "render/addition/stroke_font_table.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {
namespace {

// Words of glyph `code` after its head word.
std::vector<int32_t> glyph_words(int32_t code) {
    std::vector<int32_t> out;
    int i = 0;
    while (i < kStrokeGlyphWordCount && kStrokeGlyphWords[i] != code) ++i;
    // Starting at ++i steps over the head word, and the next word of 30000 or more ends the glyph.
    // Insert words such as 29026 stay below that limit and are kept, as are negative words. For an
    // absent code the search above stops at kStrokeGlyphWordCount, so this loop never runs and the
    // result is empty.
    for (++i; i < kStrokeGlyphWordCount && kStrokeGlyphWords[i] < 30000; ++i) out.push_back(kStrokeGlyphWords[i]);
    return out;
}

// Collects the head words in table order and keeps repeats. The duplicate check in
// EveryGlyphKeepsTheRules needs the repeats, and the glyph sheet takes its layout from the order.
std::vector<int32_t> heads() {
    std::vector<int32_t> out;
    for (int i = 0; i < kStrokeGlyphWordCount; ++i)
        if (kStrokeGlyphWords[i] >= 30000) out.push_back(kStrokeGlyphWords[i]);
    return out;
}

std::vector<GlyphPoint> decoded(int32_t code) {
    std::vector<GlyphPoint> p(kGlyphPointCapacity);
    // The buffer is first given its full capacity so that decode_glyph has room to write, then cut
    // to the count it returns. That count must not be negative, since the cast would turn it into
    // a huge size.
    p.resize(static_cast<size_t>(decode_glyph(code, p.data(), kGlyphPointCapacity)));
    return p;
}

TEST(StrokeFontTable, ShapesAndQuotedRowsAreExact) {
    const std::vector<int32_t> shapes = {
        4000, 28, 0, 4001, 5, 102, 201, 500, 4002, 500, 201, 102, 5, 4003, 3, 201, 500, 1100, 1401, 1502, 1605,
        4004, 5, 102, 201, 500, 1100, 1401, 1603, 4005, 5, 102, 201, 500, 1100, 1401, 1502, 1605, 4006, 1116, 1417,
        1518, 1621, 1623, 1526, 1427, 1128, 4007, 405, 502, 601, 900, 1200, 1402, 4008, 12, 115, 416, 715, 812,
        4009, 400, 1200, 4010, 1600, 0, 4011, 28, 1600, 4012, 820, 828, 4013, 428, 820, 1228, 4014, 1132, 830, 626,
        520, 4015, 1132, 532, 4016, 1136, 518, 1100, 4017, 28, 128, 100, 0, 200, 4018, 114, 1514, 4019, 822, 829,
        4020, 812, 913, 814, 713, 812, 4021, 811, 807, 703, 4022, 1424, 214, 1404, 4023, 516, 215, 114, 11, 4024,
        412, 1216, 4025, 212, 816, 1412, 4026, 210, 610, 812, 816, 618, 218, 16, 12, 210, 4027, 228, 525, 925,
        1326, 1327, 1028, 827, 424, 119, 4028, 12, 107, 404, 1100, 1259, 1156, 654, 4029, 1600, 828, 0, 4030, 1232,
        931, 828, 818, 715, 414, 4031};
    ASSERT_EQ(kStrokeShapeWordCount, 166);
    EXPECT_EQ(std::vector<int32_t>(kStrokeShapeWords, kStrokeShapeWords + kStrokeShapeWordCount), shapes);
    // Each row holds a head and the exact words up to the next head. Glyph 30080 has none, which
    // is also what glyph_words gives for an absent code; that its head exists is checked in
    // EveryGlyphKeepsTheRules.
    const struct {
        int32_t code;
        std::vector<int32_t> words;
    } rows[] = {
        {30000, {4500, 4560, 5}},           {30011, {1600, 928, 728, 0, -208, 1408}},
        {30012, {29026, 4220, 10166}},      {30026, {116, 4600, 5700}},
        {30010, {12006}},                   {30121, {12006, -4540, 4128, 914, 811, 807}},
        {30069, {0}}, {30235, {0}}, {30267, {0}}, {30316, {0}}, {30080, {}},
    };
    for (const auto& r : rows) EXPECT_EQ(glyph_words(r.code), r.words) << r.code;
}

TEST(StrokeFontTable, EveryGlyphKeepsTheRules) {
    std::set<int32_t> listed;
    // These ranges are the codes that must exist. A head outside them does not fail the test,
    // except 30068, but it still has to keep the rules checked below.
    for (int32_t c = 30000; c <= 30038; ++c) listed.insert(c);
    for (int32_t c = 30041; c <= 30067; ++c) listed.insert(c);
    for (int32_t c = 30069; c <= 30080; ++c) if (c != 30070) listed.insert(c);
    for (int32_t c = 30102; c <= 30121; ++c) listed.insert(c);
    for (int32_t c : {30214, 30217, 30219, 30222, 30225, 30226, 30229, 30234, 30200, 30302, 30303, 30131, 30132,
                      30235, 30267, 30316})
        listed.insert(c);
    for (int32_t c = 30241; c <= 30260; ++c) listed.insert(c);
    for (int32_t c = 30264; c <= 30266; ++c) listed.insert(c);
    for (int32_t c = 30311; c <= 30315; ++c) listed.insert(c);
    const std::vector<int32_t> all = heads();
    const std::set<int32_t> present(all.begin(), all.end());
    for (int32_t c : listed) EXPECT_TRUE(present.count(c)) << "missing glyph " << c;
    EXPECT_FALSE(present.count(30068)) << "'&' has no glyph";
    // The set drops repeats and the vector keeps them, so equal sizes mean that no head occurs
    // twice.
    EXPECT_EQ(present.size(), all.size()) << "a glyph is listed twice";
    for (int32_t c : all) {
        const std::vector<int32_t> w = glyph_words(c);
        EXPECT_LE(w.size(), 20u) << c;
        for (size_t k = 0; k < w.size(); ++k) {
            // Words may be negative, so the kind of word is judged by magnitude: -4540 is checked
            // as 4540.
            const int32_t a = std::abs(w[k]);
            if (a >= 29000) {
                EXPECT_EQ(k, 0u) << c << ": an insert word only right after the head";
                // An insert word names another glyph by its offset from 29000. For example, 29026
                // in glyph 30012 gives 29026 - 29000 + 30000 = 30026, which must have a head of
                // its own.
                EXPECT_TRUE(present.count(a - 29000 + 30000)) << c << " inserts a missing glyph";
                continue;
            }
            EXPECT_FALSE(a >= 20000 && a < 29000) << c << ": shape reference " << w[k] << " has no shift sign";
            if (a >= 4000) {
                // The hundreds carry the shape number, counted from 40 and repeating every 60. So
                // 4540 gives 45 - 40 = 5, 10166 gives 61 % 60 = 1 and 12006 gives 80 % 60 = 20.
                // The last shape in the shape table is 30; the 4031 after it only closes the list.
                const int32_t s = ((a / 100) - 40) % 60;
                EXPECT_LE(s, 30) << c << ": shape " << s;
            }
        }
        // The grid limits are tested on decoded points, so they cover what a glyph's shape
        // references, shifts and inserts add up to, which the single words do not show.
        for (const GlyphPoint& p : decoded(c)) {
            EXPECT_TRUE(p.x >= -8 && p.x <= 8 && p.y >= -24 && p.y <= 18)
                << c << " point (" << p.x << ", " << p.y << ") leaves the grid";
        }
    }
}

TEST(StrokeFontTable, PackedTableMatchesItsSource) {
    const std::filesystem::path tool = std::filesystem::path(GITTRON_SOURCE_DATA) / ".." / "tools" / "make_stroke_font.py";
    if (!std::filesystem::exists("/usr/bin/python3")) {
        // FAIL returns from the test, so the skip below is reached only outside CI. A missing
        // interpreter therefore cannot pass unnoticed there.
        if (std::getenv("CI") != nullptr) FAIL() << "python3 is missing in CI";
        GTEST_SKIP() << "python3 not installed";
    }
    EXPECT_EQ(test::run_tool({"/usr/bin/python3", tool.string(), "--check"}), 0)
        << "render/addition/stroke_font_table.cpp is not what tools/make_stroke_font.py makes of data/stroke_font.txt";
}

TEST(StrokeFontTable, DecodingFollowsSignsInsertsAndMissingCodes) {
    auto same = [](const std::vector<GlyphPoint>& a, const std::vector<GlyphPoint>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].pen != b[i].pen) return false;
        return true;
    };
    // A negative code decodes to the same points as its magnitude.
    EXPECT_TRUE(same(decoded(-30011), decoded(30011)));
    // 30068 has no head in the table, and a missing code is drawn as 30121, the question mark.
    EXPECT_TRUE(same(decoded(30068), decoded(30121)));
    // 'B' draws the strokes of 'P' first.
    const std::vector<GlyphPoint> p = decoded(30026), b = decoded(30012);
    // This must hold before the next line, which takes p.size() points from the front of b and
    // would otherwise run past its end.
    ASSERT_GT(b.size(), p.size());
    EXPECT_TRUE(same(std::vector<GlyphPoint>(b.begin(), b.begin() + static_cast<long>(p.size())), p));
    // '?': the dot (shape 20 shifted down by 12), then a move into shape 5 mirrored up-down.
    const std::vector<GlyphPoint> q = decoded(30121);
    ASSERT_GE(q.size(), 7u);
    EXPECT_EQ(q[0].x, 0);
    // Shape 20 starts with word 812, meaning x 8 and y 12. Taking off 8 and 14 centres it at (0,
    // -2), and the shift down by 12 gives y = -14.
    EXPECT_EQ(q[0].y, -14);
    // Shape 20 has five points, 812, 913, 814, 713 and 812, so index 5 is the first point of the
    // next shape. Shape 5 starts with word 5, x 0 and y 5, which is (-8, -9) when centred and (-8,
    // 9) once mirrored.
    EXPECT_EQ(q[5].pen, 0);
    EXPECT_EQ(q[5].x, -8);
    EXPECT_EQ(q[5].y, 9);
}

struct Recorded {
    float x, y;
    int32_t pen;
};

// Records what CHARAC sends to the plot instead of reading a device file. Each test starts from
// reset global blocks, with the text base and the ball centre both at (100, 100) and unit scale,
// so a glyph point (x, y) is expected at (100 + x, 100 + y).
class StrokeFontDrawing : public ::testing::Test {
protected:
    // The observer is a plain function without an object, so the points live in a static list. The
    // tests share it, and SetUp has to clear it.
    static std::vector<Recorded>& points() {
        static std::vector<Recorded> p;
        return p;
    }
    static void record(int32_t, float x, float y, int32_t pen) { points().push_back({x, y, pen}); }
    void SetUp() override {
        reset_all_blocks();
        points().clear();
        point_observer = &record;
        colour_tables.plot_scale = 1.0f;
        StrokeText& t = stroke_text;
        t.m11 = t.m22 = 1.0f;
        t.step_x = t.step_y = 1.0f;
        t.base_x = 100.0f;
        t.base_y = 100.0f;
        clip_rectangle = {0.0f, 0.0f, 1000.0f, 1000.0f};
        BallGeometry& s = cx.ball;
        s.x = 100.0f;
        s.y = 100.0f;
        s.z = 0.0f;
        s.r = 40.0f;
        // Must stay the square of r, here 40 * 40.
        s.r2 = 1600.0f;
    }
    // The observer is global and would go on recording in later tests if it were left set.
    void TearDown() override { point_observer = nullptr; }
    std::unique_ptr<DrawingContext> owned_ = std::make_unique<DrawingContext>();
    // Bound to *owned_, so it must be declared after owned_, because members are initialised in
    // the order of declaration.
    DrawingContext& cx = *owned_;
};

TEST_F(StrokeFontDrawing, CopiesLieSymmetricAndSwapWithOddQuarterTurns) {
    // The minus sign is one stroke from (-6, 0) to (6, 0).
    StrokeText& t = stroke_text;
    t.glyph_code = 30079;
    t.copy_count = 3;
    CHARAC(cx, 0, nullptr);
    ASSERT_EQ(points().size(), 6u);
    for (int k = 0; k < 3; ++k) {
        // Three copies one step apart are centred on the base, at offsets -1, 0 and 1, so y is 99,
        // 100 and 101. Each copy adds a move and a draw, at indices 2k and 2k + 1.
        EXPECT_FLOAT_EQ(points()[2 * k].y, 100.0f + static_cast<float>(k - 1)) << k;
        EXPECT_FLOAT_EQ(points()[2 * k].x, 94.0f);
        EXPECT_FLOAT_EQ(points()[2 * k + 1].x, 106.0f);
        EXPECT_EQ(points()[2 * k].pen, 0);
        EXPECT_EQ(points()[2 * k + 1].pen, 1);
    }
    // A quarter turn stands the stroke upright; the copies now lie side by side.
    points().clear();
    t.quarter_turns = 1;
    CHARAC(cx, 0, nullptr);
    ASSERT_EQ(points().size(), 6u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(points()[2 * k].x, 100.0f + static_cast<float>(k - 1)) << k;
        EXPECT_FLOAT_EQ(points()[2 * k].y, 94.0f);
        EXPECT_FLOAT_EQ(points()[2 * k + 1].y, 106.0f);
    }
}

TEST_F(StrokeFontDrawing, LabelStrokesAreSampledAtLeastThreeTimes) {
    const auto hiding = std::make_unique<OccluderList>();  // nothing hides the label
    StrokeText& t = stroke_text;
    t.glyph_code = 30079;
    t.m11 = t.m22 = 0.1f;  // a stroke of 1.2, shorter than two steps
    CHARAC(cx, 1, hiding.get());
    EXPECT_EQ(points().size(), 3u);
    points().clear();
    t.m11 = t.m22 = 1.0f;  // 12 long: 12 steps, 13 samples
    CHARAC(cx, 1, hiding.get());
    EXPECT_EQ(points().size(), 13u);
}

TEST_F(StrokeFontDrawing, FlatTextIsClippedOnlyWhileThePanelIsActive) {
    StrokeText& t = stroke_text;
    t.glyph_code = 30079;
    clip_rectangle = {0.0f, 0.0f, 100.0f, 1000.0f};  // cuts the stroke at x = 100
    panel_state.panel_active = 0;
    CHARAC(cx, 0, nullptr);
    ASSERT_EQ(points().size(), 2u);
    EXPECT_FLOAT_EQ(points()[1].x, 106.0f);
    points().clear();
    panel_state.panel_active = 1;
    CHARAC(cx, 0, nullptr);
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(points().empty());
    for (const Recorded& p : points()) EXPECT_LE(p.x, 100.0f);
    EXPECT_EQ(points().size(), 7u);  // samples 94..100 of 94..106
    points().clear();
    clip_rectangle = {200.0f, 0.0f, 300.0f, 1000.0f};  // wholly outside
    CHARAC(cx, 0, nullptr);
    EXPECT_TRUE(points().empty());
}

TEST_F(StrokeFontDrawing, FitTestsTreatTheCircleAsOutside) {
    // The minus sign's end points lie 6 from the centre.
    StrokeText& t = stroke_text;
    t.glyph_code = 30079;
    const struct {
        int32_t fit_mode;
        float fit_radius2;
        int32_t result;
    } cases[] = {{0, 36.0f, 1}, {0, 36.5f, 0}, {-1, 36.0f, 1}, {-1, 35.5f, 0}, {1, 36.0f, 0}};
    for (const auto& c : cases) {
        t.fit_mode = c.fit_mode;
        t.fit_radius2 = c.fit_radius2;
        // Cleared before each call so that a result left by the case before cannot satisfy this
        // one.
        t.fit_result = 0;
        CHARAC(cx, -2, nullptr);
        EXPECT_EQ(t.fit_result, c.result) << c.fit_mode << " " << c.fit_radius2;
    }
    // Facing away: the plane test fails on the ball.
    t.fit_mode = 0;
    t.fit_radius2 = 100.0f;
    t.facing_z = -1.0f;
    t.fit_result = 0;
    CHARAC(cx, -2, nullptr);
    EXPECT_EQ(t.fit_result, -1);
    // The list was not cleared since SetUp, so this covers the fit calls of the loop as well.
    EXPECT_TRUE(points().empty());
}

TEST_F(StrokeFontDrawing, TestModeCountsPointsHiddenByTextOccluders) {
    const auto hiding = std::make_unique<OccluderList>();  // nothing hides the label
    StrokeText& t = stroke_text;
    t.glyph_code = 30079;
    t.fit_mode = 1;
    t.occluder_count = 1;
    // Text occluders are stored from index 1. The disc has radius 2, as disc_r2 is squared: the
    // end at 94 lies at its centre, while the end at 106 is 12 away.
    t.disc_x[1] = 94.0f;  // covers the stroke's left end only
    t.disc_y[1] = 100.0f;
    t.disc_r2[1] = 4.0f;
    CHARAC(cx, -1, hiding.get());
    EXPECT_EQ(t.point_count, 2);
    EXPECT_EQ(t.hidden_count, 1);
    // VERCHA: strictly inside hides, on the rim does not, an empty list never does.
    plot_layer.x = 96.0f;
    plot_layer.y = 100.0f;
    VERCHA();
    EXPECT_EQ(plot_layer.hidden, 0);
    plot_layer.x = 95.9f;
    VERCHA();
    EXPECT_EQ(plot_layer.hidden, 1);
    // The disc's values stay in place, so it is the count alone that switches it off. The hidden
    // word is 1 from the call before, so VERCHA has to write the 0 itself.
    t.occluder_count = 0;
    VERCHA();
    EXPECT_EQ(plot_layer.hidden, 0);
}

TEST_F(StrokeFontDrawing, MeasureAndCollectModesStorePointsWithoutDrawing) {
    StrokeText& t = stroke_text;
    t.glyph_code = 30079;
    // Moving the base 10 away from the ball centre makes the two modes tell apart: -4 stores the
    // glyph's own x, -6 and 6, and -3 stores 110 - 6 - 100 = 4 and 16.
    t.base_x = 110.0f;
    CHARAC(cx, -4, nullptr);
    ASSERT_EQ(t.scratch_count, 2);
    EXPECT_FLOAT_EQ(t.scratch_x[1], -6.0f);
    EXPECT_FLOAT_EQ(t.scratch_x[2], 6.0f);
    CHARAC(cx, -3, nullptr);
    // Mode -3 adds its two points after those already stored, so the count goes from 2 to 4 and
    // the new ones are at 3 and 4.
    ASSERT_EQ(t.scratch_count, 4);
    EXPECT_FLOAT_EQ(t.scratch_x[3], 4.0f);  // offsets from the ball centre
    EXPECT_FLOAT_EQ(t.scratch_x[4], 16.0f);
    EXPECT_TRUE(points().empty());
}

class StrokeFontSheet : public test::PostScriptPictureTest {};

TEST_F(StrokeFontSheet, GlyphSheetMatchesTheReviewedPicture) {
    if (!test::ghostscript_present()) {
        if (std::getenv("CI") != nullptr) FAIL() << "Ghostscript is missing in CI";
        GTEST_SKIP() << "Ghostscript not installed";
    }
    const std::string ps = fresh_postscript_file();
    const auto owned = std::make_unique<DrawingContext>();
    DrawingContext& cx = *owned;
    colour_tables.plot_scale = 6.0f;  // picture units to 1/200 cm
    colour_tables.plot_origin_x = 0.0f;
    colour_tables.plot_origin_y = 0.0f;
    INTEP(PictureControl::mark);
    colour_state.current_main_colour = 1;
    colour_state.current_step = parameters.colour_steps;  // black
    PLOTTD(colour_state);
    StrokeText& t = stroke_text;
    t.m11 = t.m22 = 1.2f;
    t.step_x = t.step_y = 1.0f;
    const std::vector<int32_t> all = heads();
    for (size_t k = 0; k < all.size(); ++k) {
        t.glyph_code = all[k];
        // Sixteen glyphs to a row, 36 apart, with rows 62 apart going down. Glyph 17, for example,
        // is in column 1 of row 1, at (66, 498). Adding or moving a glyph in the table shifts
        // those after it and changes the reference picture.
        t.base_x = 30.0f + 36.0f * static_cast<float>(k % 16);
        t.base_y = 560.0f - 62.0f * static_cast<float>(k / 16);
        CHARAC(cx, 0, nullptr);
    }
    // The picture is ended before its file is copied or compared.
    INTEP(PictureControl::end);
    // The copy is made before the comparison, so the sheet is kept even when it does not match.
    // Without overwrite_existing, copy_file would throw on a sheet left by an earlier run.
    if (const char* keep = std::getenv("GITTRON_KEEP_PS")) std::filesystem::copy_file(ps, std::string(keep) + "/glyph_sheet.ps", std::filesystem::copy_options::overwrite_existing);
    test::expect_matches_golden(ps, "stroke_font_glyph_sheet", 72);
}

}  // namespace
}  // namespace gittron
