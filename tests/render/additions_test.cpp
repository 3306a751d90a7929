// The 2-D additions on the screen device: dashes that stay within their segment (and the
// dash settings that leave no gaps drawn solid), a point list longer than the polygon
// keeps, texts with scripts, accents and blanks, the atom-group outline against a convex
// hull, and the words an addition changes coming back on every way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "../devices/device_fixture.hpp"
#include "common/atom_table.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "common/selection_lists.hpp"
#include "devices/pen_plot.hpp"
#include "platform/headless.hpp"
#include "render/addition/additions.hpp"
#include "render/ball/outline_polygon.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "shell/character_table.hpp"
#include "shell/command_reader.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {
namespace {

struct Drawn {
    float x, y;
    int32_t pen;
};

struct Segment {
    float x0, y0, x1, y1;
};

std::vector<Drawn>& drawn() {
    static std::vector<Drawn> d;
    return d;
}
void record(int32_t, float x, float y, int32_t pen) { drawn().push_back({x, y, pen}); }

// Lines drawn (a move followed by draws) as segments.
std::vector<Segment> segments() {
    std::vector<Segment> out;
    const std::vector<Drawn>& d = drawn();
    for (size_t i = 1; i < d.size(); ++i) {
        if (d[i].pen == 1) out.push_back({d[i - 1].x, d[i - 1].y, d[i].x, d[i].y});
    }
    return out;
}

class Additions : public test::DeviceTest {
protected:
    void SetUp() override {
        width_ = 1280;
        height_ = 1024;
        test::DeviceTest::SetUp();
        set_start_up_characters();
        drawn().clear();
        point_observer = &record;
        parameters.line_work_count = 1.0f;
        parameters.dash_period = 0;
        parameters.dash_length = 0;
        ps_ = picture_scale();
    }
    void TearDown() override {
        point_observer = nullptr;
        test::DeviceTest::TearDown();
    }
    // One addition of the X group's form: the real arguments (cm) and integer argument 3.
    static void add(int mode, float a1, float a2, int32_t i3 = 0) {
        CommandReaderBlock& r = command_reader;
        r.real_arguments[1] = a1;
        r.real_arguments[2] = a2;
        r.real_arguments[3] = static_cast<float>(i3);
        r.integer_arguments[1] = static_cast<int32_t>(a1);
        r.integer_arguments[2] = static_cast<int32_t>(a2);
        r.integer_arguments[3] = i3;
        r.argument_count = 3;
        ADDPL(mode);
    }
    static void text(const std::string& t, float a1, float a2) {
        command_reader.title_buffer.assign(t);
        add(10, a1, a2);
    }
    float ps_ = 1.0f;
};

TEST_F(Additions, DashesStayWithinTheirSegmentAndGaplessSettingsDrawSolid) {
    struct Case {
        int32_t period, length;
        bool dashed;
    };
    // Period 0 or 1 is solid; a dash as long as the period or longer, or of no length,
    // leaves no gap and is drawn solid too; 0.75 of the period still leaves gaps.
    const Case cases[] = {{0, 0, false}, {1, 5, false}, {20, 10, true}, {20, 15, true},
                          {20, 20, false}, {20, 60, false}, {20, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.period) + " " + std::to_string(c.length));
        drawn().clear();
        parameters.dash_period = c.period;
        parameters.dash_length = c.length;
        add(5, 2.0f, 3.0f);
        add(6, 12.0f, 3.0f);
        const std::vector<Segment> s = segments();
        ASSERT_FALSE(s.empty());
        const float x0 = 2.0f * ps_, x1 = 12.0f * ps_;
        float ink = 0.0f;
        for (const Segment& g : s) {
            EXPECT_GE(std::min(g.x0, g.x1), x0 - 0.01f);
            EXPECT_LE(std::max(g.x0, g.x1), x1 + 0.01f);
            EXPECT_NEAR(g.y0, 3.0f * ps_, 0.01f);
            ink += std::fabs(g.x1 - g.x0);
        }
        if (c.dashed) {
            EXPECT_GT(s.size(), 3u);
            EXPECT_LT(ink, 0.9f * (x1 - x0));
        } else {
            EXPECT_EQ(s.size(), 1u);
            EXPECT_NEAR(ink, x1 - x0, 0.01f);
        }
    }
}

