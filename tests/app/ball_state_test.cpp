// Nothing carries from one ball of the ball pass to the next but the words listed below: at
// the start of every ball the words a ball sets for itself (its scratch: stick records and
// geometry, occluder counts, the current-ball words of the renderer, the plot layer's run,
// pen targets, the pen-plot inputs of the context, object shading, colour, depth-cue, dot-raster and
// dither words) are garbled, and every file
// the pictures write must stay the same bytes. Carried on purpose, and so left alone: the
// colour base and the last colour PLOTTD selected, PLOTTC's collinearity tolerance (output
// state of the pen-plot layer), and the picture's stick edge-shading switch.
// The same scenes drawn with each ball recorded and then replayed (the stroke switch) must
// give the same bytes too, with those carried words passed from ball to ball in table order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

#include "common/pen_words.hpp"
#include "devices/colour_state.hpp"
#include "devices/colour_steps.hpp"
#include "devices/depth_cue.hpp"
#include "devices/depth_cue_words.hpp"
#include "devices/device_layer.hpp"
#include "devices/pen_plot.hpp"
#include "render/addition/stroke_font.hpp"
#include "render/ball/dot_shading.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/label/label_sectors.hpp"
#include "platform/headless.hpp"
#include "render/picture/ball_pass.hpp"
#include "render/picture/picture_driver.hpp"
#include "render/picture/ball_words.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/stroke_record.hpp"
#include "render/stick/stick_entries.hpp"
#include "render/stick/stick_geometry.hpp"
#include "render/stick/stick_illumination.hpp"
#include "render/stick/stick_raster.hpp"
#include "render/stick/stick_state.hpp"
#include "tests/app/selection_fixture.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;
using testing_support::read_text;
using testing_support::source_tests_folder;

template <class T>
void garble(T& block) {
    static_assert(std::is_trivially_copyable_v<T>);
    auto* p = reinterpret_cast<unsigned char*>(&block);
    for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<unsigned char>(0x5A ^ (i * 37));
}

void garble_inputs(PenPlotInputs& p) {
    p.pen_flag = 1;
    p.previous_y = 321.0f;
    p.shade_value = 0.37f;
    p.random_value = 0.77f;
    p.current_step = 3;
    p.polyline_control = 0;
    p.hidden = 1;
    p.x = 55.0f;
    p.y = 66.0f;
    p.depth = 77.0f;
}

