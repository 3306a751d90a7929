// How many threads the work that may be shared out uses.
#pragma once

#include <cstdint>

namespace gittron {

// GITTRON_THREADS when set (1 = the calling thread alone), else every core.
int32_t worker_thread_count();

}  // namespace gittron
