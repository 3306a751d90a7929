#include "render/picture/ball_pass.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "devices/colour_state.hpp"
#include "devices/pen_plot.hpp"
#include "render/ball/ball.hpp"
#include "render/hiding/candidate_prefetch.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/emit.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/stroke_record.hpp"
#include "render/stick/stick_bond_grid.hpp"
#include "render/stick/stick_drawing.hpp"
#include "render/stick/stick_hooks.hpp"
#include "shell/graphics_window.hpp"

namespace gittron {

namespace {

// Records drawn ahead of the drawing thread at most; a record that grew large gives its
// memory back once replayed.
constexpr int32_t kRing = 128;
constexpr std::size_t kKeptRecordBytes = 256 * 1024;
constexpr int32_t kWakeEvery = 16;  // places spliced between wakes of workers waiting for room
// Places spliced between stores of `consumed` (a divisor of kWakeEvery): the workers read it at
// every run they take and while they wait for room, and each store takes its line from them.
constexpr int32_t kPublishEvery = 8;
static_assert(kWakeEvery % kPublishEvery == 0 && kPublishEvery < kRing);
constexpr int kSpins = 4096;        // looks at a record before the drawing thread sleeps
constexpr int kSpinsPerYield = 512;  // looks between yields of the core (a worker may want it)
// Asleep, the drawing thread wakes this often to poll for Esc, a resize and a stop signal:
// while it waits nobody else looks for them, and a worker's ball may take long.
constexpr std::chrono::milliseconds kPollWhileAsleep{20};
// Bytes of a record replayed between polls, as the drawers poll while they draw.
constexpr std::size_t kReplayBytesBetweenPolls = 256 * 1024;
// Looks at the spliced count before a worker waiting for room sleeps: the drawing thread makes
// room every few microseconds, and each sleeper costs it a wake call.
constexpr int kRoomSpins = 2048;
// Consecutive places a worker takes at once: neighbouring balls of the table share grid cells
// and occluders, so a worker drawing a run finds them in its caches. A run takes at most a
// share of the places left, so that near the end the workers finish together.
constexpr int32_t kRun = 16;
constexpr int32_t kRunShare = 8;
static_assert(kRun < kRing);
// The drawing thread draws coming places itself only while the workers have taken fewer than
// this many places beyond the one it waits for: with more, they are ahead of it, the record it
// waits for comes within a ball's time, and a ball it drew would only put off its replaying.
constexpr int32_t kAheadRoom = kRing / 2;
constexpr int kWorkerRecentOutlines = 256;  // a worker's tables of recent stick outlines

// Kept apart from what other threads write often: a word read in every drawer's inner loops
// (the stop flag) on the line of a counter taken per ball would be fetched again each time.
constexpr std::size_t kLine = 64;

// The colour words one ball can leave to the next, by their bits in the carried-word masks.
struct CarriedWord {
    std::uint32_t bit;
    int32_t ColourState::*word;
};
constexpr CarriedWord kCarriedWords[] = {
    {kCarriedSeed, &ColourState::random_seed},
    {kCarriedDitherIndex, &ColourState::dither_last_index},
    {kCarriedMainColour, &ColourState::current_main_colour},
    {kCarriedStep, &ColourState::current_step},
    {kCarriedSecondColour, &ColourState::second_main_colour},
    {kCarriedTwoColourFlag, &ColourState::two_colour_flag},
};
using CarriedValues = std::array<int32_t, std::size(kCarriedWords)>;

CarriedValues carried_values(const ColourState& c) {
    CarriedValues v;
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = c.*kCarriedWords[i].word;
    return v;
}

// Whether the words a ball read before setting them (the bits of read_first) are the same in
// the words the worker began with and in those the balls before it left.
bool same_carried_words(std::uint32_t read_first, const CarriedValues& began, const ColourState& now) {
    for (std::size_t i = 0; i < began.size(); ++i)
        if ((read_first & kCarriedWords[i].bit) != 0 && began[i] != now.*kCarriedWords[i].word) return false;
    return true;
}

// One ball with its sticks as a worker drew it. The ready word has a line of its own: the
// drawing thread looks at it while a worker writes the record, whose words (the recorder's
// length among them) change at every operation.
struct alignas(kLine) BallRecord {
    std::atomic<int32_t> ready{-1};  // place in the pass's order of the complete record held
    alignas(kLine) Recorder recorder;
    std::size_t sticks_at = 0;       // the ball's operations end here, its sticks' begin
    CarriedValues start{};           // the carried colour words the worker began with
    ColourState end;                 // the colour words it ended with
    const DrawingContext* drawn_by = nullptr;  // the worker's context
    bool given_up = false;           // the record grew too large: the drawing thread draws the ball
};

// What the drawing thread and the workers share during one pass.
struct SharedPass {
    const std::vector<int32_t>* order = nullptr;  // the atoms the pass visits, in table order
    int32_t n = 0;
    alignas(kLine) std::atomic<int32_t> next{0};      // next place a worker or the drawing thread takes
    // Places spliced, told every kPublishEvery places: the ring holds those after them.
    alignas(kLine) std::atomic<int32_t> consumed{0};
    // A worker waiting for room in the ring counts itself here; the drawing thread wakes them
    // every kWakeEvery places. The drawing thread waiting for a record names its place here.
    alignas(kLine) std::atomic<int32_t> ring_waiters{0};
    std::atomic<int32_t> sleeping_on{-1};
    alignas(kLine) std::atomic<bool> stop{false};
    BallRecord* ring = nullptr;
    // Where the drawing thread sleeps while it waits for a record, waking to poll.
    std::mutex bell_mutex;
    std::condition_variable bell;
};

// Wakes the drawing thread asleep on a record (the lock orders the wake after its look at
// the record, so that the wake is not lost).
void ring_bell(SharedPass& p) {
    { const std::lock_guard<std::mutex> lock(p.bell_mutex); }
    p.bell.notify_all();
}

int32_t redrawn = 0;
bool force_redraw = false;

// The colour words after a replayed ball: those the ball left, but for the carried words it
// did not write, which stay as the balls before it left them (put back in place: a copy built
// word by word and copied again would read back words just written).
void take_colour_words(ColourState& now, const ColourState& left) {
    int32_t kept[std::size(kCarriedWords)];
    for (std::size_t i = 0; i < std::size(kCarriedWords); ++i) kept[i] = now.*kCarriedWords[i].word;
    now = left;
    for (std::size_t i = 0; i < std::size(kCarriedWords); ++i)
        if ((left.written & kCarriedWords[i].bit) == 0) now.*kCarriedWords[i].word = kept[i];
    now.plot_to = nullptr;
}

std::vector<std::unique_ptr<DrawingContext>>& worker_contexts() {
    static std::vector<std::unique_ptr<DrawingContext>> contexts;
    return contexts;
}

// Threads making worker contexts ahead of the pass (WorkerContextsAhead), each into its own
// slot of worker_contexts(); only the drawing thread starts and joins them.
std::vector<std::thread>& context_makers() {
    static std::vector<std::thread> makers;
    return makers;
}

void join_context_makers() {
    for (std::thread& t : context_makers()) t.join();
    context_makers().clear();
}

BallRecord* ring_records() {
    static const std::unique_ptr<BallRecord[]> ring = std::make_unique<BallRecord[]>(kRing);
    return ring.get();
}

std::vector<int32_t>& pass_order() {
    static std::vector<int32_t> order;
    return order;
}

// The words a ball can find as the ball before it left them in the context that draws it, from
// one context into another.
void copy_carried_words(DrawingContext& to, const DrawingContext& from) {
    to.ball = from.ball;
    to.ball_words = from.ball_words;
    to.occluders = from.occluders;
    to.candidates = from.candidates;
    to.object_shading = from.object_shading;
    to.stick_geometry = from.stick_geometry;
    to.stick_list = from.stick_list;
    to.stick_draw = from.stick_draw;
    to.stick_lines = from.stick_lines;
    to.stick_light = from.stick_light;
    to.hidden_atom = from.hidden_atom;
    to.plot.in = from.plot.in;
    to.plot.raster_in = from.plot.raster_in;
    to.plot.origin_x = from.plot.origin_x;
    to.plot.origin_y = from.plot.origin_y;
    to.plot.raster_row_read = from.plot.raster_row_read;
}

// A context of a worker, begun as the drawing thread's is for the pass: the words the pass
// context holds (the picture's shading code, hatch style and forced shading flag, and what the
// last ball of the pass before left), the colour words and plot origin the pass began with; it
// polls nothing and stops with the pass. A worker's first ball then finds what the first ball
// of the one-thread loop finds, not what a ball of an earlier pass left in this context (a
// worker that drew nothing for some passes would otherwise hand on words of another picture).
void begin_worker_context(DrawingContext& w, const DrawingContext& cx, const std::atomic<bool>* stop) {
    copy_carried_words(w, cx);
    w.colour = cx.colour;
    w.colour.plot_to = nullptr;
    w.plot.begin_pass();
    w.plot.record_into(nullptr);
    w.control.polls = false;
    w.control.stop = stop;
}

// What a worker's drawing counted goes where the drawing thread's goes.
void end_worker_context(DrawingContext& w) {
    merge_needed_counters(w);
    add_sticks_ahead_counts(w);
}

// One ball and its sticks drawn by the drawing thread as the one-thread loop draws it.
bool draw_direct(DrawingContext& cx, int32_t atom) {
    KUGEL(cx, 0, atom);
    if (stopped(cx)) return false;
    // Esc and a resize are reported by a polling mode (mode 0 would only clear them).
    WINFUN(WindowService::poll_escape);
    if (stopped(cx)) return false;
    if (cx.ball.stick_flag != 0) draw_sticks_of_atom(cx, atom);
    return !stopped(cx);
}

// A worker's ball: drawn into the record, with the colour words it began and ended with.
// A record grown too large is given up, its memory returned at once.
void draw_recorded(DrawingContext& w, BallRecord& r, int32_t atom) {
    r.start = carried_values(w.colour);
    w.colour.begin_ball();
    r.recorder.begin(w.plot, AssumedRasterRow{});
    w.plot.record_into(&r.recorder);
    w.control.recording = &r.recorder;
    KUGEL(w, 0, atom);
    r.sticks_at = r.recorder.record().ops.size();
    if (!stopped(w) && w.ball.stick_flag != 0) draw_sticks_of_atom(w, atom);
    r.given_up = record_too_large(w.control);
    w.control.recording = nullptr;
    r.recorder.finish();
    w.plot.record_into(nullptr);
    if (r.given_up) r.recorder.release_memory();
    r.end = w.colour;
}

// The record replayed in place of drawing the ball; the drawing thread draws the ball itself
// when the record was given up, or when the worker began with colour words the ball read
// before setting them and that differ from those the balls before it left.
bool splice(DrawingContext& cx, BallRecord& r, int32_t atom) {
    if (r.given_up || force_redraw || !same_carried_words(r.end.read_first, r.start, cx.colour)) {
        ++redrawn;
        return draw_direct(cx, atom);
    }
    const StrokeRecord& s = r.recorder.record();
    Replay replay;
    // A part at a time, with a poll between parts.
    const auto replayed = [&](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to;) {
            at = replay.run(s, at, to, pen_plot_sink(), colour_state, kReplayBytesBetweenPolls);
            if (at < to && interrupted(cx)) return false;
        }
        return true;
    };
    if (!replayed(0, r.sticks_at)) return false;
    WINFUN(WindowService::poll_escape);
    if (stopped(cx)) return false;
    if (!replayed(r.sticks_at, s.ops.size())) return false;
    replay.finish(s, colour_state);
    take_colour_words(cx.colour, r.end);
    return true;
}

// The drawing thread at place k (every place before it spliced) draws the next place no one
// has taken into its record with its own context, while the workers are not well ahead
// (kAheadRoom); false when it is not to. Its colour words stay those of the balls spliced. It
// leaves the last place to a worker or to itself at that place, so that what the last ball
// leaves in a context is never overwritten by a ball it draws again after it.
bool draw_ahead(SharedPass& p, DrawingContext& cx, int32_t k) {
    int32_t j = p.next.load();
    if (j >= p.n - 1 || j >= k + kAheadRoom) return false;
    if (!p.next.compare_exchange_strong(j, j + 1)) return true;  // taken meanwhile: look again
    BallRecord& r = p.ring[j % kRing];
    const ColourState kept = cx.colour;
    draw_recorded(cx, r, (*p.order)[static_cast<std::size_t>(j)]);
    cx.colour = kept;
    r.drawn_by = &cx;
    r.ready.store(j, std::memory_order_release);  // only the drawing thread looks: no worker waits on it
    return true;
}

// A moment's pause in a spin loop: the core runs the other threads' work meanwhile.
inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The drawing thread waits for the worker drawing place k: a ball takes microseconds, so it
// spins a while before it sleeps (the worker then wakes it). Asleep, it polls for Esc every
// kPollWhileAsleep. False when the pass is to stop (found by a poll here or by the drawers of
// a ball it drew meanwhile).
bool wait_for_record(SharedPass& p, BallRecord& r, int32_t k, DrawingContext& cx) {
    // Meanwhile it draws coming balls into their records as a worker does, while there are.
    while (r.ready.load(std::memory_order_acquire) != k && draw_ahead(p, cx, k)) {
        if (stopped(cx)) return false;
    }
    for (int spin = 0; spin < kSpins; ++spin) {
        if (r.ready.load(std::memory_order_acquire) == k) return true;
        if (spin % kSpinsPerYield == kSpinsPerYield - 1) std::this_thread::yield();
        else spin_pause();
    }
    p.sleeping_on.store(k);
    bool go = true;
    std::unique_lock<std::mutex> lock(p.bell_mutex);
    while (r.ready.load() != k) {
        p.bell.wait_for(lock, kPollWhileAsleep);
        if (r.ready.load() == k) break;
        lock.unlock();
        go = !interrupted(cx);
        lock.lock();
        if (!go) break;
    }
    lock.unlock();
    p.sleeping_on.store(-1);
    return go;
}

// Places a worker takes together: [first, first + count).
struct Run {
    int32_t first = 0, count = 0;
};

// The next run for a worker, taken only while the ring has room for all its records: a worker
// waiting for room holds no place, so the drawing thread never comes to wait for a place whose
// worker sleeps. Empty when every place is taken or the pass stops.
Run take_run(SharedPass& p) {
    int32_t k = p.next.load(std::memory_order_relaxed);
    for (;;) {
        if (k >= p.n || p.stop.load(std::memory_order_acquire)) return {};
        const int32_t c = p.consumed.load();
        if (k >= c + kRing) {
            int spin = 0;
            while (spin < kRoomSpins && p.consumed.load(std::memory_order_relaxed) == c) {
                spin_pause();
                ++spin;
            }
            if (spin < kRoomSpins) {
                k = p.next.load(std::memory_order_relaxed);
                continue;
            }
            p.ring_waiters.fetch_add(1);
            if (p.next.load() >= p.consumed.load() + kRing && !p.stop.load()) p.consumed.wait(c);
            p.ring_waiters.fetch_sub(1);
            k = p.next.load(std::memory_order_relaxed);
            continue;
        }
        const int32_t count = std::min({kRun, std::max(1, (p.n - k) / kRunShare), c + kRing - k});
        if (p.next.compare_exchange_weak(k, k + count, std::memory_order_acq_rel, std::memory_order_relaxed))
            return {k, count};
    }
}

void work(SharedPass& p, DrawingContext& w) {
    for (Run run = take_run(p); run.count > 0; run = take_run(p)) {
        const int32_t end = run.first + run.count;
        for (int32_t k = run.first; k < end; ++k) {
            if (p.stop.load(std::memory_order_acquire)) return;
            BallRecord& r = p.ring[k % kRing];
            draw_recorded(w, r, (*p.order)[static_cast<std::size_t>(k)]);
            r.drawn_by = &w;
            // A release store: a full fence at every ball would wait for all the record's stores
            // to leave the core. A drawing thread seen asleep on the place is woken at once; one
            // not seen yet is looked for again past a fence when the run ends.
            r.ready.store(k, std::memory_order_release);
            if (p.sleeping_on.load(std::memory_order_relaxed) == k) ring_bell(p);
        }
        std::atomic_thread_fence(std::memory_order_seq_cst);  // pairs with the sleeper's own store and load
        const int32_t s = p.sleeping_on.load(std::memory_order_relaxed);
        if (s >= run.first && s < end) ring_bell(p);
    }
}

// A worker: its context made where none was made ahead (on the worker's core, which first
// touches its memory) and begun from the drawing thread's, which waits for every worker to have
// begun before it draws. Without memory for a context it draws nothing.
void start_worker(SharedPass& p, std::unique_ptr<DrawingContext>& slot, const DrawingContext& cx,
                  std::atomic<int32_t>& begun) {
    bool made = true;
    try {
        if (!slot) slot = std::make_unique<DrawingContext>(kWorkerRecentOutlines);
        begin_worker_context(*slot, cx, &p.stop);
    } catch (const std::bad_alloc&) {
        slot.reset();  // made again by a later pass
        made = false;
    }
    begun.fetch_add(1, std::memory_order_release);
    begun.notify_one();
    if (made) work(p, *slot);
}

// The one-thread loop: every ball drawn at once, or recorded and replayed at once under the
// test switch.
void draw_serially(DrawingContext& cx, const std::vector<int32_t>& order, int32_t& balls_visited) {
    const bool record_strokes = strokes_replayed();
    for (const int32_t atom : order) {
        ++balls_visited;
        if (ball_start_hook != nullptr) ball_start_hook(cx);  // sees the last ball's masks
        cx.colour.begin_ball();
        const BallStrokes strokes(record_strokes, cx.plot);  // the test switch: record, then replay
        if (!draw_direct(cx, atom)) return;
    }
}

// Whether workers may draw this pass: the test hooks that watch each ball, the stroke test
// switch and the raster rows of a raster printer (a row runs on across balls) keep it serial.
bool pass_shared_with_workers() {
    return ball_start_hook == nullptr && point_observer == nullptr && !strokes_replayed() &&
           renderer.use_plain_scan == 0 && raster_printer_flag() == 0;
}

}  // namespace

