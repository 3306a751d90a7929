// The atom step and the atom card, with the duplicate test through the index.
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

using cards::value;

// Compares the card values with the stored atoms directly, without the index, so the result does
// not depend on the stale flag. Element and label are held as floats in the card values and are
// cut back to whole numbers for the comparison.
int32_t duplicate_position_scan(bool& same_label) {
    const DuplicateAnswer a = duplicate_scan(data_set.first_atom, data_set.running_atom_count,
                                             static_cast<int32_t>(std::trunc(value(1))),
                                             static_cast<int32_t>(std::trunc(value(2))), value(3), value(4), value(5));
    same_label = a.same_label;
    return a.position_twin;
}

namespace {

// The duplicate test through the index, brought up to date first.
DuplicateAnswer indexed_duplicate_test() {
    const int32_t first = std::max(data_set.first_atom, 1);
    const int32_t last = std::min(data_set.running_atom_count, kAtomLimit);
    // The range is compared as well as the flag, because atoms can be added or dropped without the
    // flag being set. Querying an index over another range would miss atoms or report ones that
    // are gone.
    if (duplicate_index_is_stale() || card_duplicates.index.first() != first || card_duplicates.index.last() != last) {
        card_duplicates.index.rebuild(first, last);
        set_duplicate_index_stale(false);
    }
    return card_duplicates.index.query(static_cast<int32_t>(std::trunc(value(1))),
                                       static_cast<int32_t>(std::trunc(value(2))), value(3), value(4), value(5));
}
}  // namespace

// Takes one atom from the card values: tests for a duplicate, counts it, opens a new block if
// needed, and has the builder store it. The card values and marker_flag_selector must be set
// before the call.
void atom_step() {
    DataSetBlock& d = data_set;
    DataSetReaderState& st = reader_state;
    // No duplicate test is made for an atom with a marker, with explicit values (## gives 2727),
    // or with element code 1, the lone letter A.
    const bool test = d.marker_flag_selector == 0 && static_cast<int32_t>(std::trunc(value(12))) != 2727 &&
                      static_cast<int32_t>(std::trunc(value(1))) != 1;
    if (test) {
        const DuplicateAnswer answer = indexed_duplicate_test();
        // A repeated label only raises a flag and the atom is kept; a repeated position rejects it
        // before any counter moves.
        if (answer.same_label) d.duplicate_label_flag = 1;
        if (answer.position_twin != 0) {
            reader_make_room(1);
            reader_show(" *** 2nd atom on same position: rejected ***");
            return;
        }
    }
    // Counted before the limit test, so the attempted count goes on rising when the table is full
    // while the running count stays put.
    d.attempted_atom_count += 1;
    if (d.running_atom_count >= kAtomLimit) return;
    d.running_atom_count += 1;
    // The first atom of a block marks where symmetry copies start. It also takes the next group
    // number, unless a fixed group is in force.
    if (st.block_atom_count == 0) {
        d.symmetry_start_atom = d.running_atom_count;
        if (d.fixed_group_switch == 0) {
            d.copy_group += 1;
            d.current_group = d.copy_group;
        }
        st.block_group = d.current_group;
    }
    st.block_atom_count += 1;
    // A group number written in the label applies to this atom alone: it replaces current_group
    // during the builder call and is put back afterwards, so the rest of the block keeps its
    // group.
    const int32_t block_current_group = d.current_group;
    if (reader_state.explicit_label_group > 0) d.current_group = reader_state.explicit_label_group;
    const int32_t n = d.running_atom_count;
    reader_prepa(st.reading_mode == 5 ? -prepa::store_atom : prepa::store_atom);
    d.current_group = block_current_group;
    // The atom is added to the index only if the builder left the count at n and the index ended
    // just before it. Otherwise the range no longer matches and the next test rebuilds it.
    if (d.running_atom_count == n && !duplicate_index_is_stale() && card_duplicates.index.last() == n - 1) {
        card_duplicates.index.add(n);
    }
}