void garble_ball_start(DrawingContext& cx) {
    PlotLayer& p = plot_layer;
    garble_inputs(p);
    garble_inputs(cx.plot.in);
    p.previous_pen_flag = p.earlier_pen_flag = 1;
    p.previous_x = 123.0f;
    p.previous_step = 2;
    p.run_count = 5;
    p.y_major = 1;
    p.slope = 0.3f;
    p.intercept = 9.0f;
    p.norm = 2.0f;
    DotRasterInputs& ri = cx.plot.raster_in;
    ri.raster_column = 3;
    ri.row_start_column = 2;
    ri.row_end_column = 9;
    ri.dot_x = 11;
    ri.dot_y = 12;
    pen.draw_x = 1111.0f;
    pen.draw_y = 2222.0f;
    pen.move_x = 3333.0f;
    pen.move_y = 4444.0f;

    BallGeometry& s = cx.ball;
    s.x = s.y = s.z = s.r = s.r2 = 9.0f;
    s.radius_test = 9.0f;
    s.perspective_factor = 0.5f;
    s.light_pass = 1;
    s.shadow_stage_done = 1;
    s.nested = 1;
    s.shaded = 1;
    s.stick_flag = 1;
    s.shaded_ball_drawn = 1;
    s.frame_crossing = 1;
    s.outline_copies = 3;
    s.half_outline_thickness = 2.0f;
    s.outline_reduction = 1.0f;
    s.object_main_colour = 7;
    s.shadow_x = s.shadow_y = s.shadow_depth = 4.0f;
    s.row_left = s.row_right = 2.0f;
    s.dx = s.dy = s.dz = s.q = 0.25f;
    s.cut_code = 2;
    s.cut_outline_switch = 1;
    s.centre_distance = s.projected_distance = 3.0f;
    s.dither_row = 2;
    s.dither_index = 5;
    s.polyline_pen_up = 1;

    garble(cx.stick_geometry);
    garble(cx.object_shading);
    garble(cx.stick_draw);
    garble(cx.stick_lines);
    garble(cx.stick_list);
    const int32_t edge_shading = cx.stick_light.edge_shading_switch;
    garble(cx.stick_light);
    cx.stick_light.edge_shading_switch = edge_shading;

    cx.ball_words.visible_row_low = -3.0f;
    cx.ball_words.visible_row_high = 3.0f;
    cx.ball_words.hatch_spacing = 0.77f;
    cx.ball_words.section_plane_flag = 1;
    ColourState& c = cx.colour;
    c.current_step = 2;
    c.current_main_colour = 3;
    c.main_colour_word = 4;
    c.second_main_colour = 2;
    c.two_colour_flag = 1;
    c.input_depth = 5.0f;
    c.colour_cue = 0.3f;
    c.random_seed = 12345;
    c.line_width = 2.5f;
    c.dither_last_index = 7;

    DotRaster& r = dot_raster;
    r.raster_column = 3;
    r.row_start_column = 2;
    r.row_end_column = 9;
    r.row_byte_count = 4;
    r.dot_x = 11;
    r.dot_y = 12;
    r.mask = 8;
    r.byte = 3;
    r.dot_set = 1;
    r.preview_phase = 1;
    r.pen_colour = 4;
    r.dot_colour = 5;

    OccluderList& o = cx.occluders;
    for (int k = 1; k <= 8; ++k) o.count[k] = 0;
    o.shadow_stick_count = o.shadow_ellipse_count = 0;
    o.ball_entry_flag = 0;
    o.stick_entry_count = 0;
    o.current_cut = 3;
    o.text_count = 0;
    o.row_sin = o.row_cos = 0.5f;
    label_sectors.count = 5;
    stroke_text.occluder_count = 3;
}

// Every device call with the pen words it reads, bit for bit (finer than the files: it holds
// the monitor preview of a plot file too).
std::string device_calls;

template <class T>
void log_words(const T& t) {
    device_calls.append(reinterpret_cast<const char*>(&t), sizeof t);
}

void log_device_call(DeviceCall call, int op) {
    device_calls.push_back(static_cast<char>(call));
    switch (call) {
        case DeviceCall::control: log_words(op); break;
        case DeviceCall::move: log_words(pen.move_x), log_words(pen.move_y); break;
        case DeviceCall::draw:
        case DeviceCall::dot: log_words(pen.draw_x), log_words(pen.draw_y); break;
        case DeviceCall::colour: log_words(pen.pen_word); break;
    }
}

// 343 atoms of rock salt: a pass longer than the ring of records, whose workers take runs of
// places, wait for room and see the runs shrink near the end.
const char* const rock_salt_block =
    "TITL NaCl\nCELL 5.64\nATOM Na1 0 0 0\nATOM Cl1 1/2 1/2 1/2\nSPGR F m -3 m\nBOX 0 3 0 3 0 3\nEND\n";

struct Scene {
    const char* name;
    std::vector<std::string> lines;
};