int32_t ball_pass_redrawn() { return redrawn; }

void redraw_every_ball_for_test(bool on) { force_redraw = on; }

namespace {
template <class T>
void scramble(T& t) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memset(static_cast<void*>(&t), 0x5A, sizeof t);
}
}  // namespace

void scramble_worker_contexts_for_test() {
    for (const std::unique_ptr<DrawingContext>& c : worker_contexts()) {
        if (!c) continue;
        DrawingContext& w = *c;
        scramble(w.ball);
        scramble(w.ball_words);
        scramble(w.occluders);
        scramble(w.object_shading);
        scramble(w.stick_geometry);
        scramble(w.stick_list);
        scramble(w.stick_draw);
        scramble(w.stick_lines);
        scramble(w.stick_light);
        scramble(w.hidden_atom);
        scramble(w.plot.in);
        scramble(w.plot.raster_in);
        scramble(w.plot.origin_x);
        scramble(w.plot.origin_y);
        for (std::vector<int32_t>* list : {&w.candidates.ball_atoms, &w.candidates.stick_atoms,
                                           &w.candidates.stick_bonds, &w.candidates.ball_bonds})
            list->assign(3, 0x5A5A5A5A);
    }
}

WorkerContextsAhead::WorkerContextsAhead(int32_t threads) {
    join_context_makers();
    if (threads <= 1 || !pass_shared_with_workers()) return;
    std::vector<std::unique_ptr<DrawingContext>>& contexts = worker_contexts();
    if (static_cast<int32_t>(contexts.size()) < threads - 1) contexts.resize(static_cast<std::size_t>(threads - 1));
    for (std::unique_ptr<DrawingContext>& slot : contexts) {
        if (slot) continue;
        try {
            context_makers().emplace_back([&slot] {
                try {
                    slot = std::make_unique<DrawingContext>(kWorkerRecentOutlines);
                } catch (const std::bad_alloc&) {
                    // none: the worker tries again when the pass begins
                }
            });
        } catch (const std::system_error&) {
            break;  // the workers make the rest themselves
        }
    }
}

