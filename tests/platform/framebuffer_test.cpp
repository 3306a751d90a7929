// Drawing into the framebuffers: lines, rectangles, read-back, regions, copies, text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "headless_fixture.hpp"
#include "platform/font_data.hpp"

namespace gittron {
namespace {

using FramebufferTest = HeadlessTest;
using Pixels = std::set<std::pair<int, int>>;

constexpr std::uint32_t white = RGB(255, 255, 255);

Pixels lit_pixels(int handle) {
    Pixels out;
    const std::uint32_t* p = region_pixels(handle);
    const int w = region_width(handle), h = region_height(handle);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (p[y * w + x]) out.insert({x, y});
    return out;
}

TEST_F(FramebufferTest, LinesDrawBothEndsAndStayCloseToTheIdealLine) {
    open_window(64, 48);
    struct Case { int x1, y1, x2, y2; } cases[] = {
        {5, 5, 5, 5},     // a dot
        {2, 3, 40, 3},    // horizontal
        {40, 3, 2, 3},    // reversed
        {7, 1, 7, 30},    // vertical
        {0, 0, 30, 30},   // diagonal
        {3, 40, 50, 10},  // shallow, upwards
        {10, 2, 14, 45},  // steep
        {60, 45, 1, 2},   // all signs reversed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        fill_rect(0, 0, 63, 47, 0);
        draw_line(c.x1, c.y1, c.x2, c.y2, white);
        const Pixels lit = lit_pixels(1);
        EXPECT_TRUE(lit.count({c.x1, c.y1}));
        EXPECT_TRUE(lit.count({c.x2, c.y2}));
        const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
        EXPECT_EQ(static_cast<int>(lit.size()), steps + 1);
        // Every pixel lies within half a pixel of the ideal line along the minor axis.
        const double len = std::hypot(c.x2 - c.x1, c.y2 - c.y1);
        for (auto [x, y] : lit) {
            if (len == 0) continue;
            const double dist = std::abs((c.x2 - c.x1) * (c.y1 - y) - (c.x1 - x) * (c.y2 - c.y1)) / len;
            EXPECT_LE(dist, 0.71) << x << "," << y;
        }
    }
}

TEST_F(FramebufferTest, ClippedLinesDrawExactlyTheVisiblePartOfTheWholeLine) {
    // Oracle: the same line drawn into a large region, shifted.
    const int big = create_region(2200, 2200);
    ASSERT_GT(big, 0);
    open_window(50, 40);
    struct Case { int x1, y1, x2, y2; } cases[] = {
        {-30, -7, 80, 55}, {70, -3, -20, 39}, {-100, 20, 200, 21}, {25, -500, 26, 900}, {-1000, -999, 1000, 1001},
        {60, 60, 100, 100},  // outside entirely
    };
    const int off = 1100;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        select_region(big);
        fill_rect(0, 0, 2199, 2199, 0);
        draw_line(c.x1 + off, c.y1 + off, c.x2 + off, c.y2 + off, white);
        Pixels expected;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x)
                if (get_pixel(x + off, y + off)) expected.insert({x, y});
        select_region(1);
        fill_rect(0, 0, 49, 39, 0);
        draw_line(c.x1, c.y1, c.x2, c.y2, white);
        EXPECT_EQ(lit_pixels(1), expected);
    }
    // Huge coordinates end quickly and draw the visible part.
    select_region(1);
    fill_rect(0, 0, 49, 39, 0);
    draw_line(-2000000000, 10, 2000000000, 10, white);
    EXPECT_EQ(lit_pixels(1).size(), 50u);
}

