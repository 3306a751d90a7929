// Stroke records: what one ball (with its sticks) hands to the pen-plot layer, kept as a
// list of operations and replayed later through a sink, so that the pen-plot logic, the
// device layer and the writers see the same calls with the same words as when drawn at once.
//
// The record sits above the pen-plot layer: the words the pen-plot layer carries from ball
// to ball (the colour base, the last colour, the collinear tolerance) then evolve on the
// replaying side in table order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "devices/pen_plot.hpp"
#include "render/picture/pen_plot_front.hpp"

namespace gittron {

enum class StrokeOp : std::uint8_t {
    row,          // PLOTTB's delay line starts empty
    offsets,      // the six run offsets
    b,            // PLOTTB: x, previous_y, pen_flag, current_step
    b_same_row,   // PLOTTB on the scan line of the b before: x, then pen_flag * 128 + current_step in a byte
    c,            // PLOTTC: x, y, pen_flag, polyline_control, current_step
    e,            // PLOTTE: x, y, pen_flag and the raster column words
    d,            // PLOTTD: current_main_colour, current_step
    a,            // PLOTTA: x, y, pen_flag
    steps,        // colour_step_switch
    tolerance,    // PLOTTC's collinear tolerance
    origin,       // the plot origin
    raster_page,  // INTEP raster off or on
    observe,      // the point observer: atom, x, y, pen
};

// The words the drawing side left when the record ended; the replay puts them back, since
// replaying moves them through the values they had at each operation.
struct StrokeEnd {
    int32_t colour_step_switch = 0;
    int32_t current_main_colour = 0;
    int32_t current_step = 0;
    float origin_x = 0.0f, origin_y = 0.0f;
};

// The raster row as the recording side took it when the record began (PLOTTE's bytes are
// the sink's; a drawer asks how many there are to stop at a full row). Valid for the replay
// only if the sink holds that row when the record is replayed; `read` tells whether a drawer
// asked at all.
struct AssumedRasterRow {
    int32_t bytes = 0, mask = 256;
    bool read = false;
};

// The bytes of a record. Every byte is written as the record grows, so growing clears
// nothing; the room is kept from one record to the next.
class StrokeBytes {
public:
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    const std::byte* data() const { return bytes_.get(); }
    std::byte operator[](std::size_t i) const { return bytes_[i]; }
    void clear() { size_ = 0; }
    // Room for n more bytes at the end, to be written by the caller.
    std::byte* extend(std::size_t n) {
        if (capacity_ - size_ < n) grow(n);
        std::byte* const at = bytes_.get() + size_;
        size_ += n;
        return at;
    }

private:
    void grow(std::size_t n);
    std::unique_ptr<std::byte[]> bytes_;
    std::size_t size_ = 0, capacity_ = 0;
};

struct StrokeRecord {
    StrokeBytes ops;  // an operation code, then its words
    StrokeEnd end;
    AssumedRasterRow raster_row;
};

// Records every pen-plot call of a front it was begun on and installed in (record_into), or,
// begun on the plot layer, every call of the free PLOTTx while it is installed (see
// StrokeRecording).
class Recorder final : public PenPlotCapture {
public:
    // Starts an empty record; the raster row continues as the sink has it now. The colour
    // words are the drawing side's, read by the calls that take none and by finish().
    void begin(const DotRaster& raster, const ColourState& colours);
    // Starts an empty record of the calls of a front, with the front's colour words and plot
    // origin, taking the raster row to start with `row` bytes and mask (what the sink holds
    // when the record is replayed, if a drawer asks).
    void begin(PenPlotFront& front, const AssumedRasterRow& row);
    // Ends the record with the words the drawing side holds now.
    const StrokeRecord& finish();
    const StrokeRecord& record() const { return record_; }
    void release_memory() { record_.ops = StrokeBytes(); }

    void plotta(const PenPlotInputs& in) override;
    void plottb(const PenPlotInputs& in, const ColourState& colours) override;
    void plottc(const PenPlotInputs& in, const ColourState& colours) override;
    void plottd(const ColourState& colours) override;
    void plotte(const PenPlotInputs& in, const DotRasterInputs& raster_in) override;
    void start_row() override;
    void set_tolerance(float t) override;
    void raster_page(PictureControl op) override;
    int32_t raster_row_bytes() const override { return row_bytes_; }
    void observe(int32_t atom, float x, float y, int32_t pen);

private:
    template <class... Words>
    void put(StrokeOp op, const Words&... words);
    // Emits the steps switch and the plot origin where they differ from what the replaying
    // side holds: the device layer reads them at every call.
    void sync_shared_words(const ColourState& colours);
    void sync_offsets(const PenPlotInputs& in);
    // Both, for a scan-line point whose words differ from those emitted last (or none were).
    void sync_scan_line_words(const PenPlotInputs& in, const ColourState& colours);

    StrokeRecord record_;
    const ColourState* colours_ = nullptr;
    PenPlotFront* front_ = nullptr;  // the front recorded, or null (the installed capture)
    // The plot origin of the drawing side: the front's, or the picture's for the capture.
    const float* origin_x_of_ = nullptr;
    const float* origin_y_of_ = nullptr;
    bool shared_known_ = false, offsets_known_ = false;
    // The scan line's y of the last b put (its bits), while one was put in this record.
    bool row_y_known_ = false;
    std::uint32_t row_y_bits_ = 0;
    int32_t steps_ = 0;
    float origin_x_ = 0.0f, origin_y_ = 0.0f;
    float offsets_[6] = {};
    // The raster row's byte count as the sink will keep it (the dot shaders stop at a full row).
    int32_t row_bytes_ = 0, row_mask_ = 256;
};

// Replays a record through the sink; `carried` holds the colour words the device layer reads.
void replay(const StrokeRecord& record, PenPlotSink& sink, ColourState& carried);

// The same in parts: the operations from one offset to another (each part begins where an
// operation begins; the inputs set by one part stay for the next), then the words the
// drawing side left when the record ended. A part of at most `bytes` ends at the first
// operation that begins that far on; run returns the offset where it ended (`to` when done).
class Replay {
public:
    std::size_t run(const StrokeRecord& record, std::size_t from, std::size_t to, PenPlotSink& sink,
                    ColourState& carried, std::size_t bytes = SIZE_MAX);
    void finish(const StrokeRecord& record, ColourState& carried);

private:
    PenPlotInputs in;
};

// Installs a recorder for the pen-plot calls and the point observer while it lives.
class StrokeRecording {
public:
    explicit StrokeRecording(Recorder& recorder);
    ~StrokeRecording();
    StrokeRecording(const StrokeRecording&) = delete;
    StrokeRecording& operator=(const StrokeRecording&) = delete;

private:
    PenPlotCapture* previous_capture_;
    Recorder* previous_recorder_;
};
extern Recorder* active_recorder;  // the installed recorder, or null

// The test switch: each ball of the ball pass is recorded and then replayed at once through
// the real sink (renderer.replay_strokes, or GITTRON_STROKES=replay in the environment; asked
// once per pass).
bool strokes_replayed();

// While active: records the ball drawn in its scope and replays it when the scope ends.
// last_ball_strokes() is the record of the ball replayed last.
class BallStrokes {
public:
    BallStrokes(bool active, PenPlotFront& plot);
    ~BallStrokes();
    BallStrokes(const BallStrokes&) = delete;
    BallStrokes& operator=(const BallStrokes&) = delete;

private:
    PenPlotFront* plot_ = nullptr;  // the front recorded, while active
};
const StrokeRecord& last_ball_strokes();

}  // namespace gittron
