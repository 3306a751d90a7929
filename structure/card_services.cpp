/*
 * Thin forwarding calls that keep the card reader apart from the numbered message, builder and
 * converter routines behind it. Most hold no logic; the ones that do turn status words into a
 * result, choose a converter by format number, or mark the duplicate index stale before the
 * builder runs. The stale flag is shared with the atom step, which clears it once it has rebuilt
 * the index.
 */
#include "structure/card_services.hpp"

#include "common/control_block.hpp"
#include "platform/runtime_units.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "shell/keyboard.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/card_duplicate_index.hpp"
#include "structure/cif_converter.hpp"
#include "structure/csd_converter.hpp"
#include "structure/model_builder.hpp"
#include "structure/model_messages.hpp"
#include "structure/pdb_converter.hpp"
#include "structure/record_converters.hpp"
#include "structure/shelx_converter.hpp"

namespace gittron {

CardLineRead read_card_line() {
    WRITS(kMessageReadDataLine);
    // The read-error word is tested before the end-of-file word, so a read that sets both is
    // reported as an error.
    if (message_block.message_ints[4] != 0) return CardLineRead::read_error;
    if (message_block.message_ints[3] != 0) return CardLineRead::end_of_file;
    return CardLineRead::ok;
}

bool card_input_is_keyboard() { return control_block.card_input_unit == control_block.keyboard_unit; }
bool card_input_is_scratch() { return control_block.card_input_unit == control_block.card_scratch_unit; }

void reader_make_room(int k) { model_make_room(k); }
void reader_show(std::string_view record) { model_show_line(record); }
void reader_blank_lines(int n) { model_show_blank_lines(n); }
void reader_message(int n) { WRITS(n); }
void reader_panel_status(int code) { model_panel_status(code); }
void reader_clear_text() { model_clear_text(); }
void reader_read_clock() { model_read_clock(); }

void reader_prepa(int32_t code) {
    // Storing an atom, under either sign of the code, leaves the index usable because atom_step
    // adds the new atom to it. Builder calls that reach PREPA by another way do not set this flag.
    if (code != prepa::store_atom && code != -prepa::store_atom && code != prepa::two_bonds) card_duplicates.stale = true;
    PREPA(code);
}
bool duplicate_index_is_stale() { return card_duplicates.stale; }
void set_duplicate_index_stale(bool stale) { card_duplicates.stale = stale; }

bool run_converter(int32_t input_format) {
    switch (input_format) {
        case 1:
        case 2: SHELIN(input_format); return true;
        case 3: CCSDIN(); return true;
        case 4: ICSDIN(); return true;
        case 5: STNIN(); return true;
        case 6: PDBIN(); return true;
        case 7: CIFIN(); return true;
        default: return false;
    }
}

void scratch_write(std::string_view line) {
    // Trailing blanks are cut, but a blank line is still written, as an empty record.
    std::string_view s = line;
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    write_record(control_block.card_scratch_unit, s);
}
void scratch_rewind() { rewind_unit(control_block.card_scratch_unit); }

}  // namespace gittron
