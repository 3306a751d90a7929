// Fuzz target of the PCX reader (restore; a PCX tile is refused by the merge).
#include "raster_fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gittron::fuzzing::run(data, size, std::string_view("\x0a\x05\x01\x08", 4));
    return 0;
}
