// Candidate lists of the balls of a picture pass gathered ahead on worker threads. A grid
// answers a query with the same list whoever asks, so the list gathered ahead for exactly
// the query a drawer makes is the list it would gather itself; the drawing stays on one
// thread, in table order, and the picture does not depend on the number of threads.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/system_services.hpp"  // worker_thread_count

namespace gittron {

enum class CandidateKind : int { view_balls = 0, light_balls = 1, view_bonds = 2, light_bonds = 3 };

// While one lives (and was opened), workers may gather ahead for the ball pass; they are
// stopped when it goes.
class BallPassGathering {
public:
    explicit BallPassGathering(bool open);
    ~BallPassGathering();
    BallPassGathering(const BallPassGathering&) = delete;
    BallPassGathering& operator=(const BallPassGathering&) = delete;

private:
    bool open_;
};

// The drawer is at `atom` (ascending through the pass): workers gather the lists of the
// atoms after it, starting them when none run.
void gather_candidates_ahead(int32_t atom);

// The list gathered ahead for the atom being drawn and exactly this query (the ball query
// uses the first three numbers), moved into out; false when there is none (yet).
bool take_gathered(CandidateKind kind, int32_t atom, const float (&query)[4], std::vector<int32_t>& out);

struct BallStickPass;
struct BallCentre;

// The stick list gathered ahead for the ball being drawn in a picture pass (mode 0), less the
// bonds its stick entries would pass over without entering anything, into out; false when
// there is none made for exactly this ball, stage and element code.
bool take_filtered_sticks(const BallStickPass& p, const BallCentre& ball, std::vector<int32_t>& out);

struct AtomSticksAhead;

// What the workers collected ahead for the sticks of the atom being drawn; null when none.
const AtomSticksAhead* sticks_collected_ahead(int32_t atom);

// The same collected now on the drawing thread, as a worker collects it; null when the pass
// collects nothing ahead for sticks.
const AtomSticksAhead* collect_sticks_now(int32_t atom);

// Stops the workers and forgets every list (a grid is about to be built or forgotten).
void forget_gathered_candidates();

}  // namespace gittron
