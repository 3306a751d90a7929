// Fuzz target of the own raster format's reader (restore and merge).
#include "raster_fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gittron::fuzzing::run(data, size, "GTN9");
    return 0;
}
