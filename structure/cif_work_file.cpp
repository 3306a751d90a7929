/*
 * Writes converted cards to one work file and leaves it rewound on the work data-set unit, ready
 * to be read. The unit is closed, opened under the fixed name, filled, given an end mark and
 * rewound, in that order; the first step that fails stops the rest, a message is shown and the
 * unit is closed.
 */
#include "structure/cif_work_file.hpp"

#include <type_traits>

#include "common/control_block.hpp"
#include "common/directory_table.hpp"
#include "platform/runtime_units.hpp"
#include "shell/file_manager.hpp"
#include "shell/text_lines.hpp"

namespace gittron {

std::string conversion_work_file_name() { return fixed_file_name(kUserFolder, kConversionWorkFileExtension); }

// Each string is a copy and stays valid when the buffer changes or goes.
std::vector<std::string> CardBuffer::strings() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (std::size_t n = 0; n < size(); ++n) out.emplace_back((*this)[n]);
    return out;
}

namespace {

template <class Cards>
bool write_cards(const Cards& cards) {
    const int unit = control_block.work_data_set_unit;
    const std::string name = conversion_work_file_name();
    close_unit(unit);
    bool ok = open_unit(unit, name, OpenMode::unknown) == Io::ok && rewind_unit(unit) == Io::ok;
    if constexpr (std::is_same_v<Cards, CardBuffer>) {
        // The cards in blocks: the same file as one record at a time.
        ok = ok && write_records(unit, cards.all_text(), cards.ends()) == Io::ok;
    } else {
        for (std::size_t i = 0; ok && i < cards.size(); ++i) ok = write_record(unit, cards[i]) == Io::ok;
    }
    ok = ok && endfile_unit(unit) == Io::ok && rewind_unit(unit) == Io::ok;
    if (!ok) {
        // The end of a long name is kept, since the file name stands there behind the folder.
        std::string shown = name.size() > 50 ? name.substr(name.size() - 50) : name;
        show_line(" *** work file " + shown + " cannot be written ***");
        close_unit(unit);
    }
    return ok;
}

}  // namespace

bool write_conversion_work_file(const std::vector<std::string>& cards) { return write_cards(cards); }
bool write_conversion_work_file(const CardBuffer& cards) { return write_cards(cards); }

void close_foreign_file() {
    const int unit = control_block.foreign_file_unit;
    rewind_unit(unit);
    CLOSEF(unit);
}

}  // namespace gittron
