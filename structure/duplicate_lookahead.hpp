// The duplicate tests of the whole-cell copies of one atom, worked out ahead on worker
// threads while the packing makes the copies in order. The copies of one atom are tested
// against the atoms there were when its copying began: its own earlier copies lie whole
// cells from every later one (far beyond the duplicate tolerance at coordinates the packing
// accepts), so they never change an answer. The packing reads each answer in order; one no
// worker has reached yet it works out itself, so the answers are those of its own tests
// whoever gives them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "structure/duplicate_index.hpp"

namespace gittron {

// The copies of one atom: positions (x + u, y + v, z + w) for u, v, w over low..high of
// each axis, w fastest, tested against the index up to atom `last`.
struct LookaheadUnit {
    float position[3] = {0, 0, 0};
    int32_t low[3] = {0, 0, 0};
    int32_t high[3] = {0, 0, 0};
    int32_t element_code = 0;
    bool skip_marked = false;
    int32_t last = 0;
};

class DuplicateLookahead {
public:
    // Copies of one atom answered ahead at most (units with more are tested in turn).
    static constexpr int32_t kMostTrials = 1 << 16;
    // Fewer copies than this are not worth waking the workers for.
    static constexpr int32_t kFewestTrials = 512;

    DuplicateLookahead() = default;
    ~DuplicateLookahead();
    DuplicateLookahead(const DuplicateLookahead&) = delete;
    DuplicateLookahead& operator=(const DuplicateLookahead&) = delete;

    // Starts threads - 1 workers (none for one thread; fewer when a start fails). The index
    // is read by the workers while a unit is open and must not change then.
    void start(int32_t threads, DuplicateIndex& index);
    bool running() const { return !workers_.empty(); }
    // Opens a unit; false (nothing opened) when it has too few or too many trials.
    bool begin_unit(const LookaheadUnit& unit);
    // Whether copy k (in loop order) of the open unit has a duplicate.
    bool duplicate(int32_t k);
    // The copies made so far end at atom `atoms` (their positions are in the atom table):
    // once every answer of the unit is in, a worker adds them to the index.
    void copied(int32_t atoms);
    // Closes the open unit: no worker reads or writes the index or reads the atom table
    // after it returns (the index may lack some of the copies made).
    void end_unit();

private:
    static constexpr int32_t kChunk = 64;   // copies per piece of work
    static constexpr int32_t kBatch = 256;  // copies handed to the inserter at once
    enum : uint8_t { kFree = 0, kTaken = 1, kDone = 2 };

    void work();
    void answer_chunk(const LookaheadUnit& unit, int32_t chunk);
    static DuplicateQuery query(const LookaheadUnit& unit, int32_t k);
    void insert_copies(int32_t chunks);
    // Answers chunk c of the unit, unless another thread took it first; true when this one did.
    bool take(const LookaheadUnit& unit, int32_t c);
    int32_t trials() const;

    DuplicateIndex* index_ = nullptr;
    LookaheadUnit unit_;
    int32_t chunks_ = 0;
    int32_t back_ = 0;  // the packing's: the last chunk it has not tried to take
    std::unique_ptr<uint8_t[]> answers_;                 // per copy: 1 = duplicate
    std::unique_ptr<std::atomic<uint8_t>[]> state_;      // per chunk: free, taken, done (by a worker)
    std::atomic<int32_t> cursor_{0};                     // the next chunk a worker takes
    std::atomic<int32_t> done_{0};                       // chunks answered
    std::atomic<int32_t> made_{0};                       // the copies made end at this atom
    std::atomic<bool> closing_{false};                   // the unit is being closed
    std::atomic<bool> inserter_{false};                  // a worker adds the copies to the index
    int32_t last_copy_ = 0;                              // the packing's: the last copy made
    int32_t handed_over_ = 0;                            // and the last one put in made_

    std::mutex mutex_;
    std::condition_variable wake_;  // workers: a unit opened, or stop
    std::condition_variable idle_;  // the packing: the last worker left the unit
    uint32_t generation_ = 0;       // units opened so far
    bool open_ = false;
    bool stop_ = false;
    int32_t inside_ = 0;            // workers working on the open unit
    std::vector<std::thread> workers_;
};

}  // namespace gittron