WorkerContextsAhead::~WorkerContextsAhead() { join_context_makers(); }

void draw_ball_pass(DrawingContext& cx, int32_t& balls_visited) {
    join_context_makers();  // the contexts made ahead are the workers' now
    redrawn = 0;
    const ProjectedModel& m = projected_model;
    std::vector<int32_t>& order = pass_order();
    order.clear();
    for (int32_t i = 1; i <= m.atom_count; ++i)
        if (m.colour_code[i] >= 0) order.push_back(i);
    const int32_t n = static_cast<int32_t>(order.size());
    const int32_t threads = std::min(worker_thread_count(), n);
    if (threads <= 1 || !pass_shared_with_workers()) {
        const BallPassGathering gathering(true);  // lists gathered ahead on worker threads
        draw_serially(cx, order, balls_visited);
        return;
    }
    prepare_every_stick_grid();  // one thread builds a grid as its first drawer asks; workers find it built

    SharedPass p;
    p.order = &order;
    p.n = n;
    p.ring = ring_records();
    for (int32_t s = 0; s < kRing; ++s) p.ring[s].ready.store(-1, std::memory_order_relaxed);
    // A context for each worker, made and begun by the worker itself.
    std::vector<std::unique_ptr<DrawingContext>>& contexts = worker_contexts();
    if (static_cast<int32_t>(contexts.size()) < threads - 1) contexts.resize(static_cast<std::size_t>(threads - 1));
    std::atomic<int32_t> begun{0};
    std::vector<std::thread> workers;
    for (int32_t t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(start_worker, std::ref(p), std::ref(contexts[static_cast<std::size_t>(t - 1)]),
                                 std::cref(cx), std::ref(begun));
        } catch (const std::system_error&) {
            break;  // fewer workers, or none: the drawing thread draws what they do not
        }
    }
    const auto started = static_cast<int32_t>(workers.size());
    for (int32_t b = begun.load(std::memory_order_acquire); b < started; b = begun.load(std::memory_order_acquire))
        begun.wait(b);

    const DrawingContext* last_drawn_by = nullptr;  // null: the drawing thread drew the last ball
    for (int32_t k = 0; k < n; ++k) {
        const int32_t atom = order[static_cast<std::size_t>(k)];
        last_drawn_by = nullptr;
        ++balls_visited;
        BallRecord& r = p.ring[k % kRing];
        int32_t expected = k;
        bool go = false;
        // A place a worker took is not asked for again with a compare-exchange: that would take
        // the line of `next` from the workers, who take a place from it at every ball.
        if (r.ready.load(std::memory_order_acquire) != k && p.next.load(std::memory_order_relaxed) <= k &&
            p.next.compare_exchange_strong(expected, k + 1, std::memory_order_acq_rel)) {
            go = draw_direct(cx, atom);  // no worker took it: the drawing thread draws it now
        } else if (wait_for_record(p, r, k, cx)) {
            const int32_t before = redrawn;
            go = splice(cx, r, atom);
            if (redrawn == before) last_drawn_by = r.drawn_by;
            if (r.recorder.record().ops.capacity() > kKeptRecordBytes) r.recorder.release_memory();
        }
        if ((k + 1) % kPublishEvery == 0) {
            p.consumed.store(k + 1);
            if ((k + 1) % kWakeEvery == 0 && p.ring_waiters.load() > 0) p.consumed.notify_all();
        }
        if (!go) break;
    }
    p.stop.store(true, std::memory_order_release);
    p.consumed.store(n + kRing, std::memory_order_release);
    p.consumed.notify_all();
    for (std::thread& t : workers) t.join();
    for (std::size_t t = 0; t < workers.size(); ++t)
        if (contexts[t]) end_worker_context(*contexts[t]);
    // The words the last ball left in the worker's context that drew it: a later pass that reads a
    // word before setting it then finds what the one-thread loop leaves there.
    if (last_drawn_by != nullptr && last_drawn_by != &cx) copy_carried_words(cx, *last_drawn_by);
}

}  // namespace gittron