TEST_F(FramebufferTest, RectanglesTakeCornersInAnyOrderAndAreClipped) {
    open_window(20, 10);
    const int corners[][4] = {{2, 3, 6, 5}, {6, 5, 2, 3}, {2, 5, 6, 3}, {6, 3, 2, 5}};
    for (const auto& c : corners) {
        fill_rect(0, 0, 19, 9, 0);
        fill_rect(c[0], c[1], c[2], c[3], white);
        const Pixels lit = lit_pixels(1);
        EXPECT_EQ(lit.size(), 15u);  // 5 x 3, inclusive
        EXPECT_TRUE(lit.count({2, 3}) && lit.count({6, 5}));
    }
    fill_rect(0, 0, 19, 9, 0);
    fill_rect(-5, -5, 100, 1, white);
    EXPECT_EQ(lit_pixels(1).size(), 40u);
    fill_rect(0, 0, 19, 9, 0);
    fill_rect(30, 30, 40, 40, white);
    EXPECT_TRUE(lit_pixels(1).empty());
}

TEST_F(FramebufferTest, ReadBackGivesTheColourAndNegativeOutside) {
    open_window(8, 6);
    set_pixel(3, 2, RGB(1, 2, 3));
    EXPECT_EQ(get_pixel(3, 2), 0x010203);
    EXPECT_EQ(get_pixel(0, 0), 0);
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {8, 0}, {0, 6}, {100000, 100000}}) EXPECT_LT(get_pixel(x, y), 0);
    EXPECT_EQ(RGB(255, 128, 1), 0xff8001u);
}

TEST_F(FramebufferTest, RegionsAreSeparateAndCopyClipsToBoth) {
    open_window(10, 10);
    EXPECT_TRUE(create_region(2, 4, 3));
    ASSERT_TRUE(select_region(2));
    fill_rect(0, 0, 3, 2, RGB(9, 9, 9));
    set_pixel(0, 0, RGB(1, 1, 1));
    EXPECT_EQ(region_width(2), 4);
    select_region(1);
    EXPECT_EQ(get_pixel(0, 0), 0);  // region 1 untouched
    // Copy the whole of region 2 so that it hangs over the right edge of region 1.
    EXPECT_TRUE(copy_region(1, 8, 1, 2, 0, 0, 4, 3));
    EXPECT_EQ(get_pixel(8, 1), 0x010101);
    EXPECT_EQ(get_pixel(9, 3), 0x090909);
    EXPECT_EQ(get_pixel(7, 1), 0);
    EXPECT_EQ(get_pixel(8, 4), 0);
    // Back again, from a negative source corner.
    select_region(1);
    fill_rect(0, 0, 9, 9, 0);
    for (int x = 0; x < 10; ++x) set_pixel(x, 0, RGB(0, 0, x + 1));
    EXPECT_TRUE(copy_region(2, 0, 0, 1, -2, 0, 4, 1));
    select_region(2);
    EXPECT_EQ(get_pixel(0, 0), 0x010101);  // outside the source: unchanged
    EXPECT_EQ(get_pixel(2, 0), 1);
    EXPECT_EQ(get_pixel(3, 0), 2);
    // Overlapping copy within one region moves the rows intact.
    select_region(1);
    fill_rect(0, 0, 9, 9, 0);
    for (int y = 0; y < 5; ++y) set_pixel(0, y, RGB(0, 0, y + 1));
    EXPECT_TRUE(copy_region(1, 0, 2, 1, 0, 0, 1, 5));
    for (int y = 0; y < 5; ++y) EXPECT_EQ(get_pixel(0, y + 2), y + 1);
    // Deleting: the handle is gone; region 1 stays.
    delete_region(2);
    EXPECT_FALSE(select_region(2));
    delete_region(1);
    EXPECT_TRUE(select_region(1));
    const int h = create_region(5, 5);
    EXPECT_GE(h, 4);
    EXPECT_FALSE(copy_region(1, 0, 0, 77, 0, 0, 1, 1));
}