namespace cards {

// ---- atom card -----------------------------------------------------------------------------

CardResult atom_card() {
    DataSetReaderState& st = reader_state;
    DataSetBlock& d = data_set;
    if (st.first_atom_message == 0) {
        st.first_atom_message = 1;
        reader_make_room(1);
        reader_show(" atoms ..");
    }
    d.marker_flag_selector = 0;
    const int32_t count = item_list.item_count;
    if (count < 1 || !item_is_word(1)) return CardResult::syntax_error;
    // The remainder keeps the first two letters of the word: FE gives 6 + 100 x 5 = 506.
    value(1) = static_cast<float>(word_code_of_item(1) % 10000);

    // Label: serial, suffix and group number.
    int32_t k = 1;            // last item used by the label
    int32_t serial = 0, suffix = 0, group = 0;
    bool has_group = false;
    // Without an apostrophe there is no group and the label stands as it is. With one, the next
    // item must be a valid group number, and k moves past it so that it is not read as a
    // coordinate.
    auto take_group = [&](int32_t after) -> bool {
        if (separator_after(after) != kSepApostrophe) return true;
        if (after + 1 > count || !finite_number(after + 1)) return false;
        if (!group_number_from_value(static_cast<float>(item_value(after + 1)), group)) return false;
        has_group = true;
        k = after + 1;
        return true;
    };
    // Reads a serial from 0 to kSuffixFactor - 1 and, if a letter is glued to it, a suffix. C12A
    // gives serial 12 and suffix 1, with k left on the item A.
    auto take_serial = [&](int32_t i) -> bool {
        if (i > count || !finite_number(i)) return false;
        const int32_t s = card_integer(item_value(i));
        if (s < 0 || s >= kSuffixFactor) return false;
        serial = s;
        k = i;
        if (item_is_glued(i)) {  // a suffix letter follows
            if (i + 1 > count || !item_is_word(i + 1)) return false;
            const int32_t code = word_code_of_item(i + 1);
            // The range admits a single character only, since a two-letter word has a code above
            // 100.
            if (code < 1 || code > 28) return false;
            suffix = code;
            k = i + 1;
            if (item_is_glued(i + 1)) return false;  // nothing may be glued after the suffix
        }
        return true;
    };
    // With the switch at 0 the serial must be glued to the element, so in C 0.1 0.2 0.3 the first
    // number is x. Otherwise it must stand apart, and in C 1 0.1 0.2 0.3 the 1 is the serial.
    if (st.label_syntax_switch == 0) {
        if (item_is_glued(1) && !take_serial(2)) return CardResult::syntax_error;
    } else {
        if (item_is_glued(1)) return CardResult::syntax_error;
        if (separator_after(1) != kSepApostrophe && count >= 2 && finite_number(2) && !take_serial(2)) {
            return CardResult::syntax_error;
        }
    }
    if (!take_group(k)) return CardResult::syntax_error;
    // Serial and suffix share one number, which can be split again because the serial stays below
    // kSuffixFactor.
    const int32_t label = serial + suffix * kSuffixFactor;
    value(2) = static_cast<float>(label);

    // Coordinates and the explicit values.
    value(12) = 0.0f;
    // Index of the next free card value: 3 to 5 take the coordinates and 6 to 11 the further
    // numbers.
    int32_t next_value = 3;
    int32_t numbers = 0;
    for (int32_t i = k + 1; i <= count; ++i) {
        if (item_is_word(i)) {
            const int32_t code = word_code_of_item(i);
            // The whole word is compared here, so only ##, # and $ have an effect; other words are
            // passed over.
            if (code == 2727) {
                value(12) = static_cast<float>(std::fabs(item_value(i)));
                st.connection_switch = 1;
            } else if (code == 27) {
                d.marker_flag_selector = 2;
            } else if (code == 28) {
                d.marker_flag_selector = 1;
            }
            continue;
        }
        const double v = item_value(i);
        if (!std::isfinite(v)) return CardResult::syntax_error;
        // A number after a slash divides the value stored before it and takes no place of its own:
        // 1/3 puts 1 in value 3, then makes it 0.3333, and counts as one number. The test on i
        // keeps a label number from being taken as the numerator.
        if (i > k + 1 && item_is_number(i - 1) && separator_after(i - 1) == kSepSlash && numbers > 0) {
            if (v == 0.0) return CardResult::syntax_error;
            value(next_value - 1) = static_cast<float>(value(next_value - 1) / v);
            continue;
        }
        if (next_value > 11) return CardResult::syntax_error;
        value(next_value++) = static_cast<float>(v);
        ++numbers;
    }
    const bool explicit_values = static_cast<int32_t>(std::trunc(value(12))) == 2727;
    // Explicit values need at least three numbers beyond x, y and z.
    if (numbers < (explicit_values ? 6 : 3)) return CardResult::syntax_error;
    for (int c = 3; c <= 5; ++c) {
        // Written as a negated comparison so that a NaN is refused too.
        if (!(std::fabs(value(c)) <= kCoordinateLimit)) return CardResult::syntax_error;
    }
    if (d.marker_flag_selector > 0) d.marker_test_switch = 1;
    const auto& m = st.molecule_numbers;
    d.flag16_switch = std::max({m[1], m[2], m[3]}) != 0 ? 1 : 0;
    reader_state.explicit_label_group = has_group ? group : -1;
    atom_step();
    // Reset at once, because atom_step also serves fixed-column lines, which would otherwise
    // inherit this group.
    reader_state.explicit_label_group = -1;
    return CardResult::next;
}

}  // namespace cards

}  // namespace gittron