TEST_F(Additions, ParallelLinesLieSymmetricAboutTheSegment) {
    parameters.line_work_count = 3.0f;  // INT(3 + 0.8) = 3 lines
    add(5, 2.0f, 3.0f);
    add(6, 12.0f, 3.0f);
    const std::vector<Segment> s = segments();
    ASSERT_EQ(s.size(), 3u);
    const float spacing = device_table.line_width * ps_;
    EXPECT_NEAR(s[0].y0, 3.0f * ps_ - spacing, 0.01f);
    EXPECT_NEAR(s[1].y0, 3.0f * ps_, 0.01f);
    EXPECT_NEAR(s[2].y0, 3.0f * ps_ + spacing, 0.01f);
}

TEST_F(Additions, ClosedListFillsItsPolygonAndALongListIsCutToTheStoredPoints) {
    add(5, 2.0f, 2.0f);
    add(6, 6.0f, 2.0f);
    add(6, 6.0f, 6.0f);
    add(6, 2.0f, 6.0f, 1);
    EXPECT_EQ(addition_state.points_cut, 0);
    EXPECT_FLOAT_EQ(outline_polygon.x[5], 2.0f * ps_);
    EXPECT_FLOAT_EQ(outline_polygon.y[5], 2.0f * ps_);
    // The closing side runs back to the first point (the fill's rows are horizontal).
    const std::vector<Segment> sides = segments();
    const auto vertical = [&](float x) {
        return std::count_if(sides.begin(), sides.end(), [&](const Segment& g) {
            return std::fabs(g.x0 - x) < 0.01f && std::fabs(g.x1 - x) < 0.01f && std::fabs(g.y1 - g.y0) > 1.0f;
        });
    };
    EXPECT_EQ(vertical(2.0f * ps_), 1);
    EXPECT_EQ(vertical(6.0f * ps_), 1);
    // The fill inked the inside.
    EXPECT_NE(device_pixel(static_cast<int>(4.0f * ps_), static_cast<int>(4.0f * ps_)), palette_colour(0));

    // 600 points on a circle: the polygon keeps 499 of them and closes through the first.
    take_shown_text();
    const float cx = 8.0f, cy = 8.0f, r = 4.0f;
    for (int k = 0; k < 600; ++k) {
        const float a = static_cast<float>(k) * 6.2831853f / 600.0f;
        add(k == 0 ? 5 : 6, cx + r * std::cos(a), cy + r * std::sin(a), k == 599 ? 1 : 0);
    }
    EXPECT_EQ(addition_state.point_count, 600);
    EXPECT_EQ(addition_state.points_cut, 1);
    EXPECT_FLOAT_EQ(outline_polygon.x[500], (cx + r) * ps_);
    EXPECT_FLOAT_EQ(outline_polygon.y[500], cy * ps_);
    EXPECT_NE(take_shown_text().find("Too many points"), std::string::npos);
}

TEST_F(Additions, ArrowLineEndsWhereItsHeadBegins) {
    add(5, 2.0f, 3.0f);
    add(6, 12.0f, 3.0f, 2);
    const std::vector<Segment> s = segments();
    ASSERT_FALSE(s.empty());
    const float w = static_cast<float>(std::max(1, static_cast<int>(device_table.line_width * ps_ + 0.234f)));
    const float head = 2.5f * w * (1.5f + parameters.arrow_width_term);
    EXPECT_NEAR(s[0].x0, 2.0f * ps_, 0.05f);
    EXPECT_NEAR(s[0].x1, 12.0f * ps_ - head, 0.05f);
    // The head is filled up to the point.
    EXPECT_NE(device_pixel(static_cast<int>(12.0f * ps_ - 2.0f), static_cast<int>(3.0f * ps_)), palette_colour(0));
}

// Extent of what a text draws in x or, with along_y, in y (device units).
float drawn_extent(bool along_y) {
    float lo = 1e9f, hi = -1e9f;
    for (const Drawn& d : drawn()) {
        lo = std::min(lo, along_y ? d.y : d.x);
        hi = std::max(hi, along_y ? d.y : d.x);
    }
    return hi - lo;
}
float drawn_height() { return drawn_extent(true); }
float drawn_width() { return drawn_extent(false); }

