// GITTRON: draws models of crystal and molecular structures.
#include "platform/system_services.hpp"
#include "app/main_program.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#endif

#if defined(__GLIBC__)
namespace {

// The heap is grown once by a span that the work tables of a data set fit in, and that span
// is advised to take huge pages: the tables are then faulted in 2 MiB at a time, not page by
// page. The span stays in the heap when freed (below the trim threshold), so later tables
// are carved from it. Only advice: where the system gives no huge pages nothing changes.
void advise_huge_heap_pages() {
    constexpr std::size_t kSpan = std::size_t{48} << 20, kHuge = std::size_t{2} << 20;
    void* p = std::malloc(kSpan);
    if (p == nullptr) return;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1), last = (start + kSpan) & ~(kHuge - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    std::free(p);
}

}  // namespace
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Large work tables (a file read whole, the duplicate and bond grids) are allocated and
    // freed once per data set. Kept in the heap, the memory of one is reused by the next
    // instead of being returned to the system and faulted in afresh, page by page.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    advise_huge_heap_pages();
#endif
    gittron::set_command_line(argc, argv);
    return gittron::GITTRON();
}
