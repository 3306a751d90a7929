// Fuzz target of the SHELX-type converter: the input is a SHELX file, converted in memory
// with the file's symmetry and without it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/program_hooks.hpp"
#include "common/blocks.hpp"
#include "foreign_cards_check.hpp"
#include "structure/shelx_converter.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gittron;
    static const bool ready = (install_program_hooks(), reset_all_blocks(), true);
    (void)ready;
    const auto records = foreign_text_records(std::string_view(reinterpret_cast<const char*>(data), size));
    for (int32_t format : {1, 2}) fuzzing::check_foreign_cards(convert_shelx_records(records, format, "fuzz.ins"), false);
    return 0;
}