// A fill or a copy of one colour that meets what it would set already is skipped: whatever
// drew there since, by a pointer taken again after the region changes or by the calls, must
// be covered again.
TEST_F(FramebufferTest, FillsAndCopiesOfOneColourAgainCoverWhatWasDrawnSince) {
    open_window(12, 8);
    const std::uint32_t grey = RGB(2, 2, 2);
    auto all_of = [](int handle, std::uint32_t rgb) {
        const std::uint32_t* p = region_pixels(handle);
        for (int i = 0; i < region_width(handle) * region_height(handle); ++i)
            if (p[i] != rgb) return false;
        return true;
    };
    // Drawn by a pointer taken after the fill, and by one taken before it that its holder
    // takes again because the regions changed (as the screen preview does).
    int w = 0, h = 0;
    fill_rect(0, 0, 11, 7, grey);
    selected_region_pixels(w, h)[5] = white;
    fill_rect(0, 0, 11, 7, grey);
    EXPECT_TRUE(all_of(1, grey));
    std::uint32_t* held = selected_region_pixels(w, h);
    const std::uint64_t seen = region_changes;
    fill_rect(0, 0, 11, 7, grey);
    if (region_changes != seen) held = selected_region_pixels(w, h);
    held[7] = white;
    fill_rect(0, 0, 11, 7, grey);
    EXPECT_TRUE(all_of(1, grey));
    // Drawn by the calls, then a fill of a part around it.
    for (auto draw : {+[] { set_pixel(3, 3, white); }, +[] { draw_line(2, 2, 4, 4, white); },
                      +[] { fill_rect(3, 3, 3, 3, white); }}) {
        fill_rect(0, 0, 11, 7, grey);
        draw();
        fill_rect(1, 1, 5, 5, grey);
        EXPECT_TRUE(all_of(1, grey));
    }
    // Copies of a plain rectangle: into a region drawn on since, and out of one drawn on since.
    ASSERT_TRUE(create_region(2, 4, 3));
    fill_rect(0, 0, 11, 7, grey);
    ASSERT_TRUE(copy_region(2, 0, 0, 1, 2, 2, 4, 3));
    EXPECT_TRUE(all_of(2, grey));
    ASSERT_TRUE(select_region(2));
    set_pixel(1, 1, white);
    ASSERT_TRUE(copy_region(2, 0, 0, 1, 2, 2, 4, 3));
    EXPECT_TRUE(all_of(2, grey));
    ASSERT_TRUE(select_region(1));
    set_pixel(3, 3, white);
    ASSERT_TRUE(copy_region(2, 0, 0, 1, 2, 2, 4, 3));
    select_region(2);
    EXPECT_EQ(get_pixel(1, 1), 0xffffff);
    EXPECT_EQ(get_pixel(0, 0), 0x020202);
}

// Regions of several MiB are mapped in whole huge pages: sizes just above and below such a
// boundary start black, take pixels to their last one, and are freed and made again.
TEST_F(FramebufferTest, LargeRegionsStartBlackAndHoldTheirLastPixel) {
    struct Case { int w, h; } cases[] = {{1024, 512}, {1025, 512}, {1023, 512}, {1600, 1000}};
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(create_region(9, c.w, c.h));
            ASSERT_TRUE(select_region(9));
            EXPECT_EQ(get_pixel(c.w - 1, c.h - 1), 0) << c.w;
            fill_rect(0, c.h - 2, c.w - 1, c.h - 1, white);
            set_pixel(c.w - 1, c.h - 1, RGB(1, 2, 3));
            const std::uint32_t* p = region_pixels(9);
            EXPECT_EQ(p[static_cast<std::size_t>(c.w) * c.h - 1] & 0xffffffu, RGB(1, 2, 3)) << c.w;
            EXPECT_EQ(get_pixel(0, c.h - 2), static_cast<std::int32_t>(white)) << c.w;
            EXPECT_EQ(get_pixel(0, c.h - 3), 0) << c.w;
            delete_region(9);
        }
    }
    open_window(1025, 1030);
    fill_rect(1020, 1025, 1024, 1029, white);
    EXPECT_EQ(get_pixel(1024, 1029), static_cast<std::int32_t>(white));
}

