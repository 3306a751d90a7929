// How a drawer learns that its pass is to stop. The drawing thread's context polls the
// keyboard (Esc) as the drawers always did and reads the status word; a context drawing on
// another thread polls nothing and reads only the stop flag its owner sets.
#pragma once

#include <atomic>

namespace gittron {

struct PassControl {
    bool polls = true;                        // true only for the drawing thread's context
    const std::atomic<bool>* stop = nullptr;  // may be null
};

struct DrawingContext;

// Polls the keyboard (with polls) and tells whether the pass is to stop.
bool interrupted(DrawingContext& cx);
// Whether the pass is to stop, without polling: the status word (with polls) or the stop flag.
bool stopped(const DrawingContext& cx);

}  // namespace gittron
