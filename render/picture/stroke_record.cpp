#include "render/picture/stroke_record.hpp"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "common/blocks.hpp"
#include "common/palette.hpp"
#include "devices/colour_state.hpp"
#include "devices/device_layer.hpp"
#include "render/picture/renderer_state.hpp"

namespace gittron {

GITTRON_BLOCK(Recorder*, active_recorder);
// The recorder of the ball pass (its record is kept between balls for its capacity).
GITTRON_BLOCK(Recorder, ball_recorder);

template <class... Words>
void Recorder::put(StrokeOp op, const Words&... words) {
    static_assert((std::is_trivially_copyable_v<Words> && ...));
    std::vector<std::byte>& v = record_.ops;
    const std::size_t at = v.size();
    v.resize(at + 1 + (sizeof(Words) + ... + 0));
    v[at] = static_cast<std::byte>(op);
    std::size_t k = at + 1;
    ((std::memcpy(&v[k], &words, sizeof(Words)), k += sizeof(Words)), ...);
}

void Recorder::begin(const DotRaster& raster, const ColourState& colours) {
    record_.ops.clear();
    record_.raster_row = {raster.row_byte_count, raster.mask, false};
    colours_ = &colours;
    front_ = nullptr;
    shared_known_ = offsets_known_ = false;
    row_bytes_ = raster.row_byte_count;
    row_mask_ = raster.mask;
}

void Recorder::begin(PenPlotFront& front, const AssumedRasterRow& row) {
    record_.ops.clear();
    record_.raster_row = row;
    colours_ = &front.colours();
    front_ = &front;
    front.raster_row_read = false;
    shared_known_ = offsets_known_ = false;
    row_bytes_ = row.bytes;
    row_mask_ = row.mask;
}

void Recorder::origin(float& x, float& y) const {
    x = front_ != nullptr ? front_->origin_x : colour_tables.plot_origin_x;
    y = front_ != nullptr ? front_->origin_y : colour_tables.plot_origin_y;
}

const StrokeRecord& Recorder::finish() {
    const ColourState& c = *colours_;
    float ox = 0.0f, oy = 0.0f;
    origin(ox, oy);
    record_.end = {c.colour_step_switch, c.current_main_colour, c.current_step, ox, oy};
    if (front_ != nullptr) record_.raster_row.read = front_->raster_row_read;
    return record_;
}

void Recorder::sync_shared_words(const ColourState& colours) {
    if (!shared_known_ || colours.colour_step_switch != steps_) {
        steps_ = colours.colour_step_switch;
        put(StrokeOp::steps, steps_);
    }
    float ox = 0.0f, oy = 0.0f;
    origin(ox, oy);
    if (!shared_known_ || ox != origin_x_ || oy != origin_y_) {
        origin_x_ = ox;
        origin_y_ = oy;
        put(StrokeOp::origin, origin_x_, origin_y_);
    }
    shared_known_ = true;
}

void Recorder::sync_offsets(const PenPlotInputs& in) {
    const float now[6] = {in.start_offset_x, in.start_offset_y, in.inner_offset_x,
                          in.inner_offset_y, in.end_offset_x,   in.end_offset_y};
    if (offsets_known_ && std::memcmp(now, offsets_, sizeof now) == 0) return;
    std::memcpy(offsets_, now, sizeof now);
    offsets_known_ = true;
    put(StrokeOp::offsets, offsets_);
}

void Recorder::plotta(const PenPlotInputs& in) {
    sync_shared_words(*colours_);
    put(StrokeOp::a, in.x, in.y, in.pen_flag);
}

void Recorder::plottb(const PenPlotInputs& in, const ColourState& colours) {
    sync_shared_words(colours);
    sync_offsets(in);
    put(StrokeOp::b, in.x, in.previous_y, in.pen_flag, in.current_step);
}

void Recorder::plottc(const PenPlotInputs& in, const ColourState& colours) {
    sync_shared_words(colours);
    put(StrokeOp::c, in.x, in.y, in.pen_flag, in.polyline_control, in.current_step);
}

void Recorder::plottd(const ColourState& colours) {
    sync_shared_words(colours);
    put(StrokeOp::d, colours.current_main_colour, colours.current_step);
}

void Recorder::plotte(const PenPlotInputs& in, const DotRasterInputs& r) {
    sync_shared_words(*colours_);
    put(StrokeOp::e, in.x, in.y, in.pen_flag, r);
    // The row's byte count as PLOTTE keeps it (the bytes themselves are the sink's).
    constexpr int32_t capacity = decltype(DotRaster::row)::capacity;
    if (r.raster_column == r.row_end_column) return;
    if (r.raster_column == r.row_start_column) {
        row_bytes_ = 0;
        row_mask_ = 256;
    }
    if (row_mask_ == 1) {
        if (row_bytes_ < capacity) ++row_bytes_;
        row_mask_ = 256;
    }
    row_mask_ /= 2;
}

void Recorder::start_row() { put(StrokeOp::row); }

void Recorder::set_tolerance(float t) { put(StrokeOp::tolerance, t); }

void Recorder::raster_page(PictureControl op) {
    sync_shared_words(*colours_);
    put(StrokeOp::raster_page, op);
}

void Recorder::observe(int32_t atom, float x, float y, int32_t pen) { put(StrokeOp::observe, atom, x, y, pen); }

namespace {

// Reads the words of one operation in the order they were put.
class OpReader {
public:
    OpReader(const std::vector<std::byte>& v, std::size_t at) : v_(v), at_(at) {}
    template <class T>
    T next() {
        T t;
        std::memcpy(&t, &v_[at_], sizeof t);
        at_ += sizeof t;
        return t;
    }
    std::size_t at() const { return at_; }

private:
    const std::vector<std::byte>& v_;
    std::size_t at_;
};

}  // namespace

void Replay::run(const StrokeRecord& record, std::size_t from, std::size_t to, PenPlotSink& sink, ColourState& carried) {
    const std::vector<std::byte>& v = record.ops;
    std::size_t at = from;
    while (at < to) {
        const auto op = static_cast<StrokeOp>(v[at]);
        OpReader r(v, at + 1);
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
        case StrokeOp::b:
            in.x = r.next<float>();
            in.previous_y = r.next<float>();
            in.pen_flag = r.next<int32_t>();
            in.current_step = r.next<int32_t>();
            sink.plottb(in, carried);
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
            if (point_observer != nullptr) point_observer(atom, x, y, pen);
            break;
        }
        }
        at = r.at();
    }
}