TEST_F(Additions, TextScriptsAccentsAndBlanks) {
    parameters.text_copies_across = parameters.text_copies_up = 1.0f;
    text("2", 4.0f, 4.0f);
    const float full = drawn_height();
    drawn().clear();
    text("_2", 4.0f, 4.0f);
    EXPECT_NEAR(drawn_height(), 0.6f * full, 0.1f * full);

    // An accent goes over the glyph before without advancing; it lies above that glyph.
    drawn().clear();
    text("a", 4.0f, 4.0f);
    const float width = drawn_width();
    float top = -1e9f;
    for (const Drawn& d : drawn()) top = std::max(top, d.y);
    drawn().clear();
    text("a&\"", 4.0f, 4.0f);
    EXPECT_NEAR(drawn_width(), width, 0.5f);
    const auto above = std::count_if(drawn().begin(), drawn().end(), [&](const Drawn& d) { return d.y > top + 1.0f; });
    EXPECT_GE(above, 4) << top << " " << drawn().size();  // the two dots, each a short stroke

    // A text of blanks draws nothing and leaves the text position.
    drawn().clear();
    const float next_x = addition_state.next_line_x, next_y = addition_state.next_line_y;
    text("     ", 9.0f, 9.0f);
    EXPECT_TRUE(drawn().empty());
    EXPECT_FLOAT_EQ(addition_state.next_line_x, next_x);
    EXPECT_FLOAT_EQ(addition_state.next_line_y, next_y);

    // A text at given points leaves the text position and the cursor alone; one on the next
    // line (a negative first argument) starts at the text position and moves it, and the
    // cursor with it, to the line below.
    const float text_x = addition_state.next_line_x, text_y = addition_state.next_line_y;
    device_table.cursor_device_x = device_table.cursor_device_y = 7;
    text("H", 4.0f, 10.0f);
    EXPECT_FLOAT_EQ(addition_state.next_line_x, text_x);
    EXPECT_FLOAT_EQ(addition_state.next_line_y, text_y);
    EXPECT_EQ(device_table.cursor_device_x, 7);
    EXPECT_EQ(device_table.cursor_device_y, 7);
    set_text_position(4.0f, 10.0f);
    drawn().clear();
    text("I", -3.0f, 0.0f);
    ASSERT_FALSE(drawn().empty());
    EXPECT_NEAR(addition_state.next_line_x, 4.0f * ps_, 1.0f);
    EXPECT_LT(addition_state.next_line_y, 10.0f * ps_);
    EXPECT_EQ(device_table.cursor_device_x, static_cast<int32_t>(addition_state.next_line_x));
    EXPECT_EQ(device_table.cursor_device_y, static_cast<int32_t>(addition_state.next_line_y));
}

TEST_F(Additions, UndefinedModesDrawNothingAndChangedWordsComeBack) {
    for (int mode : {3, -3, 4, 7, -7, 9}) {
        add(mode, 2.0f, 3.0f);
        EXPECT_TRUE(drawn().empty()) << mode;
    }
    const float scale = colour_tables.plot_scale, origin = colour_tables.plot_origin_x;
    const float width = device_table.line_width;
    parameters.line_work_count = 3.0f;
    add(5, 2.0f, 3.0f);
    add(6, 9.0f, 3.0f, 2);
    text("H_2_O", 4.0f, 4.0f);
    add(1, 0.0f, 0.0f, 1);
    EXPECT_FLOAT_EQ(colour_tables.plot_scale, scale);
    EXPECT_FLOAT_EQ(colour_tables.plot_origin_x, origin);
    EXPECT_FLOAT_EQ(device_table.line_width, width);
    EXPECT_FLOAT_EQ(parameters.line_work_count, 3.0f);
}

