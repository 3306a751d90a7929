#include "render/picture/setup_services.hpp"

#include <algorithm>
#include <system_error>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(PictureCommandWords, picture_command);

void request_positive_codes_after_command() {}

namespace {
constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kPart = std::uintptr_t{2} << 20;  // one huge page
}  // namespace

HeapPagesAhead::HeapPagesAhead(std::size_t bytes, int32_t threads) {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
    if (bytes == 0 || threads <= 1) return;
    // The free end of the heap: its top chunk, the last keepcost bytes before the break.
    const struct mallinfo2 info = mallinfo2();
    void* const brk_end = sbrk(0);
    if (brk_end == reinterpret_cast<void*>(-1) || info.keepcost == 0) return;
    const auto end = reinterpret_cast<std::uintptr_t>(brk_end);
    if (info.keepcost >= end) return;
    from_ = (end - info.keepcost + kPage - 1) & ~(kPage - 1);
    to_ = std::min<std::uintptr_t>(end, from_ + bytes) & ~(kPage - 1);
    if (to_ <= from_) return;
    try {
        helper_ = std::thread([this] { fault_in(); });
    } catch (const std::system_error&) {
        // none: the pages are faulted in where they are first used
    }
#else
    (void)bytes;
    (void)threads;
#endif
}

HeapPagesAhead::~HeapPagesAhead() {
    stop();
    if (helper_.joinable()) helper_.join();
}

void HeapPagesAhead::fault_in() {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
    // A huge page at a time, so that a stop is heard soon.
    for (std::uintptr_t a = from_; a < to_ && !stop_.load(std::memory_order_relaxed);) {
        const std::uintptr_t b = std::min(to_, (a + kPart) & ~(kPart - 1));
        // Only advice: where the system cannot, the pages come when first used.
        ::madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);
        a = b;
    }
#endif
}

}  // namespace gittron
