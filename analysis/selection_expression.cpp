// The selection expression of a command's arguments: PRESCN and DECAST.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "analysis/selection.hpp"
#include "analysis/selection_items.hpp"
#include "analysis/selection_words.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/card_numbers.hpp"
#include "common/control_block.hpp"
#include "common/selection_lists.hpp"
#include "common/view_block.hpp"
#include "shell/messages.hpp"
#include "shell/selection_keywords.hpp"
#include "shell/tokenizer.hpp"

namespace gittron {

GITTRON_BLOCK(SelectionReaderWords, selection_reader);

namespace {

CommandReaderBlock& R() { return command_reader; }
SelectionReaderWords& S() { return selection_reader; }

// PRESCN writes the words it substitutes in this form, because words and plain numbers share the
// same value array.
constexpr double kWordValue(int32_t code) { return code + kWordMark; }

// Everything a failed expression marked is taken back; the command does nothing.
void reject_expression(int message) {
    const int32_t atoms = atoms_in_use();
    for (int32_t i = 1; i <= atoms; ++i) {
        // The remainder takes off the set mark that matching may have added to the code. The sign
        // has to go first, so that the remainder is not negative.
        atom_table.element_code[i] = std::abs(atom_table.element_code[i]) % kSetBMark;
        atom_table.label_code[i] = std::abs(atom_table.label_code[i]);
    }
    for_each_bond([](int32_t b) { bond_table.bond_code[b] = std::abs(bond_table.bond_code[b]); });
    S().selected_atoms = 0;
    S().selected_bonds = 0;
    selection_state() = 0;
    selection_stop_flag() = 1;
    WRITS(message);
    control_block.status = kStatusFailed;
}

// Closes the group being read: it is matched as a set of its own, as the first half of a
// pair ("A = B"), or it completes a pair and the bonds between the two halves are chosen
// (or made, for the bond command).
void close_group(int32_t separator) {
    SelectionReaderWords& s = S();
    // Nothing is pending at the first name, or at the end of a list of plain numbers.
    if (s.pending_group == 0) return;
    s.pending_group = 0;
    // For "A = B", reading B closes A with the equals sign, which sets mode 2 and runs FINDA(2).
    // The end of the list then closes B: FINDA(3) matches it and FINDA(4) or FINDA(5) works on the
    // pair. The mode is back at 1 by then, so in "A = B = C" the last name is a set of its own.
    if (s.set_mode == 2) {
        s.set_mode = 1;
        FINDA(3);
        const bool bond_command = R().command_letters[1] == 1 && R().command_letters[2] == 2;
        FINDA(bond_command ? 5 : 4);
    } else {
        s.set_mode = separator == kSepEquals ? 2 : 1;
        FINDA(s.set_mode);
    }
}

// Fills one end of the current group with a name and its number.
void fill_end(int32_t which, int32_t name, int32_t number, bool counts_as_name) {
    SelectionReaderWords& s = S();
    SpecificationEnd& end = which == 1 ? s.first_end : s.second_end;
    end.name = std::abs(name);
    end.number = number;
    // Later suffix and group parts go to the end remembered here.
    s.current_end = which;
    if (counts_as_name) s.name_specifications += 1;
}

SpecificationEnd& current_end() { return S().current_end == 2 ? S().second_end : S().first_end; }

// One plain number of the argument list.
void take_argument(int32_t k, int32_t separator) {
    CommandReaderBlock& r = R();
    const double value = item_list.item_values[k];
    // The count stops at 3, so a further number replaces the third: 1 2 3 4 leaves 1, 2 and 4.
    r.argument_count = std::min(r.argument_count + 1, 3);
    const int32_t n = r.argument_count;
    r.real_arguments[n] = static_cast<float>(value);
    r.integer_arguments[n] = card_integer(value);
    r.argument_operators[n] = separator;
}

// A name of the expression (a word, or an item joined to a number). False on a syntax error.
bool take_name(int32_t k) {
    SelectionReaderWords& s = S();
    const int32_t name = card_integer(item_list.item_values[k]);
    int32_t number = 0;
    bool counts_as_name = true;
    // Type 0 means the next item is joined to this one, so its value is read ahead as the number
    // of the name.
    if (item_list.item_types[k] == 0 && k < item_list.item_count) number = truncated_part(item_list.item_values[k + 1]);
    if (std::abs(name) == kNumberName) {
        number = std::min(number, atoms_in_use());
        counts_as_name = false;
    }
    s.expression = 1;
    // A name that is not positive is the far end of a range and completes the pending group.
    // Without a pending group the range has no start, and DECAST rejects the expression.
    if (name <= 0) {
        if (s.pending_group == 0) return false;
        fill_end(2, name, number, counts_as_name);
        return true;
    }
    // The earlier group has to be matched before its two ends are overwritten below. Clearing the
    // second end keeps the range of that group out of the new one.
    close_group(std::abs(item_separator_before(k)));
    s.pending_group = 1;
    s.group_direction = s.direction;
    s.second_end = SpecificationEnd{};
    fill_end(1, name, number, counts_as_name);
    return true;
}

// A number, or an item joined to the word before it. False when the whole model is meant.
bool take_number(int32_t k, int32_t separator) {
    SelectionReaderWords& s = S();
    const double value = item_list.item_values[k];
    const int32_t type = item_list.item_types[k];
    if (separator == 0) {
        // Joined to the word before: a letter joined behind is the suffix letter.
        if (type == 0 && k < item_list.item_count) {
            add_part(current_end().number, truncated_part(item_list.item_values[k + 1]), kSuffixPart);
        }
    } else if (separator == kSepApostrophe) {
        SpecificationEnd& end = current_end();
        // The end must be tested before the group part is added, because that changes the number.
        // A bare atom-number word was not counted as a name by take_name, so it is counted here
        // once it stands for a group.
        const bool whole_group = end.name == kNumberName && end.number == 0;
        add_part(end.number, truncated_part(value), kGroupPart);
        if (whole_group) s.name_specifications += 1;
    } else if (type == kSepEquals) {
        return false;
    } else if (separator == kSepLess || separator == kSepGreater) {
        // The limits are kept squared: "< 3" stores 9 as the maximum and "> 2" stores 4 as the
        // minimum.
        SelectionWords& w = view_block.selection;
        w.distance_window_flag = 1;
        (separator == kSepLess ? w.max_distance_squared : w.min_distance_squared) = static_cast<float>(value * value);
    } else {
        if (separator == kSepEquals) return false;
        take_argument(k, separator);
    }
    return true;
}

// Region search when the words of the arguments are only region keywords.
void region_words() {
    CommandReaderBlock& r = R();
    const int32_t region = keyword_code_of(KeywordRole::region);
    int32_t words = 0, keywords = 0;
    bool followed_by_equals = false;
    for (int32_t k = r.first_argument_index; k <= item_list.item_count; ++k) {
        if (!item_is_word(k)) continue;
        words += 1;
        if (word_code_of_item(k) != region) continue;
        keywords += 1;
        if (item_list.item_types[k] == -kSepEquals) followed_by_equals = true;
    }
    // One other word among the arguments is enough to make this an ordinary expression.
    if (keywords == 0 || keywords != words) return;
    // Without an equals sign the state is 1, atoms only. With one, two keywords give 2, bonds
    // only, and three or more give 3, both. FINDRG reads the state, so it must be set before the
    // call.
    selection_state() = !followed_by_equals ? 1 : keywords == 2 ? 2 : keywords >= 3 ? 3 : 1;
    S().expression = 1;
    FINDRG();
}

// Picking with the cursor when an item (the command word included) is followed by '?'.
void picking() {
    CommandReaderBlock& r = R();
    // The scan starts one item before the arguments, so that a question mark right behind the
    // command word is found too.
    for (int32_t k = std::max(r.first_argument_index - 1, 1); k <= item_list.item_count; ++k) {
        const int32_t code = std::abs(item_list.item_types[k]);
        // Separators are packed two decimal digits each, and the last two pairs are tested: 200520
        // yields 20 and 5, 2020 yields 20 and 20. The first item that fits decides the mode, and
        // modes 7, 8 and 9 become states 1, 2 and 3.
        if (code % 100 != kSepQuestion && (code / 100) % 100 != kSepQuestion) continue;
        const int32_t mode = code == 200520 ? 8 : code == 2020 ? 9 : 7;
        selection_state() = mode - 6;
        S().expression = 1;
        FINDA(mode);
        return;
    }
}

// The selection marks turned over: what was selected is not, and the reverse. Cell corners
// and the bonds that start at them stay unselected.
void invert_selection() {
    SelectionReaderWords& s = S();
    const int32_t state = selection_state();
    s.selected_atoms = 0;
    s.selected_bonds = 0;
    // Only the kinds that the state names are turned over: a selection of atoms alone leaves the
    // bonds as they are. Both counts are built anew from the resulting signs.
    if (state == 1 || state == 3) {
        const int32_t atoms = atoms_in_use();
        for (int32_t i = 1; i <= atoms; ++i) {
            int32_t& code = atom_table.element_code[i];
            // A corner is first forced to the selected sign, so the reversal below always leaves
            // it unselected. The bonds use the same step.
            if (element_of(i) == kCornerName) code = -kCornerName;
            code = -code;
            if (code < 0) s.selected_atoms += 1;
        }
    }
    if (state == 2 || state == 3) {
        for_each_bond([&s](int32_t b) {
            int32_t& code = bond_table.bond_code[b];
            const int32_t first = bond_first_atom(code);
            if (first >= 1 && first <= atoms_in_use() && element_of(first) == kCornerName) code = -std::abs(code);
            code = -code;
            if (code < 0) s.selected_bonds += 1;
        });
    }
}

// Atoms add 1 and bonds add 2, so 3 means both and 0 an empty selection.
int32_t state_from_counts() { return (S().selected_atoms > 0 ? 1 : 0) + (S().selected_bonds > 0 ? 2 : 0); }

// Message words of the 202 line: the range of counts to show, then the two counts.
void show_counts(int mode) {
    const int32_t state = selection_state();
    const int32_t t = state == 0 ? 3 : state;
    // State 1 gives the range 1 to 1, state 2 gives 2 to 2, and state 3 gives 1 to 2. An empty
    // selection is shown like state 3, with both counts.
    message_block.message_ints[1] = t - 2 * (t / 3);
    message_block.message_ints[2] = t - t / 3;
    message_block.message_ints[3] = S().selected_atoms;
    message_block.message_ints[4] = S().selected_bonds;
    if (mode == 0) WRITS(kMessageSelectionCounts);
    if (state == 0) selection_stop_flag() = 1;
}

}  // namespace

void PRESCN() {
    CommandReaderBlock& r = R();
    ItemListBlock& list = item_list;
    const int32_t first = std::max(r.first_argument_index, 1);
    S().syntax_error = 0;

    // The final length is worked out before anything is changed, so a list that would be too long
    // is refused while still whole. Each set keyword adds two items.
    int32_t grown = list.item_count;
    for (int32_t k = first; k <= list.item_count; ++k) {
        if (!item_is_word(k)) continue;
        const SelectionKeyword* keyword = find_selection_keyword(word_code_of_item(k));
        if (keyword != nullptr && keyword->role == KeywordRole::set) grown += 2;
    }
    if (grown > kMaxItems) {
        S().syntax_error = kMessageSelectionTooLong;
        return;
    }

    for (int32_t k = first; k <= list.item_count; ++k) {
        if (!item_is_word(k)) continue;
        const SelectionKeyword* keyword = find_selection_keyword(word_code_of_item(k));
        if (keyword == nullptr) continue;
        double& value = list.item_values[k];
        int32_t& type = list.item_types[k];
        switch (keyword->role) {
            case KeywordRole::atom_number:
                // The sign is carried over because take_name reads a negative word as the end of a
                // range. A number joined to the keyword is split off with an apostrophe, so
                // take_number adds it as a group part.
                value = value < 0.0 ? -kWordValue(kNumberName) : kWordValue(kNumberName);
                if (type == 0) type = -kSepApostrophe;
                break;
            case KeywordRole::operator_alias: {
                if (k > 1) {
                    // The operator moves into the separator of the item before, whose sign must
                    // still tell a word (negative) from a number (positive). Removing the item
                    // shifts the next one into its place, so the index steps back to visit it.
                    int32_t& before = list.item_types[k - 1];
                    before = item_is_word(k - 1) ? -keyword->value : keyword->value;
                }
                remove_item(k);
                k -= 1;
                break;
            }
            case KeywordRole::set: {
                // One set keyword becomes three copies of its name, the last two joined by an
                // equals sign. The first copy selects the atoms as a set of its own; the other two
                // form a pair that selects the bonds within the set. The old separator moves to
                // the last copy, and the index skips the copies so they are not looked up again.
                const int32_t old_type = type;
                insert_items(k, 2);
                for (int32_t j = k; j <= k + 2; ++j) list.item_values[j] = kWordValue(keyword->value);
                list.item_types[k] = -1;
                list.item_types[k + 1] = -kSepEquals;
                list.item_types[k + 2] = old_type;
                k += 2;
                break;
            }
            default:
                break;
        }
    }
    for (int32_t k = 1; k <= list.item_count; ++k) {
        if (std::abs(list.item_types[k]) == kSepBang) command_form_flag() = 1;
    }
}

void DECAST(int mode) {
    CommandReaderBlock& r = R();
    SelectionReaderWords& s = S();
    // A stop flag left from an earlier command never skips this one.
    selection_stop_flag() = 0;
    PRESCN();
    if (s.syntax_error != 0) {
        reject_expression(s.syntax_error);
        return;
    }
    const int32_t count = item_list.item_count;
    const bool has_arguments = r.first_argument_index <= count;
    if (!has_arguments) {
        // Without arguments there is still work to do if a question mark follows the command word,
        // since that asks for picking.
        const int32_t last = count >= 1 ? std::abs(item_list.item_types[count]) : 0;
        if (last % 100 != kSepQuestion && (last / 100) % 100 != kSepQuestion) return;
    }

    found_atoms.count = 0;
    r.argument_count = 0;
    r.extra_word_count = 0;
    // This resets the shared block itself, counts and pending group included, and so has to come
    // after the syntax error has been tested.
    s = SelectionReaderWords{};
    view_block.selection.distance_window_flag = 0;
    view_block.selection.max_distance_squared = 2000000.0f;
    view_block.selection.min_distance_squared = 0.0f;

    bool whole_model = has_arguments && (std::abs(item_separator_before(r.first_argument_index)) == kSepEquals ||
                                         item_list.item_types[count] == -kSepEquals);
    if (!whole_model) {
        view_block.selection.reference_atom_count = 0;
        view_block.reference_atoms[0] = FixedArray<int32_t, 3>{{1, 2, 3}};
        if (has_arguments) region_words();
        picking();
    }
    if (!whole_model && has_arguments) {
        // The loop runs one step past the last item so that the separator behind it is seen and
        // the last group is closed.
        for (int32_t k = r.first_argument_index; k <= count + 1; ++k) {
            const int32_t separator = std::abs(item_separator_before(k));
            if (separator == kSepQuote) s.quote_flag = 1 - s.quote_flag;
            // Brackets set the direction before the item behind them is read; take_name copies it
            // into the group that starts there.
            if (separator == kSepOpenParen || separator == kSepOpenBracket) s.direction = -1;
            if (separator == kSepCloseParen || separator == kSepCloseBracket) s.direction = 1;
            if (k > count) {
                close_group(separator);
                break;
            }
            const int32_t type = item_list.item_types[k];
            // A positive type marks a number; an item joined to the one before is handled as a
            // number part even if it is a letter.
            if (type > 0 || separator == 0) {
                if (!take_number(k, separator)) {
                    whole_model = true;
                    break;
                }
            } else if (s.quote_flag != 0) {
                r.extra_word_count = std::min(r.extra_word_count + 1, 3);
                r.extra_word_codes[r.extra_word_count] = word_code_of_item(k) % 100;
            } else if (!take_name(k)) {
                reject_expression(kMessageRangeWithoutStart);
                return;
            }
        }
    }
    if (whole_model) {
        selection_state() = 3;
        s.expression = 1;
    } else {
        if (s.expression == 0) return;  // plain numbers only: no selection
        selection_state() = state_from_counts();
        // The state tells invert_selection which kinds to turn over, so it is computed first. A
        // negated expression that matched nothing stays empty instead of becoming the whole model.
        if (selection_state() != 0 && negation_flag() != 0) invert_selection();
        if (mode == 0) APPLMS();
        // APPLMS may have taken marks away, so the state is derived again from the counts before
        // they are shown.
        selection_state() = state_from_counts();
    }
    show_counts(mode);
}

}  // namespace gittron