TEST_F(Additions, EscStopsATextAfterItsGlyphAndTheWordsComeBack) {
    parameters.text_copies_across = parameters.text_copies_up = 1.0f;
    text("H", 4.0f, 4.0f);
    const size_t one_glyph = drawn().size();
    drawn().clear();
    const float scale = colour_tables.plot_scale, width = device_table.line_width;
    headless::inject_key(27);
    text("HHHH", 4.0f, 4.0f);
    EXPECT_EQ(control_block.status, 1);
    EXPECT_EQ(drawn().size(), one_glyph);
    EXPECT_FLOAT_EQ(colour_tables.plot_scale, scale);
    EXPECT_FLOAT_EQ(device_table.line_width, width);
    EXPECT_FLOAT_EQ(parameters.text_copies_across, 1.0f);
    control_block.status = 0;
}

// Convex hull of points (monotone chain), counter-clockwise, without collinear points.
std::vector<int> hull_of(const std::vector<std::pair<float, float>>& p) {
    std::vector<int> idx(p.size());
    for (size_t i = 0; i < p.size(); ++i) idx[i] = static_cast<int>(i);
    std::sort(idx.begin(), idx.end(), [&](int a, int b) { return p[a] < p[b]; });
    auto cross = [&](int o, int a, int b) {
        return (p[a].first - p[o].first) * (p[b].second - p[o].second) -
               (p[a].second - p[o].second) * (p[b].first - p[o].first);
    };
    std::vector<int> h(2 * p.size());
    size_t k = 0;
    for (int i : idx) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], i) <= 0) --k;
        h[k++] = i;
    }
    for (size_t j = idx.size() - 1, t = k + 1; j-- > 0;) {
        const int i = idx[j];
        while (k >= t && cross(h[k - 2], h[k - 1], i) <= 0) --k;
        h[k++] = i;
    }
    h.resize(k - 1);
    return h;
}

class AtomGroupOutline : public Additions {
protected:
    void put(int i, float x, float y, bool selected) {
        atom_table.element_code[i] = selected ? -600 : 600;
        atom_table.colour_code[i] = 1005;
        atom_table.x[i] = x;
        atom_table.y[i] = y;
        atom_table.z[i] = 0.0f;
        atom_table.radius[i] = 0.5f;
    }
    void select_form(int32_t i1) {
        command_reader.hide_mark = 1;
        command_reader.command_variant_flag = 1;
        command_reader.integer_arguments[1] = i1;
        scale_factor() = 0.5f;
        picture_origin_x() = 10.0f;
        picture_origin_y() = 8.0f;
    }
    float dev_x(float x) const { return (x * 0.5f + 10.0f) * ps_; }
    float dev_y(float y) const { return (y * 0.5f + 8.0f) * ps_; }
};

TEST_F(AtomGroupOutline, ConvexOutlineMatchesTheHullWithinItsSampling) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-6.0f, 6.0f);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        const int n = 5 + trial * 3;
        std::vector<std::pair<float, float>> pts;
        for (int i = 1; i <= n; ++i) {
            const float x = pos(rng), y = pos(rng);
            put(i, x, y, true);
            pts.emplace_back(x, y);
        }
        put(n + 1, 100.0f, 100.0f, false);  // not selected: never part of the outline
        atom_table.atom_count = n + 1;
        select_form(1);
        float x = 0.0f, y = 0.0f;
        int32_t count = 0;
        XLRATM(x, y, count);
        const std::vector<int> hull = hull_of(pts);
        // Every corner is a hull vertex, each once.
        std::vector<int> corners;
        for (int32_t k = 1; k <= count; ++k) {
            int found = -1;
            for (int h : hull)
                if (std::fabs(dev_x(pts[h].first) - outline_polygon.x[k]) < 1e-3f &&
                    std::fabs(dev_y(pts[h].second) - outline_polygon.y[k]) < 1e-3f) found = h;
            ASSERT_GE(found, 0) << "corner " << k << " is not on the hull";
            EXPECT_EQ(std::count(corners.begin(), corners.end(), found), 0);
            corners.push_back(found);
        }
        // A hull vertex is missed only when its outward normals span less than the 2-degree
        // sampling step.
        for (size_t h = 0; h < hull.size(); ++h) {
            if (std::count(corners.begin(), corners.end(), hull[h]) != 0) continue;
            const auto& a = pts[hull[(h + hull.size() - 1) % hull.size()]];
            const auto& b = pts[hull[h]];
            const auto& c = pts[hull[(h + 1) % hull.size()]];
            const float turn = std::fabs(std::atan2((b.first - a.first) * (c.second - b.second) - (b.second - a.second) * (c.first - b.first),
                                                    (b.first - a.first) * (c.first - b.first) + (b.second - a.second) * (c.second - b.second)));
            EXPECT_LT(turn, 2.0f * 3.14159265f / 180.0f) << "hull vertex " << hull[h] << " missed";
        }
        // Corners run by increasing angle about the centroid.
        float cx = 0.0f, cy = 0.0f;
        for (const auto& p : pts) cx += p.first, cy += p.second;
        cx /= static_cast<float>(n), cy /= static_cast<float>(n);
        float last = -1.0f;
        for (int c : corners) {
            float a = std::atan2(pts[c].second - cy, pts[c].first - cx);
            if (a < 0.0f) a += 2.0f * 3.14159265f;
            EXPECT_GT(a, last);
            last = a;
        }
        EXPECT_EQ(command_reader.argument_count, 0);
    }
}

