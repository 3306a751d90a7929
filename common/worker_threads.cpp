/*
 * Chooses a thread count between 1 and 64 from the environment or the hardware.
 */
#include "common/worker_threads.hpp"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace gittron {

namespace {

constexpr int32_t kMostThreads = 64;

}  // namespace

int32_t worker_thread_count() {
    if (const char* v = std::getenv("GITTRON_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(v, &end, 10);
        // Text without leading digits, zero and negatives fall through to the core count.
        if (end != v && n >= 1) return static_cast<int32_t>(std::min<long>(n, kMostThreads));
    }
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when unknown; the clamp makes that 1.
    return std::clamp<int32_t>(static_cast<int32_t>(cores), 1, kMostThreads);
}

}  // namespace gittron