class BallStateTest : public testing_support::SelectionSession {
protected:
    void TearDown() override {
        ball_start_hook = nullptr;
        pass_hook = nullptr;
        device_call_observer = nullptr;
        SelectionSession::TearDown();
    }
    // Every file the scene leaves in the user folder (the PostScript date blanked).
    // With `replayed`, each ball is recorded and replayed at once (the stroke switch).
    std::map<std::string, std::string> run(const Scene& scene, BallStartHook hook, bool replayed = false) {
        TearDown();
        SetUp();
        write("b.dat", read_text(source_tests_folder() / "e2e/fixtures/benzene.dat"));
        write("c.dat", read_text(source_tests_folder() / "e2e/fixtures/cscl_cell.dat"));
        write("q.cif", read_text(source_tests_folder().parent_path() / "data/samples/SiO2-Quartz-alpha.cif"));
        write("n.dat", rock_salt_block);
        renderer.replay_strokes = replayed ? 1 : 0;
        ball_start_hook = hook;
        pass_hook = pass_hook_of_run;
        device_calls.clear();
        device_call_observer = log_device_call;
        session(scene.lines);
        device_call_observer = nullptr;
        ball_start_hook = nullptr;
        pass_hook = nullptr;
        renderer.replay_strokes = 0;
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(path("")))
            if (entry.is_regular_file() && entry.path().filename().string().rfind("o.", 0) == 0)
                files[entry.path().filename().string()] =
                    std::regex_replace(read_text(entry.path()), std::regex("%%CreationDate:[^\n]*"), "");
        files["(device calls)"] = device_calls;
        return files;
    }
    PassHook pass_hook_of_run = nullptr;  // installed for the runs as the ball-start hook is
};

const std::string block = "USE INPTF \"n.dat\"";
const std::string benzene = "USE INPTF \"b.dat\"", quartz = "USE XTALDATAF 6 \"q.cif\"", cscl = "USE INPTF \"c.dat\"";
const std::string turn = "ROT Y 25: ROT X 15", ps = "G D 6 \"o.ps\"";
const Scene scenes[] = {
    {"shaded", {quartz, turn, ps, "G S", "X"}},
    {"outline", {benzene, turn, ps, "G O", "X"}},
    {"cups", {quartz, turn, ps, "G C", "G S", "X"}},
    {"grid", {quartz, turn, ps, "G G", "X"}},
    {"section", {quartz, turn, ps, "G H 0.2", "X"}},
    {"taper", {benzene, turn, ps, "G S", "S T 0.3", "X"}},
    {"hatched", {benzene, turn, ps, "C T 2", "G S", "X"}},
    {"colours", {quartz, ps, "S C 3", "G S", "X", "S C -1", "X"}},
    {"depth_cue", {quartz, turn, ps, "G S", "M E 2", "X"}},
    {"stereo_perspective", {benzene, turn, ps, "G S", "MGN Modl 1.5", "SET View 1 60", "GEN View 1", "X"}},
    {"labels", {benzene, turn, ps, "G S", "X", "W A"}},
    {"hpgl", {quartz, turn, "G D 3 \"o.hgl\"", "G S", "X", "ROT Y 40", "X"}},
    {"pcl", {quartz, turn, "G D 4 \"o.pcl\"", "G S", "X"}},
    {"hpgl2_outline", {benzene, turn, "G D 5 \"o.hp2\"", "G O", "X"}},
    {"metafile", {quartz, turn, "G D 7 \"o.wmf\"", "G S", "X"}},
    {"block", {block, turn, ps, "G S", "X"}},
};

TEST_F(BallStateTest, GarbledPerBallWordsLeaveEveryPictureTheSame) {
    for (const Scene& scene : scenes) {
        const auto plain = run(scene, nullptr);
        ASSERT_FALSE(plain.empty()) << scene.name;
        for (const auto& [name, bytes] : plain) EXPECT_GT(bytes.size(), 1000u) << scene.name << " " << name;
        const auto garbled = run(scene, garble_ball_start);
        EXPECT_TRUE(plain == garbled) << scene.name << ": a ball read a word the ball before it left";
    }
}

// The stroke switch: every ball recorded and replayed at once through the pen-plot layer, the
// device layer and the writers gives the same bytes as drawing it at once.
int balls_with_strokes = 0;

void count_recorded_ball(DrawingContext&) {
    if (!last_ball_strokes().ops.empty()) ++balls_with_strokes;  // the ball before this one
}

