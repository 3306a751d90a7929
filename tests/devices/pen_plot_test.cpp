// Pen-plot primitives: moves and draws, polylines with collinear merging, scan-line runs
// and PCL raster rows.
#include <gtest/gtest.h>

#include "device_fixture.hpp"
#include "devices/colour_state.hpp"
#include "devices/pen_plot.hpp"

namespace gittron::test {
namespace {

void point(float x, float y, int pen_flag) {
    plot_layer.x = x;
    plot_layer.y = y;
    plot_layer.pen_flag = pen_flag;
}

class PenPlotTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        colour_tables.plot_scale = 2.0f;
        colour_tables.plot_origin_x = 10.0f;
        colour_tables.plot_origin_y = 20.0f;
        plot_layer.collinearity_tolerance = 0.5f;
        pen.pen_word = 1;
        NEWCOL();
        device_layer.lines_drawn = 0;
    }
    // Polyline through the points; returns the device lines it cost.
    static int polyline(std::initializer_list<std::pair<float, float>> points) {
        const int before = device_layer.lines_drawn;
        bool first = true;
        for (auto [x, y] : points) {
            point(x, y, 1);
            plot_layer.polyline_control = first ? 1 : 0;
            PLOTTC(colour_state);
            first = false;
        }
        plot_layer.polyline_control = -1;
        PLOTTC(colour_state);
        return device_layer.lines_drawn - before;
    }
};

TEST_F(PenPlotTest, PlottaMovesThenDrawsInDeviceUnits) {
    point(5, 5, 0);
    PLOTTA();
    EXPECT_EQ(plot_layer.pen_flag, 1);
    EXPECT_EQ(device_layer.pen_x, 20);
    EXPECT_EQ(device_layer.pen_y, 30);
    point(50, 5, 1);
    PLOTTA();
    EXPECT_EQ(device_layer.lines_drawn, 1);
    EXPECT_EQ(device_pixel(20, 30), palette_colour(1));
    EXPECT_EQ(device_pixel(110, 30), palette_colour(1));
    EXPECT_EQ(device_pixel(111, 30), palette_colour(0));
}

TEST_F(PenPlotTest, CollinearPointsCostOneLine) {
    EXPECT_EQ(polyline({{0, 0}, {10, 10}, {20, 20}}), 1);
    EXPECT_EQ(polyline({{0, 0}, {10, 10}, {20, 20}, {30, 10}}), 2);
    EXPECT_EQ(polyline({{40, 0}, {40, 30}, {40, 60}, {40, 90}}), 1);  // vertical: x = m y + c
    EXPECT_EQ(polyline({{5, 5}, {5, 5}, {5, 5}}), 1);                  // a repeated point
    // The bend of the second polyline is at the third point.
    EXPECT_EQ(device_pixel(50, 60), palette_colour(1));
    EXPECT_EQ(device_pixel(60, 50), palette_colour(1));
}

TEST_F(PenPlotTest, HiddenPointsEndThePolyline) {
    const int before = device_layer.lines_drawn;
    point(0, 0, 1);
    plot_layer.polyline_control = 1;
    PLOTTC(colour_state);
    point(10, 0, 1);
    PLOTTC(colour_state);
    point(20, 0, 0);  // pen flag 0: the pending run is drawn, the pen lifts
    PLOTTC(colour_state);
    point(30, 0, 1);
    PLOTTC(colour_state);
    plot_layer.polyline_control = -1;
    PLOTTC(colour_state);
    EXPECT_EQ(device_layer.lines_drawn - before, 2);
    EXPECT_EQ(device_pixel(10 + 2 * 15, 20), palette_colour(0));  // the gap between 10 and 20
}

TEST_F(PenPlotTest, ScanLineRunsDrawOnePointLate) {
    plot_layer.previous_y = 10;
    plot_layer.start_offset_x = -0.5f;
    plot_layer.end_offset_x = 0.5f;
    // A run of four points of one step: one move and one draw when it ends.
    for (float x : {10.f, 11.f, 12.f, 13.f}) {
        point(x, 10, 1);
        plot_layer.current_step = 3;
        PLOTTB(colour_state);
    }
    EXPECT_EQ(device_layer.lines_drawn, 0);
    point(14, 10, 0);
    PLOTTB(colour_state);
    EXPECT_EQ(device_layer.lines_drawn, 1);
    EXPECT_EQ(device_layer.pen_x, 36);  // 13 * 2 + 10 + 0.5
    // A run of one point: moves and draws to the same point plus the two offsets.
    point(30, 10, 1);
    PLOTTB(colour_state);
    point(31, 10, 0);
    PLOTTB(colour_state);
    EXPECT_EQ(device_layer.lines_drawn, 2);
    EXPECT_EQ(device_layer.pen_x, 70);
    EXPECT_EQ(plot_layer.pen_flag, 0);
}

TEST_F(PenPlotTest, ScanLineRunsChangeColourWithTheStep) {
    colour_state.colour_step_switch = 1;
    plot_layer.colour_base = 20;  // main colour 2
    plot_layer.previous_y = 50;
    const int steps[] = {4, 4, 9, 9, 9};
    float x = 0;
    for (int s : steps) {
        point(x++, 50, 1);
        plot_layer.current_step = s;
        PLOTTB(colour_state);
    }
    point(x, 50, 0);
    PLOTTB(colour_state);
    EXPECT_EQ(device_pixel(10, 120), palette_colour(24));
    EXPECT_EQ(device_pixel(16, 120), palette_colour(29));
}

// The row bytes are kept as the dots make them, also the values of line ends.
TEST_F(PenPlotTest, RasterRowBytesAreKeptAsTheDotsMakeThem) {
    select_device(4, 11, 2);
    auto row = [](std::initializer_list<int> dots) {
        dot_raster.row_start_column = 1;
        dot_raster.row_end_column = static_cast<int>(dots.size()) + 1;
        int column = 1;
        for (int d : dots) {
            dot_raster.raster_column = column++;
            plot_layer.pen_flag = d;
            PLOTTE();
        }
        dot_raster.raster_column = dot_raster.row_end_column;
        PLOTTE();
    };
    row({0, 0, 0, 0, 1, 1, 0, 1, /**/ 0, 0, 0, 0, 1, 0, 1, 0, /**/ 0, 0, 0, 1, 1, 0, 1, 0, /**/ 1, 1, 1});
    ASSERT_EQ(dot_raster.row_byte_count, 4);
    EXPECT_EQ(dot_raster.row[1], 13);
    EXPECT_EQ(dot_raster.row[2], 10);
    EXPECT_EQ(dot_raster.row[3], 26);
    EXPECT_EQ(dot_raster.row[4], 224);  // the partly filled last byte
    row({0, 0, 0, 1, 1, 0, 1, 1});
    EXPECT_EQ(dot_raster.row_byte_count, 1);
    EXPECT_EQ(dot_raster.row[1], 27);
}

}  // namespace
}  // namespace gittron::test