void Replay::finish(const StrokeRecord& record, ColourState& carried) {
    carried.colour_step_switch = record.end.colour_step_switch;
    carried.current_main_colour = record.end.current_main_colour;
    carried.current_step = record.end.current_step;
    colour_tables.plot_origin_x = record.end.origin_x;
    colour_tables.plot_origin_y = record.end.origin_y;
}

void replay(const StrokeRecord& record, PenPlotSink& sink, ColourState& carried) {
    Replay r;
    r.run(record, 0, record.ops.size(), sink, carried);
    r.finish(record, carried);
}

StrokeRecording::StrokeRecording(Recorder& recorder)
    : previous_capture_(pen_plot_capture), previous_recorder_(active_recorder) {
    pen_plot_capture = &recorder;
    active_recorder = &recorder;
}

StrokeRecording::~StrokeRecording() {
    pen_plot_capture = previous_capture_;
    active_recorder = previous_recorder_;
}

bool strokes_replayed() {
    if (renderer.replay_strokes != 0) return true;
    const char* v = std::getenv("GITTRON_STROKES");
    return v != nullptr && std::strcmp(v, "replay") == 0;
}

const StrokeRecord& last_ball_strokes() { return ball_recorder.record(); }

BallStrokes::BallStrokes(bool active, PenPlotFront& plot) {
    if (!active) return;
    plot_ = &plot;
    ball_recorder.begin(plot, {dot_raster.row_byte_count, dot_raster.mask, false});
    plot.record_into(&ball_recorder);
}

BallStrokes::~BallStrokes() {
    if (plot_ == nullptr) return;
    plot_->record_into(nullptr);
    replay(ball_recorder.finish(), pen_plot_sink(), colour_state);
}

}  // namespace gittron
