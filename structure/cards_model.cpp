// Cell, title, option, group, output, connection, molecule, layout and matrix cards.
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
#include "common/limits.hpp"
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

namespace gittron::cards {

// ---- cell, title, option, group, corner, output, connection, molecule, layout ----------------

CardResult cell_card() {
    DataSetReaderState& st = reader_state;
    echo_card();
    float c[7] = {0, 1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
    int n = 0;
    for (int32_t k = 1; k <= item_list.item_count && n < 6; ++k) {
        if (item_is_word(k)) continue;
        if (k > 1 && item_is_word(k - 1) && item_is_glued(k - 1)) continue;
        if (!std::isfinite(item_value(k))) return CardResult::syntax_error;
        c[++n] = static_cast<float>(item_value(k));
    }
    if (n == 1) {
        c[2] = c[3] = c[1];
    } else if (n == 2) {
        const float angle = c[2];
        c[2] = c[3] = c[1];
        c[4] = c[5] = c[6] = angle;
    } else if (n == 4) {
        const float angle = c[4];
        if (std::fabs(c[1] - c[2]) >= 0.0001f || std::fabs(angle - 120.0f) >= 0.0001f) {
            c[5] = angle;
            c[6] = 90.0f;
        } else {
            c[5] = 90.0f;
            c[6] = 120.0f;
        }
        c[4] = 90.0f;
    }
    for (int i = 1; i <= 6; ++i) {
        if (!(c[i] >= 1.0f) || !std::isfinite(c[i])) return CardResult::syntax_error;
    }
    // Angles must leave a real cell (a volume factor above zero).
    const double ca = std::cos(c[4] * 0.017453292), cb = std::cos(c[5] * 0.017453292), cg = std::cos(c[6] * 0.017453292);
    if (!(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg > 1.0e-6)) return CardResult::syntax_error;
    for (int i = 1; i <= 6; ++i) value(i) = c[i];
    // Only a valid cell counts as seen, so a data set whose cell was refused is not built
    // on a stale cell metric.
    st.cell_seen = 1;
    reader_prepa(prepa::cell_metric);
    if (st.append == 0) {
        const CellMetric& m = data_set.cell;
        st.crystal_cell[1] = m.a;
        st.crystal_cell[2] = m.b;
        st.crystal_cell[3] = m.c;
        st.crystal_cell[4] = std::acos(std::clamp(m.cos_alpha, -1.0f, 1.0f));
        st.crystal_cell[5] = std::acos(std::clamp(m.cos_beta, -1.0f, 1.0f));
        st.crystal_cell[6] = std::acos(std::clamp(m.cos_gamma, -1.0f, 1.0f));
    }
    return CardResult::next;
}

CardResult title_card() {
    DataSetReaderState& st = reader_state;
    // The title stands apart: one empty line before the data set's first title, and three
    // more when the text area is off.
    if (st.title_seen == 0) reader_blank_lines(1);
    reader_blank_lines(3);
    echo_card();
    st.title_seen = 1;
    if (st.append != 0 || item_list.item_count == 0) return CardResult::line_used;
    const FixedText<kCardLineWidth>& line = command_reader.card_line;
    int32_t p = 1;
    while (p <= kCardLineWidth && line.at(p) != ' ') ++p;
    FixedText<kTitleWidth>& title = command_reader.title_buffer;
    for (int32_t c = 1; c <= kCardLineWidth - p; ++c) title.at(c) = line.at(p + c);
    st.short_title.clear();
    for (int32_t c = 1; c <= kShortTitleWidth && p + c <= kCardLineWidth; ++c) st.short_title.at(c) = line.at(p + c);
    return CardResult::line_used;
}

CardResult output_card() {
    DataSetBlock& d = data_set;
    d.output_switch = d.output_switch != 0 ? 0 : 1;
    if (d.output_switch == 0) return CardResult::next;
    d.saved_output_unit = control_block.output_data_set_unit;
    if (control_block.output_data_set_unit == control_block.work_data_set_unit) {
        control_block.output_data_set_unit = control_block.extra_data_unit;
    }
    MACH(-13);
    if (status_word() != 0) {
        // No output file: the copy is off and the data set is still built.
        d.output_switch = 0;
        control_block.output_data_set_unit = d.saved_output_unit;
        status_word() = 0;
    }
    return CardResult::next;
}

CardResult pause_card();

CardResult option_card() {
    DataSetReaderState& st = reader_state;
    echo_card();
    if (item_list.item_count < 1 || item_list.item_count > 2 || !item_is_word(1)) return CardResult::syntax_error;
    const int32_t letter = word_code_of_item(1) % 100;
    if (letter < 1 || letter > 26) return CardResult::syntax_error;
    switch (static_cast<char>('A' + letter - 1)) {
        case kOptionLabelSyntax: st.label_syntax_switch = 1 - st.label_syntax_switch; return CardResult::next;
        case kOptionOutput: return output_card();
        case kOptionIonicOn: data_set.ionic_switch = 1; return CardResult::next;
        case kOptionIonicOff:
        case kOptionIonicOffOld: data_set.ionic_switch = 0; return CardResult::next;
        case kOptionPause: return pause_card();
        case kOptionKeepPosition: st.keep_position_flag = 1; return CardResult::next;
        case kOptionMoleculePacking: st.packing_option = 1; return CardResult::next;
        default: return CardResult::syntax_error;
    }
}

CardResult group_card() {
    DataSetBlock& d = data_set;
    const int32_t mode = reader_state.reading_mode;
    if (mode == 2 || mode == 3) return CardResult::next;
    if (item_list.item_count == 0) {
        d.fixed_group_switch = 0;
        return CardResult::next;
    }
    if (!finite_number(1)) return CardResult::syntax_error;
    if (std::fabs(item_value(1)) <= 1.0e-6) {
        d.fixed_group_switch = 0;
        return CardResult::next;
    }
    // The group number is v + 0.1 truncated, so 2.8 gives 2 and 2.9 gives 3. A negative
    // one is held too; label codes cannot carry it (their sign marks atoms), so the atoms
    // then get no group part.
    const double group = std::trunc(item_value(1) + 0.1);
    if (std::fabs(group) > kMaxGroupNumber) return CardResult::syntax_error;
    d.fixed_group_switch = 1;
    d.copy_group = static_cast<int32_t>(group);
    d.current_group = d.copy_group;
    return CardResult::next;
}

namespace {

// The pair code of item k of a connection card, first atom x the atom-number factor + second
// atom: a code written with digits alone is taken exactly (single precision would lose the
// last digits above 2^24), one with a point by its value. False beyond the largest code the
// factor allows (atom 39,999 with the largest second number).
bool pair_code_of_item(int32_t k, int32_t& pair) {
    const int64_t factor = std::max(data_set.atom_number_factor, 1);
    const int64_t limit = (static_cast<int64_t>(kAtomLimit) + 1) * factor - 1;
    int64_t p = item_list.whole_numbers[k];
    if (p == kNotWholeNumber) p = card_integer(item_value(k));
    if (p > limit || p < -limit) return false;
    pair = static_cast<int32_t>(p);
    return true;
}

}  // namespace

CardResult connection_card() {
    if (reader_state.connection_switch == 0) return CardResult::next;
    const int32_t count = item_list.item_count;
    if ((count != 3 && count != 6) || !all_numbers()) return CardResult::syntax_error;
    for (int j = 0; j < count / 3; ++j) {
        const int o = 3 * j;
        int32_t pair = 0;
        if (!pair_code_of_item(1 + o, pair)) return CardResult::syntax_error;
        // The last five digits and the part above them, each exact as a card value.
        value(1 + o) = static_cast<float>(pair % 100000);
        value(j == 0 ? 7 : 10) = card_value_of(pair / 100000);
        value(2 + o) = card_value_of(card_integer(item_value(2 + o)));
        value(3 + o) = static_cast<float>(item_value(3 + o));
    }
    reader_prepa(prepa::two_bonds);
    return CardResult::next;
}

CardResult molecule_card() {
    DataSetReaderState& st = reader_state;
    const int32_t count = item_list.item_count;
    if (count == 0) {
        st.molecule_numbers.fill(0);
    } else if (count == 3) {
        if (!all_numbers()) return CardResult::syntax_error;
        for (int i = 1; i <= 3; ++i) st.molecule_numbers[i] = card_integer(item_value(i));
        data_set.symmetry_exclusion_switch = 1;
    }
    if (data_set.running_atom_count != st.attempted_at_start) data_set.molecule_number += 1;
    return CardResult::next;
}

CardResult layout_version_card() {
    if (item_list.item_count < 1 || !finite_number(1)) return CardResult::syntax_error;
    const int32_t version = card_integer(item_value(1));
    data_set.layout_version = version;
    reader_state.connection_switch = 1;
    data_set.atom_number_factor = version == 96 ? control_block.bond_code_factor : 10000;
    return CardResult::next;
}

CardResult matrix_card() {
    echo_card();
    if (item_list.item_count < 9) return CardResult::syntax_error;
    for (int32_t k = 1; k <= 9; ++k) {
        if (!finite_number(k)) return CardResult::syntax_error;
    }
    for (int32_t k = 1; k <= 9; ++k) data_set.transformation_matrix[k] = static_cast<float>(item_value(k));
    data_set.transformation_switch = 1;
    return CardResult::next;
}

}  // namespace gittron::cards
