/*
 * Sends a recognised data-set card to its handler and passes the handler's CardResult back, which
 * tells the caller how to go on with the line or the data set. Handlers take their input from the
 * shared item list and card values rather than from arguments, so both must be set up before
 * run_card is called. Cards that need no more than a flag, an echo or one builder call are done in
 * the switch itself. The small helpers before it classify items and show the error and end-of-file
 * lines.
 */
#include "structure/card_handlers.hpp"
#include "structure/card_family.hpp"

#include "common/card_numbers.hpp"
#include "structure/zpar_fields.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/model_bond_lists.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "common/parameter_block.hpp"
#include "platform/record_format.hpp"
#include "shell/command_reader.hpp"
#include "shell/file_manager.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "structure/atom_flags.hpp"
#include "structure/card_duplicate_index.hpp"
#include "structure/card_services.hpp"
#include "structure/dataset_reader.hpp"
#include "structure/model_builder.hpp"
#include "structure/packing_cards.hpp"
#include "structure/space_group_file.hpp"
#include "structure/symmetry_operators.hpp"

namespace gittron {

// ---- item helpers --------------------------------------------------------------------------

bool item_is_word_from_values(int32_t k) {
    // Not reached for lists the tokenizer makes (their last item has a type).
    const double v = std::fabs(item_value(k));
    // A word value carries the fixed fraction kWordMark above a whole number, so the fraction
    // alone tells a word from a number. The absolute value is taken first because floor of a
    // negative value would give the complementary fraction. A NaN or infinity fails the comparison
    // and counts as a number, which finite_number then rejects.
    return std::fabs(v - std::floor(v) - kWordMark) < 1.0e-6;
}

bool items_overflowed() { return item_list.dropped_items > 0; }

void show_syntax_error() {
    RecordWriter w;
    w.lit(" *** Syntax ERROR on line no.").i(3, reader_state.card_line_number).lit(" ***");
    reader_make_room(1);
    reader_show(w.str());
}

void show_end_of_file() {
    reader_make_room(2);
    reader_show(" +++ End-of-File encountered +++");
    reader_show("");
}

void echo_card() { CRDECH(); }

namespace cards {

// An empty list gives true, so a caller that needs values tests the count first, as the parameter
// and fill point cards do.
bool all_numbers() {
    for (int32_t k = 1; k <= item_list.item_count; ++k) {
        if (!finite_number(k)) return false;
    }
    return true;
}

}  // namespace cards

// ---- dispatch ------------------------------------------------------------------------------

CardResult run_card(CardKind kind, bool continuation) {
    using namespace cards;
    switch (kind) {
        case CardKind::atom: return atom_card();
        case CardKind::symmetry:
        case CardKind::duplication:
        case CardKind::transformation:
        case CardKind::generator:
        case CardKind::setting: return symmetry_card(kind, continuation);
        case CardKind::cell: return cell_card();
        case CardKind::end: echo_card(); return CardResult::end_card;
        case CardKind::stop: echo_card(); return CardResult::stop_card;
        case CardKind::title: return title_card();
        case CardKind::option: return option_card();
        case CardKind::group: return group_card();
        case CardKind::box:
        case CardKind::pack: return run_packing_card(kind);
        case CardKind::corner: echo_card(); reader_prepa(prepa::corners_once); return CardResult::next;
        case CardKind::output: echo_card(); return output_card();
        case CardKind::connection: return connection_card();
        case CardKind::face: return run_face_card(continuation);
        case CardKind::molecule: return molecule_card();
        case CardKind::layout_version: return layout_version_card();
        case CardKind::space_group: return space_group_card(reader_statement_start());
        case CardKind::range_extension: return run_range_extension_card();
        case CardKind::central_atom: return run_central_atom_card();
        case CardKind::bond: return bond_card();
        case CardKind::pause: return pause_card();
        case CardKind::message: return message_card();
        case CardKind::parameter: return parameter_card();
        case CardKind::fill_style: return fill_style_card();
        case CardKind::fill_point: return fill_point_card();
        // Only the flag is set; unlike END, STOP and UCOR, this card is not echoed here.
        case CardKind::no_packing: reader_state.no_packing = 1; return CardResult::next;
        case CardKind::matrix: return matrix_card();
    }
    // Reached only by a value outside the enumerators, since every CardKind has a case; it then
    // acts as a card without effect.
    return CardResult::next;
}

}  // namespace gittron
