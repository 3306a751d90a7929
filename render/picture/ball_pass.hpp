// The ball pass drawn by several threads: workers draw whole balls with their sticks, each
// into a drawing context of its own, recording what they hand to the pen-plot layer; the
// drawing thread replays the records in table order through the real pen-plot layer and
// devices, so every file and the screen get the same calls as when one thread draws.
#pragma once

#include <cstdint>

namespace gittron {

struct DrawingContext;

// Draws the balls of a picture pass (mode 0) in table order with the drawing thread's
// context `cx`, workers drawing ahead when more than one thread is allowed; counts the balls
// begun. Stops where the status word is set (Esc, a resize), as the one-thread loop does.
void draw_ball_pass(DrawingContext& cx, int32_t& balls_visited);

// With several threads, the drawing contexts that the workers of the coming ball pass lack
// are made ahead, each on a thread of its own, while the drawing thread sets the picture up:
// making one clears its memory (about 840 KB), which the pass would otherwise wait for. The
// pass takes them when it begins (it waits for any still being made); the destructor waits
// for those of a picture that ends before its pass. With one thread nothing is made.
class WorkerContextsAhead {
public:
    explicit WorkerContextsAhead(int32_t threads);
    ~WorkerContextsAhead();
    WorkerContextsAhead(const WorkerContextsAhead&) = delete;
    WorkerContextsAhead& operator=(const WorkerContextsAhead&) = delete;
};

// Balls of the last pass that a worker drew but the drawing thread drew again, because the
// worker began with words that differ from those the ball read, or because its record grew
// too large (kMaxBallRecordBytes).
int32_t ball_pass_redrawn();

// Test switch: the drawing thread draws again every ball a worker drew (the redrawing path
// must give the same picture).
void redraw_every_ball_for_test(bool on);

// Test switch: fills the words of every worker context that a ball can find from the ball
// before it with a byte pattern, as if its worker last drew a ball of another picture (each
// pass must begin its workers with the drawing thread's words).
void scramble_worker_contexts_for_test();

}  // namespace gittron
