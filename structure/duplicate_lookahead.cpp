#include "structure/duplicate_lookahead.hpp"

#include <algorithm>
#include <system_error>

namespace gittron {

DuplicateLookahead::~DuplicateLookahead() {
    if (workers_.empty()) return;
    closing_.store(true, std::memory_order_release);
    cursor_.store(chunks_, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = false;
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void DuplicateLookahead::start(int32_t threads, DuplicateIndex& index) {
    if (threads <= 1 || !workers_.empty()) return;
    index_ = &index;
    answers_ = std::make_unique_for_overwrite<uint8_t[]>(kMostTrials);
    state_ = std::make_unique<std::atomic<uint8_t>[]>(kMostTrials / kChunk);
    for (int32_t t = 1; t < threads; ++t) {
        try {
            workers_.emplace_back(&DuplicateLookahead::work, this);
        } catch (const std::system_error&) {
            break;  // fewer workers, or none: the packing tests what they do not
        }
    }
}

int32_t DuplicateLookahead::trials() const {
    int64_t n = 1;
    for (int i = 0; i < 3; ++i) {
        n *= std::max<int64_t>(static_cast<int64_t>(unit_.high[i]) - unit_.low[i] + 1, 0);
        if (n > kMostTrials) return kMostTrials + 1;
    }
    return static_cast<int32_t>(n);
}

bool DuplicateLookahead::begin_unit(const LookaheadUnit& unit) {
    if (workers_.empty()) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        unit_ = unit;
        const int32_t n = trials();
        if (n < kFewestTrials || n > kMostTrials) return false;
        chunks_ = (n + kChunk - 1) / kChunk;
        back_ = chunks_ - 1;
        for (int32_t c = 0; c < chunks_; ++c) state_[c].store(kFree, std::memory_order_relaxed);
        cursor_.store(0, std::memory_order_relaxed);
        done_.store(0, std::memory_order_relaxed);
        made_.store(unit.last, std::memory_order_relaxed);
        handed_over_ = last_copy_ = unit.last;
        closing_.store(false, std::memory_order_relaxed);
        inserter_.store(false, std::memory_order_relaxed);
        ++generation_;
        open_ = true;
    }
    wake_.notify_all();
    return true;
}

void DuplicateLookahead::end_unit() {
    // No more chunks are handed out; the workers finish the ones they hold, and the
    // inserter the atoms made (a release store: the inserter reads those atoms' words).
    if (last_copy_ > handed_over_) made_.store(last_copy_, std::memory_order_release);
    closing_.store(true, std::memory_order_release);
    cursor_.store(chunks_, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(mutex_);
    open_ = false;
    idle_.wait(lock, [this] { return inside_ == 0; });
}

bool DuplicateLookahead::duplicate(int32_t k) {
    // A chunk no worker has taken yet the packing answers itself; one a worker has, it
    // waits for.
    const int32_t c = k / kChunk;
    uint8_t s = state_[c].load(std::memory_order_acquire);
    if (s == kFree && take(unit_, c)) return answers_[k] != 0;
    if (s == kDone) return answers_[k] != 0;
    // A worker has the chunk: meanwhile the packing answers chunks from the far end.
    for (int spins = 0; s != kDone; ++spins) {
        bool took = false;
        while (!took && back_ > c) took = take(unit_, back_--);
        if (!took && spins > 64) std::this_thread::yield();
        s = state_[c].load(std::memory_order_acquire);
    }
    return answers_[k] != 0;
}

bool DuplicateLookahead::take(const LookaheadUnit& unit, int32_t c) {
    uint8_t s = kFree;
    if (!state_[c].compare_exchange_strong(s, kTaken, std::memory_order_acquire)) return false;
    answer_chunk(unit, c);
    state_[c].store(kDone, std::memory_order_release);  // the answers with it, for whoever waits
    done_.fetch_add(1, std::memory_order_release);
    return true;
}

void DuplicateLookahead::copied(int32_t atoms) {
    // Handed over in batches: the inserter reads atoms the packing has left behind, and
    // the counter's cache line does not move at every copy.
    last_copy_ = atoms;
    if (atoms - handed_over_ < kBatch) return;
    handed_over_ = atoms;
    made_.store(atoms, std::memory_order_release);
}

void DuplicateLookahead::answer_chunk(const LookaheadUnit& unit, int32_t chunk) {
    const int32_t n = (unit.high[0] - unit.low[0] + 1) * (unit.high[1] - unit.low[1] + 1) *
                      (unit.high[2] - unit.low[2] + 1);
    const int32_t end = std::min(n, (chunk + 1) * kChunk);
    // The table slot of a copy a few ahead starts loading while this one is answered.
    constexpr int32_t kAhead = 8;
    for (int32_t k = chunk * kChunk; k < end; ++k) {
        if (k + kAhead < end) {
            const DuplicateQuery ahead = query(unit, k + kAhead);
            index_->prefetch(ahead.x, ahead.y, ahead.z);
        }
        answers_[k] = index_->has_duplicate(query(unit, k), unit.last) ? 1 : 0;
    }
}

DuplicateQuery DuplicateLookahead::query(const LookaheadUnit& unit, int32_t k) {
    const int32_t nw = unit.high[2] - unit.low[2] + 1;
    const int32_t plane = (unit.high[1] - unit.low[1] + 1) * nw;
    const int32_t u = unit.low[0] + k / plane, v = unit.low[1] + k % plane / nw, w = unit.low[2] + k % nw;
    // The position the copy loop makes for (u, v, w): the same sums.
    DuplicateQuery q;
    q.x = unit.position[0] + static_cast<float>(u);
    q.y = unit.position[1] + static_cast<float>(v);
    q.z = unit.position[2] + static_cast<float>(w);
    q.element_code = unit.element_code;
    q.skip_marked = unit.skip_marked;
    return q;
}

void DuplicateLookahead::insert_copies(int32_t chunks) {
    // Only once every answer is in does nobody else read the index.
    for (int spins = 0; done_.load(std::memory_order_acquire) < chunks; ++spins) {
        if (closing_.load(std::memory_order_acquire)) return;
        if (spins > 64) std::this_thread::yield();
    }
    for (int spins = 0;; ++spins) {
        const bool closing = closing_.load(std::memory_order_acquire);
        const int32_t made = made_.load(std::memory_order_acquire);
        if (made > index_->last()) {
            index_->extend_to(made);
            spins = 0;
        } else if (closing) {
            return;
        } else if (spins > 64) {
            std::this_thread::yield();
        }
    }
}

void DuplicateLookahead::work() {
    uint32_t seen = 0;
    for (;;) {
        LookaheadUnit unit;
        int32_t chunks = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || (open_ && generation_ != seen); });
            if (stop_) return;
            seen = generation_;
            unit = unit_;
            chunks = chunks_;
            ++inside_;
        }
        for (int32_t c = cursor_.fetch_add(1, std::memory_order_relaxed); c < chunks;
             c = cursor_.fetch_add(1, std::memory_order_relaxed)) {
            take(unit, c);
        }
        bool first = false;
        if (inserter_.compare_exchange_strong(first, true, std::memory_order_relaxed)) insert_copies(chunks);
        std::lock_guard<std::mutex> lock(mutex_);
        if (--inside_ == 0) idle_.notify_one();
    }
}

}  // namespace gittron
