// How a drawer learns that its pass is to stop. The drawing thread's context polls the
// keyboard (Esc) as the drawers always did and reads the status word; a context drawing on
// another thread polls nothing and reads only the stop flag its owner sets.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace gittron {

class Recorder;

// A ball recorded for the drawing thread to replay is given up once its record holds more
// than this: the drawing stops (as at Esc) and the drawing thread draws the ball itself, as
// one thread does. A ball drawn very large would otherwise take memory by the gigabyte, and
// each time its record grew it would be copied whole, which nothing can interrupt. A ball of
// an ordinary picture records some kilobytes; a whole screen of shaded dots a few megabytes.
inline constexpr std::size_t kMaxBallRecordBytes = std::size_t{1} << 20;

struct PassControl {
    bool polls = true;                        // true only for the drawing thread's context
    const std::atomic<bool>* stop = nullptr;  // may be null
    const Recorder* recording = nullptr;      // the ball pass's record being drawn, or null
};

struct DrawingContext;

// Whether the record being drawn is to be given up (kMaxBallRecordBytes).
bool record_too_large(const PassControl& c);

// Polls the keyboard (with polls) and tells whether the pass is to stop. A pass already
// stopped is not polled again: a poll clears the status word that a poll further in set.
bool interrupted(DrawingContext& cx);
// Whether the pass is to stop, without polling: the status word (with polls) or the stop flag;
// also whether the ball being recorded is given up.
bool stopped(const DrawingContext& cx);

// The long inner loops (the points of a circle or of a ball outline, the dots of a line) ask
// at every kStepsBetweenPolls-th step, so that a stop is seen within a small fraction of a
// second however long the loop is; in between a step costs one test of its counter.
inline constexpr int32_t kStepsBetweenPolls = 1024;
inline bool interrupted_at(DrawingContext& cx, int64_t step) {
    return (step & (kStepsBetweenPolls - 1)) == 0 && interrupted(cx);
}

}  // namespace gittron
