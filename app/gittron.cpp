// GITTRON: draws models of crystal and molecular structures.
#include "platform/system_services.hpp"
#include "app/main_program.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Large work tables (a file read whole, the duplicate and bond grids) are allocated and
    // freed once per data set. Kept in the heap, the memory of one is reused by the next
    // instead of being returned to the system and faulted in afresh, page by page.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
    gittron::set_command_line(argc, argv);
    return gittron::GITTRON();
}
