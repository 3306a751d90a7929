// Fuzz target of the ICSD-style converter: the input is a file of named records,
// converted in memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/program_hooks.hpp"
#include "common/blocks.hpp"
#include "foreign_cards_check.hpp"
#include "shell/character_table.hpp"
#include "structure/record_converters.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gittron;
    static const bool ready = (install_program_hooks(), reset_all_blocks(), set_start_up_characters(), true);
    (void)ready;
    const auto records = foreign_text_records(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzzing::check_foreign_cards(convert_record_file(records, RecordLayout::icsd, "fuzz.dat"), true);
    return 0;
}