// A large fill or copy into a region never written before is made in bands of rows on several
// threads when several may work: the pixels are those of the one-thread work, for any count
// and rectangle, and later fills and copies (on one thread) keep them the same.
TEST_F(FramebufferTest, FillsAndCopiesInBandsOnSeveralThreadsSetThePixelsOfTheOneThreadWork) {
    const char* before = std::getenv("GITTRON_THREADS");
    const std::string kept = before ? before : "";
    struct Rect {
        int x1, y1, x2, y2;
    } rects[] = {{0, 0, 1599, 999}, {1599, 999, 3, 1}, {-5, 7, 1200, 2000}, {10, 10, 10, 990}};
    const int w = 1600, h = 1000;
    for (const Rect& q : rects) {
        std::vector<std::uint32_t> oracle;
        for (const char* threads : {"1", "2", "3", "4", "8", "64"}) {
            setenv("GITTRON_THREADS", threads, 1);
            ASSERT_TRUE(create_region(9, w, h));
            ASSERT_TRUE(select_region(9));
            fill_rect(q.x1, q.y1, q.x2, q.y2, RGB(1, 2, 3));
            fill_rect(q.x1 + 1, q.y1, q.x2, q.y2 - 1, 0);
            ASSERT_TRUE(create_region(10, w, h));
            ASSERT_TRUE(create_region(11, w, h));
            ASSERT_TRUE(copy_region(10, 40, 30, 9, 0, 0, 700, 900));  // one colour: filled
            ASSERT_TRUE(select_region(9));
            draw_line(0, 0, 1599, 999, RGB(7, 8, 9));
            ASSERT_TRUE(copy_region(11, 900, -20, 9, 0, 0, 800, 1000));  // copied row by row
            ASSERT_TRUE(copy_region(11, 5, 6, 10, 0, 0, 1600, 1000));
            std::vector<std::uint32_t> got;
            for (const int handle : {9, 10, 11}) {
                const std::uint32_t* p = region_pixels(handle);
                got.insert(got.end(), p, p + static_cast<std::size_t>(w) * h);
                delete_region(handle);
            }
            if (oracle.empty()) oracle = got;
            EXPECT_TRUE(got == oracle) << threads << " threads, rectangle from " << q.x1 << "," << q.y1;
        }
    }
    if (before) setenv("GITTRON_THREADS", kept.c_str(), 1);
    else unsetenv("GITTRON_THREADS");
}

TEST_F(FramebufferTest, TextFillsOnlyGlyphPixelsWithinItsCells) {
    open_window(200, 60);
    struct Cell { int w, h; } cells[] = {{7, 16}, {7, 14}, {10, 18}, {4, 9}, {6, 12}};
    for (const Cell& c : cells) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        fill_rect(0, 0, 199, 59, 0);
        set_text_cell(c.w, c.h);
        bold_font(c.w == 10);
        draw_text("AA", 20, 10, white);
        const Pixels lit = lit_pixels(1);
        ASSERT_FALSE(lit.empty());
        for (auto [x, y] : lit) {
            EXPECT_GE(x, 20);
            EXPECT_LT(x, 20 + 2 * c.w);
            EXPECT_GE(y, 10);
            EXPECT_LT(y, 10 + c.h);
        }
        // The second A is the first moved by one cell.
        for (auto [x, y] : lit)
            if (x < 20 + c.w) {
                EXPECT_TRUE(lit.count({x + c.w, y}));
            }
        fill_rect(0, 0, 199, 59, 0);
        draw_text("   ", 20, 10, white);
        EXPECT_TRUE(lit_pixels(1).empty());
    }
    // The background is left alone, text is clipped at the edges.
    bold_font(false);
    set_text_cell(7, 16);
    fill_rect(0, 0, 199, 59, RGB(0, 0, 200));
    draw_text("W", -3, 50, white);
    EXPECT_EQ(get_pixel(199, 0), RGB(0, 0, 200));
}

TEST_F(FramebufferTest, CellsPickTheFontThatFits) {
    open_window(40, 40);
    set_text_cell(7, 16);
    set_text_cell(10, 18);
    fill_rect(0, 0, 39, 39, 0);
    draw_text("M", 0, 0, white);
    int widest = 0;
    for (auto [x, y] : lit_pixels(1)) widest = std::max(widest, x);
    EXPECT_GE(widest, 6);  // the 9x18 font, wider than the 7-pixel one
    EXPECT_EQ(text_cell_width(), 10);
    EXPECT_EQ(text_cell_height(), 18);
}

}  // namespace
}  // namespace gittron