TEST_F(BallStateTest, ReplayedBallsGiveEveryPictureTheSameBytes) {
    for (const Scene& scene : scenes) {
        const auto at_once = run(scene, nullptr);
        ASSERT_FALSE(at_once.empty()) << scene.name;
        balls_with_strokes = 0;
        EXPECT_TRUE(at_once == run(scene, count_recorded_ball, true)) << scene.name;
        EXPECT_GT(balls_with_strokes, 0) << scene.name << ": no ball was recorded";
    }
}

// The carried colour words the balls of one pass read before writing them, and those they
// wrote: at each ball start the hook sees the masks of the ball before, at the pass end those
// of the last ball. `carried` gathers, over a run, the words some ball of a pass read first
// and some ball of the same pass wrote; `read_unwritten` those read first that no ball wrote.
std::uint32_t pass_reads = 0, pass_writes = 0, carried = 0, read_unwritten = 0;
const DrawingContext* last_context = nullptr;
void note_carried_words(DrawingContext& cx) {
    pass_reads |= cx.colour.read_first;
    pass_writes |= cx.colour.written;
    last_context = &cx;
}
void note_pass(bool after) {
    if (after && last_context != nullptr) {
        note_carried_words(const_cast<DrawingContext&>(*last_context));
        carried |= pass_reads & pass_writes;
        read_unwritten |= pass_reads & ~pass_writes;
    }
    pass_reads = pass_writes = 0;
    last_context = nullptr;
}

// A word a ball reads before writing it is one it takes from the ball before, unless no ball
// of the pass writes it: then it is the value the pass began with, which a ball drawn on its
// own would assume too. No ball reads a word another ball of its pass wrote. Read first and
// written by none: the main colour the picture chose before the pass (a fixed colour mode
// leaves it alone) and, on the pen plotters, the step PLOTTD compares with -10.
TEST_F(BallStateTest, BallsReadNoCarriedColourWordAnEarlierBallWrote) {
    for (const Scene& scene : scenes) {
        carried = read_unwritten = 0;
        pass_hook_of_run = note_pass;
        run(scene, note_carried_words);
        pass_hook_of_run = nullptr;
        EXPECT_EQ(carried, 0u) << scene.name;
        EXPECT_EQ(read_unwritten & ~std::uint32_t{kCarriedMainColour | kCarriedStep}, 0u) << scene.name;
    }
}

// The masks themselves: a word read before the ball wrote it is marked, one written first
// is not, and a new ball starts clean.
TEST_F(BallStateTest, ReadingACarriedWordFirstIsMarked) {
    ColourState c;
    PenPlotInputs in;
    c.begin_ball();
    RANDOM(c, in);
    EXPECT_EQ(c.read_first, std::uint32_t{kCarriedSeed});
    c.begin_ball();
    RANSTT(c, 7);
    RANDOM(c, in);
    GRAD(c, in);
    PLOTTD(c);  // the step was written, the main colour not
    EXPECT_EQ(c.read_first, std::uint32_t{kCarriedMainColour});
    EXPECT_EQ(c.written, std::uint32_t{kCarriedSeed | kCarriedStep});
    c.begin_ball();
    EXPECT_EQ(c.read_first | c.written, 0u);
}

// Planted at every ball start, a tolerance of 0 is what a ball draws with unless it sets its own.
void plant_zero_tolerance(DrawingContext&) { plot_layer.collinearity_tolerance = 0.0f; }

// The sticks of a ball draw their polylines with the tolerance the last ball outline set,
// often an earlier ball's: the replay carries it from ball to ball in table order.
TEST_F(BallStateTest, ReplayedSticksUseTheToleranceAnEarlierBallLeft) {
    const Scene outline{"cscl outline", {cscl, turn, ps, "G O", "X"}};
    const auto at_once = run(outline, nullptr);
    const auto planted = run(outline, plant_zero_tolerance);
    ASSERT_FALSE(at_once.empty());
    EXPECT_FALSE(at_once == planted) << "no ball drew with a tolerance it did not set";
    EXPECT_TRUE(at_once == run(outline, nullptr, true));
    EXPECT_TRUE(planted == run(outline, plant_zero_tolerance, true));
}

