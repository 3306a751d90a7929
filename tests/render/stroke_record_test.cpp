// Stroke records: pen-plot calls recorded and then replayed through the sink give the same
// device output, the same pen-plot, colour and origin words and the same observed points as
// the calls made at once, on every plot device.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../devices/device_fixture.hpp"
#include "common/pen_words.hpp"
#include "devices/colour_state.hpp"
#include "devices/pen_plot.hpp"
#include "render/picture/emit.hpp"
#include "render/picture/pen_plot_front.hpp"
#include "render/picture/scope_guard.hpp"
#include "render/picture/stroke_record.hpp"

namespace gittron::test {
namespace {

std::vector<std::string> observed;

void log_point(int32_t atom, float x, float y, int32_t pen) {
    observed.push_back(std::to_string(atom) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                       std::to_string(pen));
}

// The device calls as the device layer tells them, with the pen words they read.
void log_device_call(DeviceCall call, int op) {
    observed.push_back(std::string(1, static_cast<char>(call)) + " " + std::to_string(op) + " " +
                       std::to_string(pen.pen_word) + " " + std::to_string(pen.move_x) + " " +
                       std::to_string(pen.draw_x) + " " + std::to_string(pen.draw_y));
}

template <class T>
std::string bytes_of(const T& t) {
    static_assert(std::is_trivially_copyable_v<T>);
    return std::string(reinterpret_cast<const char*>(&t), sizeof t);
}

// One polyline through k points on a parabola, with a hidden stretch and changing steps.
void polyline(DrawingContext& cx, float shift) {
    PlotLayer& p = plot_layer;
    for (int k = 0; k < 14; ++k) {
        p.x = shift + 5.0f + 3.0f * static_cast<float>(k);
        p.y = 7.0f + 0.3f * static_cast<float>(k * k);
        p.hidden = k == 5 || k == 6 ? 1 : 0;
        p.current_step = k / 4;
        p.polyline_control = k == 0 ? 1 : 0;
        emit_polyline_point(cx, colour_state);
    }
    p.polyline_control = -1;
    emit_polyline_point(cx, colour_state);
}

// What a ball hands to the pen-plot layer: colours, the tolerance, polylines with colour
// steps switched on and off and the plot origin shifted under guards (as the highlight
// passes do), dot rows with their run offsets, raster rows on a raster printer, wire points.
// Also notes the raster row's byte count after each sample, which the dot shaders read.
void draw_strokes(DrawingContext& cx, bool raster, std::vector<int32_t>& row_bytes) {
    PlotLayer& p = plot_layer;
    ColourState& c = colour_state;
    c.current_main_colour = 2;
    c.current_step = 1;
    PLOTTD(colour_state);
    set_collinearity_tolerance(0.4f);
    for (int steps : {1, 0}) {
        RestoreOnExit<int32_t> keep(c.colour_step_switch);
        c.colour_step_switch = steps;
        polyline(cx, 0.0f);
    }
    {
        RestoreOnExit<float> keep_x(colour_tables.plot_origin_x);
        colour_tables.plot_origin_x += 1.5f;
        polyline(cx, 2.0f);
    }
    p.start_offset_x = 0.5f;
    p.inner_offset_x = p.end_offset_x = 0.25f;
    c.colour_step_switch = 1;
    const int columns = raster ? 8300 : 40;  // a raster row longer than the row's bytes
    for (int row = 0; row < 3; ++row) {
        if (row == 2) p.end_offset_y = 0.75f;
        p.pen_flag = 0;
        start_plot_row();
        p.previous_y = 30.0f + static_cast<float>(row);
        dot_raster.row_start_column = 1;
        dot_raster.row_end_column = columns;
        for (int i = 1; i <= columns; ++i) {
            dot_raster.raster_column = i;
            dot_raster.dot_x = 10 + i % 700;
            dot_raster.dot_y = 40 + row;
            p.x = 3.0f + 0.7f * static_cast<float>(i % 700);
            // The first row ends on a set sample: the next row start must cut the run.
            p.pen_flag = i == columns ? (row == 0 ? 1 : 0) : (i * 7) % 5 != 0 ? 1 : 0;
            p.current_step = (i / 3) % 4;
            emit_row_sample(cx, colour_state, raster);
            row_bytes.push_back(raster_row_bytes());
        }
    }
    // Scan lines whose y differs from the line before only in its sign, steps below 0 and
    // above 127 and a pen flag above 1 among points on one line: each kept exactly.
    for (const float y : {0.0f, -0.0f, -0.0f}) {
        if (raster) break;
        p.pen_flag = 0;
        start_plot_row();
        p.previous_y = y;
        for (int i = 1; i <= 7; ++i) {
            p.x = 2.0f * static_cast<float>(i);
            p.pen_flag = i == 3 ? 2 : i == 7 ? 0 : 1;
            p.current_step = i == 2 ? -1 : i == 4 ? 130 : i == 5 ? 127 : i == 6 ? 128 : i;
            emit_row_sample(cx, colour_state, raster);
            row_bytes.push_back(raster_row_bytes());
        }
    }
    c.colour_step_switch = 0;
    if (raster) {
        plot_raster_page(PictureControl::raster_off);
        plot_raster_page(PictureControl::raster_on);
    }
    c.current_main_colour = 3;
    c.current_step = 2;
    PLOTTD(colour_state);
    p.x = p.y = 1.0f;
    p.pen_flag = 0;
    emit_wire_point(cx);
    p.x = 40.0f;
    p.y = 50.0f;
    emit_wire_point(cx);
    set_collinearity_tolerance(0.1f);
    // Last, a guarded change with nothing after it: the words go back with the guard.
    RestoreOnExit<int32_t> keep(c.colour_step_switch);
    RestoreOnExit<float> keep_y(colour_tables.plot_origin_y);
    c.colour_step_switch = 1;
    colour_tables.plot_origin_y -= 2.0f;
    polyline(cx, 1.0f);
}

struct Device {
    const char* name;
    int number, resolution, arguments;
    bool raster;
};

class StrokeRecordTest : public PlotDeviceTest {
protected:
    void TearDown() override {
        point_observer = nullptr;
        device_call_observer = nullptr;
        PlotDeviceTest::TearDown();
    }
    // Everything the strokes leave: the plot file, the words, the observed points.
    std::vector<std::string> draw(const Device& d, bool recorded, bool observe_calls = false) {
        TearDown();
        SetUp();
        select_device(d.number, d.resolution, d.arguments);
        EXPECT_EQ(control_block.status, 0) << d.name;
        const std::string path = unit_path(control_block.plot_file_unit);
        colour_tables.plot_scale = 2.0f;
        colour_tables.plot_origin_x = 10.0f;
        colour_tables.plot_origin_y = 20.0f;
        observed.clear();
        point_observer = log_point;
        if (observe_calls) device_call_observer = log_device_call;
        std::vector<int32_t> row_bytes;
        const auto owned = std::make_unique<DrawingContext>();
        DrawingContext& cx = *owned;
        if (recorded) {
            Recorder recorder;
            recorder.begin(dot_raster, colour_state);
            {
                StrokeRecording on(recorder);
                draw_strokes(cx, d.raster, row_bytes);
            }
            replay(recorder.finish(), pen_plot_sink(), colour_state);
        } else {
            draw_strokes(cx, d.raster, row_bytes);
        }
        point_observer = nullptr;
        device_call_observer = nullptr;
        std::vector<std::string> left = {
            bytes_of(static_cast<const PenPlotInputs&>(plot_layer)),
            bytes_of(static_cast<const PenPlotOutputs&>(plot_layer)),
            bytes_of(dot_raster),
            bytes_of(pen),
            bytes_of(colour_state),
            bytes_of(colour_tables.plot_origin_x) + bytes_of(colour_tables.plot_origin_y),
            bytes_of(device_layer),
            std::string(reinterpret_cast<const char*>(row_bytes.data()), row_bytes.size() * sizeof(int32_t)),
        };
        for (const std::string& s : observed) left.push_back(s);
        INTEP(PictureControl::end);
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_GT(text.str().size(), 200u) << d.name;
        left.push_back(std::regex_replace(text.str(), std::regex("%%CreationDate:[^\n]*"), ""));
        return left;
    }
};

// The replay hands a dot row's points to the writer it looked up once; while a test
// observes the device calls, every call is told as the device layer tells it.
TEST_F(StrokeRecordTest, ReplayTellsAnObserverEveryDeviceCallAsDrawingAtOnce) {
    for (const Device& d : {Device{"PostScript", 6, 1, 3, false}, Device{"HP-GL", 3, 1, 2, false}}) {
        const auto at_once = draw(d, false, true);
        const auto replayed = draw(d, true, true);
        ASSERT_GT(at_once.size(), 200u) << d.name << ": device calls";
        EXPECT_TRUE(at_once == replayed) << d.name;
    }
}

TEST_F(StrokeRecordTest, ReplayGivesTheSameOutputAndWordsAsDrawingAtOnce) {
    const Device devices[] = {
        {"HP-GL", 3, 1, 2, false},
        {"PCL raster", 4, 11, 2, true},
        {"HP-GL/2", 5, 1, 2, false},
        {"PostScript", 6, 1, 3, false},
        {"metafile", 7, 1, 2, false},
    };
    const char* what[] = {"pen-plot inputs", "pen-plot outputs", "dot raster", "pen words", "colour words",
                          "plot origin",     "device layer",     "raster row bytes"};
    for (const Device& d : devices) {
        const auto at_once = draw(d, false);
        const auto replayed = draw(d, true);
        ASSERT_EQ(at_once.size(), replayed.size()) << d.name << ": observed points";
        ASSERT_GT(at_once.size(), 40u) << d.name;
        for (std::size_t k = 0; k < at_once.size(); ++k)
            EXPECT_TRUE(at_once[k] == replayed[k])
                << d.name << ": " << (k < std::size(what) ? what[k] : k + 1 < at_once.size() ? "observed point" : "plot file");
    }
}

// A guard that shifts the origin and switches colour steps on around the last call of a
// record: the replayed call sees the shifted words, and after the replay the words are again
// what the drawer left when the guard ended.
TEST_F(StrokeRecordTest, GuardedStepsAndOriginAreReplayedAndPutBack) {
    select_device(6, 1, 3);
    colour_tables.plot_scale = 1.0f;
    colour_tables.plot_origin_x = 10.0f;
    colour_tables.plot_origin_y = 20.0f;
    colour_state.colour_step_switch = 0;
    pen.move_x = -1.0f;
    Recorder recorder;
    recorder.begin(dot_raster, colour_state);
    {
        StrokeRecording on(recorder);
        RestoreOnExit<int32_t> keep_steps(colour_state.colour_step_switch);
        RestoreOnExit<float> keep_x(colour_tables.plot_origin_x);
        colour_state.colour_step_switch = 1;
        colour_tables.plot_origin_x = 110.0f;
        for (int k = 0; k < 2; ++k) {  // a line's first two points: the second selects its step
            plot_layer.x = 5.0f + static_cast<float>(k);
            plot_layer.y = 6.0f;
            plot_layer.pen_flag = 1;
            plot_layer.current_step = 2;
            plot_layer.polyline_control = k == 0 ? 1 : 0;
            PLOTTC(colour_state);
        }
    }
    EXPECT_EQ(pen.move_x, -1.0f) << "the recorder drew";
    plot_layer.previous_step = 0;
    replay(recorder.finish(), pen_plot_sink(), colour_state);
    EXPECT_EQ(pen.move_x, 116.0f);
    EXPECT_EQ(pen.move_y, 26.0f);
    EXPECT_EQ(plot_layer.previous_step, 2) << "the line's colour step was not selected";
    EXPECT_EQ(colour_state.colour_step_switch, 0);
    EXPECT_EQ(colour_tables.plot_origin_x, 10.0f);
    EXPECT_EQ(colour_tables.plot_origin_y, 20.0f);
}

// A front's strokes: the same file and words whether drawn straight or recorded and replayed,
// and recording reads its colour words and plot origin from the front and writes no global.
void front_strokes(PenPlotFront& plot) {
    ColourState& c = plot.colours();
    plot.set_origin(110.0f, plot.origin_y);  // a highlight pass's shift
    plot.set_steps(1);
    c.current_main_colour = 2;
    c.current_step = 3;
    plot.d();
    plot.set_tolerance(0.5f);
    for (int k = 0; k < 6; ++k) {
        plot.in.x = 5.0f + static_cast<float>(k);
        plot.in.y = 6.0f + static_cast<float>(k * k) * 0.1f;
        plot.in.current_step = 1 + k % 3;
        plot.in.polyline_control = k == 0 ? 1 : 0;
        plot.c();
    }
    plot.in.polyline_control = -1;
    plot.c();
    plot.start_row();
    for (int k = 0; k < 5; ++k) {
        plot.in.x = static_cast<float>(k);
        plot.in.previous_y = 3.0f;
        plot.in.pen_flag = k % 4 != 0 ? 1 : 0;
        plot.in.current_step = k;
        plot.b();
    }
    EXPECT_EQ(plot.raster_row_bytes(), 0);
    plot.set_origin(10.0f, plot.origin_y);
    plot.set_steps(0);
}

TEST_F(StrokeRecordTest, AFrontRecordsWithoutGlobalsAndReplaysAsDrawnStraight) {
    std::string files[2], words[2];
    for (int recorded = 0; recorded < 2; ++recorded) {
        TearDown();
        SetUp();
        select_device(6, 1, 3);
        const std::string path = unit_path(control_block.plot_file_unit);
        colour_tables.plot_scale = 2.0f;
        colour_tables.plot_origin_x = 10.0f;
        colour_tables.plot_origin_y = 20.0f;
        ColourState colours = colour_state;
        PenPlotFront plot(colours);
        plot.begin_pass();
        if (recorded != 0) {
            const std::string before = bytes_of(plot_layer) + bytes_of(dot_raster) + bytes_of(pen) +
                                       bytes_of(colour_state) + bytes_of(colour_tables) + bytes_of(device_layer);
            Recorder recorder;
            recorder.begin(plot, {dot_raster.row_byte_count, dot_raster.mask, false});
            plot.record_into(&recorder);
            front_strokes(plot);
            plot.record_into(nullptr);
            const StrokeRecord& r = recorder.finish();
            EXPECT_EQ(before, bytes_of(plot_layer) + bytes_of(dot_raster) + bytes_of(pen) + bytes_of(colour_state) +
                                  bytes_of(colour_tables) + bytes_of(device_layer))
                << "recording wrote a global";
            EXPECT_TRUE(r.raster_row.read);
            EXPECT_EQ(r.end.origin_x, 10.0f);
            replay(r, pen_plot_sink(), colour_state);
        } else {
            front_strokes(plot);
        }
        words[recorded] = bytes_of(static_cast<const PenPlotOutputs&>(plot_layer)) + bytes_of(pen);
        INTEP(PictureControl::end);
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files[recorded] = std::regex_replace(text.str(), std::regex("%%CreationDate:[^\n]*"), "");
    }
    EXPECT_GT(files[0].size(), 200u);
    EXPECT_EQ(files[0], files[1]);
    EXPECT_TRUE(words[0] == words[1]);
}

// A record's bytes keep what was written through every growth of their room, and a cleared
// record keeps its room.
TEST(StrokeBytes, KeepTheirBytesThroughGrowth) {
    StrokeBytes b;
    std::vector<std::byte> expected;
    for (std::size_t n = 0; expected.size() < 40000; n = (n + 7) % 61) {
        std::byte* at = b.extend(n);
        for (std::size_t k = 0; k < n; ++k) {
            at[k] = static_cast<std::byte>(expected.size() * 31 % 251);
            expected.push_back(at[k]);
        }
    }
    ASSERT_EQ(b.size(), expected.size());
    EXPECT_EQ(std::memcmp(b.data(), expected.data(), expected.size()), 0);
    const std::size_t room = b.capacity();
    b.clear();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.capacity(), room);
    b = StrokeBytes();
    EXPECT_EQ(b.capacity(), 0u);
}

}  // namespace
}  // namespace gittron::test
