/*
 * Keeps pen-plot calls as a compact byte stream and later plays them into a sink in the same
 * order. Recorder writes each call as an operation byte followed by its raw words; the colour step
 * switch, plot origin and run offsets go in only when they differ from the last ones put. Replay
 * reads the words back in exactly that order, so every put has a matching case that must change
 * with it. A recording runs from begin through the strokes to finish, and Replay::finish then
 * applies the closing colour and origin words. StrokeRecording and BallStrokes switch recording on
 * for the length of a scope.
 */
#include "render/picture/stroke_record.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "common/blocks.hpp"
#include "common/palette.hpp"
#include "devices/colour_state.hpp"
#include "devices/device_layer.hpp"
#include "devices/pen_plot_scan_line.hpp"
#include "devices/postscript.hpp"
#include "render/picture/renderer_state.hpp"

namespace gittron {

// Set and put back by StrokeRecording. BallStrokes leaves it alone and hands its recorder to the
// front instead.
GITTRON_BLOCK(Recorder*, active_recorder);
// The recorder of the ball pass (its record is kept between balls for its capacity).
GITTRON_BLOCK(Recorder, ball_recorder);

// Moves the bytes to a larger block, so pointers into the old one are dead afterwards; size_
// itself stays as it was.
[[gnu::noinline]] void StrokeBytes::grow(std::size_t n) {
    // Doubling keeps the number of copies low: 4000 bytes used of 4096 and 200 more wanted give
    // max(4200, 8192, 4096) = 8192.
    const std::size_t wanted = std::max({size_ + n, 2 * capacity_, std::size_t{4096}});
    auto bytes = std::make_unique_for_overwrite<std::byte[]>(wanted);
    // With nothing stored yet the old block may be null, which memcpy must not be given even for
    // zero bytes.
    if (size_ != 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = wanted;
}

// Packs the operation byte and its words without padding, so two floats and a pen flag take 1 + 12
// = 13 bytes. The words are unaligned, which is why both sides go through memcpy.
template <class... Words>
void Recorder::put(StrokeOp op, const Words&... words) {
    static_assert((std::is_trivially_copyable_v<Words> && ...));
    std::byte* at = record_.ops.extend(1 + (sizeof(Words) + ... + 0));
    *at++ = static_cast<std::byte>(op);
    ((std::memcpy(at, &words, sizeof(Words)), at += sizeof(Words)), ...);
}

// Records without a front: the origin is read live from colour_tables. The colour words are kept
// by address, so they must outlive the recording up to finish.
void Recorder::begin(const DotRaster& raster, const ColourState& colours) {
    record_.ops.clear();
    record_.raster_row = {raster.row_byte_count, raster.mask, false};
    colours_ = &colours;
    front_ = nullptr;
    origin_x_of_ = &colour_tables.plot_origin_x;
    origin_y_of_ = &colour_tables.plot_origin_y;
    // Forgetting the last words makes the first strokes put them in full, so the record does not
    // lean on what an earlier one left behind.
    shared_known_ = offsets_known_ = row_y_known_ = false;
    row_bytes_ = raster.row_byte_count;
    row_mask_ = raster.mask;
}

// Records the strokes of a front, whose own colours and origin are watched in place of the global
// origin. The row passed in is the raster state the record assumes at its start.
void Recorder::begin(PenPlotFront& front, const AssumedRasterRow& row) {
    record_.ops.clear();
    record_.raster_row = row;
    colours_ = &front.colours();
    front_ = &front;
    origin_x_of_ = &front.origin_x;
    origin_y_of_ = &front.origin_y;
    // Cleared here and collected by finish, so that the flag tells about this recording alone.
    front.raster_row_read = false;
    shared_known_ = offsets_known_ = row_y_known_ = false;
    row_bytes_ = row.bytes;
    row_mask_ = row.mask;
}

// Stores the closing colour and origin words, because a change made after the last stroke has no
// operation of its own. The returned reference is to the recorder's own record, which the next
// begin empties.
const StrokeRecord& Recorder::finish() {
    const ColourState& c = *colours_;
    record_.end = {c.colour_step_switch, c.current_main_colour, c.current_step, *origin_x_of_, *origin_y_of_};
    if (front_ != nullptr) record_.raster_row.read = front_->raster_row_read;
    return record_;
}

// Must run before the operation that depends on these words is put, since the replay applies them
// in stream order. The step switch and the origin are separate operations, so a change of one does
// not repeat the other.
[[gnu::always_inline]] inline void Recorder::sync_shared_words(const ColourState& colours) {
    if (!shared_known_ || colours.colour_step_switch != steps_) {
        steps_ = colours.colour_step_switch;
        put(StrokeOp::steps, steps_);
    }
    const float ox = *origin_x_of_, oy = *origin_y_of_;
    if (!shared_known_ || ox != origin_x_ || oy != origin_y_) {
        origin_x_ = ox;
        origin_y_ = oy;
        put(StrokeOp::origin, origin_x_, origin_y_);
    }
    shared_known_ = true;
}

// The six run offsets lie one after the other in the inputs: compared and copied as one block.
static_assert(std::is_standard_layout_v<PenPlotInputs>);
// The replay reads the block back as six floats in this order, so a moved field has to stop the
// build.
static_assert(offsetof(PenPlotInputs, start_offset_y) == offsetof(PenPlotInputs, start_offset_x) + 4 &&
              offsetof(PenPlotInputs, inner_offset_x) == offsetof(PenPlotInputs, start_offset_x) + 8 &&
              offsetof(PenPlotInputs, inner_offset_y) == offsetof(PenPlotInputs, start_offset_x) + 12 &&
              offsetof(PenPlotInputs, end_offset_x) == offsetof(PenPlotInputs, start_offset_x) + 16 &&
              offsetof(PenPlotInputs, end_offset_y) == offsetof(PenPlotInputs, start_offset_x) + 20);

// Compares bits, not values: 0.0 and -0.0 count as different, which costs one more operation but
// loses nothing.
[[gnu::always_inline]] inline void Recorder::sync_offsets(const PenPlotInputs& in) {
    const auto* const now = reinterpret_cast<const std::byte*>(&in) + offsetof(PenPlotInputs, start_offset_x);
    if (offsets_known_ && std::memcmp(now, offsets_, sizeof offsets_) == 0) return;
    std::memcpy(offsets_, now, sizeof offsets_);
    offsets_known_ = true;
    put(StrokeOp::offsets, offsets_);
}

void Recorder::plotta(const PenPlotInputs& in) {
    sync_shared_words(*colours_);
    put(StrokeOp::a, in.x, in.y, in.pen_flag);
}

[[gnu::noinline]] void Recorder::sync_scan_line_words(const PenPlotInputs& in, const ColourState& colours) {
    sync_shared_words(colours);
    sync_offsets(in);
}

// Puts one point of a dot row, in 6 bytes where the short form fits and in 17 otherwise.
void Recorder::plottb(const PenPlotInputs& in, const ColourState& colours) {
    // Nearly every point of a dot row has the words of the point before: tested at once.
    const auto* const offsets = reinterpret_cast<const std::byte*>(&in) + offsetof(PenPlotInputs, start_offset_x);
    if (!(shared_known_ && offsets_known_ && colours.colour_step_switch == steps_ && *origin_x_of_ == origin_x_ &&
          *origin_y_of_ == origin_y_ && std::memcmp(offsets, offsets_, sizeof offsets_) == 0))
        sync_scan_line_words(in, colours);
    // Most points lie on the scan line of the point before, with a pen flag of 0 or 1 and a
    // small step: x and one byte for the flag and step (the replay keeps the line's y).
    const auto y_bits = std::bit_cast<std::uint32_t>(in.previous_y);
    // As unsigned numbers, negative flags and steps become huge and fail the range test below, so
    // they take the full form.
    const auto flag = static_cast<std::uint32_t>(in.pen_flag), step = static_cast<std::uint32_t>(in.current_step);
    if (row_y_known_ && y_bits == row_y_bits_ && flag <= 1 && step < 128) {
        // Flag 1 and step 5 pack to 128 + 5 = 133; the replay gets them back as 133 >> 7 = 1 and
        // 133 & 127 = 5.
        put(StrokeOp::b_same_row, in.x, static_cast<std::uint8_t>(flag << 7 | step));
        return;
    }
    // Also reached on an unchanged line when the flag or step does not fit the byte; the y is then
    // simply put again.
    row_y_known_ = true;
    row_y_bits_ = y_bits;
    put(StrokeOp::b, in.x, in.previous_y, in.pen_flag, in.current_step);
}

void Recorder::plottc(const PenPlotInputs& in, const ColourState& colours) {
    sync_shared_words(colours);
    put(StrokeOp::c, in.x, in.y, in.pen_flag, in.polyline_control, in.current_step);
}

// Carries the main colour and step in the operation, because the sink takes them from the colour
// words and not from the pen inputs.
void Recorder::plottd(const ColourState& colours) {
    sync_shared_words(colours);
    put(StrokeOp::d, colours.current_main_colour, colours.current_step);
}

// Puts the point, then follows the row's byte count and bit mask so that they are known before any
// replay has run.
void Recorder::plotte(const PenPlotInputs& in, const DotRasterInputs& r) {
    sync_shared_words(*colours_);
    put(StrokeOp::e, in.x, in.y, in.pen_flag, r);
    // The row's byte count as PLOTTE keeps it (the bytes themselves are the sink's).
    constexpr int32_t capacity = decltype(DotRaster::row)::capacity;
    // The end column is tested first, so a row whose start and end columns are equal leaves count
    // and mask untouched.
    if (r.raster_column == r.row_end_column) return;
    if (r.raster_column == r.row_start_column) {
        row_bytes_ = 0;
        row_mask_ = 256;
    }
    // A full byte is counted only when the next point comes. The first point of a row takes the
    // mask from 256 to 128 and the eighth leaves it at 1; the ninth counts one byte and starts
    // again at 128.
    if (row_mask_ == 1) {
        if (row_bytes_ < capacity) ++row_bytes_;
        row_mask_ = 256;
    }
    row_mask_ /= 2;
}

void Recorder::start_row() { put(StrokeOp::row); }

void Recorder::set_tolerance(float t) { put(StrokeOp::tolerance, t); }

// The replay passes this to INTEP and not to the sink, so the global origin has to be brought up
// to date first.
void Recorder::raster_page(PictureControl op) {
    sync_shared_words(*colours_);
    put(StrokeOp::raster_page, op);
}

void Recorder::observe(int32_t atom, float x, float y, int32_t pen) { put(StrokeOp::observe, atom, x, y, pen); }

namespace {

// Reads the words of one operation in the order they were put.
class OpReader {
public:
    // Has no end check: the caller must ask for the very types that were put, or every later
    // operation is misread.
    explicit OpReader(const std::byte* at) : at_(at) {}
    template <class T>
    T next() {
        T t;
        std::memcpy(&t, at_, sizeof t);
        at_ += sizeof t;
        return t;
    }
    const std::byte* at() const { return at_; }

private:
    const std::byte* at_;
};

// The writer that the points of a dot row draw to, looked up once for a run of them; nullptr
// while a test observes the device calls (each call then goes through the device layer).
const DeviceWriter* points_writer() {
    return device_call_observer == nullptr ? &current_writer() : nullptr;
}

}  // namespace

// Plays the operations from offset `from` and returns the offset where it stopped, so a long
// record can be played in pieces. An operation that starts before the limit is finished whole:
// from 100 with 50 bytes, one starting at 148 still runs and the result lies past 150. The pieces
// must follow in order, because `in` is not local and later points build on its words.
std::size_t Replay::run(const StrokeRecord& record, std::size_t from, std::size_t to, PenPlotSink& sink,
                        ColourState& carried, std::size_t bytes) {
    if (from >= to) return to;
    const std::byte* at = record.ops.data() + from;
    const std::byte* const end = record.ops.data() + (to - from > bytes ? from + bytes : to);
    // The points' pen calls go straight to the writer of the device code, looked up again
    // after every other operation; the PostScript writer's calls without the virtual call.
    const DeviceWriter* const postscript = &device_writer(DeviceKind::postscript);
    const DeviceWriter* writer = points_writer();
    // A worker wrote the record on another core: its bytes are asked for some lines ahead
    // (a prefetch of an address past the end does nothing).
    constexpr std::uintptr_t kAhead = 512;
    for (std::uintptr_t line = 64; line < kAhead; line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(at) + line));
    while (at < end) {
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(at) + kAhead));
        const auto op = static_cast<StrokeOp>(*at);
        OpReader r(at + 1);
        if (op == StrokeOp::b_same_row || op == StrokeOp::b) {  // most operations: a point of a dot row
            in.x = r.next<float>();
            // The short form leaves in.previous_y alone, and no other case here assigns it, so the
            // y of the last full point still holds.
            if (op == StrokeOp::b_same_row) {
                const auto flag_and_step = r.next<std::uint8_t>();
                in.pen_flag = flag_and_step >> 7;
                in.current_step = flag_and_step & 127;
            } else {
                in.previous_y = r.next<float>();
                in.pen_flag = r.next<int32_t>();
                in.current_step = r.next<int32_t>();
            }
            // sink.plottb without a call
            using pen_plot_logic::PenCallsTo;
            PenPlotOutputs& out = sink.outputs();
            // Equality with the PostScript writer's address is what makes the downcast valid.
            if (writer == postscript)
                pen_plot_logic::plottb_by(PenCallsTo<PostScriptWriter>{static_cast<const PostScriptWriter&>(*writer)},
                                          out, in, carried);
            else if (writer != nullptr)
                pen_plot_logic::plottb_by(PenCallsTo<DeviceWriter>{*writer}, out, in, carried);
            else
                pen_plot_logic::plottb_on(out, in, carried);
            at = r.at();
            continue;
        }
        switch (op) {
        case StrokeOp::row:
            sink.start_row();
            break;
        case StrokeOp::offsets:
            in.start_offset_x = r.next<float>();
            in.start_offset_y = r.next<float>();
            in.inner_offset_x = r.next<float>();
            in.inner_offset_y = r.next<float>();
            in.end_offset_x = r.next<float>();
            in.end_offset_y = r.next<float>();
            break;
        case StrokeOp::b:  // taken above
        case StrokeOp::b_same_row:
            break;
        case StrokeOp::c:
            in.x = r.next<float>();
            in.y = r.next<float>();
            in.pen_flag = r.next<int32_t>();
            in.polyline_control = r.next<int32_t>();
            in.current_step = r.next<int32_t>();
            sink.plottc(in, carried);
            break;
        case StrokeOp::e: {
            in.x = r.next<float>();
            in.y = r.next<float>();
            in.pen_flag = r.next<int32_t>();
            const auto raster_in = r.next<DotRasterInputs>();
            sink.plotte(in, raster_in);
            break;
        }
        case StrokeOp::d:
            carried.current_main_colour = r.next<int32_t>();
            carried.current_step = r.next<int32_t>();
            sink.plottd(carried);
            break;
        case StrokeOp::a:
            in.x = r.next<float>();
            in.y = r.next<float>();
            in.pen_flag = r.next<int32_t>();
            sink.plotta(in);
            break;
        case StrokeOp::steps:
            carried.colour_step_switch = r.next<int32_t>();
            break;
        case StrokeOp::tolerance:
            sink.set_tolerance(r.next<float>());
            break;
        // Goes to the global words even when the recorder read the origin from a front.
        case StrokeOp::origin:
            colour_tables.plot_origin_x = r.next<float>();
            colour_tables.plot_origin_y = r.next<float>();
            break;
        case StrokeOp::raster_page:
            INTEP(r.next<PictureControl>());
            break;
        case StrokeOp::observe: {
            const auto atom = r.next<int32_t>();
            const auto x = r.next<float>();
            const auto y = r.next<float>();
            const auto pen = r.next<int32_t>();
            // The observer is looked up at replay time, so one removed since the recording is just
            // skipped.
            if (point_observer != nullptr) point_observer(atom, x, y, pen);
            break;
        }
        }
        at = r.at();
        writer = points_writer();
    }
    return static_cast<std::size_t>(at - record.ops.data());
}

