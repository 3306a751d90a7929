// Cost of the window layer's hot paths: the poll (headless and FLTK), drawing, and the
// present rate of a 1280x1024 graphics window (needs DISPLAY for the FLTK cases).
#include <benchmark/benchmark.h>

#include <cstdlib>

#ifdef GITTRON_HAVE_FLTK
#include <FL/x.H>
#endif

#include "platform/headless.hpp"
#include "platform/window.hpp"
#include "platform/window_internal.hpp"

namespace gittron {
namespace {

void open_window(int w, int h) {
    GraphicsWindowSpec spec;
    spec.width = w;
    spec.height = h;
    open_graphics_window(spec);
}

// A missing or empty DISPLAY is refused before the window system is started. SkipWithError only
// marks the run as skipped, so the caller must return when this gives false.
bool start_real(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || !start_window_system()) {
        state.SkipWithError("no display: set DISPLAY (e.g. under xvfb-run)");
        return false;
    }
    return true;
}

void BM_HeadlessPoll(benchmark::State& state) {
    headless::reset();
    open_window(640, 480);
    for (auto _ : state) poll_window();
}
BENCHMARK(BM_HeadlessPoll);

void BM_HeadlessKeyPoll(benchmark::State& state) {
    headless::reset();
    open_window(640, 480);
    for (auto _ : state) benchmark::DoNotOptimize(GET_WKEY1());
}
BENCHMARK(BM_HeadlessKeyPoll);

void BM_HeadlessMousePoll(benchmark::State& state) {
    headless::reset();
    open_window(640, 480);
    int x, y, b;
    // The three variables are outputs of the call; keeping b alive stops the compiler from
    // dropping the result.
    for (auto _ : state) {
        GET_MOUSE_POSITION(x, y, b);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_HeadlessMousePoll);

void BM_DrawLine100(benchmark::State& state) {
    headless::reset();
    open_window(1280, 1024);
    int i = 0;
    for (auto _ : state) {
        // The line moves right by 0 to 63 pixels and then starts again, so it stays inside the
        // window. Its extent is always 80 by 60, a length of 100 pixels.
        draw_line(10 + (i & 63), 20, 90 + (i & 63), 80, RGB(255, 0, 0));
        ++i;
    }
}
BENCHMARK(BM_DrawLine100);

void BM_FillRect64(benchmark::State& state) {
    headless::reset();
    open_window(1280, 1024);
    // From 100 to 163 is 64 pixels each way, with both end pixels counted.
    for (auto _ : state) fill_rect(100, 100, 163, 163, RGB(0, 255, 0));
}
BENCHMARK(BM_FillRect64);

#ifdef GITTRON_HAVE_FLTK
void BM_FltkPoll(benchmark::State& state) {
    headless::reset();
    if (!start_real(state)) return;
    open_window(640, 480);
    for (auto _ : state) poll_window();
    headless::reset();
}
BENCHMARK(BM_FltkPoll);

void BM_FltkPresent1280x1024(benchmark::State& state) {
    headless::reset();
    if (!start_real(state)) return;
    open_window(1280, 1024);
    int i = 0;
    for (auto _ : state) {
        // The red part changes with each frame, repeating after 256, so no frame has the same
        // colour as the one before.
        fill_rect(0, 0, 1279, 1023, RGB(i & 255, 64, 128));
        ++i;
        fltk_present_now();
        XSync(fl_display, False);  // count the X server's work too
    }
    // kIsRate divides the frame count by the elapsed time, which is wall-clock time here because
    // of UseRealTime.
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    headless::reset();
}
// Wall-clock time is needed because the X server works in another process, whose CPU time would
// not show in this one's.
BENCHMARK(BM_FltkPresent1280x1024)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
}  // namespace gittron
