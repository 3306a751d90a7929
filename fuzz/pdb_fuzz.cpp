// Fuzz target of the PDB converter: the input is a PDB file converted in memory. A
// written data set must hold only cards of at most 80 columns without card separators,
// and end with END.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/program_hooks.hpp"
#include "common/blocks.hpp"
#include "structure/pdb_converter.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gittron;
    static const bool ready = (install_program_hooks(), reset_all_blocks(), true);
    (void)ready;
    const PdbConversion c = convert_pdb_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!c.ok) return 0;
    if (c.cards.empty() || c.cards.back() != "END") __builtin_trap();
    for (const auto& card : c.cards) {
        if (card.size() > 80 || card.find_first_of(":;") != std::string::npos) __builtin_trap();
    }
    return 0;
}