// GITTRON_THREADS while it lives (unset before and after).
class ThreadCount {
public:
    explicit ThreadCount(int n) { setenv("GITTRON_THREADS", std::to_string(n).c_str(), 1); }
    ~ThreadCount() { unsetenv("GITTRON_THREADS"); }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;
};

// Workers drawing balls into records that the drawing thread replays give every device call
// of one thread, with 2, 4 and 8 threads, and so do balls the drawing thread draws again
// after a worker drew them (what it does when a worker began with other carried words than
// the balls before it left).
TEST_F(BallStateTest, WorkersGiveTheDeviceCallsOfOneThread) {
    for (const Scene& scene : scenes) {
        std::map<std::string, std::string> one;
        {
            const ThreadCount threads(1);
            one = run(scene, nullptr);
        }
        ASSERT_FALSE(one.empty()) << scene.name;
        for (const int n : {2, 4, 8}) {
            const ThreadCount threads(n);
            EXPECT_TRUE(one == run(scene, nullptr)) << scene.name << ": " << n << " threads";
        }
        const ThreadCount threads(4);
        redraw_every_ball_for_test(true);
        const auto redrawn = run(scene, nullptr);
        redraw_every_ball_for_test(false);
        EXPECT_TRUE(one == redrawn) << scene.name << ": balls drawn again";
    }
    // The last pass of the last scene drew balls again.
    EXPECT_GT(ball_pass_redrawn(), 0);
}

// A worker's context keeps what the last ball it drew left, perhaps in another picture or
// model (a worker may draw nothing for several passes); each pass begins its workers with
// the drawing thread's words, so workers that last drew something else entirely give the
// device calls of one thread.
void scramble_workers_before_pass(bool after) {
    if (!after) scramble_worker_contexts_for_test();
}

TEST_F(BallStateTest, WorkersBeginEachPassWithTheDrawingThreadsWords) {
    for (const Scene& scene : scenes) {
        std::map<std::string, std::string> one;
        {
            const ThreadCount threads(1);
            one = run(scene, nullptr);
        }
        const ThreadCount threads(4);
        pass_hook_of_run = scramble_workers_before_pass;
        const auto scrambled = run(scene, nullptr);
        pass_hook_of_run = nullptr;
        EXPECT_TRUE(one == scrambled) << scene.name;
    }
}

// Esc while workers draw: the picture stops where the drawing thread polls, the workers
// stop with it, and the next picture is the one drawn afresh.
int calls_before_escape = 0;
void press_escape_later(DeviceCall call, int) {
    if (call == DeviceCall::draw && calls_before_escape > 0 && --calls_before_escape == 0) headless::inject_key(27);
}

TEST_F(BallStateTest, EscapeStopsWorkersAndTheNextPictureIsWhole) {
    const Scene shaded{"shaded", {quartz, turn, ps, "G S", "X"}};
    std::map<std::string, std::string> one;
    {
        const ThreadCount threads(1);
        one = run(shaded, nullptr);
    }
    const ThreadCount threads(4);
    TearDown();
    SetUp();
    write("q.cif", read_text(source_tests_folder().parent_path() / "data/samples/SiO2-Quartz-alpha.cif"));
    calls_before_escape = 500;
    device_call_observer = press_escape_later;
    session(shaded.lines);
    device_call_observer = nullptr;
    EXPECT_EQ(calls_before_escape, 0) << "the picture ended before Esc was pressed";
    EXPECT_NE(picture_report.saved_status, 0);
    EXPECT_LT(picture_report.balls_visited, atom_table.count());
    EXPECT_TRUE(one == run(shaded, nullptr));
}

}  // namespace
}  // namespace gittron