// Call it once the last piece has run; earlier, the closing words would reach strokes that were
// drawn before them.
void Replay::finish(const StrokeRecord& record, ColourState& carried) {
    carried.colour_step_switch = record.end.colour_step_switch;
    carried.current_main_colour = record.end.current_main_colour;
    carried.current_step = record.end.current_step;
    colour_tables.plot_origin_x = record.end.origin_x;
    colour_tables.plot_origin_y = record.end.origin_y;
}

// Starts with fresh inputs, which works because begin makes the first dot-row point carry its y in
// full.
void replay(const StrokeRecord& record, PenPlotSink& sink, ColourState& carried) {
    Replay r;
    r.run(record, 0, record.ops.size(), sink, carried);
    r.finish(record, carried);
}

// Remembers what was installed before, so recordings may nest as long as the inner one ends first.
// The recorder must outlive this object.
StrokeRecording::StrokeRecording(Recorder& recorder)
    : previous_capture_(pen_plot_capture), previous_recorder_(active_recorder) {
    pen_plot_capture = &recorder;
    active_recorder = &recorder;
}

StrokeRecording::~StrokeRecording() {
    pen_plot_capture = previous_capture_;
    active_recorder = previous_recorder_;
}

// Either the renderer's switch or the environment variable is enough; the variable must read
// exactly "replay" and is looked up again on each call while the switch is 0.
bool strokes_replayed() {
    if (renderer.replay_strokes != 0) return true;
    const char* v = std::getenv("GITTRON_STROKES");
    return v != nullptr && std::strcmp(v, "replay") == 0;
}

// Stays valid until the next ball is recorded, whose begin clears the operations.
const StrokeRecord& last_ball_strokes() { return ball_recorder.record(); }

// When inactive, plot_ is not set and the destructor does nothing. Otherwise the recorder is begun
// before the front gets it, so no stroke lands in the record of the ball before.
BallStrokes::BallStrokes(bool active, PenPlotFront& plot) {
    if (!active) return;
    plot_ = &plot;
    ball_recorder.begin(plot, {dot_raster.row_byte_count, dot_raster.mask, false});
    plot.record_into(&ball_recorder);
}

// The ball reaches the sink only here, at the end of the scope. The front lets go of the recorder
// first, so the record is complete and no longer growing when it is closed and played with the
// global colour words.
BallStrokes::~BallStrokes() {
    if (plot_ == nullptr) return;
    plot_->record_into(nullptr);
    replay(ball_recorder.finish(), pen_plot_sink(), colour_state);
}

}  // namespace gittron