TEST_F(AtomGroupOutline, PerspectiveOfEitherSignProjectsTheGroup) {
    put(1, 2.0f, 1.0f, true);
    atom_table.z[1] = 5.0f;
    atom_table.atom_count = 1;
    parameters.viewing_distance = 10.0f;
    // Flag: off, on, on with the reversed sign (a negative viewing distance typed).
    const int32_t flags[] = {0, 1, -1};
    float centre_x[3] = {};
    for (int k = 0; k < 3; ++k) {
        parameters.perspective_flag = flags[k];
        select_form(1);
        command_reader.command_variant_flag = 0;
        float x = 0.0f, y = 0.0f;
        int32_t n = 0;
        XLRATM(x, y, n);
        centre_x[k] = x;
    }
    EXPECT_FLOAT_EQ(centre_x[0], 2.0f * 0.5f + 10.0f);
    EXPECT_FLOAT_EQ(centre_x[1], 2.0f / 0.5f * 0.5f + 10.0f);
    EXPECT_FLOAT_EQ(centre_x[2], centre_x[1]);
}

TEST_F(AtomGroupOutline, CentroidFoundListAndSmallGroups) {
    put(1, 2.0f, 0.0f, true);
    put(2, -2.0f, 4.0f, true);
    put(3, 9.0f, 9.0f, false);
    atom_table.atom_count = 3;
    float x = 1.0f, y = 1.0f;
    int32_t n = 7;
    // No selection: nothing.
    command_reader.hide_mark = 0;
    XLRATM(x, y, n);
    EXPECT_EQ(n, 0);
    EXPECT_FLOAT_EQ(x, 0.0f);
    // The centroid in cm on the page.
    select_form(1);
    command_reader.command_variant_flag = 0;
    XLRATM(x, y, n);
    EXPECT_FLOAT_EQ(x, 0.0f * 0.5f + 10.0f);
    EXPECT_FLOAT_EQ(y, 2.0f * 0.5f + 8.0f);
    // Two atoms: two corners, by angle from their midpoint.
    select_form(1);
    XLRATM(x, y, n);
    ASSERT_EQ(n, 2);
    EXPECT_FLOAT_EQ(outline_polygon.x[1], dev_x(-2.0f));
    EXPECT_FLOAT_EQ(outline_polygon.x[2], dev_x(2.0f));
    // The found-atom list in its order; a zero entry is skipped.
    found_atoms.count = 3;
    found_atoms.atoms[1] = 2;
    found_atoms.atoms[2] = 0;
    found_atoms.atoms[3] = 1;
    select_form(0);
    XLRATM(x, y, n);
    ASSERT_EQ(n, 2);
    EXPECT_FLOAT_EQ(outline_polygon.y[1], dev_y(4.0f));
    EXPECT_FLOAT_EQ(outline_polygon.y[2], dev_y(0.0f));
    // ATOMXR counts past the capacity and stores nothing there.
    n = 500;
    const float kept = outline_polygon.x[500];
    ATOMXR(1.0f, 1.0f, n);
    EXPECT_EQ(n, 501);
    EXPECT_FLOAT_EQ(outline_polygon.x[500], kept);
}

}  // namespace
}  // namespace gittron
