// Fuzz target of the TIFF reader (restore and merge).
#include "raster_fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gittron::fuzzing::run(data, size, std::string_view("MM\0*", 4));
    return 0;
}
