// Fuzz target of the CIF converter: the input is a CIF file, lexed and converted in
// memory (default data block). A written data set must hold only cards of at most 80
// columns without card separators, and end with STOP.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/program_hooks.hpp"
#include "common/blocks.hpp"
#include "structure/cif_converter.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gittron;
    static const bool ready = (install_program_hooks(), reset_all_blocks(), true);
    (void)ready;
    const CifConversion c = convert_cif_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!c.ok) return 0;
    if (c.cards.empty() || c.cards.back() != "STOP") __builtin_trap();
    for (const auto& card : c.cards) {
        if (card.size() > 80 || card.find_first_of(":;") != std::string::npos) __builtin_trap();
    }
    return 0;
}
